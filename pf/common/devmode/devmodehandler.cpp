/*
 * Builds, stores, converts and merges the private part that the driver adds to a printer's
 * DEVMODE, and adjusts the public fields to go with it. A default part is sought in memory, then
 * in the printer's data, then in a file; when one is found its size is the size of new parts,
 * otherwise the description's layout gives the size. BuildDefault creates that default, Convert
 * and Merge carry an input part over into an output that already holds defaults, and
 * UpdatePublicFields applies the first-use rules and clears their mark. The description, the
 * emulation table and the light access are made on demand and kept, so calls on one handler share
 * them and change its state.
 */
#include "devmode/devmodehandler.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>

#include "base/files.h"
#include "base/globals.h"
#include "base/kwfile.h"
#include "base/localetext.h"
#include "base/printerdata.h"
#include "base/spoolinfo.h"
#include "base/strutil.h"
#include "description/dxdloader.h"
#include "description/preconfig.h"
#include "devmode/publicsync.h"
#include "model/customization.h"
#include "model/devicemodel.h"
#include "model/devicemodel_plugin.h"
#include "model/devicemodelmgr.h"
#include "model/lightsettings.h"
#include "settings/dmemulation.h"

namespace Kwpf {

namespace {

constexpr char16_t kStoredDefaultReadName[] = u"Default OEM DevMode";
// Value names are compared without regard to case: this is the same value.
constexpr char16_t kStoredDefaultWriteName[] = u"Default OEM Devmode";
constexpr char16_t kDefaultFileExtension[] = u".dxdm";
// Keeps the high 16 bits of a version: 0x00060005 and 0x00060000 both give 0x00060000 and so count
// as the same major version.
constexpr DWORD kVersionMajorMask = 0xFFFF0000;

// The public fields these rules touch, and where a DEVMODE must reach to hold them.
constexpr DWORD kFieldsEnd = offsetof(DEVMODEW, dmFields) + sizeof(DWORD);
// In the Unicode DEVMODE dmYResolution starts at byte 96, so dmSize must be at least 98 before the
// field may be touched.
constexpr DWORD kYResolutionEnd = offsetof(DEVMODEW, dmYResolution) + sizeof(short);
// dmSize and dmDriverExtra are themselves public fields; a DEVMODE shorter than 72 bytes does not
// hold both.
constexpr DWORD kPublicHeaderEnd = offsetof(DEVMODEW, dmDriverExtra) + sizeof(WORD);

// Rounds up to a multiple of 4: 1001 gives 1004, and 1004 stays 1004. A value within 3 of the
// DWORD limit would wrap to 0, so the caller has to bound it first.
DWORD RoundUp4(DWORD value) { return (value + 3) & ~DWORD(3); }

// Opens the printer by its own name with full access; null when this user may not.
HANDLE OpenPrinterForAdmin(HANDLE printer) {
    CPrinterInfoBuffer info(printer, 4);
    if (!info.Fetch()) {
        return nullptr;
    }
    const auto* record = reinterpret_cast<const PRINTER_INFO_4W*>(info.GetBuffer());
    if (!record || !record->pPrinterName) {
        return nullptr;
    }
    // OpenPrinterW takes a writable string, so it gets a copy of the name, not the pointer into
    // the fetched record.
    std::u16string name = record->pPrinterName;
    PRINTER_DEFAULTSW defaults{};
    // The rights of a printer handle are fixed when it is opened. Writing printer data needs
    // administer access, which the handle given to the handler may lack, hence the second handle.
    defaults.DesiredAccess = PRINTER_ALL_ACCESS;
    HANDLE admin = nullptr;
    if (!OpenPrinterW(name.data(), &admin, &defaults)) {
        return nullptr;
    }
    // The caller owns this handle and must close it with ClosePrinter.
    return admin;
}

// Attribute lookups may leave their list empty, and front() of an empty vector is undefined; an
// empty string then stands for "no value".
std::string FirstOrEmpty(const std::vector<std::string>& values) { return values.empty() ? std::string() : values.front(); }

// Puts a stored default into the handler's buffer. Whoever reads it as a private part reads
// the data area the description lays out, which may reach past a default stored for another
// layout: the bytes it does not fill are zero, never what the buffer held before.
void KeepStoredDefault(BYTE* buffer, const BYTE* bytes, DWORD count) {
    std::memcpy(buffer, bytes, count);
    // The count must not exceed kMaxPrivateDevmodeSize, or the unsigned subtraction wraps to a
    // huge length.
    std::memset(buffer + count, 0, kMaxPrivateDevmodeSize - count);
}

// Whether a part of this size can be a stored default: longer than its header, and no longer
// than a DEVMODE can carry. The stored default's size becomes the size of every private part of
// the printer's DEVMODEs: one that no DEVMODE can carry would leave the printer without any.
bool IsStorableSize(DWORD size) { return size > kPrivateDevmodeHeaderSize && size <= kMaxCarriedPrivateDevmodeSize; }

}  // namespace

CDevmodeHandler::CDevmodeHandler(HANDLE printer, int32_t side)
    : printer_(printer),
      // Cleared when a stored default is put into it, not for every handler made.
      stored_(new BYTE[kMaxPrivateDevmodeSize]),
      side_(side) {
    // Both strings are needed later: the path for the emulation table, and the path with the
    // driver name for the preconfiguration that UpdatePublicFields opens on first use.
    CDXDSingleton::GetInstance()->GetPreConfigFile(printer_, preConfigPath_, driverName_);
    // The first handler of the process tells the debug log where its switch is kept.
    std::u16string& configPath = ConfigFilePath();
    // A path that is already set stays, so later handlers for other printers do not redirect it.
    if (configPath.empty()) {
        configPath = preConfigPath_;
    }
}

// The flag, not the pointer, says whether loading was tried: a null table is remembered as the
// answer and the file is not read again on each call.
DevmodeEmulationTable* CDevmodeHandler::GetEmulationTable() {
    if (!emulationLoaded_) {
        emulation_ = LoadDevmodeEmulationTable(preConfigPath_);
        emulationLoaded_ = true;
    }
    return emulation_;
}

// The emulation table and the must-store are owned by the handler and go back through their own
// release functions. The description came from the CDXDSingleton and is only dropped, not
// released.
CDevmodeHandler::~CDevmodeHandler() {
    FreeDevmodeEmulationTable(emulation_);
    emulation_ = nullptr;
    light_.reset();
    DestroyHandlerMustStore(mustStore_);
}

// The answer decides throughout which keywords the core is given (PPD or GPD names) and which of
// the rules below run at all.
bool CDevmodeHandler::IsPostScript() const { return GetPpdModelValue() == kCoreKindPostScript; }

CDeviceDescription_PlugIn* CDevmodeHandler::Description() {
    if (!description_ && !descriptionTried_) {
        // Set before the attempt, so that a failure is remembered too: a handler that got no
        // description keeps answering null and does not repeat the lookup.
        descriptionTried_ = true;
        try {
            description_ = CDXDSingleton::GetInstance()->GetDescription(printer_);
        } catch (const std::exception&) {
            // An exception from the loader becomes null here, so callers need only test the
            // pointer.
            description_ = nullptr;
        }
    }
    return description_;
}

// Creates the must-store once and binds it to the description. Without a description nothing is
// created and the result is false.
bool CDevmodeHandler::EnsureMustStore() {
    if (mustStoreBound_) {
        return true;
    }
    CDeviceDescription_PlugIn* description = Description();
    if (!description) {
        return false;
    }
    if (!mustStore_) {
        mustStore_ = CreateHandlerMustStore();
    }
    // The flag takes the result of the binding, so a failed binding is tried again on the next
    // call, with the same must-store object.
    mustStoreBound_ = BindHandlerMustStore(mustStore_, description, printer_);
    return mustStoreBound_;
}

bool CDevmodeHandler::IsValidStoredDefault(const BYTE* bytes, DWORD count) {
    // The count is tested first because the version and size fields read below lie in the header;
    // a shorter block would be read past its end.
    if (!bytes || count <= kPrivateDevmodeHeaderSize || count > kMaxPrivateDevmodeSize) {
        return false;
    }
    // Only the major version has to agree; a default written under another minor version is still
    // accepted.
    if ((ReadPartDword(bytes, kPartVersionOffset) & kVersionMajorMask) != (PrivateDevmodeVersion & kVersionMajorMask)) {
        return false;
    }
    // The size it claims is what gets copied: it must hold the header and lie within what was read.
    const DWORD size = ReadPartDword(bytes, kPartSizeOffset);
    // For example, with 200 bytes read, a claimed size of 180 passes this last test and 220 fails
    // it, since 20 of its bytes were never read.
    return IsStorableSize(size) && size <= count;
}

// Bytes from the printer's data and from the file both enter the handler's buffer through here.
// Refused bytes change nothing: a default accepted earlier stays in place.
bool CDevmodeHandler::AcceptStoredDefault(const BYTE* bytes, DWORD count) {
    if (!IsValidStoredDefault(bytes, count)) {
        return false;
    }
    KeepStoredDefault(stored_.get(), bytes, count);
    // The size kept is the one the part claims, not the number of bytes read; surplus bytes are
    // copied but do not count as part of the default.
    storedSize_ = ReadPartDword(bytes, kPartSizeOffset);
    storedLoaded_ = 1;
    return true;
}

// Reads the printer's data anew on each call and does not look at storedLoaded_. FindStoredDefault
// is the variant that uses the copy in memory.
BYTE* CDevmodeHandler::LoadStoredDefault() {
    std::vector<BYTE> bytes;
    // The length is limited before the cast to DWORD, so that a 64-bit length cannot be cut down
    // to one that looks valid.
    if (!GetPrinterDataBinary(printer_, u"", kStoredDefaultReadName, bytes) || bytes.size() > kMaxPrivateDevmodeSize ||
        !AcceptStoredDefault(bytes.data(), static_cast<DWORD>(bytes.size()))) {
        return nullptr;
    }
    return stored_.get();
}

// The same as LoadStoredDefault, but from the file among the printer's dependent files. The result
// is only kept in memory; RefreshStoredDefault is what copies it to the printer's data.
BYTE* CDevmodeHandler::LoadDefaultFile() {
    const std::u16string path = FindDependentFileByExtension(printer_, kDefaultFileExtension);
    if (path.empty()) {
        return nullptr;
    }
    CKwFile file;
    if (!file.Open(path.c_str(), CKwFile::ModeRead)) {
        return nullptr;
    }
    std::unique_ptr<BYTE[]> bytes(new BYTE[kMaxPrivateDevmodeSize]());
    // At most the buffer's size is read. A longer file is cut there, and the size its header
    // claims must still lie within the bytes read.
    const DWORD count = file.Read(bytes.get(), kMaxPrivateDevmodeSize);
    file.Close();
    return AcceptStoredDefault(bytes.get(), count) ? stored_.get() : nullptr;
}

// Looks in memory first, then in the printer's data, then in the file. The pointer belongs to the
// handler, and the next load or BuildDefault overwrites the bytes behind it.
const BYTE* CDevmodeHandler::FindStoredDefault() {
    if (storedLoaded_) {
        return stored_.get();
    }
    if (const BYTE* found = LoadStoredDefault()) {
        return found;
    }
    return LoadDefaultFile();
}

bool CDevmodeHandler::SaveStoredDefault(const BYTE* part) {
    if (!part) {
        return false;
    }
    // The part's own size field decides how many bytes are written, so the caller must pass a
    // buffer that is at least that long.
    const DWORD size = ReadPartDword(part, kPartSizeOffset);
    if (!IsStorableSize(size)) {
        return false;
    }
    // A user without administer rights ends here: the method returns false and the printer's data
    // stays as it was.
    HANDLE admin = OpenPrinterForAdmin(printer_);
    if (!admin) {
        return false;
    }
    const bool written = SetPrinterDataBinaryBuffer(admin, u"", kStoredDefaultWriteName, part, size);
    ClosePrinter(admin);
    return written;
}

bool CDevmodeHandler::SaveDefaultFile(const BYTE* part) {
    if (!part) {
        return false;
    }
    const DWORD size = ReadPartDword(part, kPartSizeOffset);
    if (!IsStorableSize(size)) {
        return false;
    }
    const std::u16string path = FindDependentFileByExtension(printer_, kDefaultFileExtension);
    if (path.empty()) {
        return false;
    }
    WIN32_FIND_DATAW found{};
    // The old time has to be fetched before the file is opened for writing, as the write changes
    // it.
    const bool existed = FindFile(path.c_str(), &found);
    CKwFile file;
    if (!file.Open(path.c_str(), CKwFile::ModeWrite)) {
        return false;
    }
    const DWORD written = file.Write(part, size);
    // The file must be closed before it is opened again below, because that second opening shares
    // the file with nobody and would fail while this one is still open.
    file.Close();
    if (existed) {
        // The file keeps the time it had, so that it does not look like a newer driver file.
        HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                    nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            // The two null arguments leave the creation and access times alone. A failure here is
            // not reported, since the contents are already written.
            SetFileTime(handle, nullptr, nullptr, &found.ftLastWriteTime);
            CloseHandle(handle);
        }
    }
    // A short write counts as failure, although the file has by then been changed.
    return written == size;
}

// Makes sure the printer's data holds a valid default: one that is there is enough, otherwise the
// file's is written to it. When that write fails the result is false, yet the file's default stays
// loaded in this handler.
bool CDevmodeHandler::RefreshStoredDefault() {
    if (LoadStoredDefault()) {
        return true;
    }
    const BYTE* file = LoadDefaultFile();
    return file && SaveStoredDefault(file);
}

DWORD CDevmodeHandler::GetPrivateDevmodeSize() {
    // A stored default overrides the description's layout, so the size of new parts stays what it
    // was when that default was made.
    if (FindStoredDefault()) {
        return storedSize_;
    }
    EnsureMustStore();
    const DWORD data = GetHandlerMustStoreDataSize(mustStore_);
    // Tested before the header is added, so that a huge data size cannot wrap around and come out
    // as a small one.
    if (data > kMaxPrivateDevmodeSize) {
        return kMaxPrivateDevmodeSize;  // larger than any DEVMODE can carry
    }
    return RoundUp4(kPrivateDevmodeHeaderSize + data);
}

bool CDevmodeHandler::IsUserUSMeasurement() {
    WCHAR text[8] = {};
    // Windows answers "0" for metric and "1" for the U.S. system. On failure the length is 0 and
    // the user counts as metric.
    const int length = GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, text, 8);
    return length > 0 && std::u16string(text) == u"1";
}

// True when the part was made for the other measurement system and this user may administer the
// printer. The flag is compared exactly with 0 or 1, so another value counts as different.
bool CDevmodeHandler::IsOtherMeasurementAdmin(const BYTE* part) {
    if (!part) {
        return false;
    }
    const BYTE user = IsUserUSMeasurement() ? 1 : 0;
    if (part[kPartUsMeasureOffset] == user) {
        return false;
    }
    // Opening the printer serves only as a test of the user's rights, so the handle is closed at
    // once.
    HANDLE admin = OpenPrinterForAdmin(printer_);
    if (!admin) {
        return false;
    }
    ClosePrinter(admin);
    return true;
}

// Copies the stored default into the request's output. Nothing is written to the output on
// failure, and the size needed is not handed back; GetPrivateDevmodeSize gives it.
HRESULT CDevmodeHandler::CopyStoredDefault(OEMDMPARAM* request, bool checkMeasurement) {
    if (!request) {
        return E_FAIL;
    }
    const BYTE* stored = FindStoredDefault();
    if (!stored) {
        return E_FAIL;
    }
    // Example: the default still has its first-use mark and measurement flag 1, and a metric user
    // with administer rights asks with checkMeasurement set. The copy is refused, while an
    // ordinary user gets the default as it stands.
    if (checkMeasurement && stored[kPartFirstUseOffset] != 0 && IsOtherMeasurementAdmin(stored)) {
        return E_FAIL;
    }
    // The size is tested before the pointer, so a null output with size 0 gives E_OUTOFMEMORY, not
    // E_FAIL.
    if (request->cbBufSize < storedSize_) {
        return E_OUTOFMEMORY;
    }
    if (!request->pOEMDMOut) {
        return E_FAIL;
    }
    std::memcpy(request->pOEMDMOut, stored, storedSize_);
    return S_OK;
}

void CDevmodeHandler::WriteHeader(BYTE* part) {
    const DWORD size = GetPrivateDevmodeSize();
    WritePartDword(part, kPartSizeOffset, size);
    WritePartDword(part, kPartSignatureOffset, kPrivateDevmodeSignature);
    WritePartDword(part, kPartVersionOffset, PrivateDevmodeVersion);
    // The first fields are repeated directly behind themselves, so this has to follow the three
    // writes above. MergePrivateData later takes the data size from this copy, not from the first
    // size field.
    std::memmove(part + kPartCopyOffset, part, kPartCopyOffset);
}

void CDevmodeHandler::InitFlags(BYTE* part, IDeviceModelMgr* manager) {
    // Marks the part as not used yet. UpdatePublicFields acts on the mark and sets it back to 0.
    part[kPartFirstUseOffset] = 1;
    part[kPartUsMeasureOffset] = IsUserUSMeasurement() ? 1 : 0;
    if (manager) {
        std::string text;
        uint32_t modelId = 0;
        // The model id is written only when the attribute exists and parses as a number;
        // otherwise, and without a manager, the bytes in the part stay as they are.
        if (SUCCEEDED(manager->GetGlobalAttributeString("*ModelID:", text)) &&
            ParseUnsignedA(text.c_str(), &modelId)) {
            WritePartDword(part, kPartModelIdOffset, modelId);
        }
    }
}

// Sets each feature to its "DefaultOption" in the given DEVMODE. The private part must already be
// attached and counted in dmDriverExtra, because the size given to the manager is worked out from
// it.
bool CDevmodeHandler::SetDescriptionDefaults(DEVMODEW* devmode, IDeviceModelMgr* manager) {
    EnsureMustStore();
    if (!devmode || !manager) {
        return false;
    }
    PCSTR* features = nullptr;
    DWORD count = 0;
    if (FAILED(manager->GetFeatureArray(&features, &count)) || (count && !features)) {
        return false;
    }
    // Copy the names first: setting options may rebuild what the manager handed out.
    std::vector<std::string> names;
    for (DWORD i = 0; i < count; ++i) {
        if (features[i]) {
            names.emplace_back(features[i]);
        }
    }
    // Widened to DWORD before adding, since both fields are WORDs: 220 public and 300 extra bytes
    // give 520.
    const DWORD size = static_cast<DWORD>(devmode->dmSize) + devmode->dmDriverExtra;
    for (const std::string& name : names) {
        DWORD type = 0;
        const BYTE* data = nullptr;
        DWORD dataSize = 0;
        // strnlen bounds the text by the attribute's size, so a value without a terminating zero
        // is not read past its end.
        if (SUCCEEDED(manager->GetFeatureAttribute(name.c_str(), "*DataType:", &type, &data, &dataSize)) && data) {
            const std::string text(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), dataSize));
            std::vector<std::string> items;
            CDeviceDescription_PlugIn* description = Description();
            if (description) {
                description->SplitValueList(text.c_str(), items);
            }
            // A byte array (its type followed by an element count) has no option to set.
            if (items.size() > 1 && items.front() == "BYTE") {
                continue;
            }
        }
        // Reset because the variables still hold the "*DataType:" answer, which a failing call
        // could otherwise leave to be taken for the default option.
        data = nullptr;
        dataSize = 0;
        if (manager->GetFeatureAttribute(name.c_str(), "DefaultOption", &type, &data, &dataSize) != S_OK ||
            type != kAttrAscii || !data) {
            continue;
        }
        const std::string option(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), dataSize));
        // The pair only points into name and option; both live until the end of this pass, after
        // the call that uses them.
        const PRINT_FEATURE_OPTION pair{name.c_str(), option.c_str()};
        DWORD written = 0;
        DWORD result = 0;
        // The result is not looked at, so one refused option does not keep the remaining features
        // from getting their defaults.
        manager->SetOptions(devmode, size, FALSE, &pair, 1, &written, &result);
    }
    return true;
}

// Builds a fresh default part in the output and keeps it as the stored default. The options are
// set in a private copy of the whole DEVMODE, because the manager needs the public fields and the
// part in one block.
HRESULT CDevmodeHandler::BuildDefault(OEMDMPARAM* request, IDeviceModelMgr* manager) {
    if (!request) {
        return E_FAIL;
    }
    const DWORD size = GetPrivateDevmodeSize();
    if (request->cbBufSize < size) {
        return E_OUTOFMEMORY;
    }
    auto* output = static_cast<BYTE*>(request->pOEMDMOut);
    if (!output) {
        return E_FAIL;
    }
    WriteHeader(output);
    InitFlags(output, manager);

    const DEVMODEW* input = request->pPublicDMIn;
    if (!input) {
        return E_FAIL;
    }
    const DWORD publicSize = input->dmSize;
    const DWORD extra = input->dmDriverExtra;
    // The copy must hold its own size fields, and its extra size must still fit its WORD.
    if (publicSize < kPublicHeaderEnd || extra + size > 0xFFFF) {
        return E_FAIL;
    }
    // With 220 public bytes, 100 extra bytes and a part of 300, the block is 620 bytes, the part
    // starts at byte 320 and dmDriverExtra becomes 400.
    std::unique_ptr<BYTE[]> copy(new (std::nothrow) BYTE[publicSize + extra + size]);
    if (!copy) {
        return E_FAIL;
    }
    std::memcpy(copy.get(), input, publicSize + extra);
    std::memcpy(copy.get() + publicSize + extra, output, size);
    auto* devmode = reinterpret_cast<DEVMODEW*>(copy.get());
    // Must come before SetDescriptionDefaults, which reads this field to tell the manager how long
    // the DEVMODE is.
    devmode->dmDriverExtra = static_cast<WORD>(extra + size);

    if (!SetDescriptionDefaults(devmode, manager)) {
        return E_FAIL;
    }
    const BYTE* built = copy.get() + publicSize + extra;
    // The options were set in the copy, so the finished part has to be brought back to the
    // caller's buffer.
    std::memcpy(output, built, size);
    KeepStoredDefault(stored_.get(), built, size);
    storedSize_ = size;
    storedLoaded_ = 1;
    // Neither result is checked: a user who may not write the printer's data or the file still
    // gets the default just built, and this handler keeps it in memory.
    SaveStoredDefault(stored_.get());
    SaveDefaultFile(stored_.get());
    return S_OK;
}

// The number of bytes from the part to the end of the DEVMODE, or 0 when the part does not start
// in the extra data. With dmSize 220, dmDriverExtra 300 and the part at byte 400, the result is
// 120.
DWORD CDevmodeHandler::PartExtentInDevmode(const DEVMODEW* devmode, const void* part) {
    if (!devmode || !part) {
        return 0;
    }
    const auto* start = reinterpret_cast<const BYTE*>(devmode);
    const auto* at = static_cast<const BYTE*>(part);
    const DWORD total = static_cast<DWORD>(devmode->dmSize) + devmode->dmDriverExtra;
    // Compared as integers, because the part may belong to another buffer and ordering pointers
    // into different objects is not defined.
    const uintptr_t first = reinterpret_cast<uintptr_t>(start) + devmode->dmSize;
    const uintptr_t end = reinterpret_cast<uintptr_t>(start) + total;
    const uintptr_t where = reinterpret_cast<uintptr_t>(at);
    if (where < first || where >= end) {
        return 0;
    }
    return static_cast<DWORD>(end - where);
}

// The size the input part claims, or 0 when there is no part or the claim cannot hold. Convert
// takes 0 as "do not read this input".
DWORD CDevmodeHandler::CheckedInputPartSize(const OEMDMPARAM* request) const {
    const auto* input = static_cast<const BYTE*>(request->pOEMDMIn);
    if (!input) {
        return 0;
    }
    // The part may lie inside the input DEVMODE, whose extent then bounds it; otherwise it is
    // the core's own copy of the part and no longer than the largest part.
    DWORD limit = kMaxPrivateDevmodeSize;
    if (request->pPublicDMIn) {
        const DWORD extent = PartExtentInDevmode(request->pPublicDMIn, input);
        if (extent) {
            limit = extent;
        }
    }
    // The limit is tested before the size field is read, as a part near the end of its DEVMODE may
    // not even hold that field. With a limit of 120, a claim of 100 is returned and a claim of 130
    // gives 0.
    if (limit < 2 * sizeof(DWORD)) {
        return 0;
    }
    const DWORD size = ReadPartDword(input, kPartSizeOffset);
    if (size < 2 * sizeof(DWORD) || size > limit) {
        return 0;
    }
    return size;
}

// Copies the data behind the input's header over the output's defaults. On each early return the
// output is untouched, so those defaults stay in force.
void CDevmodeHandler::MergePrivateData(const BYTE* input, DWORD inputSize, BYTE* output, DWORD outputSize) {
    const DWORD version = EffectivePartVersion(input, inputSize);
    if (version < kVersion6_0) {
        return;
    }
    const bool withModelId = version >= kVersion6_5;
    if (withModelId) {
        // The sizes are tested first so that both ids can be read. Data saved for another model is
        // not taken over.
        if (inputSize < kPartModelIdOffset + sizeof(DWORD) || outputSize < kPartModelIdOffset + sizeof(DWORD) ||
            ReadPartDword(input, kPartModelIdOffset) != ReadPartDword(output, kPartModelIdOffset)) {
            return;
        }
    }
    // The size in the header copy says how much data follows; it must lie inside the part.
    const DWORD copySize = ReadPartDword(input, kPartCopySizeOffset);
    if (copySize < kPartHeaderCopyEnd || copySize > inputSize) {
        return;
    }
    // Example: a copied size of 100 with a header copy ending at byte 24 leaves 76 data bytes.
    // From an older part they go to byte 28 onward, so the output must be at least 104 bytes long.
    const DWORD count = copySize - kPartHeaderCopyEnd;
    // Parts older than the model id kept their data from byte 24 on, where the current layout
    // has the model id; their data moves 4 bytes on.
    const DWORD target = withModelId ? kPartModelIdOffset : kPartFirstUseOffset;
    // Added in 64 bits, so that the sum cannot wrap and pass the test.
    if (static_cast<uint64_t>(target) + count > outputSize) {
        return;
    }
    // The output's own header is not overwritten, and bytes beyond the copied data keep their
    // defaults. The first-use mark and the measurement flag lie behind the header and come along
    // from the input.
    std::memmove(output + target, input + kPartHeaderCopyEnd, count);
}

// The output must already hold a default part when this is called: its signature is compared, and
// whatever the input does not supply stays as it is. Depending on signature and version the input
// gives nothing, just its two flags, or its data.
HRESULT CDevmodeHandler::Convert(OEMDMPARAM* request) {
    if (!request) {
        return E_FAIL;
    }
    auto* output = static_cast<BYTE*>(request->pOEMDMOut);
    const DWORD partSize = GetPrivateDevmodeSize();
    // The header written into the output claims the part's size: the buffer must have it.
    if (!output || request->cbBufSize < partSize || request->cbBufSize < kPrivateDevmodeHeaderSize) {
        return output ? E_OUTOFMEMORY : E_FAIL;
    }
    const auto* input = static_cast<const BYTE*>(request->pOEMDMIn);
    const DWORD inputSize = CheckedInputPartSize(request);
    // The size test comes first and ends the condition, so a null or too short input is not read
    // for its signature.
    if (inputSize == 0 ||
        ReadPartDword(input, kPartSignatureOffset) != ReadPartDword(output, kPartSignatureOffset)) {
        // Another driver's part, or one whose sizes do not hold: the output keeps its defaults.
        WriteHeader(output);
        // Without a manager the model id is left as the output has it.
        InitFlags(output, nullptr);
    } else if (EffectivePartVersion(input, inputSize) < kVersionFlagsOnly) {
        if (inputSize > kPartUsMeasureOffset) {
            output[kPartFirstUseOffset] = input[kPartFirstUseOffset];
            output[kPartUsMeasureOffset] = input[kPartUsMeasureOffset];
        }
    } else {
        // The output's extent is the smaller of what its header claims and what the caller's
        // buffer really has.
        const DWORD outputSize = std::min(ReadPartDword(output, kPartSizeOffset), request->cbBufSize);
        MergePrivateData(input, inputSize, output, outputSize);
    }

    DEVMODEW* publicOut = request->pPublicDMOut;
    if (publicOut && publicOut->dmSize >= kYResolutionEnd && publicOut->dmPrintQuality < 0 &&
        publicOut->dmYResolution > 0) {
        // Negative print qualities are symbolic: DMRES_HIGH, -4, with a vertical resolution of 600
        // becomes 600, so that both fields give dots per inch.
        publicOut->dmPrintQuality = publicOut->dmYResolution;
    }
    return S_OK;
}

HRESULT CDevmodeHandler::Merge(OEMDMPARAM* request) {
    const HRESULT hr = Convert(request);
    if (FAILED(hr)) {
        // Only the "buffer too small" answer is passed on as such; other failures become E_FAIL.
        return hr == E_OUTOFMEMORY ? hr : E_FAIL;
    }
    // Gives the output this driver's size, signature and version, and renews the header copy,
    // after Convert has used the header fields to choose its route.
    WriteHeader(static_cast<BYTE*>(request->pOEMDMOut));
    if (IsPostScript()) {
        return S_OK;
    }
    ApplyPaperInfo(request);
    DEVMODEW* publicOut = request->pPublicDMOut;
    if (publicOut && publicOut->dmSize >= kFieldsEnd) {
        // Withdraws the claim that dmNup is valid; the size test above makes sure that dmFields
        // lies within the public part.
        publicOut->dmFields &= ~static_cast<DWORD>(DM_NUP);
    }
    return S_OK;
}

// ---- Public paper fields of a merge -----------------------------------------------------

bool CDevmodeHandler::GetFormSize(DWORD formNumber, LONG* shorter, LONG* longer) {
    return LookUpFormSize(printer_, formNumber, shorter, longer);
}

void CDevmodeHandler::MatchFormToPaperSize(const DEVMODEW* input, DEVMODEW* output) {
    // Acts only when the output gives both a length and a width but no paper size, that is, when
    // the form behind the measurements has to be found.
    if ((output->dmFields & DM_PAPERSIZE) || !(output->dmFields & DM_PAPERLENGTH) ||
        !(output->dmFields & DM_PAPERWIDTH)) {
        return;
    }
    LONG shorter = 0, longer = 0;
    // DEVMODE lengths are in tenths of a millimetre, so the tolerance of 10 is one millimetre. A
    // form of 2100 by 2970 matches 2105 by 2965, and also 2965 by 2105, because both orientations
    // are tried.
    const auto near = [](LONG a, LONG b) { return a - b <= 10 && b - a <= 10; };
    if ((input->dmFields & DM_PAPERSIZE) && input->dmPaperSize != 0 &&
        GetFormSize(static_cast<WORD>(input->dmPaperSize), &shorter, &longer) &&
        ((near(output->dmPaperWidth, shorter) && near(output->dmPaperLength, longer)) ||
         (near(output->dmPaperLength, shorter) && near(output->dmPaperWidth, longer)))) {
        output->dmPaperSize = input->dmPaperSize;
        output->dmPaperWidth = static_cast<short>(shorter);
        output->dmPaperLength = static_cast<short>(longer);
        output->dmFields |= DM_PAPERSIZE;
        // A named form carries its own size, so the measurements are no longer declared; custom
        // paper is defined by them and keeps both flags.
        if (input->dmPaperSize != DMPAPER_USER) {
            output->dmFields &= ~static_cast<DWORD>(DM_PAPERLENGTH | DM_PAPERWIDTH);
        }
        return;
    }
    // No form fits: the measurements become custom paper and stay as they are.
    output->dmFields |= DM_PAPERSIZE;
    output->dmPaperSize = DMPAPER_USER;
}

void CDevmodeHandler::ApplyPaperInfo(OEMDMPARAM* request) {
    // In the Unicode DEVMODE dmPaperWidth ends at byte 84, so this covers the orientation, paper
    // size, length and width used below.
    constexpr WORD kMinimumSize = 84;
    DEVMODEW* input = request ? request->pPublicDMIn : nullptr;
    DEVMODEW* output = request ? request->pPublicDMOut : nullptr;
    if (!request || !printer_ || !input || !output || input->dmSize < kMinimumSize || output->dmSize < kMinimumSize ||
        !request->pOEMDMIn) {
        return;
    }
    // The handling option is read from the input's private part, so the light access is set to the
    // input DEVMODE here, not to the output.
    CDMLiteAccess* light = PrepareLightAccess(input, request->pOEMDMIn, nullptr, false);
    std::string handling;
    if (light && SUCCEEDED(light->GetOption("ChangePaperInfoHandling", handling)) && handling == "On" &&
        (input->dmFields & DM_PAPERSIZE) && input->dmPaperSize != 0) {
        output->dmPaperSize = input->dmPaperSize;
        output->dmFields |= DM_PAPERSIZE;
        LONG shorter = 0, longer = 0;
        if (input->dmPaperSize == DMPAPER_USER) {
            // Custom paper without both measurements passes on its paper number only; the output's
            // length and width stay.
            if (input->dmPaperWidth != 0 && input->dmPaperLength != 0) {
                output->dmPaperWidth = input->dmPaperWidth;
                output->dmPaperLength = input->dmPaperLength;
                output->dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
            }
        } else if (GetFormSize(static_cast<WORD>(input->dmPaperSize), &shorter, &longer)) {
            output->dmPaperWidth = static_cast<short>(shorter);
            output->dmPaperLength = static_cast<short>(longer);
            output->dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
        }
    } else {
        MatchFormToPaperSize(input, output);
    }
    // When rendering, custom paper is turned upright: width 3000 and length 2000 become width 2000
    // and length 3000. The orientation is switched with it so that the page still comes out the
    // same way round.
    if (side_ == kHandlerSideRendering && output->dmPaperSize == DMPAPER_USER &&
        output->dmPaperLength < output->dmPaperWidth) {
        std::swap(output->dmPaperLength, output->dmPaperWidth);
        output->dmOrientation = output->dmOrientation == DMORIENT_PORTRAIT ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    }
}

// ---- DEVMODE emulation ------------------------------------------------------------------

HRESULT CDevmodeHandler::ApplyDevmodeEmulation(OEMDMPARAM* request) {
    if (!request) {
        return E_FAIL;
    }
    // Nothing to emulate is a success, not an error. The call also fills emulation_, which the
    // code below uses directly.
    if (!GetEmulationTable() || emulation_->present != 1) {
        return S_OK;
    }
    CDeviceDescription_PlugIn* description = Description();
    DEVMODEW* output = request->pPublicDMOut;
    // The emulation rewrites fields up to the media type; a shorter public DEVMODE would have
    // its private bytes overwritten instead.
    constexpr DWORD kMediaTypeEnd = offsetof(DEVMODEW, dmMediaType) + sizeof(DWORD);
    if (!description || !output || output->dmSize < kMediaTypeEnd) {
        return E_FAIL;
    }
    // The model reads and writes the whole layout of the private part; a smaller buffer than
    // that layout would be read and written past its end.
    if (request->pOEMDMOut && request->cbBufSize < GetPrivateDevmodeSize()) {
        return E_FAIL;
    }
    std::unique_ptr<CDeviceModel_PlugIn> model;
    try {
        model = std::make_unique<CDeviceModel_PlugIn>(description, request->pOEMDMOut, printer_);
    } catch (const std::exception&) {
        return E_FAIL;
    }
    model->LoadSettings(printer_, kStoreDevice);
    const auto read = [&](const char* feature, std::string& value) {
        PCSTR option = nullptr;
        if (SUCCEEDED(model->GetOption(feature, &option)) && option) {
            value = option;
            return true;
        }
        return false;
    };
    const auto set = [&](const char* feature, const char* option) {
        PRINT_FEATURE_OPTION pair{feature, option};
        DWORD result = 0;
        return SUCCEEDED(model->SetOption(&pair, &result));
    };
    std::string on;
    // The current setting decides; only when it cannot be read is the feature's default option
    // taken. A value other than exactly "On" ends the method with nothing changed.
    if (!read("DevmodeEmulation", on)) {
        DWORD type = 0, size = 0;
        const BYTE* data = nullptr;
        on.clear();
        if (SUCCEEDED(model->GetFeatureAttribute("DevmodeEmulation", "DefaultOption", &type, &data, &size)) && data) {
            on.assign(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
        }
    }
    if (on != "On") {
        return S_OK;
    }
    if (ApplyDmeValueMaps(emulation_, output) != 1) {
        return E_FAIL;
    }
    DWORD fields = 0;
    // Has to follow the value maps: it works from dmFields and dmCollate as they stand in the
    // output after the mapping.
    if (ComputeDmeFields(emulation_, output->dmFields, output->dmCollate, &fields) != 1) {
        return E_FAIL;
    }
    output->dmFields = fields;
    // Resolution: with merge 0 the printer's per-user default decides; a user without one keeps
    // the output's values.
    if (emulation_->items[kDmeResolution].merge == 0) {
        CPrinterInfoBuffer info(printer_, 9);
        if (!info.Fetch()) {
            return E_FAIL;
        }
        // A level 9 record is a single pointer to the user's DEVMODE, so the buffer is read as a
        // pointer to a pointer; it is null when the user has no defaults.
        const auto* const* user = reinterpret_cast<DEVMODEW* const*>(info.GetBuffer());
        if (user && *user) {
            output->dmPrintQuality = (*user)->dmPrintQuality;
            output->dmYResolution = (*user)->dmYResolution;
        }
    }
    const WORD colorMode = emulation_->items[kDmeColor].mode;
    if (colorMode != 0) {
        const DEVMODEW* input = request->pPublicDMIn ? request->pPublicDMIn : output;
        // Mode 0 leaves the colour alone. For a colour DEVMODE mode 2 gives "Auto" and other modes
        // give "Color"; a DEVMODE that is not DMCOLOR_COLOR gives "Gray".
        const char* color = input->dmColor == DMCOLOR_COLOR ? (colorMode == 2 ? "Auto" : "Color") : "Gray";
        if (!set("OutputColor", color)) {
            return E_FAIL;
        }
    }
    if ((fields & DM_MEDIATYPE) && emulation_->items[kDmeMedia].merge != 0) {
        PCSTR* options = nullptr;
        DWORD count = 0;
        if (FAILED(model->EnumOptions("BypassPaperType", &options, &count))) {
            return E_FAIL;
        }
        for (DWORD i = 0; i < count; ++i) {
            DWORD type = 0, size = 0;
            const BYTE* data = nullptr;
            uint32_t number = 0;
            // An option matches when its "*DdmMap:" number plus 513 equals dmMediaType: a map
            // value of 7 stands for media type 520. The first match is set and ends the search;
            // without one the private setting stays and the result is S_OK.
            if (SUCCEEDED(model->GetOptionAttribute("BypassPaperType", options[i], "*DdmMap:", &type, &data, &size)) &&
                data && ParseUnsignedA(std::string(reinterpret_cast<const char*>(data),
                                                   strnlen(reinterpret_cast<const char*>(data), size))
                                           .c_str(),
                                       &number) &&
                number + 513 == output->dmMediaType) {
                return set("BypassPaperType", options[i]) ? S_OK : E_FAIL;
            }
        }
    }
    return S_OK;
}

// ---- Public fields after a merge --------------------------------------------------------

bool CDevmodeHandler::UpdatePublicFields(DEVMODEW* devmode, void* privatePart, IPrintCoreHelper* core) {
    // The installed device options ("HardDisk", "RamDisk") live in the per-user device caches;
    // without them the collate rule below could not read them.
    CDMLiteAccess* light = PrepareLightAccess(devmode, privatePart, core, true);
    // Without a light access nothing is changed and the first-use mark stays set, so a later call
    // can still apply the first-use rules.
    if (!light) {
        return false;
    }
    const DWORD extent = PartExtentInDevmode(devmode, privatePart);
    auto* part = static_cast<BYTE*>(light->GetPrivatePart());
    // The extent is tested as well as the pointer, because the mark and the measurement flag must
    // lie within the DEVMODE to be read.
    const bool firstUse = part && extent > kPartUsMeasureOffset && part[kPartFirstUseOffset] != 0;
    const bool postScript = IsPostScript();
    if (firstUse) {
        const DWORD size = static_cast<DWORD>(devmode->dmSize) + devmode->dmDriverExtra;
        const auto setCore = [&](const char* feature, const char* option) {
            // Without a core helper the core settings are skipped and the other first-use rules
            // still run.
            if (!core) {
                return;
            }
            PRINT_FEATURE_OPTION pair{feature, option};
            DWORD written = 0, result = 0;
            core->SetOptions(devmode, size, TRUE, &pair, 1, &written, &result);
        };
        // The paper by the core's own option keyword: the GPD spells Letter "LETTER".
        const bool us = part[kPartUsMeasureOffset] != 0;
        setCore(postScript ? "PageSize" : "PaperSize", us ? (postScript ? "Letter" : "LETTER") : "A4");
        // The flag records that the preconfiguration was dealt with, even when there is no path,
        // so the information is built at most once per handler.
        if (!preConfigPathKnown_) {
            if (!preConfigPath_.empty()) {
                preConfig_ = std::make_unique<CPreConfigInfo>(printer_, preConfigPath_, driverName_);
            }
            preConfigPathKnown_ = true;
        }
        // Without a file the information is empty; it is not looked for again.
        const CPreConfigInfo* preConfig = preConfig_.get();
        const auto defaultValue = [&](const char* feature, std::string& value) {
            return preConfig && preConfig->GetDefaultValue(feature, value);
        };
        const auto enforcedValue = [&](const char* feature, std::string& value) {
            return preConfig && preConfig->GetEnforcedValue(feature, value);
        };
        // A site that enforces two-sided printing has it from the first DEVMODE on, not only once
        // a sheet or a print has run its rules: the enforced value wins over a default.
        std::string duplex;
        // The order gives the enforced value precedence: the default is read only when nothing is
        // enforced. A text other than the two below leaves the core's duplex setting as it is.
        if (enforcedValue("Duplex", duplex) || defaultValue("Duplex", duplex)) {
            if (duplex == "DuplexLongEdge") {
                setCore("Duplex", postScript ? "DuplexNoTumble" : "VERTICAL");
            } else if (duplex == "DuplexShortEdge") {
                setCore("Duplex", postScript ? "DuplexTumble" : "HORIZONTAL");
            }
        }
        std::string pdl, entry;
        // The region-dependent choice is made only for PCL and only when nobody else has decided:
        // neither a customised TrueTypeFont nor a default or enforced value for it may exist.
        if (SUCCEEDED(light->GetOption("PDLKind", pdl)) && pdl == "PCL" &&
            !(light->IsCustomizedDriver() && IsCustomizedFeature(light, "TrueTypeFont", true)) &&
            !defaultValue("TrueTypeFont", entry) && !enforcedValue("TrueTypeFont", entry)) {
            light->SetOption("TTOption", IsTrueTypeAsBitmapRegion() ? "Bitmap" : "SubDev");
        }
        if (postScript) {
            setCore("%MetafileSpooling", "False");
        } else if (devmode->dmSize >= offsetof(DEVMODEW, dmICMIntent) + sizeof(DWORD)) {
            devmode->dmICMIntent = 1;
        }
    }
    if (light->IsCustomizedDriver()) {
        // Setting options can change dmFields. It is saved and put back so that the customisation
        // changes values but not which fields are declared valid.
        const DWORD fields = devmode->dmFields;
        ApplyCustomizedCoreFeatures(light, core, firstUse);
        if (!postScript) {
            ApplyCustomizedTraySelection(devmode, light, core, firstUse);
        }
        devmode->dmFields = fields;
    }
    CModifyDevmode modify(nullptr, light);
    if (!postScript) {
        modify.UpdateICMMethod();
        modify.UpdateScaleField();
    } else {
        modify.UpdateCollateField(core);
    }
    if (part && extent > kPartFirstUseOffset) {
        // With the mark cleared, the next call for this DEVMODE skips the first-use block and
        // keeps what the user has chosen since.
        part[kPartFirstUseOffset] = 0;
    }
    return true;
}

// ---- Administrator customisation ------------------------------------------------------

CDMLiteAccess* CDevmodeHandler::PrepareLightAccess(DEVMODEW* devmode, void* privatePart, IPrintCoreHelper* core,
                                                   bool perUserDeviceCaches) {
    CDeviceDescription_PlugIn* description = Description();
    if (!description) {
        return nullptr;
    }
    // The part is read only where it lies inside the DEVMODE the caller gave.
    const DWORD extent = PartExtentInDevmode(devmode, privatePart);
    // A part outside the DEVMODE is replaced by null with extent 0, so the light access is not
    // given memory whose length is unknown.
    void* part = extent ? privatePart : nullptr;
    // One object serves the whole handler and is pointed at a new DEVMODE on each call. The
    // returned pointer is owned by the handler, and a later call changes what it refers to.
    if (!light_) {
        light_ = std::make_unique<CDMLiteAccess>(printer_, description, devmode, part, core, extent);
    } else {
        light_->SetDevmode(devmode, part, extent);
        light_->SetCoreHelper(core);
    }
    // Every caller has the layout caches loaded as it needs them, with or without the per-user
    // device caches, and as they are now: a device option may have changed since the last call.
    light_->LoadFeatureTables(perUserDeviceCaches);
    return light_.get();
}

bool CDevmodeHandler::IsCustomizedFeature(CDMLiteAccess* light, const char* feature, bool firstUse) {
    CCustomizeInfo info(light);
    // On first use a customised default is enough; afterwards only a locked feature counts, so
    // that a user's own choice is not overwritten.
    return firstUse ? info.HasCustomizedDefault(feature) : info.IsLocked(feature);
}

bool CDevmodeHandler::ApplyCustomizedDefaults(DEVMODEW* devmode, void* privatePart, IPrintCoreHelper* core) {
    CDriverCustomizeInfo driver(nullptr, nullptr, printer_);
    bool detected = false;
    const bool customized = driver.IsCustomizedDriver(&detected);
    // Stops early only when the check gave a definite "no". If nothing could be detected, the
    // light access is asked below.
    if (detected && !customized) {
        return false;
    }
    CDMLiteAccess* light = PrepareLightAccess(devmode, privatePart, core, false);
    if (!light || !light->IsCustomizedDriver()) {
        return false;
    }
    bool result = ApplyCustomizedCoreFeatures(light, core, false);
    if (!IsPostScript()) {
        result = ApplyCustomizedTraySelection(devmode, light, core, false) && result;
    }
    return result;
}

bool CDevmodeHandler::ApplyCustomizedCoreFeatures(CDMLiteAccess* light, IPrintCoreHelper* core, bool firstUse) {
    if (!light) {
        return false;
    }
    // On first use the full list is applied. Later calls go through the short list, where the lock
    // test still decides for each feature.
    static constexpr const char* kFirstUseFeatures[] = {
        "PaperSize", "PaperType",    "Resolution", "Duplex", "Collate",   "Orientation", "ColorMode",
        "InputBin",  "AppZoomValue", "TTOption",   "Copies", "ICMMethod", "ICMIntent"};
    static constexpr const char* kLaterFeatures[] = {"InputBin", "ColorMode", "TTOption", "PaperType"};
    static constexpr const char* kPostScriptFeatures[] = {
        "MetafileSpool", "MirroringImage", "NegativeImage",  "Orientation",      "OutputPSFormat", "OutputPSLevel",
        "PageOrder",     "MultipleUp",     "PSErrorHandler", "TTDownloadFormat", "ImageOrder"};
    bool result = true;
    if (firstUse) {
        for (const char* feature : kFirstUseFeatures) {
            // The call stands to the left of &&, so a feature that fails does not keep the
            // following ones from being applied; the result only remembers the failure.
            result = ApplyCustomizedCoreFeature(light, core, feature, firstUse, true) && result;
        }
    } else {
        for (const char* feature : kLaterFeatures) {
            result = ApplyCustomizedCoreFeature(light, core, feature, firstUse, true) && result;
        }
    }
    if (!IsPostScript()) {
        result = ApplyCustomizedResolution(light, firstUse) && result;
        if (IsCustomizedFeature(light, "TrueTypeFont", firstUse)) {
            CModifyDevmode modify(nullptr, light);
            result = modify.SyncTrueTypeOption("TTOption") && result;
        }
    } else {
        for (const char* feature : kPostScriptFeatures) {
            // These features are passed with generalList false: when the core does not take one,
            // it is not kept as a setting of the plug-in, and the result is false.
            result = ApplyCustomizedCoreFeature(light, core, feature, firstUse, false) && result;
        }
        result = ApplyCustomizedResolution(light, firstUse) && result;
    }
    return result;
}

bool CDevmodeHandler::ApplyCustomizedCoreFeature(CDMLiteAccess* light, IPrintCoreHelper* core, const char* feature,
                                                 bool firstUse, bool generalList) {
    if (!light || !feature) {
        return false;
    }
    const bool postScript = IsPostScript();
    // Outside PostScript the customisation of the input tray is filed under "DefaultSource", so
    // lookups below use that name.
    const std::string name = (!postScript && std::strcmp(feature, "InputBin") == 0) ? "DefaultSource" : feature;
    if (!IsCustomizedFeature(light, name.c_str(), firstUse)) {
        // Nothing customised means nothing to do, which counts as success.
        return true;
    }
    CCustomizeInfo info(light);
    std::string customized;
    if (!info.GetCustomizedDefault(name.c_str(), customized)) {
        return false;
    }
    const char* mapName = postScript ? "*PPDKeywordMap:" : "*GPDKeywordMap:";
    std::vector<std::string> values;
    // Translates the feature and its option into the core's own keywords through the keyword maps;
    // an attribute that is missing leaves an empty string.
    light->GetFeatureAttribute(name.c_str(), mapName, values);
    std::string coreFeature = FirstOrEmpty(values);
    values.clear();
    light->GetOptionAttribute(name.c_str(), customized.c_str(), mapName, values);
    std::string coreOption = FirstOrEmpty(values);

    auto ddmNumber = [&]() {
        std::vector<std::string> ddm;
        light->GetOptionAttribute(name.c_str(), customized.c_str(), "*DdmMap:", ddm);
        return IntToStringA(StringToLongA(FirstOrEmpty(ddm)));
    };
    if (postScript) {
        if (name == "MultipleUp") {
            coreFeature = "%PagePerSheet";
            coreOption = ddmNumber();
        } else if (name == "InputBin") {
            coreFeature = "InputSlot";
        }
        // A PostScript option without a mapping is passed under its own name. For the GPD core
        // there is no such substitute.
        if (coreOption.empty()) {
            coreOption = customized;
        }
    }

    DEVMODEW* devmode = light->GetDevmode();
    if (core && devmode) {
        const PRINT_FEATURE_OPTION pair{coreFeature.c_str(), coreOption.c_str()};
        DWORD written = 0;
        DWORD result = 0;
        const DWORD size = static_cast<DWORD>(devmode->dmSize) + devmode->dmDriverExtra;
        // TRUE asks the core to resolve conflicts with other options itself. Success ends the
        // method, and the plug-in keeps no value of its own.
        if (SUCCEEDED(core->SetOptions(devmode, size, TRUE, &pair, 1, &written, &result))) {
            return true;
        }
    }
    // The core refused (or there is none): keep the value as the plug-in's own setting.
    std::string value = customized;
    if (coreFeature == "InputBin") {
        value = ddmNumber();
    }
    // For these features there is no second way to store the value, so a refusal by the core is
    // reported as failure.
    if (name == "PaperType" || coreFeature == "InputSlot" || !generalList) {
        return false;
    }
    return light->SetOption(name.c_str(), value.c_str()) == S_OK;
}

bool CDevmodeHandler::ApplyCustomizedResolution(CDMLiteAccess* light, bool firstUse) {
    if (!light) {
        return false;
    }
    const bool postScript = IsPostScript();
    const char* feature = postScript ? "Resolution" : "DriverResolution";
    if (!IsCustomizedFeature(light, feature, firstUse)) {
        return true;
    }
    std::string value;
    if (FAILED(light->GetOption(feature, value))) {
        // A resolution that cannot be read is left alone and not counted as a failure.
        return true;
    }
    struct Choice {
        const char* option;
        int32_t dpi;
    };
    static constexpr Choice kPostScript[] = {{"DPI600", 600}, {"DPI1200", 1200}};
    static constexpr Choice kUnidrv[] = {{"dpi200", 200}, {"dpi300", 300}, {"dpi600", 600}, {"dpi1200", 1200}};
    // "Auto" names no fixed number, so both resolution fields keep their values.
    if (!postScript && value == "Auto") {
        return true;
    }
    int32_t dpi = 0;
    if (postScript) {
        for (const Choice& choice : kPostScript) {
            if (value == choice.option) dpi = choice.dpi;
        }
    } else {
        for (const Choice& choice : kUnidrv) {
            if (value == choice.option) dpi = choice.dpi;
        }
    }
    // No table entry matched. A customised "dpi600" gives 600, which then goes into both fields;
    // an unknown name changes neither.
    if (dpi == 0) {
        return false;
    }
    // Both results are taken before they are combined, so the second field is set even when the
    // first one fails.
    const bool quality = light->SetOptionInt("PrintQuality", dpi) == S_OK;
    const bool yResolution = light->SetOptionInt("YResolution", dpi) == S_OK;
    return quality && yResolution;
}

bool CDevmodeHandler::ApplyCustomizedTraySelection(DEVMODEW* devmode, CDMLiteAccess* light, IPrintCoreHelper* core,
                                                   bool firstUse) {
    if (IsPostScript()) {
        return true;
    }
    if (!light) {
        return false;
    }
    std::string method;
    // The customised tray matters only when the application is the one to choose the tray; with
    // another method, or none readable, there is nothing to do.
    if (FAILED(light->GetOption("PaperTraySelectionMethod", method)) || method != "Application") {
        return true;
    }
    CCustomizeInfo info(light);
    CCustomizeState state;
    if (!info.GetCustomizeState("InputBin", state)) {
        return true;
    }
    // A customised default counts on first use, a locked tray on every call.
    const bool applies = (firstUse && (state.flags & kCustomizeFlagDefault)) || (state.flags & kCustomizeFlagLocked);
    std::string customized;
    if (!applies || !info.GetCustomizedDefault("InputBin", customized)) {
        return true;
    }
    if (core && devmode) {
        const PRINT_FEATURE_OPTION pair{"InputBin", customized.c_str()};
        DWORD written = 0;
        DWORD result = 0;
        const DWORD size = static_cast<DWORD>(devmode->dmSize) + devmode->dmDriverExtra;
        if (SUCCEEDED(core->SetOptions(devmode, size, TRUE, &pair, 1, &written, &result))) {
            return true;
        }
    }
    std::vector<std::string> ddm;
    // The core refused or is missing: the option's "*DdmMap:" number is stored through the light
    // access instead.
    light->GetOptionAttribute("InputBin", customized.c_str(), "*DdmMap:", ddm);
    return light->SetOptionInt("InputBin", StringToLongA(FirstOrEmpty(ddm))) == S_OK;
}

bool CDevmodeHandler::ApplyCustomizedDeviceFeatures(IDeviceModelMgr* manager) {
    CDriverCustomizeInfo driver(manager, nullptr, printer_);
    // These are settings of the device for PostScript on a customised driver; in other cases the
    // method has nothing to do and answers true.
    if (!IsPostScript() || !driver.IsCustomizedDriver(nullptr) || !manager) {
        return true;
    }
    static constexpr const char* kDeviceFeatures[] = {
        "AddEuro",      "SendCtrlDAfter", "SendCtrlDBefore", "ConvertGraphicsTrueGray",
        "InstalledMemory", "JobTimeOut",  "MaxFontSizeAsBitmap", "MinFontSizeAsOutline",
        "OutputProtocol", "UsedPSMemory", "ConvertTextTrueGray", "WaitTimeOut"};
    CCustomizeInfo info(manager);
    for (const char* feature : kDeviceFeatures) {
        std::string customized;
        // A default and a lock are treated alike here, but a value must also be found. The result
        // of setting it is not checked, so the remaining features follow regardless.
        if ((info.HasCustomizedDefault(feature) || info.IsLocked(feature)) &&
            info.GetCustomizedDefault(feature, customized)) {
            manager->SetOptionString(feature, customized);
        }
    }
    return true;
}

}  // namespace Kwpf
