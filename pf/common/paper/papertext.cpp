#include "paper/papertext.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "description/description.h"
#include "description/dxdloader.h"
#include "description/resourceaccess.h"

namespace Kwpf {

namespace {

// Expands a message format with string inserts %1, %2, ...; an empty format gives "".
std::u16string FormatWithInserts(const std::u16string& format, std::vector<std::u16string> inserts) {
    if (format.empty()) {
        return std::u16string();
    }
    std::vector<DWORD_PTR> args;
    for (const std::u16string& insert : inserts) {
        args.push_back(reinterpret_cast<DWORD_PTR>(insert.c_str()));
    }
    LPWSTR buffer = nullptr;
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ALLOCATE_BUFFER |
                                      FORMAT_MESSAGE_ARGUMENT_ARRAY,
                                  format.c_str(), 0, 0, reinterpret_cast<LPWSTR>(&buffer), 0,
                                  reinterpret_cast<va_list*>(args.data()));
    std::u16string result;
    if (length != 0 && buffer != nullptr) {
        result.assign(buffer, length);
    }
    if (buffer != nullptr) {
        LocalFree(buffer);
    }
    return result;
}

std::u16string DecimalText(unsigned value) {
    std::string narrow = std::to_string(value);
    return std::u16string(narrow.begin(), narrow.end());
}

// The tenths text from the loaded "%1.%2" format (50128), its point replaced by the user's.
std::u16string TenthsWithFormat(std::u16string format, const std::u16string& decimalPoint, unsigned tenths) {
    size_t dot = format.find(u'.');
    if (dot != std::u16string::npos) {
        format.replace(dot, 1, decimalPoint);
    }
    return FormatWithInserts(format, {DecimalText(tenths / 10), DecimalText(tenths % 10)});
}

}  // namespace

std::u16string FormatDecimalTenths(IResourceHandler* handler, const std::u16string& dllList,
                                   const std::u16string& decimalPoint, unsigned tenths) {
    if (tenths % 10 == 0) {
        return DecimalText(tenths / 10);
    }
    std::u16string format;
    if (handler != nullptr) {
        handler->LoadString(dllList, 50128, format);
    }
    return TenthsWithFormat(std::move(format), decimalPoint, tenths);
}

std::u16string FormatPaperSizeText(HANDLE printer, const std::u16string& formName,
                                   const std::u16string& decimalPoint, unsigned widthMicrons,
                                   unsigned lengthMicrons) {
    CDeviceDescription_PlugIn* description = nullptr;
    try {
        description = CDXDSingleton::GetInstance()->GetDescription(printer);
    } catch (const std::exception&) {
        // No description: no format either, so the text is empty, as for a missing string.
        description = nullptr;
    }
    return FormatPaperSizeTextFor(description, formName, decimalPoint, widthMicrons, lengthMicrons);
}

std::u16string FormatPaperSizeTextFor(CDeviceDescription_PlugIn* description, const std::u16string& formName,
                                      const std::u16string& decimalPoint, unsigned widthMicrons,
                                      unsigned lengthMicrons) {
    return CPaperSizeText(description, decimalPoint).Make(formName, widthMicrons, lengthMicrons);
}

CPaperSizeText::CPaperSizeText(CDeviceDescription_PlugIn* description, const std::u16string& decimalPoint)
    : description_(description), decimalPoint_(decimalPoint) {}

// On the first text only, as a list without forms looks nothing up.
void CPaperSizeText::Prepare() {
    handler_ = std::make_unique<CResourceHandler>(description_->GetBaseFolder());
    GetDefaultResourceDllName(description_, "String", dllList_);
    WCHAR measure[4] = {};
    metric_ = GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, measure, 4) != 0 && std::u16string(measure) == u"0";
    handler_->LoadString(dllList_, metric_ ? 50126 : 50127, format_);
}

CPaperSizeText::~CPaperSizeText() = default;

std::u16string CPaperSizeText::Tenths(unsigned tenths) {
    if (tenths % 10 == 0) {
        return DecimalText(tenths / 10);
    }
    if (!tenthsLoaded_) {
        handler_->LoadString(dllList_, 50128, tenthsFormat_);
        tenthsLoaded_ = true;
    }
    return TenthsWithFormat(tenthsFormat_, decimalPoint_, tenths);
}

std::u16string CPaperSizeText::Make(const std::u16string& formName, unsigned widthMicrons, unsigned lengthMicrons) {
    if (description_ == nullptr) {
        return std::u16string();
    }
    if (!handler_) {
        Prepare();
    }
    std::u16string width;
    std::u16string length;
    if (metric_) {
        width = Tenths(widthMicrons / 1000 * 10);
        length = Tenths(lengthMicrons / 1000 * 10);
    } else {
        auto inchTenths = [](unsigned microns) {
            return static_cast<unsigned>(((static_cast<uint64_t>(microns) / 100) * 1000 / 254 + 5) / 100);
        };
        width = Tenths(inchTenths(widthMicrons));
        length = Tenths(inchTenths(lengthMicrons));
    }
    return FormatWithInserts(format_, {formName, width, length});
}

}  // namespace Kwpf
