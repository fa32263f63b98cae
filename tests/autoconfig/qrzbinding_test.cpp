// The binding of the security-watermark product's library: installation and printer checks in
// the registry, the library counted per product handle, and the failure values and warning of
// a product whose calls fail.
#include <gtest/gtest.h>
#include <kwplat/control.h>
#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>

#include "bindings/qrzbinding.h"
#include "testmachine.h"

namespace {

// The tests fake an installed product in two places, this registry key and a library file on the
// mapped host drive, and then call the binding's free functions against it. A test registers what
// it needs first, creates product handles, passes them to the calls, and releases them at the end.
// The results to watch are the return values, the count of open handles and the message boxes the
// platform layer has recorded.
const char16_t kQrzbindingKey[] = u"SOFTWARE\\Tarrow\\Velmora Basic";
// Written to the key and also mapped to the host file, so that the registered path and the copied
// library agree.
const std::u16string kLibrary = u"C:\\Program Files\\Tarrow\\Velmora\\qrzdrvif.dll";

class QrzBindingTest : public KwTest::MachineTest {
protected:
    void TearDown() override {
        if (window_) DestroyWindow(window_);
        // The recorded boxes live outside the fixture, and the last test counts them exactly, so
        // none may be left over.
        KwPlat::ClearMessageBoxes();
    }

    static void SetText(HKEY key, const char16_t* name, const std::u16string& text) {
        // The size is in bytes and includes the terminating null: "AAA" gives (3 + 1) * 2 = 8.
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>((text.size() + 1) * 2));
    }
    // Registers the product; with `built` its library file is installed too.
    static void Register(const char* built) {
        HKEY key = nullptr;
        // An existing key is opened, not refused, so a test may register twice. A failed assertion
        // here leaves only this helper; the calling test runs on.
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kQrzbindingKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        SetText(key, u"DRVIFInstallPath", kLibrary);
        RegCloseKey(key);
        if (built) {
            std::ifstream in(built, std::ios::binary);
            KwTest::WriteHostFile(KwPlat::MapPath(kLibrary),
                                  std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
        }
    }
    // Created on first use and kept until TearDown. It can return null, so a test that needs an
    // owner checks it first.
    HWND Window() {
        if (!window_) window_ = CreateWindowExW(0, u"STATIC", u"owner", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        return window_;
    }

    HWND window_ = nullptr;
};

TEST_F(QrzBindingTest, InstalledWhenTheKeyNamesALibraryFile) {
    EXPECT_FALSE(Kwpf::KwqrzIsInstalled());
    // The key now names a library, but no file is there, so neither the check nor a handle may
    // succeed.
    Register(nullptr);
    EXPECT_FALSE(Kwpf::KwqrzIsInstalled());
    EXPECT_EQ(Kwpf::KwqrzCreateHandle("P", "D", "ORBEX", 0), 0u);
    Register(KWTEST_QRZ_LIBRARY);
    EXPECT_TRUE(Kwpf::KwqrzIsInstalled());
}

TEST_F(QrzBindingTest, APrinterIsRegisteredByAQuotedDriverNameInATypedValue) {
    Register(KWTEST_QRZ_LIBRARY);
    EXPECT_FALSE(Kwpf::KwqrzIsPrinterRegistered("KW-MF4500 PS"));  // no printer list
    // The first row lists two quoted names, so the driver need not be the whole value. In the
    // TYPE_3 row the closing quote is what keeps "PS" from matching "PS2".
    const struct {
        const char16_t* name;
        const char16_t* data;
        bool registered;
    } cases[] = {
        {u"TYPE_1", u"\"KW-MF4500 PS\",\"other\"", true},
        {u"MODEL_TYPE_1", u"\"KW-MF4500 PS\"", false},   // the sixth character is no digit
        {u"TYPE_X", u"\"KW-MF4500 PS\"", false},
        {u"TYPE_2", u"KW-MF4500 PS", false},             // not quoted
        {u"TYPE_3", u"\"KW-MF4500 PS2\"", false},        // another driver
        {u"NAME_4", u"\"KW-MF4500 PS\"", false},         // no "TYPE_"
    };
    for (const auto& c : cases) {
        HKEY printers = nullptr;
        // Without this the accepted TYPE_1 value of the first row would stay and make the later
        // rows count as registered. On the first pass there is nothing to delete, so the result is
        // ignored.
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, (std::u16string(kQrzbindingKey) + u"\\PRINTERS").c_str());
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, (std::u16string(kQrzbindingKey) + u"\\PRINTERS").c_str(), 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &printers, nullptr),
                  ERROR_SUCCESS);
        SetText(printers, u"AAA", u"unrelated");
        SetText(printers, c.name, c.data);
        RegCloseKey(printers);
        EXPECT_EQ(Kwpf::KwqrzIsPrinterRegistered("KW-MF4500 PS"), c.registered)
            << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
    }
}

TEST_F(QrzBindingTest, TheLibraryStaysWhileAProductHandleIsOpen) {
    Register(KWTEST_QRZ_LIBRARY);
    const Kwpf::QrzHandle first = Kwpf::KwqrzCreateHandle("KW Printer", "KW-MF4500 PS", "ORBEX", 1033);
    const Kwpf::QrzHandle second = Kwpf::KwqrzCreateHandle("KW Printer", "KW-MF4500 PS", "PCLXL", 0);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    EXPECT_EQ(Kwpf::KwqrzOpenHandles(), 2);
    EXPECT_EQ(Kwpf::KwqrzReleaseHandle(first), 1);
    EXPECT_EQ(Kwpf::KwqrzGetNumOfOutputs(second), 2);  // still loaded for the second handle
    // The list call takes no length, so the array must hold as many records as the product counts,
    // here 3.
    Kwpf::QrzDriverSetting records[3] = {};
    EXPECT_EQ(Kwpf::KwqrzGetNumOfIDs(second), 3);
    EXPECT_EQ(Kwpf::KwqrzGetIDList(second, records), 1);
    EXPECT_EQ(records[2].functionId, 0x0203);
    BYTE buffer[8] = {};
    int32_t inUse = 0;
    EXPECT_EQ(Kwpf::KwqrzDisplayUI(second, nullptr, buffer, 8, &inUse), 1);
    EXPECT_EQ(inUse, 1);
    EXPECT_EQ(Kwpf::KwqrzCheckConflict(second, records, buffer, 8, nullptr), 0);
    EXPECT_EQ(Kwpf::KwqrzReleaseHandle(second), 1);
    EXPECT_EQ(Kwpf::KwqrzOpenHandles(), 0);
    // Freed with the last handle: every call has its failure value.
    EXPECT_EQ(Kwpf::KwqrzGetNumOfOutputs(second), -1);
    // Counts and sizes fail with -1, while the setters and a repeated release below fail with 0.
    EXPECT_EQ(Kwpf::KwqrzGetSizeOfSettings(second), -1);
    EXPECT_EQ(Kwpf::KwqrzSetQrzSettings(second, nullptr, 0, nullptr, 0), 0);
    EXPECT_EQ(Kwpf::KwqrzSetDriverSettings(second, records), 0);
    EXPECT_EQ(Kwpf::KwqrzReleaseHandle(second), 0);
}

TEST_F(QrzBindingTest, AFailingProductWarnsAnOwnerWindowOnly) {
    Register(KWTEST_QRZ_FAILING_LIBRARY);
    const Kwpf::QrzHandle handle = Kwpf::KwqrzCreateHandle("KW Printer", "KW-MF4500 PS", "ORBEX", 0);
    // This product still hands out a handle; only its later calls fail.
    ASSERT_NE(handle, 0u);
    BYTE buffer[8] = {};
    int32_t inUse = 0;
    // Without an owner window the failure shows in the return value alone.
    EXPECT_EQ(Kwpf::KwqrzDisplayUI(handle, nullptr, buffer, 8, &inUse), -1);
    EXPECT_TRUE(KwPlat::GetMessageBoxes().empty());
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(Kwpf::KwqrzDisplayUI(handle, Window(), buffer, 8, &inUse), -1);
    EXPECT_EQ(Kwpf::KwqrzCheckConflict(handle, nullptr, buffer, 8, Window()), -1);  // no entry at all
    const auto boxes = KwPlat::GetMessageBoxes();
    // One box for each of the two calls given a window, in call order. The size is asserted
    // because the lines below index both.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, u"警告");
    EXPECT_EQ(boxes[1].text, u"予期しないエラーが発生しました。\n[隠し印刷の設定]の変更は破棄されます。");
    EXPECT_EQ(Kwpf::KwqrzReleaseHandle(handle), 1);
}

}  // namespace
