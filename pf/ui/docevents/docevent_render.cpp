// The job data stream of a document event object: its items (job information record, settings,
// fax cover sheet) and the three roads to the rendering side (private escape, job information
// file, separate one-page job).
#include <cstring>
#include <string>
#include <vector>

#include "base/localetext.h"
#include "base/printerdata.h"
#include "base/spoolinfo.h"
#include "base/winversion.h"
#include "description/description.h"
#include "docevents/checkcontext.h"
#include "docevents/docevent.h"
#include "docevents/eventsettings.h"
#include "model/attributescan.h"
#include "jobheader/jobinfofilename.h"
#include "pagecontent/faxcoversheet.h"
#include "model/lightsettings.h"

namespace Kwpf {

namespace {

// The owner-only access list the job information file is created with: the file carries the
// job's user names and protected passwords.
constexpr char16_t kOwnerOnlyDescriptor[] = u"D:P(A;;FA;;;OW)";

// The job information file name of a spooler job; false when the job or its name is not there.
bool JobInfoFileNameOf(HANDLE printer, DWORD jobId, std::u16string& name) {
    CJobInfoBuffer job(printer, jobId, 1);
    if (!job.Fetch() || !job.GetBuffer()) return false;
    CJobInfoFileName fileName;
    if (FAILED(fileName.SetJobInformation(*reinterpret_cast<const JOB_INFO_1W*>(job.GetBuffer())))) return false;
    return SUCCEEDED(fileName.GetFileName(name));
}

// Whether a feature's data type is that one: most features' type is told apart by its first
// letter.
bool IsDataType(const char* text, const char* type) { return text[0] == type[0] && std::strcmp(text, type) == 0; }

}  // namespace

INT CDocEvent::SendRenderData() {
    CRenderSendData collector;
    AddJobInfo(collector);
    AddSettings(collector);
    AddFaxCoverSheet(collector);
    SendToRenderer(collector);
    return DOCUMENTEVENT_SUCCESS;
}

INT CDocEvent::AddJobInfo(CRenderSendData& collector) {
    DWORD size = kJobInfoBlobHeaderSize;
    for (DWORD id = kJobInfoFirstMember; id <= kJobInfoLastMember; ++id) {
        const DWORD member = jobInfo_.GetMemberSize(id);
        if (member) size += member + kJobInfoEntryHeaderSize;
    }
    std::vector<BYTE> buffer(size, 0);
    const DWORD written = jobInfo_.Serialize(buffer.data(), size);
    collector.AddItem(JDS_JOB_INFO, written, buffer.data());  // a record that did not fit adds nothing
    return DOCUMENTEVENT_SUCCESS;
}

INT CDocEvent::AddSettings(CRenderSendData& collector) {
    std::vector<BYTE> blob;
    if (!BuildSettingsBlob(blob)) return DOCUMENTEVENT_FAILURE;
    collector.AddItem(JDS_SETTINGS, static_cast<DWORD>(blob.size()), blob.data());
    sentSettings_.assign(blob.begin(), blob.end());
    sentSettingsChanges_ = manager_.GetChangeCount();
    sentSettingsKept_ = true;
    return DOCUMENTEVENT_SUCCESS;
}

bool CDocEvent::BuildSettingsBlob(std::vector<BYTE>& blob) {
    blob.clear();
    // The names as the model holds them, and the attributes read in place, not as lists: every
    // feature is asked at each document.
    PCSTR* names = nullptr;
    DWORD count = 0;
    if (FAILED(manager_.GetFeatureArray(&names, &count))) return false;
    // Nearly every feature has a data type: each one's was found with the feature table.
    const CAttributeScan dataTypes(manager_, kDataTypeKeyword, true);
    const CAttributeScan properties(manager_, "*FeatureProperty:");
    std::string feature;
    std::string storage;
    for (DWORD i = 0; names && i < count; ++i) {
        const char* dataType = dataTypes.ReadTextAt(names, i, storage);
        if (!dataType) continue;
        feature.assign(names[i] ? names[i] : "");
        bool accepted = IsDataType(dataType, "OEMDM");
        if (!accepted && IsDataType(dataType, "EXTERNAL_PRINTERDATA")) {
            std::string property;
            accepted = properties.Read(feature, property) && property == "DEVICE_OPTIONS";
        }
        if (!accepted) continue;
        std::string option;
        if (FAILED(manager_.GetOptionString(feature, option))) continue;
        blob.insert(blob.end(), feature.begin(), feature.end());
        blob.push_back(0);
        blob.insert(blob.end(), option.begin(), option.end());
        blob.push_back(0);
    }
    if (blob.empty()) return false;
    blob.push_back(0);
    return true;
}

INT CDocEvent::AddFaxCoverSheet(CRenderSendData& collector) {
    if (!HasFaxData()) return DOCUMENTEVENT_FAILURE;
    CCheckContext context(manager_, description_);
    CFaxCoverSheetJobGenerator<CDeviceModelMgr> generator;
    std::unique_ptr<CXSpooler> page = generator.Generate(&context.Data(), printer_, faxData_, devmode_);
    // The whole block goes to the rendering side, its header included.
    if (page && page->Block()) {
        collector.AddItem(JDS_FAX_COVER_SHEET, page->Capacity() + CXSpooler::kHeaderBytes + 4, page->Block());
    }
    return DOCUMENTEVENT_SUCCESS;
}

INT CDocEvent::SendToRenderer(CRenderSendData& collector) {
    DWORD size = 0;
    const BYTE* stream = nullptr;
    if (collector.Build(&size, &stream) == 0) return DOCUMENTEVENT_SUCCESS;
    if (IsPrintHost() && jobMode_ == kJobModeRenderer) {
        if (MayUseJobInfoFile() && WriteJobInfoFile(stream, size)) return DOCUMENTEVENT_SUCCESS;
        SendInSeparateJob(stream, size);
        return DOCUMENTEVENT_SUCCESS;
    }
    Escape(ESC_WRITE_JOB_DATA, size, stream, 0, nullptr);
    return DOCUMENTEVENT_SUCCESS;
}

bool CDocEvent::MayUseJobInfoFile() {
    CPrinterInfoBuffer record(printer_, 5);
    if (record.Fetch() && record.GetBuffer()) {
        const DWORD attributes = reinterpret_cast<const PRINTER_INFO_5W*>(record.GetBuffer())->Attributes;
        const DWORD sharedNetwork = PRINTER_ATTRIBUTE_SHARED | PRINTER_ATTRIBUTE_NETWORK;
        if ((attributes & sharedNetwork) != sharedNetwork) return true;
    }
    if (!IsWindowsVistaOrLater()) return false;
    DWORD despooling = 0;
    if (GetPrinterDataDword(printer_, u"", u"EMFDespoolingSetting", despooling) && despooling != 0) return false;
    return true;
}

void CDocEvent::DiscardJobInfoFile() {
    if (!IsPrintHost() || jobMode_ != kJobModeRenderer) return;
    std::u16string name, path;
    if (!JobInfoFileNameOf(printer_, spoolerJobId_, name) || !GetTempFolderPath(path)) return;
    DeleteFileW((path + name).c_str());
}

bool CDocEvent::WriteJobInfoFile(const BYTE* stream, DWORD size) {
    std::u16string name;
    if (!JobInfoFileNameOf(printer_, spoolerJobId_, name)) return false;
    std::u16string path;
    if (!GetTempFolderPath(path)) return false;
    path += name;

    // A file left under that name (perhaps made by someone else, with other access) is replaced
    // by a new one that only this user can open.
    DeleteFileW(path.c_str());
    PVOID descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kOwnerOnlyDescriptor, SDDL_REVISION_1, &descriptor,
                                                              nullptr)) {
        return false;
    }
    SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE};
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, &security, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    LocalFree(descriptor);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, stream, size, &written, nullptr) && written == size;
    CloseHandle(file);
    if (!ok) DeleteFileW(path.c_str());  // the renderer never reads half a stream
    return ok;
}

HRESULT CDocEvent::SendInSeparateJob(const BYTE* stream, DWORD size) {
    if (!devmode_) return E_FAIL;
    const DWORD devmodeSize = static_cast<DWORD>(devmode_->dmSize) + devmode_->dmDriverExtra;
    std::vector<BYTE> copyBytes(reinterpret_cast<const BYTE*>(devmode_),
                                reinterpret_cast<const BYTE*>(devmode_) + devmodeSize);
    auto* copy = reinterpret_cast<DEVMODEW*>(copyBytes.data());

    // The new job's own events must neither prompt nor send data: its DEVMODE says so.
    DWORD offset = 0;
    if (driverKind_ == kDocEventDriverPS) {
        offset = copy->dmDriverExtra >= kPsCoreBlockOffsetAt + 3 ? GetOemDevmodeOffset(copy) : 0;
    } else {
        offset = copy->dmDriverExtra >= kUniCoreBlockOffsetAt + 3 ? GetOemDevmodeOffset(copy) : 0;
    }
    if (offset == 0 || offset >= copy->dmDriverExtra) return E_FAIL;
    BYTE* block = copyBytes.data() + copy->dmSize + offset;
    {
        CDMLiteAccess access(printer_, description_, copy, block, helper_, copy->dmDriverExtra - offset);
        access.LoadFeatureTables(false);
        std::string current;
        if (FAILED(access.GetOption("DocEventCreateJobType", current))) return E_FAIL;
        if (FAILED(access.SetOptionInt("DocEventCreateJobType", 1))) return E_FAIL;
    }

    CPrinterInfoBuffer record(printer_, 4);
    if (!record.Fetch() || !record.GetBuffer()) return E_FAIL;
    const auto* info = reinterpret_cast<const PRINTER_INFO_4W*>(record.GetBuffer());
    if (!info->pPrinterName) return E_FAIL;
    const std::u16string printerName = info->pPrinterName;
    HDC dc = CreateDCW(u"WINSPOOL", printerName.c_str(), nullptr, copy);
    if (!dc) return E_FAIL;

    DOCINFOW document{};
    document.cbSize = sizeof(DOCINFOW);
    document.lpszDocName = printerName.c_str();
    document.lpszOutput = nullptr;
    document.lpszDatatype = u"emf";
    document.fwType = 0;
    const int jobId = StartDocW(dc, &document);
    if (jobId < 1) {
        DeleteDC(dc);
        return E_FAIL;
    }
    if (StartPage(dc) < 1) {
        DeleteDC(dc);
        return E_FAIL;
    }
    bool ok = true;
    {
        CJobInfoBuffer newJob(printer_, static_cast<DWORD>(jobId), 1);
        if (newJob.Fetch() && newJob.GetBuffer()) {
            JOB_INFO_1W job = *reinterpret_cast<const JOB_INFO_1W*>(newJob.GetBuffer());
            job.Priority = MAX_PRIORITY;
            job.Position = JOB_POSITION_UNSPECIFIED;
            SetJobW(printer_, static_cast<DWORD>(jobId), 1, reinterpret_cast<LPBYTE>(&job), 0);
        }
    }
    std::u16string fileName;
    if (JobInfoFileNameOf(printer_, spoolerJobId_, fileName)) {
        const int nameBytes = static_cast<int>((fileName.size() + 1) * sizeof(char16_t));
        const int opened = ExtEscape(dc, static_cast<int>(ESC_OPEN_JOB_DATA_FILE), nameBytes,
                                     reinterpret_cast<LPCSTR>(fileName.c_str()), 0, nullptr);
        if (opened >= 1) {
            if (ExtEscape(dc, static_cast<int>(ESC_WRITE_JOB_DATA), static_cast<int>(size),
                          reinterpret_cast<LPCSTR>(stream), 0, nullptr) < 1) {
                ok = false;
            }
        } else {
            ok = false;
        }
    } else {
        ok = false;
    }
    if (EndPage(dc) < 1) ok = false;
    if (EndDoc(dc) < 1) ok = false;
    if (!DeleteDC(dc)) ok = false;
    return ok ? S_OK : E_FAIL;
}

}  // namespace Kwpf
