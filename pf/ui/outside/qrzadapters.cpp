/*
 * Answers reads of two item numbers from the option values and refuses writes to them with E_FAIL.
 * Each adapter announces its single id through GetItemIds; its GetItemNumber then fetches options
 * by name with ReadOption and turns the option name into a number. Neither adapter keeps a result
 * between calls, so each read works from the options afresh.
 */
#include "outside/qrzadapters.h"

#include "base/strutil.h"
#include "model/devicemodelmgr.h"
#include "model/settingrules.h"

using Kwpf::DdmItemId;
using Kwpf::IsOptionName;

namespace {

constexpr DdmItemId kPaperSizeItem = 8;
constexpr DdmItemId kOutputPaperSizeItem = 262;
// What the product reads for a paper it has no number for.
constexpr int32_t kUnnumberedPaper = 256;
// The output paper follows the paper size.
constexpr int32_t kFollowsPaper = 267;
// Codes above this are user forms, which the product knows only as "another size".
constexpr int32_t kLargestPaperCode = 9999;
// A value handed out, not an item id, though kOutputPaperSizeItem has the same number.
constexpr int32_t kAnotherSize = 262;

// The first "*DdmMap:" value as the product reads it: "0x"/"0X" and hexadecimal digits, else a
// signed decimal number.
bool ParseMapValue(const std::string& text, int32_t* value) {
    // At least one character must follow the prefix: "0x1F" gives 31, while a bare "0x" goes to
    // the decimal parser.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        uint32_t hex = 0;
        if (!Kwpf::ParseHexA(text.c_str() + 2, &hex)) return false;
        *value = static_cast<int32_t>(hex);
        return true;
    }
    return Kwpf::ParseSignedDecimalA(text.c_str(), value);
}

}  // namespace

CDdmAdpt_PaperSizeForQRZ::CDdmAdpt_PaperSizeForQRZ(Kwpf::IDeviceModelMgr* owner)
    : CDdmAdapter(owner, Kwpf::kDdmKindOption, 0) {}

void CDdmAdpt_PaperSizeForQRZ::GetItemIds(std::list<DdmItemId>& ids) { ids.push_back(kPaperSizeItem); }

HRESULT CDdmAdpt_PaperSizeForQRZ::SetItemNumber(DEVMODEW*, DWORD, DdmItemId, int32_t) { return E_FAIL; }

HRESULT CDdmAdpt_PaperSizeForQRZ::GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId, int32_t* value) {
    if (!owner_ || !value) return E_FAIL;
    const PCSTR paper = ReadOption(devmode, size, "PaperSize");
    std::vector<std::string> mapped;
    // Having no number is an answer, not an error, so 256 comes back with S_OK. A "*DdmMap:" value
    // that does not parse gives E_FAIL instead and leaves the caller's value alone.
    if (!paper || IsOptionName(paper, "SpecifySize") ||
        FAILED(owner_->GetOptionAttributeList("PaperSize", paper, "*DdmMap:", mapped)) || mapped.empty()) {
        *value = kUnnumberedPaper;
        return S_OK;
    }
    int32_t number = 0;
    if (!ParseMapValue(mapped.front(), &number)) return E_FAIL;
    *value = number;
    return S_OK;
}

CDdmAdpt_OutputPaperSizeForQRZ::CDdmAdpt_OutputPaperSizeForQRZ(Kwpf::IDeviceModelMgr* owner)
    : CDdmAdapter(owner, Kwpf::kDdmKindOption, 0) {}

void CDdmAdpt_OutputPaperSizeForQRZ::GetItemIds(std::list<DdmItemId>& ids) { ids.push_back(kOutputPaperSizeItem); }

HRESULT CDdmAdpt_OutputPaperSizeForQRZ::SetItemNumber(DEVMODEW*, DWORD, DdmItemId, int32_t) { return E_FAIL; }

HRESULT CDdmAdpt_OutputPaperSizeForQRZ::GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId, int32_t* value) {
    if (!owner_ || !value) return E_FAIL;
    const PCSTR language = ReadOption(devmode, size, "PDLKind");
    // This shortcut answers without looking at OutputPaperSize; under ZRN that option is read even
    // when FitToNewPage is Off.
    if (language && !IsOptionName(language, "ZRN") && IsOptionName(ReadOption(devmode, size, "FitToNewPage"), "Off")) {
        *value = kFollowsPaper;
        return S_OK;
    }
    const PCSTR output = ReadOption(devmode, size, "OutputPaperSize");
    if (!output) return E_FAIL;
    if (IsOptionName(output, "SameAsPaperSize")) {
        *value = kFollowsPaper;
        return S_OK;
    }
    // The code comes as text. 9999 passes unchanged, 10000 becomes 262.
    const int32_t code = Kwpf::StringToLongA(Kwpf::PaperSizeToDdmCode(owner_, output));
    *value = code > kLargestPaperCode ? kAnotherSize : code;
    return S_OK;
}
