#include "common/escape.h"

#include <cstring>
#include <new>
#include <vector>

#include "base/kwfile.h"
#include "base/localetext.h"
#include "base/spoolinfo.h"
#include "common/oempdev.h"
#include "jobheader/jobinfofilename.h"
#include "jobheader/renderdata.h"

namespace Kwpf {

namespace {

DWORD ReadDword(const BYTE* bytes) {
    DWORD value;
    std::memcpy(&value, bytes, sizeof(value));
    return value;
}

void WriteAnswer(BYTE* out, DWORD value) {
    const DWORD answer[2] = {value, 0};
    std::memcpy(out, answer, sizeof(answer));
}

constexpr ULONG kEscapeHandled = 1;

}  // namespace

bool CEscapeBase::IsPlainFileName(const std::u16string& name) {
    if (name.empty() || name.find(u"..") != std::u16string::npos) return false;
    for (char16_t c : name) {
        if (c == u'\\' || c == u'/' || c == u':' || c < 0x20) return false;
    }
    return true;
}

bool CEscapeBase::IsInList(DWORD code) {
    switch (code) {
        case ESC_KWPV:
        case ESC_WRITE_JOB_DATA:
        case ESC_QUERY:
        case ESC_START_DOC:
        case ESC_OPEN_JOB_DATA_FILE:
            return true;
        default:
            return false;
    }
}

ULONG CEscapeBase::QueryEscSupport(ULONG inSize, const void* in) {
    if (!in || inSize < sizeof(DWORD)) return 0;
    return IsInList(ReadDword(static_cast<const BYTE*>(in))) ? kEscapeHandled : 0;
}

ULONG CEscapePS::QueryEscSupport(ULONG inSize, const void* in) {
    if (!in || inSize < sizeof(DWORD)) return 0;
    const DWORD code = ReadDword(static_cast<const BYTE*>(in));
    return (IsInList(code) || code == ESC_PAGE_POSTSCRIPT) ? kEscapeHandled : 0;
}

ULONG CEscapeBase::Dispatch(ULONG code, ULONG inSize, const void* in, ULONG outSize, void* out) {
    const auto* input = static_cast<const BYTE*>(in);
    if (!input) inSize = 0;
    switch (code) {
        case kQueryEscSupport:
            return QueryEscSupport(inSize, in);
        case ESC_KWPV:
            return OnJobInfoEscape(inSize, input);
        case ESC_WRITE_JOB_DATA:
            return OnWriteJobData(inSize, input);
        case ESC_QUERY:
            return OnQuery(inSize, input, out ? outSize : 0, static_cast<BYTE*>(out));
        case ESC_START_DOC:
            return OnStartDoc(inSize, input);
        case ESC_OPEN_JOB_DATA_FILE:
            return OnOpenJobDataFile(inSize, input);
        case ESC_PAGE_POSTSCRIPT:
            return OnPagePostScript(inSize, input);
        default:
            return 0;
    }
}

ULONG CEscapeBase::OnJobInfoEscape(ULONG inSize, const BYTE* in) {
    if (pdev_ && pdev_->document && inSize >= sizeof(DWORD) && ReadDword(in) == kKwpvMarker) {
        pdev_->document->Record().Deserialize(in + sizeof(DWORD), inSize - sizeof(DWORD));
    }
    return kEscapeHandled;
}

ULONG CEscapeBase::OnWriteJobData(ULONG inSize, const BYTE* in) {
    if (!pdev_) return kEscapeFailed;
    if (pdev_->suppress && pdev_->jobDataFile) {
        const DWORD written = inSize ? pdev_->jobDataFile->Write(in, inSize) : 0;
        pdev_->jobDataFile->Close();
        pdev_->jobDataFile.reset();
        return written == inSize ? kEscapeHandled : kEscapeFailed;
    }
    if (!pdev_->document) return kEscapeHandled;
    return pdev_->document->ParseJobData(in, inSize) == inSize ? kEscapeHandled : kEscapeFailed;
}

ULONG CEscapeBase::OnStartDoc(ULONG inSize, const BYTE* in) {
    if (!pdev_ || inSize < sizeof(EscStartDocInput) || ReadDword(in) != 1) return kEscapeFailed;
    pdev_->jobDataState = kJobDataAnnounced;
    return kEscapeHandled;
}

ULONG CEscapeBase::OnOpenJobDataFile(ULONG inSize, const BYTE* in) {
    if (!pdev_ || !pdev_->suppress || inSize == 0) return kEscapeHandled;
    // The name must end inside the input; the sender's buffer may hold anything after it.
    const size_t units = inSize / sizeof(char16_t);
    std::u16string name;
    bool terminated = false;
    for (size_t i = 0; i < units; ++i) {
        char16_t c;
        std::memcpy(&c, in + i * sizeof(char16_t), sizeof(c));
        if (c == 0) {
            terminated = true;
            break;
        }
        name.push_back(c);
    }
    std::u16string folder;
    if (!terminated || !IsPlainFileName(name) || !GetTempFolderPath(folder)) return kEscapeFailed;
    auto file = std::make_unique<CKwFile>();
    if (!file->Open((folder + name).c_str(), CKwFile::ModeWrite)) return kEscapeFailed;
    pdev_->jobDataFile = std::move(file);
    return kEscapeHandled;
}

ULONG CEscapeBase::OnPagePostScript(ULONG, const BYTE*) { return 0; }

ULONG CEscapePS::OnPagePostScript(ULONG inSize, const BYTE* in) {
    constexpr ULONG kTextAt = 12;
    if (!pdev_ || inSize <= kTextAt) return kEscapeFailed;
    const DWORD mode = ReadDword(in);
    WORD point;
    std::memcpy(&point, in + 8, sizeof(point));
    const char* text = reinterpret_cast<const char*>(in + kTextAt);
    const size_t length = strnlen(text, inSize - kTextAt);
    std::string& kept = pdev_->pageTexts[PageTextSlotOf(point)];
    if (mode == 0) kept.clear();
    kept.append(text, length);
    return kEscapeHandled;
}

ULONG CEscapeBase::CopyDevmode(DWORD offsetAt, ULONG outSize, BYTE* out) {
    if (!devobj_ || !devobj_->pPublicDM) return kEscapeFailed;
    const DEVMODEW* devmode = devobj_->pPublicDM;
    const DWORD publicSize = devmode->dmSize;
    const DWORD extra = devmode->dmDriverExtra;
    const BYTE* bytes = reinterpret_cast<const BYTE*>(devmode);
    DWORD coreSize = 0;
    if (extra > offsetAt + 2) {
        WORD offset;
        std::memcpy(&offset, bytes + publicSize + offsetAt, sizeof(offset));
        coreSize = offset;
    }
    if (coreSize > extra) return kEscapeFailed;  // the core's part cannot reach past the DEVMODE
    const BYTE* privatePart = nullptr;
    DWORD privateSize = 0;
    if (pdev_ && !pdev_->privateDevmode.empty()) {
        privatePart = pdev_->privateDevmode.data();
        privateSize = static_cast<DWORD>(pdev_->privateDevmode.size());
    } else if (devobj_->pOEMDM) {
        OEM_DMEXTRAHEADER header;
        std::memcpy(&header, devobj_->pOEMDM, sizeof(header));
        if (header.dwSize < sizeof(header) || header.dwSize > 0x100000) return kEscapeFailed;
        privatePart = static_cast<const BYTE*>(devobj_->pOEMDM);
        privateSize = header.dwSize;
    }
    const uint64_t total = uint64_t{publicSize} + coreSize + privateSize;
    if (total >= kEscapeFailed) return kEscapeFailed;
    if (out && outSize >= total) {
        std::memcpy(out, bytes, publicSize + coreSize);
        if (privateSize) std::memcpy(out + publicSize + coreSize, privatePart, privateSize);
    }
    return static_cast<ULONG>(total);
}

ULONG CEscapeBase::OnQuery(ULONG inSize, const BYTE* in, ULONG outSize, BYTE* out) {
    if (!pdev_ || inSize != sizeof(EscQueryInput)) return kEscapeFailed;
    switch (ReadDword(in)) {
        case ESC_QUERY_DOC_ANNOUNCED:
            if (!out || outSize != sizeof(EscQueryAnswer)) return kEscapeFailed;
            // The configuration side asks after its start of document, when the document has
            // already moved the state on from "announced": both states mean that this
            // document was announced.
            WriteAnswer(out, (pdev_->jobDataState == kJobDataAnnounced || pdev_->jobDataState == kJobDataByEscape)
                                 ? kEscQueryDocAnnounced
                                 : 0);
            return sizeof(EscQueryAnswer);
        case ESC_QUERY_DEVMODE_UNI:
            return CopyDevmode(kUniCoreBlockOffsetAt, outSize, out);
        case ESC_QUERY_DEVMODE_PS:
            return CopyDevmode(kPsCoreBlockOffsetAt, outSize, out);
        case ESC_QUERY_SETTINGS: {
            if (!pdev_->document) return kEscapeFailed;
            DWORD size = 0;
            const BYTE* blob = pdev_->document->Record().GetExtraBuffer(1, size);
            if (!blob) size = 0;
            if (size && out && outSize >= size) std::memcpy(out, blob, size);
            return size;
        }
        case ESC_QUERY_DOC_STATE:
            if (!out || outSize != sizeof(EscQueryAnswer)) return kEscapeFailed;
            WriteAnswer(out, (pdev_->jobDataState == kJobDataByEscape || pdev_->jobDataState == kJobDataByFile)
                                 ? kEscQueryDocStateRunning
                                 : 0);
            return sizeof(EscQueryAnswer);
        default:
            return kEscapeFailed;
    }
}

bool CEscapeStreamData::GetFileName(DWORD jobId, std::u16string& path) {
    if (!devobj_) return false;
    CJobInfoBuffer job(devobj_->hPrinter, jobId, 1);
    if (!job.Fetch() || !job.GetBuffer()) return false;
    CJobInfoFileName name;
    std::u16string file;
    if (FAILED(name.SetJobInformation(*reinterpret_cast<const JOB_INFO_1W*>(job.GetBuffer()))) ||
        FAILED(name.FormatFileName(file))) {
        return false;
    }
    std::u16string folder;
    if (!GetTempFolderPath(folder)) return false;
    path = folder + file;
    return true;
}

bool CEscapeStreamData::ReadJobInfoFile(DWORD jobId) {
    std::u16string path;
    if (!GetFileName(jobId, path)) return true;
    return ReadAndDelete(path);
}

bool CEscapeStreamData::ReadAndDelete(const std::u16string& path) {
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
    CKwFile file;
    if (!file.Open(path.c_str(), CKwFile::ModeRead)) return false;
    const DWORD size = file.GetSize();
    std::vector<BYTE> bytes;
    try {
        bytes.resize(size);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const DWORD read = size ? file.Read(bytes.data(), size) : 0;
    file.Close();
    const bool complete = read == size;
    if (complete && pdev_ && pdev_->document) pdev_->document->ParseJobData(bytes.data(), size);
    DeleteFileW(path.c_str());
    return complete;
}

}  // namespace Kwpf
