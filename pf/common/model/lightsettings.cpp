/*
 * Reads and writes a printer feature's current option without the full device model, working from
 * the compiled description, the DEVMODE and the printer's stored data. LoadFeatureTables sorts
 * features into DEVMODE, printer-data and public records, taken from cached tables when those
 * match the description and from the description itself otherwise. GetOption, SetOptionInt and
 * GetOptionList look features up in those records, so the tables must be loaded first; with empty
 * tables they go straight to the public DEVMODE fields and the core helper. On a customized driver
 * a locked feature answers with its customized default and refuses any other value.
 */
#include "model/lightsettings.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string_view>

#include "base/printerdata.h"
#include "base/strutil.h"
#include "description/ddattribute.h"
#include "model/customization.h"
#include "model/devicemodel.h"
#include "model/devicemodel_core.h"
#include "model/featureentries.h"
#include "settings/privatedm.h"

namespace Kwpf {

namespace {

constexpr char kFeatureKeyword[] = "*Feature:";
constexpr char kOptionKeyword[] = "*Option:";
// Bytes from one cache record to the next; ParseFeatureCache reads fields at offsets 0, 4 and 10
// of each.
constexpr DWORD kCacheRecordSize = 12;
// A value larger than the biggest private part can never be stored; it gets no bytes.
constexpr uint64_t kLargestValueSize = kMaxPrivateDevmodeSize;

// GetFeatureAttributeLine turns down a keyword that is not listed here before it looks at the
// description, so a new feature keyword has to be added here to be readable.
bool IsKnownFeatureLineKeyword(const std::string& keyword) {
    return keyword == "*DefaultOption:" || keyword == "*CustomizeFlag:" || keyword == "*GPDKeywordMap:" ||
           keyword == "*PPDKeywordMap:" || keyword == "*CustomizedDefault:";
}

// The same gate for GetOptionAttribute. Both core map keywords must stay in it, because
// GetCoreOption and SetCoreOption translate options through them.
bool IsKnownOptionLineKeyword(const std::string& keyword) {
    return keyword == "*GPDKeywordMap:" || keyword == "*DdmMap:" || keyword == "*PPDKeywordMap:";
}

// Byte-wise unsigned comparison, as the DEVMODE store orders its entries.
bool DmOrderLess(const CDMLiteAccess::FeatureRecord& a, const CDMLiteAccess::FeatureRecord& b) {
    // The order is that of text, not of numbers: "10" comes before "9" because '1' is less than
    // '9'. When one text begins the other, the shorter comes first, so an empty order precedes all
    // others. The unsigned casts keep bytes from 0x80 up behind the ASCII ones where plain char is
    // signed.
    const size_t n = std::min(a.dmOrder.size(), b.dmOrder.size());
    for (size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(a.dmOrder[i]);
        const auto y = static_cast<unsigned char>(b.dmOrder[i]);
        if (x != y) {
            return x < y;
        }
    }
    return a.dmOrder.size() < b.dmOrder.size();
}

// A decimal number as strtol reads it; false when the text holds no number.
bool ParseDecimal(const std::string& text, long& value) {
    // Text after the number is accepted, so "12 pt" gives 12. A number outside the range of long
    // sets errno and counts as no number, which is why errno is cleared before the call.
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text.c_str(), &end, 10);
    return end != text.c_str() && errno == 0;
}

// Turns an option name into the decimal text of its "*DdmMap:" number, so that it can be compared
// with a number given as text. An option without that line gives "0".
std::string DdmNumberText(CDMLiteAccess& access, const char* feature, const std::string& option) {
    std::vector<std::string> values;
    if (FAILED(access.GetOptionAttribute(feature, option.c_str(), "*DdmMap:", values)) || values.empty()) {
        return IntToStringA(0);
    }
    return IntToStringA(StringToLongA(values.front()));
}

}  // namespace

// The DEVMODE and the private part are used in place by later calls, so both must stay valid until
// they are replaced through SetDevmode. A privateSize of kPartSizeFromHeader means the size is
// read from the part's own header.
CDMLiteAccess::CDMLiteAccess(HANDLE printer, CDeviceDescription_PlugIn* description, DEVMODEW* devmode,
                             void* privatePart, IPrintCoreHelper* core, DWORD privateSize)
    : description_(description),
      printer_(printer),
      devmode_(devmode),
      privatePart_(privatePart),
      privateSize_(privateSize),
      core_(core) {}

CDMLiteAccess::~CDMLiteAccess() = default;

// The feature tables stay valid across this call, because their offsets are relative to the start
// of the private values and not to a buffer.
void CDMLiteAccess::SetDevmode(DEVMODEW* devmode, void* privatePart, DWORD privateSize) {
    devmode_ = devmode;
    privatePart_ = privatePart;
    privateSize_ = privateSize;
}

// Gives the bytes a "*DataType:" text takes: the unit's size times the count in parentheses, or
// one unit without them. "WORD(3)" gives 3 * 2 = 6 and "DWORD" gives 4. An unknown type gives 0,
// and so does a value larger than the biggest private part.
DWORD CDMLiteAccess::DataTypeSize(const std::string& type) {
    // Type texts are short; a longer one names no type this driver knows.
    if (type.size() > 63) {
        return 0;
    }
    uint64_t count = 1;
    const size_t open = type.find('(');
    if (open != std::string::npos) {
        const size_t close = type.find(')', open + 1);
        // Without a closing parenthesis the rest of the text is taken as the count; strtoull stops
        // at the first character that is not a digit.
        const std::string inner =
            type.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
        count = std::strtoull(inner.c_str(), nullptr, 10);
    }
    struct Unit {
        const char* prefix;
        uint64_t bytes;
    };
    static constexpr Unit kUnits[] = {{"BOOL", 1}, {"BYTE", 1},  {"WORD", 2},   {"DWORD", 4}, {"CHAR", 1},
                                      {"SHORT", 2}, {"LONG", 4}, {"FLOAT", 4}, {"DOUBLE", 8}, {"STR", 2}};
    for (const Unit& unit : kUnits) {
        // Only the start of the text is compared, so the count behind the name does not matter.
        // "DWORD" is not taken for "WORD", since the match must begin at the first character.
        if (type.compare(0, std::strlen(unit.prefix), unit.prefix) == 0) {
            // Dividing the limit instead of multiplying the count keeps a huge count from wrapping
            // around to a small size that would pass.
            if (count > kLargestValueSize / unit.bytes) {
                return 0;
            }
            return static_cast<DWORD>(count * unit.bytes);
        }
    }
    return 0;
}

// Features lie at the top level of the description, hence the null parent. A null name or
// description counts as not found, which lets callers pass their arguments on unchecked.
bool CDMLiteAccess::FindFeatureNode(const char* feature, DXDNODE& node) {
    if (!description_ || !feature) {
        return false;
    }
    CDXDAccess access(description_);
    return access.FindChildByValue(nullptr, kFeatureKeyword, feature, &node);
}

bool CDMLiteAccess::FindOptionNode(const DXDNODE& feature, const char* option, DXDNODE& node) {
    if (!description_ || !option) {
        return false;
    }
    CDXDAccess access(description_);
    return access.FindChildByValue(&feature, kOptionKeyword, option, &node);
}

// Reads the first line with this keyword below the node; a null node stands for the top level, as
// GetGlobalAttribute uses it. A missing line gives E_FAIL, an empty keyword E_INVALIDARG, and S_OK
// is the one success code, so callers may compare with it directly.
HRESULT CDMLiteAccess::GetLineValue(const DXDNODE* node, const char* keyword, std::string* value) {
    if (!value) {
        return E_FAIL;
    }
    if (!keyword || !*keyword) {
        return E_INVALIDARG;
    }
    if (!description_) {
        return E_FAIL;
    }
    CDXDAccess access(description_);
    return access.GetChildValue(node, keyword, 0, *value) ? S_OK : E_FAIL;
}

// Needs a description, which it does not check; MakeDescribedDetails reaches it just for features
// found in one. The offset stays 0 until LoadFeatureTables has put the records in order.
bool CDMLiteAccess::MakeFeatureRecord(const DXDNODE& node, FeatureRecord& record) {
    const char* name = description_->GetNodeValue(&node);
    if (!name) {
        return false;
    }
    record.name = name;
    record.node = node;
    // The starting text is the type of a feature without a "*DataType:" line, which then takes 4
    // bytes. The result of the read is ignored for that reason.
    std::string type = "DWORD";
    GetLineValue(&node, "*DataType:", &type);
    record.size = DataTypeSize(type);
    record.dmOrder.clear();
    GetLineValue(&node, "*DMOrder:", &record.dmOrder);
    record.offset = 0;
    return true;
}

// The description is tested first because its source hash is needed to tell whether the stored
// caches belong to it.
bool CDMLiteAccess::ReadFeatureCache(const char16_t* valueName, std::vector<FeatureRecord>& records) {
    return description_ &&
           ReadCurrentFeatureCache(valueName, records,
                                   IsFeatureDataCacheIdCurrent(printer_, description_->GetSourceHash()));
}

bool CDMLiteAccess::ReadCurrentFeatureCache(const char16_t* valueName, std::vector<FeatureRecord>& records,
                                            bool cacheCurrent) {
    CacheBytes cache;
    ReadCacheBytes(valueName, cacheCurrent, cache);
    return ParseFeatureCache(cache, records);
}

void CDMLiteAccess::ReadCacheBytes(const char16_t* valueName, bool cacheCurrent, CacheBytes& cache) {
    // Cleared before any check, so a cache that is out of date or cannot be read leaves no bytes
    // of an earlier read behind. The read flag then tells a missing cache from one that was read
    // and is empty.
    cache = CacheBytes();
    if (!description_ || !cacheCurrent || !valueName || !*valueName) {
        return;
    }
    DWORD size = 0;
    const std::unique_ptr<BYTE[]> data = GetPrinterDataAlloc(printer_, valueName, size);
    if (data) {
        cache.read = true;
        cache.bytes.assign(reinterpret_cast<const char*>(data.get()), size);
    }
}

// Appends the cache's records without clearing the list, as LoadFeatureTables gathers several
// caches into one. False means that the cache as a whole cannot be used; a usable cache gives true
// even when it holds no valid record.
bool CDMLiteAccess::ParseFeatureCache(const CacheBytes& cache, std::vector<FeatureRecord>& records) {
    if (!description_ || !cache.read) {
        return false;
    }
    const BYTE* data = reinterpret_cast<const BYTE*>(cache.bytes.data());
    const DWORD size = static_cast<DWORD>(cache.bytes.size());
    // Byte 6 holds the length of the header, so at least 7 bytes are needed to read it.
    if (size < 7) {
        return false;
    }
    const DWORD header = data[6];
    if (header > size) {
        return false;
    }
    CDXDAccess access(description_);
    // The subtraction cannot wrap: the header is no longer than the cache, and each step is taken
    // only after a full record was found to fit. With 40 bytes and a header of 16, records are
    // read at 16 and 28 and the loop ends at 40; a shorter rest at the end is ignored.
    for (DWORD at = header; size - at >= kCacheRecordSize; at += kCacheRecordSize) {
        const BYTE* entry = data + at;
        DWORD index = 0;
        WORD count = 0;
        // Copied with memcpy because the header length can be any byte value, so the fields need
        // not be aligned.
        std::memcpy(&index, entry, sizeof(index));
        std::memcpy(&count, entry + 4, sizeof(count));
        const BYTE unit = entry[10];
        FeatureRecord record;
        record.node.index = index;
        const char* name = description_->GetNodeValue(&record.node);
        // A record must name a feature of this description; anything else is skipped.
        DXDNODE check;
        // The name is looked up again among the features and must lead back to the same index.
        // This rejects an index that points at some other kind of node that merely has a value.
        if (index == 0 || !name || !*name || !access.FindChildByValue(nullptr, kFeatureKeyword, name, &check) ||
            check.index != index) {
            continue;
        }
        record.name = name;
        // Cannot overflow: the largest product is 65535 * 255 = 16711425. The order text stays
        // empty for a cached record, so the stable sort in LoadFeatureTables keeps cached records
        // in the order of the cache.
        record.size = static_cast<DWORD>(count) * unit;
        records.push_back(std::move(record));
    }
    return true;
}

// Compares everything a build of the tables depends on besides the fixed description. An input
// added to the build must be compared here too, or LoadFeatureTables would keep outdated tables.
bool CDMLiteAccess::TableInputs::operator==(const TableInputs& other) const {
    if (perUser != other.perUser || current != other.current) {
        return false;
    }
    for (size_t i = 0; i < 4; ++i) {
        if (!(caches[i] == other.caches[i])) {
            return false;
        }
    }
    return true;
}

bool CDMLiteAccess::LoadFeatureTables(bool perUserDeviceCaches) {
    // The caches belong to the description when the stored identifier is its source hash; that
    // is read once for all of them. They are read as they are now (a device option may have
    // changed since the last call); the tables are built again only when what was read differs
    // from what the last build saw (the description of the object does not change).
    TableInputs inputs;
    inputs.perUser = perUserDeviceCaches;
    inputs.current = description_ && IsFeatureDataCacheIdCurrent(printer_, description_->GetSourceHash());
    // The printer-data cache counts only after a usable DEVMODE cache, as the build below reads it.
    const auto usable = [](const CacheBytes& cache) {
        return cache.read && cache.bytes.size() >= 7 &&
               static_cast<unsigned char>(cache.bytes[6]) <= cache.bytes.size();
    };
    ReadCacheBytes(u"FeatureDataCache_Devmode", inputs.current, inputs.caches[0]);
    if (description_ && usable(inputs.caches[0])) {
        ReadCacheBytes(u"FeatureDataCache_PrinterData_Ex", inputs.current, inputs.caches[1]);
    }
    // Without per-user caches these two entries stay unread, which is the same in each such call
    // and so does not disturb the comparison with the last build.
    if (perUserDeviceCaches) {
        ReadCacheBytes(u"FeatureDataCache_UserDeviceOptions_Ex", inputs.current, inputs.caches[2]);
        ReadCacheBytes(u"FeatureDataCache_UserDeviceCommunication_Ex", inputs.current, inputs.caches[3]);
    }
    if (tablesBuilt_ && inputs == built_) {
        return true;
    }

    devmodeRecords_.clear();
    printerDataRecords_.clear();
    publicRecords_.clear();
    // Cleared until the build is done, so that a build cut short by an exception is not taken for
    // a finished one by the next call.
    tablesBuilt_ = false;
    bool complete = ParseFeatureCache(inputs.caches[0], devmodeRecords_);
    if (complete) {
        complete = ParseFeatureCache(inputs.caches[1], printerDataRecords_);
    }
    if (perUserDeviceCaches) {
        // Both caches are parsed before the results are combined. Joined in one && expression, a
        // failure of the first would skip the second and lose its records.
        const bool options = ParseFeatureCache(inputs.caches[2], printerDataRecords_);
        const bool communication = ParseFeatureCache(inputs.caches[3], printerDataRecords_);
        complete = complete && options && communication;
    }

    // Public features are taken from the description in every build. The other kinds are taken
    // from it only when a cache that was needed could not be used.
    for (DescribedFeature& feature : DescribedFeatures()) {
        std::vector<FeatureRecord>* target = nullptr;
        if (feature.kind == DescribedFeature::Public) {
            target = &publicRecords_;
        } else if (!complete) {
            if (feature.kind == DescribedFeature::DevmodeMust) {
                target = &devmodeRecords_;
            } else if (feature.kind == DescribedFeature::PrinterData ||
                       (perUserDeviceCaches && feature.kind == DescribedFeature::ExternalPrinterData)) {
                target = &printerDataRecords_;
            }
        }
        // The details are made only after a target is chosen, so features that need no record in
        // this build cost no further reads of the description.
        if (!target || !MakeDescribedDetails(feature)) {
            continue;
        }
        // The DEVMODE store gives no bytes to a feature without any option or default; its
        // record would shift every value behind it.
        if (target == &devmodeRecords_ && !feature.hasOption) {
            continue;
        }
        target->push_back(feature.record);
    }

    // Offsets follow from this order, so it has to match the order in which the values lie in the
    // private part. The sort is stable, which leaves records with equal order texts as they were
    // added.
    std::stable_sort(devmodeRecords_.begin(), devmodeRecords_.end(), DmOrderLess);
    DWORD running = 0;
    for (FeatureRecord& record : devmodeRecords_) {
        // Each value begins where the one before it ends: sizes 4, 2 and 1 give offsets 0, 4 and
        // 6. The sum stops at its largest value, because a wrapped one would give a small offset
        // lying inside another feature's value.
        record.offset = running;
        running = record.size > 0xFFFFFFFFu - running ? 0xFFFFFFFFu : running + record.size;
    }
    // Moved only here, at the end, because the parsing above still reads the bytes.
    built_ = std::move(inputs);
    tablesBuilt_ = true;
    return true;
}

// Lists, once for the object, the features whose data kind may give a record. It returns the
// stored list itself and not a copy, so that the details MakeDescribedDetails fills in are kept
// for later builds.
std::vector<CDMLiteAccess::DescribedFeature>& CDMLiteAccess::DescribedFeatures() {
    if (describedKnown_ || !description_) {
        return described_;
    }
    // The kind of record a data kind text gives; -1 for the kinds that get none (most features').
    const auto kindOf = [](std::string_view dataKind) {
        if (dataKind == "OEMDM_MUST") {
            return static_cast<int>(DescribedFeature::DevmodeMust);
        }
        if (dataKind == "PRINTERDATA") {
            return static_cast<int>(DescribedFeature::PrinterData);
        }
        if (dataKind == "EXTERNAL_PRINTERDATA") {
            return static_cast<int>(DescribedFeature::ExternalPrinterData);
        }
        return dataKind == "PUBDM" ? static_cast<int>(DescribedFeature::Public) : -1;
    };
    const auto describe = [this](DWORD index, int kind) {
        described_.emplace_back();
        described_.back().kind = static_cast<DescribedFeature::Kind>(kind);
        described_.back().node.index = index;
    };
    // The data kind of every feature in one walk over the compiled description's features. The
    // kinds are a few texts of the description, each told once: values with the same string slot
    // are the same text.
    CFeatureEntries dataKinds;
    if (dataKinds.Find(description_, "*OEMDataType:")) {
        struct SeenKind {
            uint16_t slot;
            int kind;
        };
        SeenKind seen[8] = {};
        size_t seenCount = 0;
        // Starts at 1 because index 0 names no feature, the same rule ParseFeatureCache applies to
        // its records.
        for (uint32_t index = 1; index < dataKinds.TopLevelEnd(); ++index) {
            const uint32_t entry = dataKinds.FirstOf(index);
            if (entry == 0 || entry == CFeatureEntries::kUnknown) {
                continue;
            }
            const uint16_t slot = dataKinds.ValueSlotOf(entry);
            const SeenKind* known =
                std::find_if(seen, seen + seenCount, [slot](const SeenKind& s) { return s.slot == slot; });
            int kind = 0;
            if (known != seen + seenCount) {
                kind = known->kind;
            } else {
                // A kind of -1 is remembered as well, so the common texts that give no record are
                // compared just once. When the table is full, further texts are compared each
                // time, with the same result.
                kind = kindOf(description_->GetValueAt(entry));
                if (seenCount < std::size(seen)) {
                    seen[seenCount++] = SeenKind{slot, kind};
                }
            }
            if (kind >= 0) {
                describe(index, kind);
            }
        }
    } else {
        // The slower way when the walk above is not available. It must select the same features;
        // kinds holds one text for each feature at the same position, null where the line is
        // absent.
        std::vector<DXDNODE> features;
        description_->FindChildren(nullptr, kFeatureKeyword, features);
        std::vector<const char*> kinds;
        description_->GetFirstChildValueOfEach(features, "*OEMDataType:", kinds);
        for (size_t i = 0; i < features.size(); ++i) {
            const int kind = kinds[i] ? kindOf(kinds[i]) : -1;
            if (kind >= 0) {
                describe(features[i].index, kind);
            }
        }
    }
    describedKnown_ = true;
    return described_;
}

bool CDMLiteAccess::MakeDescribedDetails(DescribedFeature& feature) {
    if (feature.detailsKnown) {
        return feature.made;
    }
    // Set before the work, so a feature that cannot be made is tried once and its failure is
    // remembered in made.
    feature.detailsKnown = true;
    // A line's value read in place (GetLineValue without the copy); null when there is none.
    const auto lineText = [this](const DXDNODE& node, const char* keyword) -> const char* {
        const char* text = nullptr;
        DWORD size = 0;
        if (FAILED(description_->GetChildValue(&node, &text, &size, keyword, 0))) {
            return nullptr;
        }
        // A line that exists but has no text gives an empty string and not null, because the
        // callers ask only whether the line is there.
        return text ? text : "";
    };
    feature.hasOption = lineText(feature.node, "*DefaultOption:") || lineText(feature.node, kOptionKeyword);
    feature.made = MakeFeatureRecord(feature.node, feature.record);
    return feature.made;
}

// The first record with the name wins. The pointer leads into the table, so it must not be kept
// across a call of LoadFeatureTables that may rebuild it.
const CDMLiteAccess::FeatureRecord* CDMLiteAccess::FindRecord(const std::vector<FeatureRecord>& records,
                                                              const char* feature) const {
    if (!feature) {
        return nullptr;
    }
    for (const FeatureRecord& record : records) {
        if (record.name == feature) {
            return &record;
        }
    }
    return nullptr;
}

bool CDMLiteAccess::HasAnyRecord(const char* feature) const {
    return FindRecord(devmodeRecords_, feature) || FindRecord(printerDataRecords_, feature) ||
           FindRecord(publicRecords_, feature);
}

DWORD CDMLiteAccess::PrivatePartSize() const {
    if (!privatePart_) {
        return 0;
    }
    // A size given by the caller takes precedence over the one the part states about itself.
    if (privateSize_ != kPartSizeFromHeader) {
        return privateSize_;
    }
    return ReadPartDword(static_cast<const BYTE*>(privatePart_), kPartSizeOffset);
}

DWORD CDMLiteAccess::DevmodeSize() const {
    // Widened before adding, since both fields are 16 bits wide and their sum may not fit in one.
    return devmode_ ? static_cast<DWORD>(devmode_->dmSize) + devmode_->dmDriverExtra : 0;
}

BYTE* CDMLiteAccess::ValueBytes(const FeatureRecord& record) {
    // Summed in 64 bits so that a large offset and size cannot wrap to a small end and pass the
    // check. A record at offset 4 with 2 bytes needs the header plus 6 bytes in the part.
    const uint64_t end = static_cast<uint64_t>(kPrivateDevmodeHeaderSize) + record.offset + record.size;
    if (!privatePart_ || end > PrivatePartSize()) {
        return nullptr;
    }
    return static_cast<BYTE*>(privatePart_) + kPrivateDevmodeHeaderSize + record.offset;
}

// Names the line that translates this description's names into the core driver's keywords. Reading
// and writing core options both ask here, so they use the same map.
const char* CDMLiteAccess::CoreKeywordMapName() const {
    return GetPpdModelValue() == kCoreKindPostScript ? "*PPDKeywordMap:" : "*GPDKeywordMap:";
}

// Asked once and kept for the life of the object, as each read and write of an option begins with
// this question.
bool CDMLiteAccess::IsCustomizedDriver() {
    if (!customizedKnown_) {
        CDriverCustomizeInfo info(nullptr, this, printer_);
        customized_ = info.IsCustomizedDriver(nullptr);
        customizedKnown_ = true;
    }
    return customized_;
}

// The locked flag and the result are to be read together. Not locked means the caller goes on to
// the stored value; locked with a failure means that there is no default to give, and the caller
// must stop there.
HRESULT CDMLiteAccess::GetLockedDefault(const char* feature, std::string& option, bool& locked) {
    CCustomizeInfo info(this);
    locked = info.IsLocked(feature);
    if (!locked) {
        return E_FAIL;
    }
    return info.GetCustomizedDefault(feature, option) ? S_OK : E_FAIL;
}

HRESULT CDMLiteAccess::GetPublicOption(const char* feature, std::string& option) {
    if (!devmode_) {
        return E_FAIL;
    }
    CDeviceModel_public view(devmode_);
    PCSTR text = nullptr;
    const HRESULT hr = view.GetOptionFromDevmode(devmode_, DevmodeSize(), feature, &text);
    // Success without a text is turned into a failure, so a caller that sees success can rely on
    // option having been set.
    if (FAILED(hr) || !text) {
        return FAILED(hr) ? hr : E_FAIL;
    }
    option = text;
    return hr;
}

HRESULT CDMLiteAccess::SetPublicOption(const char* feature, const char* text) {
    if (!devmode_) {
        return E_FAIL;
    }
    CDeviceModel_public view(devmode_);
    const PRINT_FEATURE_OPTION pair{feature, text};
    DWORD result = 0;
    return view.SetOptionInDevmode(devmode_, DevmodeSize(), &pair, &result);
}

// A string stored for the printer comes first; without one, the feature's "*DefaultOption:" in the
// description is the answer.
HRESULT CDMLiteAccess::GetPrinterDataOption(const char* feature, std::string& option) {
    std::u16string text;
    if (GetPrinterDataString(printer_, u"DriverSettings", Utf8ToWString(feature), text)) {
        option = WStringToUtf8(text);
        return S_OK;
    }
    DXDNODE node;
    if (!FindFeatureNode(feature, node)) {
        return E_FAIL;
    }
    return GetLineValue(&node, "*DefaultOption:", &option);
}

HRESULT CDMLiteAccess::GetCoreOption(const char* feature, std::string& option) {
    if (!core_) {
        return E_FAIL;
    }
    // The core driver knows its own keywords only, so the feature is translated on the way in and
    // the answer on the way back. The way back has no direct lookup: each option's map line is
    // compared with the core's answer, and the first match is taken.
    const char* mapName = CoreKeywordMapName();
    std::vector<std::string> keys;
    if (FAILED(GetFeatureAttribute(feature, mapName, keys)) || keys.empty()) {
        return E_FAIL;
    }
    PCSTR coreOption = nullptr;
    const HRESULT hr = core_->GetOption(devmode_, DevmodeSize(), keys.front().c_str(), &coreOption);
    if (FAILED(hr)) {
        return hr;
    }
    if (!coreOption) {
        return E_FAIL;
    }
    std::vector<std::string> options;
    if (FAILED(GetOptionList(feature, options))) {
        return E_FAIL;
    }
    for (const std::string& candidate : options) {
        // A fresh list for each option, because GetOptionAttribute appends and front() would
        // otherwise keep showing the first option's text.
        std::vector<std::string> mapped;
        if (SUCCEEDED(GetOptionAttribute(feature, candidate.c_str(), mapName, mapped)) && !mapped.empty() &&
            mapped.front() == coreOption) {
            option = candidate;
            return S_OK;
        }
    }
    return E_FAIL;
}

HRESULT CDMLiteAccess::SetCoreOption(const char* feature, const char* text) {
    if (!core_) {
        return E_FAIL;
    }
    const char* mapName = CoreKeywordMapName();
    std::vector<std::string> featureKeys;
    std::vector<std::string> optionKeys;
    // Both the feature and the option need a map line. If either has none, nothing is sent to the
    // core.
    if (FAILED(GetFeatureAttribute(feature, mapName, featureKeys)) || featureKeys.empty() ||
        FAILED(GetOptionAttribute(feature, text, mapName, optionKeys)) || optionKeys.empty()) {
        return E_FAIL;
    }
    const PRINT_FEATURE_OPTION pair{featureKeys.front().c_str(), optionKeys.front().c_str()};
    DWORD written = 0;
    DWORD result = 0;
    return core_->SetOptions(devmode_, DevmodeSize(), FALSE, &pair, 1, &written, &result);
}

HRESULT CDMLiteAccess::GetOption(const char* feature, std::string& option) {
    if (!feature) {
        return E_FAIL;
    }
    // A lock comes before all stored values: even when the locked feature has no default to
    // return, the search does not go on.
    if (IsCustomizedDriver()) {
        bool locked = false;
        std::string fixed;
        const HRESULT hr = GetLockedDefault(feature, fixed, locked);
        if (locked) {
            if (SUCCEEDED(hr)) {
                option = fixed;
            }
            return hr;
        }
    }
    // A feature with a DEVMODE record is answered from its bytes alone. Failing to match them does
    // not fall through to the public fields or the core.
    if (const FeatureRecord* record = FindRecord(devmodeRecords_, feature)) {
        const BYTE* bytes = ValueBytes(*record);
        if (!bytes) {
            return E_FAIL;  // no private part, or the value does not lie inside it
        }
        long stored = 0;
        // One and two bytes are read as unsigned, four as signed. Bytes FF FF therefore match an
        // option with "*Value:" 65535, while FF FF FF FF match one with -1.
        if (record->size == 1) {
            stored = bytes[0];
        } else if (record->size == 2) {
            uint16_t word = 0;
            std::memcpy(&word, bytes, sizeof(word));
            stored = word;
        } else if (record->size == 4) {
            int32_t dword = 0;
            std::memcpy(&dword, bytes, sizeof(dword));
            stored = dword;
        }
        CDXDAccess access(description_);
        for (DWORD i = 0;; ++i) {
            std::string name;
            if (!access.GetChildValue(&record->node, kOptionKeyword, i, name)) {
                break;
            }
            DXDNODE optionNode;
            std::string valueText;
            long value = 0;
            // An option without a "*Value:" line ends the search, and the options behind it are
            // not compared.
            if (!FindOptionNode(record->node, name.c_str(), optionNode) ||
                GetLineValue(&optionNode, "*Value:", &valueText) != S_OK) {
                break;
            }
            // ParseDecimal keeps a text without a number from counting as 0 and matching a stored
            // 0.
            if (ParseDecimal(valueText, value) && value == stored) {
                option = name;
                return S_OK;
            }
        }
        return E_FAIL;
    }
    if (FindRecord(printerDataRecords_, feature)) {
        return GetPrinterDataOption(feature, option);
    }
    if (SUCCEEDED(GetPublicOption(feature, option))) {
        return S_OK;
    }
    return GetCoreOption(feature, option);
}

// Looks at the locked default and then at the public DEVMODE fields only; the private records and
// the core are not asked. A text that does not begin with a number gives 0.
HRESULT CDMLiteAccess::GetOptionInt(const char* feature, int32_t* value) {
    if (!feature || !value) {
        return E_FAIL;
    }
    std::string text;
    if (IsCustomizedDriver()) {
        bool locked = false;
        const HRESULT hr = GetLockedDefault(feature, text, locked);
        if (locked) {
            if (SUCCEEDED(hr)) {
                *value = static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
            }
            return hr;
        }
    }
    const HRESULT hr = GetPublicOption(feature, text);
    if (FAILED(hr)) {
        return E_FAIL;
    }
    *value = static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
    return S_OK;
}

// A locked feature may still be set to the value it is locked to, so writing back what was read
// succeeds. Locked without a customized default, it refuses every value. The feature name must not
// be null; both callers check it.
bool CDMLiteAccess::CanChangeOption(const char* feature, const std::string& text) {
    if (!IsCustomizedDriver()) {
        return true;
    }
    CCustomizeInfo info(this);
    if (!info.IsLocked(feature)) {
        return true;
    }
    std::string fixed;
    if (!info.GetCustomizedDefault(feature, fixed)) {
        return false;
    }
    // The default is an option name, but the input bin is compared by number. A default whose
    // "*DdmMap:" is 7 is compared as "7".
    if (std::strcmp(feature, "InputBin") == 0) {
        fixed = DdmNumberText(*this, "InputBin", fixed);
    }
    return fixed == text;
}

HRESULT CDMLiteAccess::SetOption(const char* feature, const char* text) {
    if (!feature || !text) {
        return E_FAIL;
    }
    if (!CanChangeOption(feature, text)) {
        // S_FALSE reports a refusal with nothing written. It passes SUCCEEDED, so a caller that
        // must know whether the value was set has to compare with S_OK.
        return S_FALSE;
    }
    const HRESULT hr = SetPublicOption(feature, text);
    if (SUCCEEDED(hr)) {
        return hr;
    }
    return SetCoreOption(feature, text);
}

HRESULT CDMLiteAccess::SetOptionInt(const char* feature, int32_t value) {
    if (!feature) {
        return E_FAIL;
    }
    const std::string text = IntToStringA(value);
    // Checked here although SetOption checks again: its S_FALSE would look like any other result
    // that is not S_OK, and the code below would then write the locked value into the private
    // part.
    if (!CanChangeOption(feature, text)) {
        return S_FALSE;
    }
    const HRESULT hr = SetOption(feature, text.c_str());
    if (hr == S_OK) {
        return S_OK;
    }
    // Reached when neither the public fields nor the core took the value. Without a DEVMODE record
    // either, the result of SetOption stands.
    const FeatureRecord* record = FindRecord(devmodeRecords_, feature);
    if (!record) {
        return hr;
    }
    BYTE* bytes = ValueBytes(*record);
    if (!bytes) {
        return E_FAIL;  // no private part, or the value does not lie inside it
    }
    // The value is cut to the width of the record: 300 in one byte is stored as 300 - 256 = 44,
    // and -1 in two bytes as 65535, which GetOption then reads back.
    if (record->size == 1) {
        bytes[0] = static_cast<BYTE>(value);
    } else if (record->size == 2) {
        const auto word = static_cast<uint16_t>(value);
        std::memcpy(bytes, &word, sizeof(word));
    } else if (record->size == 4) {
        std::memcpy(bytes, &value, sizeof(value));
    }
    return S_OK;
}

// On failure the caller's list is left as it was; it is replaced only once the new options are
// known.
HRESULT CDMLiteAccess::GetOptionList(const char* feature, std::vector<std::string>& options) {
    if (!feature || !description_) {
        return E_FAIL;
    }
    CDXDAccess access(description_);
    // The paper size is found by its core keyword and not by its name, so the feature may have any
    // name in the description. The first feature mapped to "PaperSize" is used.
    if (std::strcmp(feature, "PaperSize") == 0) {
        std::vector<DXDNODE> features;
        description_->FindChildren(nullptr, kFeatureKeyword, features);
        for (const DXDNODE& node : features) {
            std::string map;
            if (GetLineValue(&node, "*GPDKeywordMap:", &map) == S_OK && map == "PaperSize") {
                std::vector<std::string> found;
                access.GetValues(&node, kOptionKeyword, found, false);
                options = std::move(found);
                return S_OK;
            }
        }
        return E_FAIL;
    }
    // Features without a record are listed by the public part of the device model instead of the
    // description.
    if (HasAnyRecord(feature)) {
        DXDNODE node;
        if (!FindFeatureNode(feature, node)) {
            return E_FAIL;
        }
        std::vector<std::string> found;
        access.GetValues(&node, kOptionKeyword, found, false);
        options = std::move(found);
        return S_OK;
    }
    CDeviceModel_public view(devmode_);
    PCSTR* list = nullptr;
    DWORD count = 0;
    const HRESULT hr = view.EnumOptions(feature, &list, &count);
    if (FAILED(hr)) {
        return hr;
    }
    options.clear();
    for (DWORD i = 0; list && i < count; ++i) {
        options.emplace_back(list[i]);
    }
    return S_OK;
}

HRESULT CDMLiteAccess::GetFeatureAttributeLine(const char* feature, const char* keyword,
                                               std::vector<std::string>& values) {
    if (!feature || !keyword || !IsKnownFeatureLineKeyword(keyword)) {
        return E_FAIL;
    }
    const std::string name = keyword;
    // Without customization each feature has the flag "None", and this is answered before the
    // feature is looked up, so it holds for an unknown name too.
    if (name == "*CustomizeFlag:" && !IsCustomizedDriver()) {
        values.emplace_back("None");
        return S_OK;
    }
    DXDNODE node;
    if (!FindFeatureNode(feature, node)) {
        return E_FAIL;
    }
    std::string value;
    HRESULT hr = GetLineValue(&node, keyword, &value);
    if (hr != S_OK) {
        if (name == "*DefaultOption:") {
            // Without a default line the first option listed counts as the default.
            hr = GetLineValue(&node, kOptionKeyword, &value);
        } else if (name == "*CustomizeFlag:") {
            value = "None";
            hr = S_OK;
        }
    }
    if (hr != S_OK) {
        return E_FAIL;
    }
    values.push_back(value);
    return S_OK;
}

HRESULT CDMLiteAccess::GetFeatureAttribute(const char* feature, const char* keyword,
                                           std::vector<std::string>& values) {
    if (!keyword) {
        return E_FAIL;
    }
    // On a customized driver the customized default replaces the one in the description. A failed
    // attempt adds nothing to values, so the normal lookup that follows still leaves a single new
    // entry.
    if (std::strcmp(keyword, "*DefaultOption:") == 0 && IsCustomizedDriver()) {
        if (SUCCEEDED(GetFeatureAttributeLine(feature, "*CustomizedDefault:", values))) {
            return S_OK;
        }
    }
    return GetFeatureAttributeLine(feature, keyword, values);
}

// Appends one value on success and leaves the list alone on failure. Null names are caught by the
// two node lookups.
HRESULT CDMLiteAccess::GetOptionAttribute(const char* feature, const char* option, const char* keyword,
                                          std::vector<std::string>& values) {
    if (!keyword || !IsKnownOptionLineKeyword(keyword)) {
        return E_FAIL;
    }
    DXDNODE featureNode;
    DXDNODE optionNode;
    if (!FindFeatureNode(feature, featureNode) || !FindOptionNode(featureNode, option, optionNode)) {
        return E_FAIL;
    }
    std::string value;
    if (GetLineValue(&optionNode, keyword, &value) != S_OK) {
        return E_FAIL;
    }
    values.push_back(value);
    return S_OK;
}

HRESULT CDMLiteAccess::GetGlobalAttribute(const char* keyword, std::string& value) {
    // Read into a text of its own, so value keeps what it held when the line is missing.
    std::string found;
    const HRESULT hr = GetLineValue(nullptr, keyword, &found);
    if (hr == S_OK) {
        value = found;
    }
    return hr;
}

DEVMODEW* CDMLiteAccess::GetDevmode() { return devmode_; }

}  // namespace Kwpf
