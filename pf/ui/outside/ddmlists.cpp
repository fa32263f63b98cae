// The list items of the settings exchange: font substitutions (3), security-watermark settings
// (4), watermarks (5, 6) and margins entries (9, 10, 11).
#include <cstring>

#include "base/strutil.h"
#include "fonts/fontsubst.h"
#include "model/datamgr.h"
#include "model/settingrules.h"
#include "outside/ddmsession.h"
#include "outside/qrzhandler.h"
#include "settings/secwatermark.h"
#include "watermark/wmpredef.h"
#include "watermark/wmuserdef.h"

namespace Kwpf {

namespace {

// The meaning of the bits depends on the item. For a watermark they are apply, keep the current
// one under a name, and remove; for a margins entry they are read, write and delete. Both handlers
// test them in this order, so the lowest bit set wins when several are given.
constexpr uint32_t kFlagBit0 = 1;
constexpr uint32_t kFlagBit1 = 2;
constexpr uint32_t kFlagBit2 = 4;

constexpr char kOtherSizeEntry[] = "MarginsEntry_OtherSize";
constexpr char kOtherSizeMark[] = "_OtherSize";
constexpr char kPaperSizeMark[] = "_PaperSize";
// A paper entry with this option is unused. Deleting an entry writes this value, and adding a
// paper takes over the first entry that has it.
constexpr char kFreeEntry[] = "NotDefined";

// Zero-terminated texts one after another, then one more zero byte.
std::vector<BYTE> TextList(const std::vector<std::string>& texts) {
    // The texts "A4" and "0" become the six bytes A, 4, zero, 0, zero, zero. An empty list is a
    // single zero byte, so a reader always finds an end.
    std::vector<BYTE> bytes;
    for (const std::string& text : texts) {
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
    }
    bytes.push_back(0);
    return bytes;
}

// A text of the data from `at`, ending at a zero byte inside the data; false when there is none.
bool ReadText(const BYTE* data, uint32_t size, uint32_t& at, std::string& text) {
    // This test comes first because size - at is unsigned and would wrap to a huge search length
    // if the position lay past the end.
    if (at >= size) return false;
    const void* end = std::memchr(data + at, 0, size - at);
    if (!end) return false;
    const uint32_t length = static_cast<uint32_t>(static_cast<const BYTE*>(end) - (data + at));
    text.assign(reinterpret_cast<const char*>(data + at), length);
    // Steps over the terminator, so the next call starts at the next text: "A4" read at 0 has
    // length 2 and moves the position to 3. A failed read leaves both position and text as they
    // were.
    at += length + 1;
    return true;
}

// Answers a size or get request of a list of bytes.
int32_t AnswerBytes(DdmEscapeRequest* head, BYTE* data, uint32_t size, const std::vector<BYTE>& bytes) {
    // A size request only reports the length and never touches the data buffer, so a caller can
    // ask for the size first and allocate afterwards.
    if (head->kind == kDdmRequestSize) {
        head->size = static_cast<uint32_t>(bytes.size());
        return kDdmOk;
    }
    // Refused before anything is copied, so the caller never gets a partial list. A larger buffer
    // is accepted and its tail stays unwritten.
    if (size < bytes.size()) return kDdmTooSmall;
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
    return kDdmOk;
}

}  // namespace

// Rebuilds the session's lists from the stores, dropping whatever set requests had changed in
// them. Everything is cleared before the manager is tested, so a session without a manager answers
// with empty lists, not with old ones.
void CDdmEscapeSession::FillLists() {
    fontSubstitutions_.clear();
    predefinedWatermarks_.clear();
    userWatermarks_.clear();
    marginsEntries_.clear();
    securityWatermark_.clear();
    if (!manager_) return;
    LoadFontSubstitutions();
    LoadWatermarks();
    manager_->EnumOptions("MarginsEntryList", marginsEntries_, 0);
    if (CQrzInfo* qrz = manager_->GetQrzInfo()) {
        // The second argument is chosen from mode_ just as in StoreSecurityWatermark, so a block
        // is saved with the same choice it was loaded with. Change both together. After a failed
        // load the block stays empty, which the store step takes as nothing to write.
        if (qrz->Load(printer_, mode_ == 1 ? 1 : 2)) securityWatermark_ = qrz->GetData();
    }
}

// ---- Item 3: font substitutions ------------------------------------------------------------------

void CDdmEscapeSession::LoadFontSubstitutions() {
    // Declared before the substitute, which is given its address, so that it is destroyed after
    // it.
    CDataMgr dataMgr;
    dataMgr.SetDeviceModelMgr(manager_.get());
    std::unique_ptr<CFontSubstitute> substitute(CreateFontSubstitute(&dataMgr, printer_));
    if (!substitute) return;
    // A read keeps the printer as it is: the stored table is read, and the model's default
    // table (which is stored as it is built) only stands in when none is stored. Built first,
    // it would replace the user's substitutions on every read.
    substitute->Load();
    FontSubstTable table;
    substitute->GetTable(table);
    if (table.empty()) {
        substitute->BuildDefaultTable();
        // Loads again because the default table goes to the store first and is then read back from
        // there like a user's own table.
        substitute->Load();
        substitute->GetTable(table);
    }
    fontSubstitutions_.clear();
    for (const auto& [face, device] : table) {
        fontSubstitutions_.emplace(WStringToAnsi(face), WStringToAnsi(device));  // the first pair keeps a face
    }
}

bool CDdmEscapeSession::StoreFontSubstitutions(HANDLE printer) {
    FontSubstTable table;
    // The whole table is rebuilt from the session's map and handed over in one piece, so what is
    // saved reflects the map and not just the last changes.
    for (const auto& [face, device] : fontSubstitutions_) table[AnsiToWString(face)] = AnsiToWString(device);
    CDataMgr dataMgr;
    dataMgr.SetDeviceModelMgr(manager_.get());
    std::unique_ptr<CFontSubstitute> substitute(CreateFontSubstitute(&dataMgr, printer));
    if (!substitute) return false;
    substitute->SetTable(table);
    substitute->Save();
    return true;
}

int32_t CDdmEscapeSession::FontSubstitutionItem(const Request& request) {
    const uint16_t kind = request.head->kind;
    if (kind != kDdmRequestSet) {
        // Each face is followed directly by its device font, and the pairs share one flat list.
        // The set branch below reads the same layout, so an answer can be sent back unchanged.
        std::vector<std::string> texts;
        for (const auto& [face, device] : fontSubstitutions_) {
            texts.push_back(face);
            texts.push_back(device);
        }
        return AnswerBytes(request.head, request.data, request.size, TextList(texts));
    }
    // With "Arial", "Helvetica" and the closing zero, the position goes from 0 to 6 to 16, where
    // an empty face ends the list. Pairs are merged into the map: a known face gets the new
    // device, and faces not named keep theirs. If the closing zero is missing the request fails,
    // but pairs read up to then stay in the map.
    uint32_t at = 0;
    for (;;) {
        std::string face, device;
        if (!ReadText(request.data, request.size, at, face)) return kDdmFailed;
        if (face.empty()) return kDdmOk;
        if (!ReadText(request.data, request.size, at, device)) return kDdmFailed;
        fontSubstitutions_[face] = device;
    }
}

// ---- Item 4: security-watermark settings ---------------------------------------------------------

bool CDdmEscapeSession::StoreSecurityWatermark() {
    // An empty block means that none was loaded or set. That counts as success, so a printer
    // without these settings does not make the store step fail.
    if (securityWatermark_.empty()) return true;
    CQrzInfo* qrz = manager_ ? manager_->GetQrzInfo() : nullptr;
    if (!qrz) return false;
    qrz->SetData(securityWatermark_);
    return qrz->Save(printer_, mode_ == 1 ? 1 : 2);
}

int32_t CDdmEscapeSession::SecurityWatermarkItem(const Request& request) {
    if (request.head->kind != kDdmRequestSet) {
        return AnswerBytes(request.head, request.data, request.size, securityWatermark_);
    }
    // No more than the product itself may hand over: the block goes into the user's hive.
    if (request.size == 0 || request.size > kQrzMaxSettingsSize) return kDdmFailed;
    // Replaces the session's copy as a whole; nothing is written to the store until
    // StoreSecurityWatermark runs.
    securityWatermark_.assign(request.data, request.data + request.size);
    return kDdmOk;
}

// ---- Items 5 and 6: watermarks ---------------------------------------------------------------------

int32_t CDdmEscapeSession::WatermarkNamesItem(const Request& request) {
    std::vector<std::string> names;
    // Predefined names come first, the same order in which WatermarkItem looks a name up.
    for (const auto& entry : predefinedWatermarks_) names.push_back(entry.first);
    for (const auto& entry : userWatermarks_) names.push_back(entry.first);
    return AnswerBytes(request.head, request.data, request.size, TextList(names));
}

int32_t CDdmEscapeSession::WatermarkItem(const Request& request) {
    const uint32_t flags = request.head->flags;
    uint32_t at = 0;
    std::string name;
    // Every action needs a name, so a request without a terminated text fails before the flags are
    // looked at.
    if (!ReadText(request.data, request.size, at, name)) return kDdmFailed;
    if (flags & kFlagBit0) {
        if (!manager_) return kDdmFailed;
        auto found = predefinedWatermarks_.find(name);
        if (found == predefinedWatermarks_.end()) found = userWatermarks_.find(name);
        if (found == userWatermarks_.end()) return kDdmNoSuchWatermark;
        CWatermarkInfo info(manager_.get());
        // Applying goes through the settings: the stored description is copied into the record,
        // written out setting by setting, and the name is then set separately, converted from the
        // session's ANSI text to UTF-8.
        info.Desc() = found->second;
        if (!info.StoreToSettings()) return kDdmFailed;
        return SUCCEEDED(manager_->SetOptionString("wmName", AnsiToUtf8(name))) ? kDdmOk : kDdmFailed;
    }
    if (flags & kFlagBit1) {
        // A predefined name is refused because lookups try the predefined list first and would
        // never reach a user watermark of the same name. An existing user watermark of that name
        // is overwritten.
        if (!manager_ || predefinedWatermarks_.count(name)) return kDdmFailed;
        WatermarkDesc desc;
        if (!CWatermarkInfo(manager_.get()).GetDesc(desc)) return kDdmFailed;
        userWatermarks_[name] = desc;
        return kDdmOk;
    }
    if (flags & kFlagBit2) {
        // Only the user's list is searched, so predefined watermarks cannot be removed. The entry
        // leaves the printer's store later, when StoreWatermarks finds its name missing from this
        // list.
        if (userWatermarks_.erase(name) == 0) return kDdmNoSuchWatermark;
        return kDdmOk;
    }
    return kDdmFailed;
}

namespace {

// The current watermark, put back setting by setting after the exchange walked the stores
// through the settings. Written back as a record, a time stamp would leave its formatted time
// in wmText and a text watermark would reset wmTimeFormat; WatermarkOptions is kept as well,
// as loading a stored bitmap watermark may change it.
class CWatermarkSettingsKeeper {
public:
    explicit CWatermarkSettingsKeeper(IDeviceModelMgr* manager) : manager_(manager) {
        static const char* const kKept[] = {"wmName",     "wmType",         "wmText",       "wmBitmap",
                                            "wmTimeFormat", "wmLogfont",    "wmColor",      "wmAngle",
                                            "wmScale",    "wmDensity",      "wmPosition",   "wmHorizontal",
                                            "wmVertical", "wmBorder",       "wmRepeatOnWholePage",
                                            "WatermarkOptions"};
        for (const char* setting : kKept) {
            std::string value;
            // A setting that cannot be read is left out, so the destructor does not overwrite it
            // with an empty text.
            if (SUCCEEDED(manager_->GetOptionString(setting, value))) kept_.emplace_back(setting, value);
        }
    }
    ~CWatermarkSettingsKeeper() {
        // Runs on every way out of the scope and writes the values back in the order of kKept.
        for (const auto& [setting, value] : kept_) manager_->SetOptionString(setting, value);
    }
    // A copy would write the settings back a second time, at a moment nobody expects.
    CWatermarkSettingsKeeper(const CWatermarkSettingsKeeper&) = delete;
    CWatermarkSettingsKeeper& operator=(const CWatermarkSettingsKeeper&) = delete;

private:
    // Not owned: the manager has to outlive the keeper, whose destructor still calls it.
    IDeviceModelMgr* manager_;
    std::vector<std::pair<std::string, std::string>> kept_;
};

}  // namespace

void CDdmEscapeSession::LoadWatermarks() {
    CDataMgr dataMgr;
    dataMgr.SetDeviceModelMgr(manager_.get());
    // The printer is set before the first use of the watermark stores, and the keeper is created
    // before the first load, because each load below overwrites the current watermark settings.
    manager_->SetPrinterHandle(printer_);
    CWatermarkSettingsKeeper keeper(manager_.get());
    CWatermarkInfo info(manager_.get());
    CWaterMarkPreDef* predefined = CWaterMarkPreDef::GetInstance(&dataMgr);
    for (const std::u16string& name : predefined->GetNames()) {
        WatermarkDesc desc;
        // The settings serve as a transfer area: the store loads a watermark into them, and
        // GetDesc then reads them back as a description. Both steps must succeed, since after a
        // failed load the settings could still describe the previous watermark.
        if (SUCCEEDED(predefined->LoadIntoSettings(&dataMgr, name)) && info.GetDesc(desc)) {
            predefinedWatermarks_.emplace(WStringToAnsi(name), desc);
        }
    }
    CWaterMarkUserDef* store = CWaterMarkUserDef::GetInstance(&dataMgr);
    std::vector<std::u16string> names;
    store->GetNames(names);
    for (const std::u16string& name : names) {
        WatermarkDesc desc;
        if (SUCCEEDED(store->LoadIntoSettings(&dataMgr, name)) && info.GetDesc(desc)) {
            userWatermarks_.emplace(WStringToAnsi(name), desc);
        }
    }
}

void CDdmEscapeSession::StoreWatermarks(HANDLE printer) {
    CDataMgr dataMgr;
    dataMgr.SetDeviceModelMgr(manager_.get());
    manager_->SetPrinterHandle(printer);
    CWatermarkSettingsKeeper keeper(manager_.get());
    CWaterMarkUserDef* store = CWaterMarkUserDef::GetInstance(&dataMgr);
    std::vector<std::u16string> names;
    store->GetNames(names);
    // The session's list is the complete wanted state: a stored watermark whose name is not in it
    // is deleted here, and the rest are written below. The names were copied out first, so
    // deleting does not disturb the loop.
    for (const std::u16string& name : names) {
        if (!userWatermarks_.count(WStringToAnsi(name))) store->Delete(name);
    }
    for (const auto& [name, desc] : userWatermarks_) {
        CWatermarkInfo info(manager_.get());
        info.Desc() = desc;
        // SaveFromSettings takes its content from the settings, so it must not run after a failed
        // StoreToSettings; it could save another watermark's values under this name.
        if (info.StoreToSettings()) store->SaveFromSettings(&dataMgr, AnsiToWString(name));
    }
    // Returns the manager to the session's own printer. The keeper is destroyed after this line,
    // so the kept settings are written back with that printer in place.
    manager_->SetPrinterHandle(printer_);
}

// ---- Items 9, 10 and 11: margins entries -------------------------------------------------------

int32_t CDdmEscapeSession::MarginsListItem(const Request& request) {
    std::vector<std::string> numbers;
    if (manager_) {
        for (const std::string& entry : marginsEntries_) {
            // The entry for all other sizes has no paper of its own; it is represented by the "0"
            // added after the loop.
            if (entry == kOtherSizeEntry) continue;
            std::string option;
            // Free entries are not reported, and an unreadable one is passed over so that it does
            // not spoil the list.
            if (FAILED(manager_->GetOptionString(entry, option)) || option == kFreeEntry) continue;
            numbers.push_back(PaperSizeToDdmCode(manager_.get(), option));
        }
    }
    // Added even without a manager. One used entry with the code 9 gives the bytes 9, zero, 0,
    // zero, zero; with no used entry only 0, zero, zero remain.
    numbers.push_back("0");
    return AnswerBytes(request.head, request.data, request.size, TextList(numbers));
}

namespace {

// (record slot, side) in the order the sides are read and written: upright the record holds
// left, top, right, bottom; in landscape it turns one place (bottom, left, top, right).
using MarginSides = std::pair<int, const char*>[4];
// With left 10, top 20, right 30 and bottom 40 the upright record is 10, 20, 30, 40 and the turned
// one 40, 10, 20, 30. The suffix is appended to an entry's base name, so "Margins" gives
// "Margins_Left".
constexpr MarginSides kUprightSides = {{0, "_Left"}, {1, "_Top"}, {3, "_Bottom"}, {2, "_Right"}};
constexpr MarginSides kTurnedSides = {{0, "_Bottom"}, {1, "_Left"}, {3, "_Right"}, {2, "_Top"}};

}  // namespace

// The sides in the DEVMODE's orientation; null when it cannot be read.
const std::pair<int, const char*>* CDdmEscapeSession::MarginSidesInUse() {
    PCSTR orientation = nullptr;
    if (FAILED(manager_->GetOptionFromDevmode(reinterpret_cast<DEVMODEW*>(devmode_.data()),
                                              static_cast<DWORD>(devmode_.size()), "Orientation", &orientation))) {
        return nullptr;
    }
    // Anything but "Portrait", including a null text, is treated as turned. The result points to
    // one of the constant tables of four, so callers loop to 4 and free nothing.
    return orientation && std::strcmp(orientation, "Portrait") == 0 ? kUprightSides : kTurnedSides;
}

int32_t CDdmEscapeSession::ReadEntryMargins(const std::string& base) {
    const std::pair<int, const char*>* sides = MarginSidesInUse();
    if (!sides) return kDdmFailed;
    for (int i = 0; i < 4; ++i) {
        int value = 0;
        // A failure part way leaves the slots already read with their new values, so the record is
        // only usable after kDdmOk.
        if (FAILED(manager_->GetOptionInt(base + sides[i].second, value))) return kDdmFailed;
        margins_[sides[i].first] = static_cast<uint16_t>(value);
    }
    return kDdmOk;
}

// Writes whatever the session's record holds, so the caller has to fill it first, through
// MarginsRecordItem or by reading another entry.
int32_t CDdmEscapeSession::WriteEntryMargins(const std::string& base) {
    const std::pair<int, const char*>* sides = MarginSidesInUse();
    if (!sides) return kDdmFailed;
    for (int i = 0; i < 4; ++i) {
        if (FAILED(manager_->SetOptionInt(base + sides[i].second, margins_[sides[i].first]))) return kDdmFailed;
    }
    return kDdmOk;
}

int32_t CDdmEscapeSession::MarginsEntryItem(const Request& request) {
    if (!manager_) return kDdmFailed;
    uint32_t at = 0;
    std::string number;
    if (!ReadText(request.data, request.size, at, number)) return kDdmFailed;
    const uint32_t flags = request.head->flags;
    if ((flags & (kFlagBit0 | kFlagBit1 | kFlagBit2)) == 0) return kDdmFailed;
    // The first entry for that paper number: its feature and base name; free entries are not.
    std::string match, matchBase, freeEntry, freeBase;
    bool matchIsPaper = false;
    for (const std::string& entry : marginsEntries_) {
        std::string base, entryNumber;
        bool paperEntry = false;
        if (const size_t mark = entry.find(kOtherSizeMark); mark != std::string::npos) {
            // The entry for all other sizes answers to the number "0" and keeps its sides under
            // the plain base name.
            base = "Margins";
            entryNumber = '0';
        } else if (const size_t paper = entry.find(kPaperSizeMark); paper != std::string::npos) {
            // The base is the part before the mark: "X_PaperSize" gives "X", and its sides are
            // then "X_Left" and so on.
            base = entry.substr(0, paper);
            paperEntry = true;
            std::string option;
            if (FAILED(manager_->GetOptionString(entry, option))) return kDdmFailed;
            if (option == kFreeEntry) {
                // Only the first free entry is remembered; it is used when a paper without an
                // entry is to be written.
                if (freeEntry.empty()) {
                    freeEntry = entry;
                    freeBase = base;
                }
                continue;
            }
            entryNumber = PaperSizeToDdmCode(manager_.get(), option);
        } else {
            continue;
        }
        if (entryNumber == number && match.empty()) {
            match = entry;
            matchBase = base;
            matchIsPaper = paperEntry;
        }
    }
    if (flags & kFlagBit0) {
        return match.empty() ? kDdmFailed : ReadEntryMargins(matchBase);
    }
    if (flags & kFlagBit1) {
        // An existing entry is updated in place, so a paper does not take up a second entry. Only
        // a new paper claims a free one.
        if (!match.empty()) return WriteEntryMargins(matchBase);
        if (freeEntry.empty()) return kDdmFailed;
        const std::string paper = DdmCodeToPaperSize(manager_.get(), number);
        // This result means the number stands for no known paper. Storing it would leave the entry
        // marked as free.
        if (paper == kFreeEntry) return kDdmNoSuchPaper;
        if (FAILED(manager_->SetOptionString(freeEntry, paper))) return kDdmFailed;
        return WriteEntryMargins(freeBase);
    }
    // Delete: the entry for all other sizes stays.
    if (match.empty() || !matchIsPaper) return kDdmFailed;
    // Only the paper option is reset. The side values stay behind, and a later claim of the entry
    // overwrites them.
    return SUCCEEDED(manager_->SetOptionString(match, kFreeEntry)) ? kDdmOk : kDdmFailed;
}

int32_t CDdmEscapeSession::MarginsRecordItem(const Request& request) {
    // This record is the other half of MarginsEntryItem. To read an entry, send its number with
    // the read bit and then get the record; to write one, set the record first and then send the
    // number with the write bit. Bytes beyond the record's size are ignored.
    if (request.size < sizeof margins_) return kDdmTooSmall;
    if (request.head->kind == kDdmRequestGet) {
        std::memcpy(request.data, margins_, sizeof margins_);
    } else {
        std::memcpy(margins_, request.data, sizeof margins_);
    }
    return kDdmOk;
}

}  // namespace Kwpf
