/*
 * Answers DeviceCapabilities queries from the device model: papers, extents, bins, resolutions,
 * collation, duplex, stapling, colour and a few fixed values. The classes with lists load them
 * from the model's options on first use and keep them, so that the count and the array handed out
 * later come from one list. The storing methods compute an answer in the same way and then write
 * it as a long-lived entry; the paper, bin and extent classes write all answers of their group
 * together. The two paper classes share most of their flow and differ in the entries they add and
 * the name they show.
 */
#include "devcaps/devcapsobjects.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "base/spoolinfo.h"
#include "base/strutil.h"
#include "base/winversion.h"
#include "constraints/csthandler.h"
#include "model/cstresult.h"
#include "description/dxdloader.h"
#include "devcaps/devcapscache.h"
#include "model/devicemodelmgr.h"
#include "paper/forms.h"
#include "settings/dmemulation.h"

namespace Kwpf {

namespace {

constexpr const char* kPaperSize = "PaperSize";
constexpr const char* kInputBin = "InputBin";
constexpr DWORD kPaperOptionsAll = 23;
constexpr DWORD kPaperOptionsSizes = 1;
constexpr int kUserPaperSize = 256;
constexpr WORD kFormSourceBin = 15;
// Each name takes a slot of fixed width, whatever its length: 64 * 2 = 128 bytes for a paper name,
// and 24 * 2 = 48 for a bin name.
constexpr DWORD kPaperNameBytes = CCHPAPERNAME * sizeof(WCHAR);
constexpr DWORD kBinNameBytes = CCHBINNAME * sizeof(WCHAR);

// The spooler's forms in its order (level 1): a size query, then the records.
bool DefaultFormsReader(HANDLE printer, std::vector<SpoolerForm>& forms) {
    forms.clear();
    DWORD needed = 0;
    DWORD returned = 0;
    if (EnumFormsW(printer, 1, nullptr, 0, &needed, &returned)) {
        return true;  // nothing to list
    }
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0) {
        return false;
    }
    // Whole records instead of bytes keep the buffer aligned for FORM_INFO_1W, and the division
    // rounds up: with 40-byte records a need of 100 bytes gives 3 records, 120 bytes.
    std::vector<FORM_INFO_1W> buffer((needed + sizeof(FORM_INFO_1W) - 1) / sizeof(FORM_INFO_1W));
    const DWORD size = static_cast<DWORD>(buffer.size() * sizeof(FORM_INFO_1W));
    if (!EnumFormsW(printer, 1, reinterpret_cast<LPBYTE>(buffer.data()), size, &needed, &returned) ||
        returned > buffer.size()) {
        return false;
    }
    forms.reserve(returned);
    for (DWORD i = 0; i < returned; ++i) {
        const FORM_INFO_1W& info = buffer[i];
        // The names lie in the buffer outside the records themselves, so they are copied before it
        // is released; a null name becomes an empty string.
        forms.push_back({info.pName ? std::u16string(info.pName) : std::u16string(), info.Size.cx, info.Size.cy});
    }
    return true;
}

SpoolerFormsReader& FormsReader() {
    static SpoolerFormsReader reader = DefaultFormsReader;
    return reader;
}

// A setting read as the plug-in reads it for capabilities: the manager's current value.
bool ReadSetting(IDeviceModelMgr* manager, const char* feature, std::string& value) {
    PCSTR option = nullptr;
    if (!manager || FAILED(manager->GetOptionFromDevmode(nullptr, 0, feature, &option)) || !option) {
        return false;
    }
    value = option;
    return true;
}

// Copies a name into a fixed slot of `chars` characters; a longer name is cut so that the
// terminating zero always fits.
void CopyName(const std::u16string& name, WCHAR* slot, size_t chars) {
    // One character is held back for the zero: with 64 characters a name of 70 keeps its first 63.
    // The slot needs at least 1 character, or the subtraction wraps round. It is cleared as a
    // whole first, so no old bytes of the caller's buffer remain behind a short name.
    const size_t n = std::min(name.size(), chars - 1);
    std::memset(slot, 0, chars * sizeof(WCHAR));
    std::memcpy(slot, name.data(), n * sizeof(WCHAR));
}

// The size of a PaperSize option in thousandths of a millimetre: the model's "PaperDimension",
// exactly two 32-bit numbers.
bool ReadPaperDimension(IDeviceModelMgr* manager, const std::string& keyword, LONG& width, LONG& length) {
    DWORD type = 0, bytes = 0;
    const BYTE* data = nullptr;
    if (!manager ||
        FAILED(manager->GetOptionAttribute(kPaperSize, keyword.c_str(), "PaperDimension", &type, &data, &bytes)) ||
        !data || bytes != 2 * sizeof(LONG)) {
        return false;
    }
    LONG values[2];
    std::memcpy(values, data, sizeof(values));
    width = values[0];
    length = values[1];
    return true;
}

// Whether the forms holder is reloaded before papers are stored for later: from Windows 7 on;
// asked once per process.
bool ReloadsFormsBeforeStoring() {
    static const bool reload = IsWindowsVersionOrLater(6, 1);
    return reload;
}

}  // namespace

void SetSpoolerFormsReader(SpoolerFormsReader reader) {
    FormsReader() = reader ? reader : DefaultFormsReader;
}

bool ReadSpoolerForms(HANDLE printer, std::vector<SpoolerForm>& forms) {
    return FormsReader()(printer, forms);
}

// ---------------------------------------------------------------------------------------------
// Papers

CDevCap_PaperCaps::CDevCap_PaperCaps(IDeviceModelMgr* manager, CDevCapsCache* cache, HRESULT resultCode,
                                     HANDLE printer, bool postScript)
    : CDevCaps(manager, cache, resultCode), printer_(printer), postScript_(postScript) {}

bool CDevCap_PaperCaps::IsCapability(WORD index) {
    return index == DC_PAPERS || index == DC_PAPERSIZE || index == DC_PAPERNAMES;
}

bool CDevCap_PaperCaps::GetCapabilityName(WORD index, std::u16string& name) {
    switch (index) {
    case DC_PAPERS: name = u"DC_PAPERS"; return true;
    case DC_PAPERSIZE: name = u"DC_PAPERSIZE"; return true;
    case DC_PAPERNAMES: name = u"DC_PAPERNAMES"; return true;
    default: return false;
    }
}

// Sizes grow in step with the count and start at 0, which ElementSize relies on when it subtracts
// the size for 0 from the size for 1. Three names need 3 * 128 = 384 bytes, three sizes 3 * 8 =
// 24.
DWORD CDevCap_PaperCaps::GetOutputSize(WORD index, DWORD count) {
    switch (index) {
    case DC_PAPERS: return count * sizeof(WORD);
    case DC_PAPERSIZE: return count * sizeof(POINTL);
    case DC_PAPERNAMES: return count * kPaperNameBytes;
    default: return 0;
    }
}

// The buffer comes without a length: it must have room for the count that a query without output
// returns, because FillOutput writes the whole list. A loaded but empty list is a successful
// answer of 0.
bool CDevCap_PaperCaps::Compute(WORD index, void* output, DWORD, DWORD* result) {
    if (!LoadPaperList()) {
        return false;
    }
    if (output) {
        FillOutput(index, output);
    }
    if (result) {
        *result = static_cast<DWORD>(papers_.size());
    }
    return true;
}

// An empty list counts as not loaded, so the options are enumerated again until something is
// found. A filled list is reused as it is, even if the model has changed since.
bool CDevCap_PaperCaps::LoadPaperList() {
    if (!papers_.empty()) {
        return true;
    }
    if (!formsLoaded_) {
        // Set before the attempt, so that a failed read is not repeated; without forms only the
        // entry for the selected form is lost.
        formsLoaded_ = true;
        if (!ReadSpoolerForms(printer_, forms_)) {
            forms_.clear();
        }
    }
    std::vector<std::string> options;
    if (!manager_ || manager_->EnumOptions(kPaperSize, options, kPaperOptionsAll) != S_OK) {
        return false;
    }
    AddPaperOptions(options);
    // Must come after the options, since it searches the list for the selected paper's number
    // before it adds one.
    AddSelectedFormPaper();
    return true;
}

// An option that cannot be read is left out while the others are still added. The order of the
// options becomes the order of the ids, sizes and names.
bool CDevCap_PaperCaps::AddPaperOptions(const std::vector<std::string>& options) {
    for (const std::string& keyword : options) {
        AddPaperOption(keyword);
    }
    return true;
}

// Collects everything in a local entry and appends it only when number, names and dimension were
// all read, so a failure leaves the list unchanged. The form type cannot fail: 0 stands for a
// missing one too.
bool CDevCap_PaperCaps::AddPaperOption(const std::string& keyword) {
    DevCapsPaperEntry entry;
    std::pair<int, int> size;
    if (!GetFormId(keyword, entry.number) || !GetPaperDisplayName(keyword, entry.displayName) ||
        !GetFormName(keyword, entry.formName) || !GetPaperDimension(keyword, size)) {
        return false;
    }
    entry.width = size.first;
    entry.length = size.second;
    entry.formType = GetFormType(keyword);
    entry.keyword = keyword;
    papers_.push_back(std::move(entry));
    return true;
}

// Tells whether a forced query runs with a paper for which AddSelectedFormPaper may have to add an
// entry. With force a dmPaperSize of 130 gives true, while 9 and 256 give false; without force, or
// for PostScript, the answer is false.
bool CDevCap_PaperCaps::IsFormPaperSelected(bool force) {
    if (postScript_ || !force || !manager_) {
        return false;
    }
    const DEVMODEW* devmode = manager_->GetPublicDevmode();
    const int number = devmode ? devmode->dmPaperSize : 0;
    return number != 0 && number != kUserPaperSize && number > 118;
}

// Takes dmPaperSize as a 1-based position in the spooler's list of forms when no listed paper has
// that number. With 140 forms, 120 picks forms_[119]; a form of 210000 by 297000 becomes 2100 by
// 2970. The user size 256 and numbers outside the list add nothing.
void CDevCap_PaperCaps::AddSelectedFormPaper() {
    if (postScript_ || !manager_) {
        return;
    }
    const DEVMODEW* devmode = manager_->GetPublicDevmode();
    const int number = devmode ? devmode->dmPaperSize : 0;
    if (number != 0) {
        for (const DevCapsPaperEntry& entry : papers_) {
            if (entry.number == number) {
                return;
            }
        }
    }
    if (forms_.empty() || number == 0 || number == kUserPaperSize || number < 1 ||
        number > static_cast<int>(forms_.size())) {
        return;
    }
    const SpoolerForm& form = forms_[static_cast<size_t>(number - 1)];
    std::string current;
    if (manager_->GetOptionString(kPaperSize, current) != S_OK) {
        return;
    }
    DevCapsPaperEntry entry;
    entry.number = number;
    entry.width = form.width / 100;
    entry.length = form.length / 100;
    entry.formName = form.name;
    entry.displayName = form.name;
    entry.formType = 0;
    entry.keyword = current;
    papers_.push_back(std::move(entry));
}

// An index other than the ids and the names is taken as the sizes, so callers must pass one that
// IsCapability accepts.
void CDevCap_PaperCaps::FillOutput(WORD index, void* buffer) {
    if (!buffer) {
        return;
    }
    if (index == DC_PAPERS) {
        FillPaperIds(buffer);
    } else if (index == DC_PAPERNAMES) {
        FillPaperNames(buffer);
    } else {
        FillPaperSizes(buffer);
    }
}

void CDevCap_PaperCaps::FillPaperIds(void* buffer) {
    auto* out = static_cast<BYTE*>(buffer);
    for (const DevCapsPaperEntry& entry : papers_) {
        const WORD number = static_cast<WORD>(entry.number);
        std::memcpy(out, &number, sizeof(number));
        out += sizeof(number);
    }
}

// The name comes from GetEntryName: the display name here, the form name in the PostScript class.
// The pointer advances by a full slot even when the name is short.
void CDevCap_PaperCaps::FillPaperNames(void* buffer) {
    auto* out = static_cast<WCHAR*>(buffer);
    for (const DevCapsPaperEntry& entry : papers_) {
        CopyName(GetEntryName(entry), out, CCHPAPERNAME);
        out += CCHPAPERNAME;
    }
}

void CDevCap_PaperCaps::FillPaperSizes(void* buffer) {
    auto* out = static_cast<BYTE*>(buffer);
    for (const DevCapsPaperEntry& entry : papers_) {
        POINTL point;
        point.x = entry.width;
        point.y = entry.length;
        std::memcpy(out, &point, sizeof(point));
        out += sizeof(point);
    }
}

// The model keeps thousandths of a millimetre and DC_PAPERSIZE counts in tenths, hence the
// division by 100. It drops the remainder: 215900 gives 2159, and 215950 gives 2159 as well.
std::pair<int, int> CDevCap_PaperCaps::ToTenthsOfMillimetre(std::pair<LONG, LONG> dimension) {
    return {static_cast<int>(dimension.first / 100), static_cast<int>(dimension.second / 100)};
}

bool CDevCap_PaperCaps::GetFormName(const std::string& keyword, std::u16string& name) {
    DWORD type = 0, size = 0;
    const BYTE* data = nullptr;
    if (!manager_ ||
        FAILED(manager_->GetOptionAttribute(kPaperSize, keyword.c_str(), "FormName", &type, &data, &size)) || !data) {
        return false;
    }
    // UTF-16 text: up to its terminating zero or the end of the data.
    const size_t units = size / sizeof(WCHAR);
    std::u16string text(units, u'\0');
    std::memcpy(text.data(), data, units * sizeof(WCHAR));
    const size_t end = text.find(u'\0');
    name = end == std::u16string::npos ? text : text.substr(0, end);
    return true;
}

bool CDevCap_PaperCaps::GetPaperDisplayName(const std::string& keyword, std::u16string& name) {
    return manager_ && manager_->GetOptionDisplayNameW(kPaperSize, keyword, name);
}

std::u16string CDevCap_PaperCaps::GetEntryName(const DevCapsPaperEntry& entry) {
    return entry.displayName;
}

bool CDevCap_PaperCaps::GetPaperDimension(const std::string& keyword, std::pair<int, int>& size) {
    LONG width = 0, length = 0;
    if (!ReadPaperDimension(manager_, keyword, width, length)) {
        return false;
    }
    size = ToTenthsOfMillimetre({width, length});
    return true;
}

// Reads the first FormID value. Numbers above 0x7FFFFFFF are refused because an int could not hold
// them; the number is set only on success.
bool CDevCap_PaperCaps::GetFormId(const std::string& keyword, int& number) {
    std::vector<std::string> values;
    uint32_t value = 0;
    if (!manager_ || manager_->GetOptionAttributeList(kPaperSize, keyword, "FormID", values) != S_OK ||
        values.empty() || !ParseUnsignedDecimalA(values.front().c_str(), &value) || value > 0x7FFFFFFF) {
        return false;
    }
    number = static_cast<int>(value);
    return true;
}

// 0 covers a missing attribute, one shorter than 4 bytes and a stored 0 alike. In the PostScript
// class 0 is the type that allows a second entry for the option.
int CDevCap_PaperCaps::GetFormType(const std::string& keyword) {
    DWORD type = 0, size = 0;
    const BYTE* data = nullptr;
    if (!manager_ ||
        FAILED(manager_->GetOptionAttribute(kPaperSize, keyword.c_str(), "FormType", &type, &data, &size)) || !data ||
        size < sizeof(int32_t)) {
        return 0;
    }
    int32_t value = 0;
    std::memcpy(&value, data, sizeof(value));
    return value;
}

// The buffer has to hold as many elements as the loaded list, since FillOutput does not look at
// the count; the count passed in must therefore be that of the same list.
bool CDevCap_PaperCaps::StorePaperOutput(WORD index, void* buffer, DWORD count, DWORD mode) {
    if (!buffer) {
        return false;
    }
    FillOutput(index, buffer);
    return WriteLongLived(index, buffer, count, mode);
}

// Writes ids, sizes and names together although one index was asked for, so that the three stored
// arrays come from one list and match element by element. It stops at the first failure, and false
// then keeps StoreLongLived from storing a forms time.
bool CDevCap_PaperCaps::StoreAllPaperAnswers(DWORD count, DWORD mode) {
    for (WORD index : {static_cast<WORD>(DC_PAPERS), static_cast<WORD>(DC_PAPERSIZE),
                       static_cast<WORD>(DC_PAPERNAMES)}) {
        // One spare byte so that an empty list still has a buffer to pass.
        std::vector<BYTE> buffer(GetOutputSize(index, count) + 1);
        if (!StorePaperOutput(index, buffer.data(), count, mode)) {
            return false;
        }
    }
    return true;
}

// With a cache, stored paper answers are used for local printers only, and not while the forms
// time is unreliable. The last test comes after the base class's read, so output and result may
// already be filled when false is returned.
bool CDevCap_PaperCaps::QueryLongLived(WORD index, void* output, DWORD dwOld, DWORD* result, bool force) {
    if (cache_ && (!cache_->IsLocalPrinter() || cache_->IsFormDBTimeUnreliable())) {
        return false;
    }
    if (!CDevCaps::QueryLongLived(index, output, dwOld, result, force)) {
        return false;
    }
    // The selected form's entry depends on the DEVMODE of this query, which a stored answer cannot
    // reflect.
    return !IsFormPaperSelected(force);
}

bool CDevCap_PaperCaps::StoreLongLived(WORD index, void* output, DWORD dwOld, DWORD* result, DWORD mode) {
    // Stored answers serve later queries of any process: the process-wide forms holder reads
    // the forms again first, so that forms added or deleted since it loaded them are seen.
    if (ReloadsFormsBeforeStoring()) {
        CForm::GetInstance(manager_)->ReloadForms();
    }
    if (!Compute(index, output, dwOld, result)) {
        return false;
    }
    if (cache_) {
        const DWORD count = result ? *result : static_cast<DWORD>(papers_.size());
        // The forms time is written only after all three answers are stored. It tells later checks
        // that the answers match the forms, so writing it earlier would vouch for arrays that are
        // missing or old. A failed write does not change the method's result, which tells only
        // that the answer was computed.
        if (StoreAllPaperAnswers(count, mode)) {
            if (mode == kDevCapsPrinterWide) {
                cache_->StorePrinterFormDBTime();
            } else if (mode == kDevCapsUserCopy) {
                cache_->StoreUserFormDBTime();
            }
        }
    }
    return true;
}

// For the printer-wide answers a changed, missing or unreliable forms time counts as a change even
// when the flag is off; for the user's copy the flag alone decides.
bool CDevCap_PaperCaps::IsChanged(WORD, DWORD mode) {
    if (mode == kDevCapsPrinterWide && cache_ && !cache_->IsFormDBTimeCurrent()) {
        return true;
    }
    return IsFlagOn(kCapsPapersChanged);
}

CDevCap_PaperCaps_Uni::CDevCap_PaperCaps_Uni(IDeviceModelMgr* manager, CDevCapsCache* cache, HRESULT resultCode,
                                             HANDLE printer)
    : CDevCap_PaperCaps(manager, cache, resultCode, printer, false) {}

// Loads the forms at once and marks them as loaded, because this class's LoadPaperList does not
// load them. After a failure the list is empty and no option gets a second entry.
CDevCap_PaperCaps_PS::CDevCap_PaperCaps_PS(IDeviceModelMgr* manager, CDevCapsCache* cache, HRESULT resultCode,
                                           HANDLE printer)
    : CDevCap_PaperCaps(manager, cache, resultCode, printer, true) {
    formsLoaded_ = true;
    if (!ReadSpoolerForms(printer, forms_)) {
        forms_.clear();
    }
}

bool CDevCap_PaperCaps_PS::LoadPaperList() {
    if (!papers_.empty()) {
        return true;
    }
    std::vector<std::string> options;
    if (!manager_ || manager_->EnumOptions(kPaperSize, options, kPaperOptionsAll) != S_OK) {
        return false;
    }
    AddPaperOptions(options);
    std::vector<std::string> defaults;
    std::pair<int, int> size;
    std::u16string name;
    if (manager_->GetFeatureAttributeList(kPaperSize, "DefaultOption", defaults) != S_OK || defaults.empty() ||
        !GetPaperDimension(defaults.front(), size) || !GetPaperDisplayName("SpecifySize", name)) {
        return false;
    }
    DevCapsPaperEntry entry;
    // The user-defined size closes the list. It carries the dimension of the default paper, for
    // example 2100 by 2970 when the model gives 210000 by 297000.
    entry.number = kUserPaperSize;
    entry.width = size.first;
    entry.length = size.second;
    entry.formName = name;
    entry.displayName = name;
    entry.keyword = "SpecifySize";
    entry.formType = 0;
    papers_.push_back(std::move(entry));
    return true;
}

// May add two entries for one option: the paper itself, and the spooler form that "*dmPaperSize:"
// names by its 1-based position. With FormID 9, the value 120 and 140 forms, the second entry has
// number 120 and the size and name of forms_[119]. Whatever stops the second entry, the first one
// stands and the result is true.
bool CDevCap_PaperCaps_PS::AddPaperOption(const std::string& keyword) {
    if (!CDevCap_PaperCaps::AddPaperOption(keyword)) {
        return false;
    }
    const DevCapsPaperEntry added = papers_.back();
    if (added.formType != 0) {
        return true;
    }
    std::vector<std::string> values;
    uint32_t number = 0;
    if (manager_->GetOptionAttributeList(kPaperSize, keyword, "*dmPaperSize:", values) != S_OK || values.empty() ||
        !ParseUnsignedDecimalA(values.front().c_str(), &number)) {
        return true;
    }
    if (static_cast<int64_t>(number) == added.number || number < 1 || number > forms_.size()) {
        return true;
    }
    const SpoolerForm& form = forms_[number - 1];
    DevCapsPaperEntry second = added;
    second.number = static_cast<int>(number);
    second.width = form.width / 100;
    second.length = form.length / 100;
    // The display name stays that of the option, so the form name is what tells the two entries
    // apart in DC_PAPERNAMES.
    second.formName = form.name;
    papers_.push_back(std::move(second));
    return true;
}

std::u16string CDevCap_PaperCaps_PS::GetEntryName(const DevCapsPaperEntry& entry) {
    return entry.formName;
}

// ---------------------------------------------------------------------------------------------
// Extents

bool CDevCap_xxxExtentCaps::IsCapability(WORD index) {
    return index == DC_MINEXTENT || index == DC_MAXEXTENT;
}

bool CDevCap_xxxExtentCaps::GetCapabilityName(WORD index, std::u16string& name) {
    if (index == DC_MAXEXTENT) {
        name = u"DC_MAXEXTENT";
        return true;
    }
    if (index == DC_MINEXTENT) {
        name = u"DC_MINEXTENT";
        return true;
    }
    return false;
}

DWORD CDevCap_xxxExtentCaps::GetOutputSize(WORD, DWORD) {
    return 4;
}

// Enumerates with another flag value than the paper list, so the two need not rest on the same
// options. Options without a readable dimension are passed over by AddSizes.
bool CDevCap_xxxExtentCaps::LoadSizeList() {
    if (!sizes_.empty()) {
        return true;
    }
    std::vector<std::string> options;
    if (!manager_ || manager_->EnumOptions(kPaperSize, options, kPaperOptionsSizes) != S_OK) {
        return false;
    }
    AddSizes(options);
    return true;
}

void CDevCap_xxxExtentCaps::AddSizes(const std::vector<std::string>& options) {
    for (const std::string& keyword : options) {
        std::pair<int, int> size;
        if (GetPaperDimension(keyword, size)) {
            sizes_.push_back(size);
        }
    }
}

bool CDevCap_xxxExtentCaps::GetPaperDimension(const std::string& keyword, std::pair<int, int>& size) {
    LONG width = 0, length = 0;
    if (!ReadPaperDimension(manager_, keyword, width, length)) {
        return false;
    }
    size = {static_cast<int>(width / 100), static_cast<int>(length / 100)};
    return true;
}

// Width and length are looked at separately, so the pair may belong to no real paper: 2100 by 2970
// and 2159 by 2794 give 2159 by 2970. The length goes into the high word and the width into the
// low one, here 0x0B9A086F. An empty list gives 0.
DWORD CDevCap_xxxExtentCaps::GetMaxExtent() {
    WORD width = 0, length = 0;
    for (const auto& size : sizes_) {
        width = std::max(width, static_cast<WORD>(size.first));
        length = std::max(length, static_cast<WORD>(size.second));
    }
    return (static_cast<DWORD>(length) << 16) | width;
}

// Starts from the largest WORD so that smaller sizes replace it. The papers 2100 by 2970 and 2159
// by 2794 give 2100 by 2794, packed as 0x0AEA0834; with no sizes 0xFFFFFFFF is left.
DWORD CDevCap_xxxExtentCaps::GetMinExtent() {
    WORD width = 0xFFFF, length = 0xFFFF;
    for (const auto& size : sizes_) {
        width = std::min(width, static_cast<WORD>(size.first));
        length = std::min(length, static_cast<WORD>(size.second));
    }
    return (static_cast<DWORD>(length) << 16) | width;
}

bool CDevCap_xxxExtentCaps::Compute(WORD index, void*, DWORD, DWORD* result) {
    if (!LoadSizeList()) {
        return false;
    }
    const DWORD value = index == DC_MAXEXTENT ? GetMaxExtent() : GetMinExtent();
    if (result) {
        *result = value;
    }
    return true;
}

// One pass stores both extents, whichever was asked for. The packed value travels in the place of
// the count, and the minimum is written only after the maximum succeeded.
bool CDevCap_xxxExtentCaps::StoreLongLived(WORD index, void* output, DWORD dwOld, DWORD* result, DWORD mode) {
    if (!Compute(index, output, dwOld, result)) {
        return false;
    }
    if (cache_ && WriteLongLived(DC_MAXEXTENT, output, GetMaxExtent(), mode)) {
        WriteLongLived(DC_MINEXTENT, output, GetMinExtent(), mode);
    }
    return true;
}

bool CDevCap_xxxExtentCaps::IsChanged(WORD, DWORD) {
    return IsFlagOn(kCapsExtentChanged);
}

// ---------------------------------------------------------------------------------------------
// Input bins

bool CDevCap_InputBinCaps::IsCapability(WORD index) {
    return index == DC_BINS || index == DC_BINNAMES;
}

bool CDevCap_InputBinCaps::GetCapabilityName(WORD index, std::u16string& name) {
    if (index == DC_BINS) {
        name = u"DC_BINS";
        return true;
    }
    if (index == DC_BINNAMES) {
        name = u"DC_BINNAMES";
        return true;
    }
    return false;
}

DWORD CDevCap_InputBinCaps::GetOutputSize(WORD index, DWORD count) {
    if (index == DC_BINS) {
        return count * sizeof(WORD);
    }
    if (index == DC_BINNAMES) {
        return count * kBinNameBytes;
    }
    return 0;
}

bool CDevCap_InputBinCaps::IsChanged(WORD, DWORD) {
    return IsFlagOn(kCapsInputBinsChanged);
}

bool CDevCap_InputBinCaps::Compute(WORD index, void* output, DWORD, DWORD* result) {
    if (!LoadBinList()) {
        return false;
    }
    if (output) {
        FillOutput(index, output);
    }
    if (result) {
        *result = static_cast<DWORD>(bins_.size());
    }
    return true;
}

// Tests manager_ for the steps that follow, several of which use the pointer without a test of
// their own. An empty list, as when all bins are hidden, is built again on the next call.
bool CDevCap_InputBinCaps::LoadBinList() {
    if (!bins_.empty()) {
        return true;
    }
    std::vector<std::string> options;
    if (!manager_ || manager_->EnumOptions(kInputBin, options, 0) != S_OK) {
        return false;
    }
    BuildBinList(options, bins_);
    return true;
}

// The order of the steps sets the order of the answer: form source first, then the model's bins,
// with renumbered ones at the end. Hidden bins are removed last, so that the finished list is
// tested, the form source entry included.
void CDevCap_InputBinCaps::BuildBinList(const std::vector<std::string>& options, std::vector<InputBinEntry>& list) {
    AddFormSourceBin(list);
    std::vector<std::pair<DWORD, DWORD>> pairs;
    const bool emulated = LoadEmulatedBins(pairs);
    std::vector<InputBinEntry> candidates;
    for (const std::string& keyword : options) {
        long number = 0;
        std::u16string name;
        if (!GetBinNumber(keyword, number) || !manager_->GetOptionDisplayNameW(kInputBin, keyword, name)) {
            continue;
        }
        candidates.push_back({static_cast<WORD>(number), name});
    }
    if (emulated) {
        MergeEmulatedBins(pairs, candidates, list);
    } else {
        list.insert(list.end(), candidates.begin(), candidates.end());
    }
    RemoveHiddenBins(list);
}

// Bin 15 is offered only when the tray selection setting can be read and is not "Application". A
// missing display name does not drop the bin; it is listed with an empty name.
void CDevCap_InputBinCaps::AddFormSourceBin(std::vector<InputBinEntry>& list) {
    std::string method;
    if (!ReadSetting(manager_, "PaperTraySelectionMethod", method) || method == "Application") {
        return;
    }
    std::u16string name;
    if (!manager_->GetOptionDisplayNameW("DefaultSource", "FormSource", name)) {
        name.clear();
    }
    list.push_back({kFormSourceBin, name});
}

// Gives the pairs of bin numbers from the emulation table, and true only when there is at least
// one. The table of the manager's holder is preferred; without one it is loaded from the printer's
// .cfg file. The variable loaded marks that second case, so that only a table loaded here is freed
// here.
bool CDevCap_InputBinCaps::LoadEmulatedBins(std::vector<std::pair<DWORD, DWORD>>& pairs) {
    pairs.clear();
    auto* manager = dynamic_cast<CDeviceModelMgr*>(manager_);
    DevmodeEmulationTable* table = nullptr;
    DevmodeEmulationTable* loaded = nullptr;
    if (manager) {
        if (DevmodeEmulationHolder* holder = manager->GetDevmodeEmulation()) {
            table = holder->table;
        }
    }
    if (!table) {
        const std::u16string cfg = FindDependentFileByExtension(manager_->GetPrinterHandle(), u".cfg");
        if (!cfg.empty()) {
            loaded = LoadDevmodeEmulationTable(cfg);
            table = loaded;
        }
    }
    bool applies = false;
    std::string emulation;
    if (table && table->present == 1 && manager_->GetOptionString("DevmodeEmulation", emulation) == S_OK &&
        emulation == "On") {
        DWORD count = 0;
        int32_t* list = nullptr;
        const DmeItem* binItem = table->items && table->itemCount > kDmeBin ? &table->items[kDmeBin] : nullptr;
        if (binItem && GetDmeItemList(table, binItem, &count, &list) >= 0 && list) {
            // The list is flat and count counts pairs: {1, 257, 2, 258} with a count of 2 gives
            // (1, 257) and (2, 258). The values are copied, as the list and a table loaded here
            // are released below.
            for (DWORD i = 0; i < count; ++i) {
                pairs.emplace_back(static_cast<DWORD>(list[2 * i]), static_cast<DWORD>(list[2 * i + 1]));
            }
            FreeDmeItemList(list);
        }
        applies = !pairs.empty();
    }
    if (loaded) {
        FreeDevmodeEmulationTable(loaded);
    }
    return applies;
}

bool CDevCap_InputBinCaps::GetBinNumber(const std::string& keyword, long& number) {
    std::vector<std::string> values;
    if (manager_->GetOptionAttributeList(kInputBin, keyword, "*DdmMap:", values) != S_OK || values.empty()) {
        return false;
    }
    number = StringToLongA(values.front());
    return true;
}

// In a pair the first number is the model's bin and the second the number under which it is
// offered. With the pair (1, 257) and the bins 1 "Upper", 257 "Side" and 2 "Lower", the first loop
// drops 257 and keeps 1 and 2, and the second adds 257 "Upper".
void CDevCap_InputBinCaps::MergeEmulatedBins(const std::vector<std::pair<DWORD, DWORD>>& pairs,
                                             const std::vector<InputBinEntry>& candidates,
                                             std::vector<InputBinEntry>& list) {
    for (const InputBinEntry& candidate : candidates) {
        const bool replaced = std::any_of(pairs.begin(), pairs.end(),
                                          [&](const auto& pair) { return pair.second == candidate.number; });
        if (!replaced) {
            list.push_back(candidate);
        }
    }
    for (const auto& pair : pairs) {
        for (const InputBinEntry& candidate : candidates) {
            if (candidate.number == pair.first) {
                list.push_back({static_cast<WORD>(pair.second), candidate.name});
                break;
            }
        }
    }
}

// The early returns leave the list as it is: without a description, a constraint handler or an
// answer from it, no bin is hidden.
void CDevCap_InputBinCaps::RemoveHiddenBins(std::vector<InputBinEntry>& list) {
    CDeviceDescription_PlugIn* description = nullptr;
    try {
        description = CDXDSingleton::GetInstance()->GetDescription(manager_->GetPrinterHandle());
    } catch (const std::exception&) {
        return;
    }
    std::unique_ptr<CCstHandler> handler(CCstHandler::Create(description, manager_));
    if (!handler) {
        return;
    }
    auto options = std::make_unique<CCstOptionsInfo>();
    if (!handler->GetConstrainedOptions(0, 0, kInputBin, *options)) {
        return;
    }
    // The index moves on only when nothing was erased, because erase shifts the next bin into the
    // same place.
    for (size_t i = 0; i < list.size();) {
        bool hidden = false;
        for (const CstOptionRecord& record : options->GetList()) {
            long number = 0;
            if (record.kind == CAK_HIDE && GetBinNumber(record.option, number) &&
                static_cast<WORD>(number) == list[i].number) {
                hidden = true;
                break;
            }
        }
        if (hidden) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

void CDevCap_InputBinCaps::FillOutput(WORD index, void* buffer) {
    if (!buffer) {
        return;
    }
    if (index == DC_BINS) {
        FillBinIds(buffer);
    } else if (index == DC_BINNAMES) {
        FillBinNames(buffer);
    }
}

void CDevCap_InputBinCaps::FillBinIds(void* buffer) {
    auto* out = static_cast<BYTE*>(buffer);
    for (const InputBinEntry& bin : bins_) {
        std::memcpy(out, &bin.number, sizeof(WORD));
        out += sizeof(WORD);
    }
}

void CDevCap_InputBinCaps::FillBinNames(void* buffer) {
    auto* out = static_cast<WCHAR*>(buffer);
    for (const InputBinEntry& bin : bins_) {
        CopyName(bin.name, out, CCHBINNAME);
        out += CCHBINNAME;
    }
}

bool CDevCap_InputBinCaps::StoreBinOutput(WORD index, void* buffer, DWORD count, DWORD mode) {
    if (!buffer) {
        return false;
    }
    FillOutput(index, buffer);
    return WriteLongLived(index, buffer, count, mode);
}

// Stores both answers of the group, and skips the names when the ids failed. The spare byte keeps
// the pointer non-null for 0 bins, since StoreBinOutput refuses a null buffer.
bool CDevCap_InputBinCaps::StoreAllBinAnswers(DWORD count, DWORD mode) {
    std::vector<BYTE> ids(GetOutputSize(DC_BINS, count) + 1);
    if (!StoreBinOutput(DC_BINS, ids.data(), count, mode)) {
        return false;
    }
    std::vector<BYTE> names(GetOutputSize(DC_BINNAMES, count) + 1);
    return StoreBinOutput(DC_BINNAMES, names.data(), count, mode);
}

bool CDevCap_InputBinCaps::StoreLongLived(WORD index, void* output, DWORD dwOld, DWORD* result, DWORD mode) {
    if (!Compute(index, output, dwOld, result)) {
        return false;
    }
    if (cache_) {
        StoreAllBinAnswers(static_cast<DWORD>(bins_.size()), mode);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Collation

bool CDevCap_CollateCaps::IsCapability(WORD index) {
    return index == DC_COLLATE;
}

bool CDevCap_CollateCaps::Compute(WORD, void*, DWORD, DWORD* result) {
    if (result) {
        *result = 1;
    }
    return true;
}

bool CDevCap_CollateCaps_PS::Query(WORD index, bool force, void* output, DWORD dwOld, DWORD* result) {
    // Collation depends on the caller's DEVMODE: always have the caller refresh its manager.
    if (!force) {
        return false;
    }
    return CDevCaps::Query(index, force, output, dwOld, result);
}

// Reports no collation only when all three settings are exactly "False". An unread setting gets a
// default first, and the hard disk's is "True", so a model that tells nothing gives 1; with the
// hard disk "False" and the other two unread the result is 0.
bool CDevCap_CollateCaps_PS::Compute(WORD, void*, DWORD, DWORD* result) {
    std::string metafile, hardDisk, ramDisk;
    if (!ReadSetting(manager_, "%MetafileSpooling", metafile)) {
        metafile = "False";
    }
    if (!ReadSetting(manager_, "HardDisk", hardDisk)) {
        hardDisk = "True";
    }
    if (!ReadSetting(manager_, "RamDisk", ramDisk)) {
        ramDisk = "False";
    }
    if (result) {
        *result = (metafile == "False" && hardDisk == "False" && ramDisk == "False") ? 0 : 1;
    }
    return true;
}

bool CDevCap_CollateCaps_PS::StoreLongLived(WORD index, void* output, DWORD dwOld, DWORD* result, DWORD mode) {
    if (!Compute(index, output, dwOld, result)) {
        return false;
    }
    if (cache_) {
        WriteLongLived(index, output, result ? *result : 0, mode);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Duplex and stapling

bool CDevCap_Duplex::IsCapability(WORD index) {
    return index == DC_DUPLEX;
}

// Only the exact text "True" gives 1; another value gives 0. A setting that cannot be read is a
// failure, not a 0, and then StoreLongLived stores nothing.
bool CDevCap_Duplex::Compute(WORD, void*, DWORD, DWORD* result) {
    std::string value;
    if (!ReadSetting(manager_, "DuplexOption", value)) {
        return false;
    }
    if (result) {
        *result = value == "True" ? 1 : 0;
    }
    return true;
}

bool CDevCap_Duplex::StoreLongLived(WORD index, void* output, DWORD dwOld, DWORD* result, DWORD mode) {
    if (!Compute(index, output, dwOld, result)) {
        return false;
    }
    if (cache_) {
        WriteLongLived(index, output, result ? *result : 0, mode);
    }
    return true;
}

bool CDevCap_Duplex::GetCapabilityName(WORD index, std::u16string& name) {
    if (index != DC_DUPLEX) {
        return false;
    }
    name = u"DC_DUPLEX";
    return true;
}

bool CDevCap_Staple::IsCapability(WORD index) {
    return index == DC_STAPLE;
}

bool CDevCap_Staple::Compute(WORD, void*, DWORD, DWORD* result) {
    std::string value;
    if (ReadSetting(manager_, "Finisher", value) && result) {
        *result = value == "None" ? 0 : 1;
    }
    return true;
}

bool CDevCap_Staple::StoreLongLived(WORD index, void* output, DWORD dwOld, DWORD* result, DWORD mode) {
    if (!Compute(index, output, dwOld, result)) {
        return false;
    }
    if (cache_) {
        WriteLongLived(index, output, result ? *result : 0, mode);
    }
    return true;
}

bool CDevCap_Staple::GetCapabilityName(WORD index, std::u16string& name) {
    if (index != DC_STAPLE) {
        return false;
    }
    name = u"DC_STAPLE";
    return true;
}

// ---------------------------------------------------------------------------------------------
// Resolutions

bool CDevCap_EnumResolutions::IsCapability(WORD index) {
    return index == DC_ENUMRESOLUTIONS;
}

bool CDevCap_EnumResolutions::GetCapabilityName(WORD index, std::u16string& name) {
    if (index != DC_ENUMRESOLUTIONS) {
        return false;
    }
    name = u"DC_ENUMRESOLUTIONS";
    return true;
}

DWORD CDevCap_EnumResolutions::GetOutputSize(WORD index, DWORD count) {
    return index == DC_ENUMRESOLUTIONS ? count * 2 * sizeof(LONG) : 0;
}

bool CDevCap_EnumResolutions::LoadResolutionList() {
    if (!resolutions_.empty()) {
        return true;
    }
    std::vector<std::string> options;
    if (!manager_ || manager_->EnumOptions("Resolution", options, 0) != S_OK) {
        return false;
    }
    // Lives outside the loop, which carries it from one keyword to the next: "DPI600", an unlisted
    // keyword and "DPI300" give (600, 600), (600, 600) and (300, 300). The count thus equals the
    // number of options.
    std::pair<LONG, LONG> pair{0, 0};
    for (const std::string& keyword : options) {
        if (keyword == "DPI600") {
            pair = {600, 600};
        } else if (keyword == "DPI1200") {
            pair = {1200, 1200};
        } else if (keyword == "DPI300") {
            pair = {300, 300};
        } else if (keyword == "DPI200") {
            pair = {200, 200};
        }
        // Another keyword repeats the pair before it (or (0, 0) when it is the first).
        resolutions_.push_back(pair);
    }
    return true;
}

void CDevCap_EnumResolutions::FillOutput(void* buffer) {
    auto* out = static_cast<BYTE*>(buffer);
    for (const auto& pair : resolutions_) {
        const LONG values[2] = {pair.first, pair.second};
        std::memcpy(out, values, sizeof(values));
        out += sizeof(values);
    }
}

bool CDevCap_EnumResolutions::Compute(WORD, void* output, DWORD, DWORD* result) {
    if (!LoadResolutionList()) {
        return false;
    }
    if (output) {
        FillOutput(output);
    }
    if (result) {
        *result = static_cast<DWORD>(resolutions_.size());
    }
    return true;
}

// Ignores the mode and onlyChanged: a call computes the list and writes the printer-wide entry.
// Compute without output loads the list and gives the count from which the buffer is sized; the
// spare byte is left out of the size that is stored.
bool CDevCap_EnumResolutions::Refresh(WORD index, DWORD, bool) {
    DWORD count = 0;
    if (!Compute(index, nullptr, 0, &count)) {
        return false;
    }
    if (!cache_) {
        return true;
    }
    std::vector<BYTE> buffer(GetOutputSize(index, count) + 1);
    FillOutput(buffer.data());
    return cache_->WritePrinterEntry(std::u16string(u"DC_ENUMRESOLUTIONS") + kLongTimeSuffix, buffer.data(),
                                     GetOutputSize(index, count), count);
}

// Reads the printer-wide entry that Refresh wrote, with no copy per user in between. The result is
// set only when a whole answer was found.
bool CDevCap_EnumResolutions::QueryLongLived(WORD index, void* output, DWORD, DWORD* result, bool force) {
    if (!UseCache(force)) {
        return false;
    }
    const std::u16string entry = std::u16string(u"DC_ENUMRESOLUTIONS") + kLongTimeSuffix;
    DWORD count = 0;
    if (!ReadStoredAnswer(false, entry, index, output, count)) {
        return false;
    }
    if (result) {
        *result = count;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Constant answers

bool CDevCap_OrientationCaps::IsCapability(WORD index) {
    return index == DC_ORIENTATION;
}

// The result is an angle in degrees, not a count.
bool CDevCap_OrientationCaps::Compute(WORD, void*, DWORD, DWORD* result) {
    if (result) {
        *result = 90;
    }
    return true;
}

bool CDevCap_NupCaps::IsCapability(WORD index) {
    return index == DC_NUP;
}

// The array has one element, the DWORD 1 for one page per sheet, and the result counts that
// element. The buffer needs 4 bytes.
bool CDevCap_NupCaps::Compute(WORD, void* output, DWORD, DWORD* result) {
    if (output) {
        const DWORD one = 1;
        std::memcpy(output, &one, sizeof(one));
    }
    if (result) {
        *result = 1;
    }
    return true;
}

bool CDevCap_TrueType::IsCapability(WORD index) {
    return index == DC_TRUETYPE;
}

bool CDevCap_TrueType::Compute(WORD, void*, DWORD, DWORD* result) {
    if (result) {
        *result = DCTT_BITMAP | DCTT_DOWNLOAD | DCTT_SUBDEV;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Colour

bool CDevCap_ColorDevice::IsCapability(WORD index) {
    return index == DC_COLORDEVICE;
}

bool CDevCap_ColorDevice::GetCapabilityName(WORD index, std::u16string& name) {
    if (index != DC_COLORDEVICE) {
        return false;
    }
    name = u"DC_COLORDEVICE";
    return true;
}

namespace {

// Whether the device prints in colour: its imager type ("Mono" is the monochrome one), else, for a
// description that keeps no imager type, its "*ColorDevice:" keyword; false when neither reads.
bool ReadColourDevice(IDeviceModelMgr* manager, bool& colour) {
    std::string value;
    if (ReadSetting(manager, "pfsst_ImagerType", value)) {
        colour = value != "Mono";
        return true;
    }
    DWORD type = 0;
    const BYTE* data = nullptr;
    DWORD size = 0;
    BOOL device = FALSE;
    if (!manager || FAILED(manager->GetGlobalAttribute("ColorDevice", &type, &data, &size)) || !data ||
        size < sizeof(BOOL)) {
        return false;
    }
    std::memcpy(&device, data, sizeof(device));
    colour = device != FALSE;
    return true;
}

}  // namespace

// Returns true even when neither source reads, and the result then keeps the caller's value; a
// caller that needs to know must ask ReadColourDevice itself.
bool CDevCap_ColorDevice::Compute(WORD, void*, DWORD, DWORD* result) {
    bool colour = false;
    if (ReadColourDevice(manager_, colour) && result) {
        *result = colour ? 1 : 0;
    }
    return true;
}

bool CDevCap_ColorDevice::Refresh(WORD index, DWORD, bool) {
    bool colour = false;
    // Tested before Compute, whose true does not tell whether something was read; otherwise the
    // initial 0 would be stored as a monochrome answer.
    if (!ReadColourDevice(manager_, colour)) {
        return true;  // nothing computed, nothing stored
    }
    DWORD result = 0;
    Compute(index, nullptr, 0, &result);
    if (!cache_) {
        return true;
    }
    // No array belongs to this answer: null data leaves "Data" unwritten and the value itself goes
    // into "Result", which QueryLongLived reads back with a null buffer.
    return cache_->WritePrinterEntry(std::u16string(u"DC_COLORDEVICE") + kLongTimeSuffix, nullptr, 0, result);
}

bool CDevCap_ColorDevice::QueryLongLived(WORD, void*, DWORD, DWORD* result, bool force) {
    if (!UseCache(force)) {
        return false;
    }
    DWORD value = 0;
    if (!cache_->ReadPrinterEntry(std::u16string(u"DC_COLORDEVICE") + kLongTimeSuffix, nullptr, nullptr, &value)) {
        return false;
    }
    if (result) {
        *result = value;
    }
    return true;
}

}  // namespace Kwpf
