// Feeds the device plug-in of the printer-management host (qmtdevplug) what the host hands it:
// the product id it makes a device for, the address and community it connects to, the device's
// management answers the host's network reads, and the host's calls on the option object (option
// keys and values for a driver type, the installed driver's settings by key, index and buffer
// size, the printer names and the PostScript driver language). Every call ends with a result
// code; a text the plug-in gives back is ended within the length it says.
//
// Input: a byte choosing the product id (the family's, or one read as a text), the device's
// answers (16-bit little-endian length and the text), then commands, each a byte and its
// arguments: a number is 4 bytes little-endian, a text a byte of length and its bytes, a key a
// byte that chooses one of the plug-in's keys (below 0x80) or is followed by a text.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "fuzzprinter.h"
#include "qmt/deviceinfo.h"
#include "qmt/pmd.h"
#include "qmt/vcmi.h"
#include "tobin2.h"

namespace {

const char kAddress[] = "192.0.2.10";

// The keys the plug-in and the host's driver library know, as the host passes them.
const char* const kKeys[] = {
    "Driver_AccountID", "Driver_ChargeUserID", "Driver_ChargeUserIDPassword", "Driver_ColorMode",
    "Driver_ConfidentialPassword", "Driver_ConfidentialUserName", "Driver_Copies", "Driver_DispAccountIDAsterisk",
    "Driver_DispBeforeSetting", "Driver_DispUserIDAsterisk", "Driver_DocumentMonitor", "Driver_DualColorMode",
    "Driver_DualColorPrint", "Driver_DuplexModule", "Driver_DuplexPrint", "Driver_FAXLineType",
    "Driver_FAXNumberType", "Driver_FAXRecipientCampany", "Driver_FAXRecipientName", "Driver_FAXRecipientNumber",
    "Driver_FAXResolution", "Driver_HeaderDate", "Driver_HeaderDocumentName", "Driver_HeaderFontBold",
    "Driver_HeaderFontColor", "Driver_HeaderFontItalic", "Driver_HeaderFontName", "Driver_HeaderFontSize",
    "Driver_HeaderLoginName", "Driver_HeaderPageNumber", "Driver_HeaderTime", "Driver_HeaderUserID",
    "Driver_InputTray", "Driver_JobOwnerName", "Driver_JobOwnerNameType", "Driver_JobOwnerPassword",
    "Driver_NupNumber", "Driver_NupType", "Driver_OutputTray", "Driver_PopupAccountType", "Driver_StaplePosition",
    "Driver_TTFontType", "Driver_UserID", "Driver_UserIDPassword", "Driver_UserIDType", "Model_8K16KPaperSize",
    "Model_CustomUserPrompt", "Model_ExtensionPort", "Model_FAXNumEntryRange", "Model_FAXType",
    "Model_NetworkAddress", "Model_PaperSizeGroup", "Model_PasswordMin", "Model_SipFAX", "ADCAddress", "ADCResult",
    "HCFType", "OptionTrayModule", "DisableFAXDialog", "FAXOptionForNumberType", "DDMOption16384", "Driver_",
};
constexpr size_t kKeyCount = sizeof kKeys / sizeof kKeys[0];

struct Input {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool More() const { return at < size; }
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    int32_t Number() {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(Byte()) << (8 * i);
        return static_cast<int32_t>(value);
    }
    std::string Text(size_t length) {
        length = std::min(length, size - std::min(at, size));
        std::string text(reinterpret_cast<const char*>(data + at), length);
        at += length;
        return text;
    }
    std::string Text() { return Text(Byte()); }
    std::string Key() {
        const uint8_t choice = Byte();
        return choice < 0x80 ? kKeys[choice % kKeyCount] : Text();
    }
};

// A text the plug-in wrote into a buffer of `length` bytes is ended within it.
void CheckEnded(const char* buffer, int length, int rc) {
    if (rc == QMT_OK && length > 0 && std::memchr(buffer, 0, static_cast<size_t>(length)) == nullptr) std::abort();
}

std::string g_store;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_store = KwFuzz::UseFreshMachine("devplug", false) + "/qmt-drivers";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input input{data, size};
    std::error_code ec;
    std::filesystem::remove_all(g_store, ec);
    std::filesystem::create_directories(g_store, ec);
    QmtDriverStore::SetRoot(g_store);
    QmtNet::ForgetDevices();

    const uint8_t product = input.Byte();
    const std::string productText = product % 16 == 15 ? input.Text() : std::string();
    const char* productId = product % 16 < Tobin2::kModelCount ? Tobin2::kProductIds[product % 16] : productText.c_str();
    const size_t answerLength = input.Byte() | (static_cast<size_t>(input.Byte()) << 8);
    QmtNet::RegisterDevice(kAddress, input.Text(answerLength).c_str());

    CTobin2Factory* factory = new CTobin2Factory();
    IPmdDevice* device = nullptr;
    IQMTOption* option = nullptr;
    auto dropDevice = [&] {
        if (option) option->destroy();
        option = nullptr;
        if (device) device->destroy();
        device = nullptr;
    };
    auto makeDevice = [&](const char* id) {
        dropDevice();
        if (factory->create_device_object(id, &device) != QMT_OK || !device) {
            device = nullptr;
            return;
        }
        void* made = nullptr;
        if (device->create_interface(QMT_IID_OPTION, &made) == QMT_OK) option = static_cast<IQMTOption*>(made);
    };
    makeDevice(productId);
    factory->get_model_name(productId, kAddress);

    for (int steps = 0; steps < 64 && input.More(); ++steps) {
        const uint8_t command = input.Byte();
        if (command % 16 == 14) {
            const uint8_t which = input.Byte();
            const std::string text = which >= Tobin2::kModelCount ? input.Text() : std::string();
            makeDevice(which < Tobin2::kModelCount ? Tobin2::kProductIds[which] : text.c_str());
            continue;
        }
        if (command % 16 == 5) {
            const std::string printer = input.Text();
            const int jobType = input.Byte() % 100;
            QmtDriverStore::Install(printer.c_str(), jobType, static_cast<uint32_t>(input.Number()));
            continue;
        }
        if (!device || !option) continue;
        switch (command % 16) {
        case 0: {
            const uint8_t choice = input.Byte();
            const std::string address = choice & 1 ? input.Text() : kAddress;
            device->initialize(address.c_str());
            break;
        }
        case 1: {
            const std::string address = input.Byte() & 1 ? input.Text() : kAddress;
            const std::string community = input.Text();
            device->initialize(address.c_str(), community.c_str());
            break;
        }
        case 2:
            option->refresh_options();
            break;
        case 3: {
            const int type = input.Byte() % 8;
            const std::string key = input.Key();
            option->set_option(type, key.c_str(), input.Number(), 0);
            break;
        }
        case 4: {
            const int type = input.Byte() % 8;
            const std::string key = input.Key();
            const std::string value = input.Text();
            option->set_option(type, key.c_str(), value.c_str(), 0);
            break;
        }
        case 6: {
            const std::string printer = input.Text();
            option->set_driver_options(printer.c_str(), input.Byte() % 8);
            break;
        }
        case 7: {
            const bool readOnly = input.Byte() & 1;
            const std::string printer = input.Text();
            if (readOnly) {
                option->load_driver_info_read_only(printer.c_str(), 0, 0);
            } else {
                option->load_driver_info(printer.c_str(), 0, 0);
            }
            break;
        }
        case 8: {
            const std::string key = input.Key();
            int value = 0;
            option->get_driver_info(key.c_str(), &value, input.Byte() % 8);
            break;
        }
        case 9: {
            const std::string key = input.Key();
            const int index = input.Byte() % 8;
            char buffer[1100];
            int length = static_cast<int>(input.Byte() * sizeof buffer / 255);
            const int room = length;
            std::memset(buffer, 'x', sizeof buffer);
            const int rc = option->get_driver_info(key.c_str(), buffer, &length, index);
            CheckEnded(buffer, room, rc);
            break;
        }
        case 10: {
            const std::string key = input.Key();
            const int index = input.Byte() % 8;
            option->set_driver_info(key.c_str(), input.Number(), index);
            break;
        }
        case 11: {
            const std::string key = input.Key();
            const int index = input.Byte() % 8;
            const std::string value = input.Text();
            option->set_driver_info(key.c_str(), value.c_str(), index);
            break;
        }
        case 12:
            option->save_driver_info();
            break;
        case 13: {
            const int language = input.Byte() | (input.Byte() << 8);
            char buffer[256];
            int length = sizeof buffer;
            std::memset(buffer, 'x', sizeof buffer);
            if (option->refresh_ps_option_info(language % 1000) == QMT_OK) {
                CheckEnded(buffer, sizeof buffer, option->get_ps_driver_name(buffer, &length));
            }
            break;
        }
        default: {
            option->set_disable_fax_dialog(input.Byte() & 1);
            void* block = nullptr;
            option->get_option_block(input.Byte() % 8, 0, &block);
            break;
        }
        }
    }
    dropDevice();
    factory->destroy();
    QmtNet::ForgetDevices();
    return 0;
}
