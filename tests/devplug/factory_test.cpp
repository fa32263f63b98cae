// The model-family factory, the device object and the plug-in's export.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "devplugfixture.h"

namespace {

struct ModelRow {
    const char* productId;
    const char* modelName;
    const char* sapProductId;
};

// The order matters: the factory's lists are compared by position, and later tests pick models by
// index, such as row 3 for the Corvalis-V M150.
const ModelRow kRows[] = {
    {"1.3.6.1.4.1.32473.1.11.93.1.37.20.1#QMT150", "Brenmoor-V M120", "VRB1#QMT150"},
    {"1.3.6.1.4.1.32473.1.11.93.1.35.31.1#QMT150", "Corvalis-V M120", "VRC1#QMT150"},
    {"1.3.6.1.4.1.32473.1.11.93.1.37.20.4#QMT150", "Brenmoor-V M150", "VRB4#QMT150"},
    {"1.3.6.1.4.1.32473.1.11.93.1.35.31.4#QMT150", "Corvalis-V M150", "VRC4#QMT150"},
    {"1.3.6.1.4.1.32473.1.11.93.1.37.20.6#QMT150", "Brenmoor-V M180", "VRB6#QMT150"},
    {"1.3.6.1.4.1.32473.1.11.93.1.35.31.6#QMT150", "Corvalis-V M180", "VRC6#QMT150"},
    {"1.3.6.1.4.1.32473.1.11.93.1.37.20.8#QMT150", "Brenmoor-V M210", "VRB8#QMT150"},
    {"1.3.6.1.4.1.32473.1.11.93.1.35.31.8#QMT150", "Corvalis-V M210", "VRC8#QMT150"},
    {"1.3.6.1.4.1.32473.1.11.93.1.37.20.17#QMT150", "Brenmoor-V M240", "VRBA#QMT150"},
    {"1.3.6.1.4.1.32473.1.11.93.1.35.31.17#QMT150", "Corvalis-V M240", "VRCA#QMT150"},
    {"1.3.6.1.4.1.32473.1.11.93.1.37.20.19#QMT150", "Brenmoor-V M270", "VRBC#QMT150"},
    {"1.3.6.1.4.1.32473.1.11.93.1.35.31.19#QMT150", "Corvalis-V M270", "VRCC#QMT150"},
};

// Each row is followed through the whole factory: both ID lists, the way from SAP ID back to
// product ID, and a device that reports its own name and ID.
TEST(Tobin2Factory, EveryModelRowMakesItsDevice) {
    CTobin2Factory factory;
    const char* const* ids = nullptr;
    ASSERT_EQ(factory.get_supported_product_ids(&ids), QMT_OK);
    const char* const* sapIds = nullptr;
    ASSERT_EQ(factory.get_supported_sap_product_ids(&sapIds), QMT_OK);
    int row = 0;
    for (const ModelRow& r : kRows) {
        SCOPED_TRACE(r.modelName);
        // A list that is too short ends in null, so the test stops here before the string
        // comparisons read past it.
        ASSERT_NE(ids[row], nullptr);
        EXPECT_STREQ(ids[row], r.productId);
        EXPECT_STREQ(sapIds[row], r.sapProductId);
        EXPECT_TRUE(factory.model_flag(row));
        const char* productId = nullptr;
        EXPECT_EQ(factory.get_product_id(r.sapProductId, &productId), QMT_OK);
        EXPECT_STREQ(productId, r.productId);

        IPmdDevice* device = nullptr;
        ASSERT_EQ(factory.create_device_object(r.productId, &device), QMT_OK);
        ASSERT_NE(device, nullptr);
        EXPECT_STREQ(device->get_model_name(), r.modelName);
        EXPECT_STREQ(device->get_product_id(), r.productId);
        device->destroy();
        ++row;
    }
    // After the last row both lists must end in null, which is how a caller finds their length. An
    // extra model would show up here.
    EXPECT_EQ(ids[row], nullptr);
    EXPECT_EQ(sapIds[row], nullptr);
    EXPECT_EQ(factory.model_count(), 12);
}

// A zero entry closes this list, as the values are numbers and not pointers.
TEST(Tobin2Factory, AllModelsShareTheSapServerTypes) {
    CTobin2Factory factory;
    const uint16_t* types = nullptr;
    ASSERT_EQ(factory.get_supported_server_types(&types), QMT_OK);
    EXPECT_EQ(types[0], 0x6C07);
    EXPECT_EQ(types[1], 0x0905);
    EXPECT_EQ(types[2], 0);
}

// Product IDs match as whole strings: suffix, letter case and blanks all count. Even one trailing
// blank gives QMT_E_NO_MODEL.
TEST(Tobin2Factory, UnknownProductIdsGiveNoDevice) {
    CTobin2Factory factory;
    const char* unknown[] = {
        "1.3.6.1.4.1.32473.1.11.93.1.37.20.2#QMT150",  // not in the table
        "1.3.6.1.4.1.32473.1.11.93.1.37.20.1",         // without the "#QMT150" suffix
        "1.3.6.1.4.1.32473.1.11.93.1.37.20.1#qmt150",  // suffix in another case
        "1.3.6.1.4.1.32473.1.11.93.1.37.20.1#QMT150 ", // trailing blank
        "",
    };
    for (const char* id : unknown) {
        SCOPED_TRACE(id);
        // Starting from a non-null pointer shows that a failed call writes null, so a caller
        // cannot go on with an old device.
        IPmdDevice* device = reinterpret_cast<IPmdDevice*>(&factory);  // must be cleared
        EXPECT_EQ(factory.create_device_object(id, &device), QMT_E_NO_MODEL);
        EXPECT_EQ(device, nullptr);
        EXPECT_EQ(factory.get_model_name(id, nullptr), nullptr);
        EXPECT_EQ(factory.create_model_device_object(id, &device), QMT_E_NO_MODEL);
        EXPECT_EQ(device, nullptr);
    }
    IPmdDevice* device = nullptr;
    EXPECT_EQ(factory.create_device_object(nullptr, &device), QMT_E_NULL_ARG);
    EXPECT_EQ(factory.create_device_object(kRows[0].productId, nullptr), QMT_E_NULL_ARG);
}

TEST(Tobin2Factory, AnswersToItsIdentifier) {
    CTobin2Factory factory;
    void* out = nullptr;
    EXPECT_EQ(factory.query_interface("e5547cf6-12bd-49c2-9145-81987ac81b7b", &out), QMT_OK);
    // The cast matters because a base class part may lie at another address than the whole object,
    // and the caller gets a bare void pointer.
    EXPECT_EQ(out, static_cast<IPmdDeviceFactory*>(&factory));
    EXPECT_EQ(factory.query_interface("E5547CF6-12BD-49C2-9145-81987AC81B7B", &out), QMT_E_UNSUPPORTED);
    EXPECT_EQ(out, nullptr);
}

// The interface ID is compared letter by letter, so braces, capitals or a missing character are
// enough for a refusal.
TEST(Tobin2Device, HandsOutTheOptionInterfaceForTheExactIdOnly) {
    CTobin2Factory factory;
    IPmdDevice* device = nullptr;
    ASSERT_EQ(factory.create_device_object(kRows[3].productId, &device), QMT_OK);

    void* out = nullptr;
    ASSERT_EQ(device->create_interface("8efe57fc-385f-45a3-953d-343e38e74912", &out), QMT_OK);
    ASSERT_NE(out, nullptr);
    auto* option = static_cast<IQMTOption*>(out);
    EXPECT_TRUE(option->is_supported_driver_type(IQMTOption::DriverType_ZRN));
    // The caller owns the option it was handed and destroys it before the device.
    option->destroy();

    const char* refused[] = {
        "8EFE57FC-385F-45A3-953D-343E38E74912",  // differs only in letter case
        "8efe57fc-385f-45a3-953d-343e38e7491",   // one character short
        "{8efe57fc-385f-45a3-953d-343e38e74912}",
        QMT_IID_SNMP_SETTING,
    };
    for (const char* iid : refused) {
        SCOPED_TRACE(iid);
        // A wrong non-null value again proves that the output is cleared on refusal.
        out = &factory;
        EXPECT_EQ(device->create_interface(iid, &out), QMT_E_UNSUPPORTED);
        EXPECT_EQ(out, nullptr);
    }
    EXPECT_EQ(device->create_interface(nullptr, &out), QMT_E_NULL_ARG);
    EXPECT_EQ(device->create_interface(QMT_IID_OPTION, nullptr), QMT_E_NULL_ARG);
    device->destroy();
}

// The built library: the factory comes from its one export, and nothing else is visible.
TEST(QmtDevPlugLibrary, ExportsOnlyTheFactoryEntry) {
    // RTLD_NOW makes unresolved symbols fail at this call and not later in the test. RTLD_LOCAL
    // keeps the library's symbols out of the global lookup.
    void* lib = dlopen(QMT_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    using CreateFactory = IPmdDeviceFactory* (*)();
    // The entry is looked up by its plain C name; dlsym gives an untyped address, so the signature
    // here must match the library's.
    auto create = reinterpret_cast<CreateFactory>(dlsym(lib, "pmd_create_factory"));
    ASSERT_NE(create, nullptr);
    // These are mangled C++ names: three virtual tables, a constructor and the product ID table.
    // They exist in the code but must not be found from outside.
    for (const char* hidden : {"_ZTV13CTobin2Option", "_ZTV14CTobin2Factory", "_ZTV13CTobin2Device",
                               "_ZN14CTobin2FactoryC1Ev", "_ZN6Tobin211kProductIdsE"})
        EXPECT_EQ(dlsym(lib, hidden), nullptr) << hidden;

    IPmdDeviceFactory* factory = create();
    ASSERT_NE(factory, nullptr);
    IPmdDevice* device = nullptr;
    EXPECT_EQ(factory->create_device_object("1.3.6.1.4.1.32473.1.11.93.1.99.1#QMT150", &device), QMT_E_NO_MODEL);
    ASSERT_EQ(factory->create_device_object(kRows[11].productId, &device), QMT_OK);
    EXPECT_STREQ(device->get_model_name(), "Corvalis-V M270");
    void* option = nullptr;
    ASSERT_EQ(device->create_interface(QMT_IID_OPTION, &option), QMT_OK);
    static_cast<IQMTOption*>(option)->destroy();
    device->destroy();
    factory->destroy();
    // The code and virtual tables of all three objects live in the library, so it is closed after
    // the last of them is destroyed. A destroy call after this point would jump into unmapped
    // memory.
    dlclose(lib);
}

}  // namespace
