/*
 * Carries an opaque block and its size between memory and the places it can be stored in. Loading
 * falls back step by step, from the document-properties file to the user's key and from there to
 * printer data, so the last step decides the result when the earlier ones find nothing usable.
 * Saving writes the one place asked for and has no fallback. Loading does not mark the block as
 * new, so Save writes nothing until SetData has been called.
 */
#include "settings/secwatermark.h"

#include "base/files.h"
#include "base/printerdata.h"
#include "base/strutil.h"
#include "settings/preservation.h"
#include "settings/userregistry.h"

#include <string>

namespace Kwpf {

namespace {
// Handed to the profile call as its default, so that a missing section or key can be told from a
// stored text.
const char16_t kNoData[] = u"NoData";
}  // namespace

CQrzInfo::CQrzInfo(IQrzSettingSource* modelManager) : modelManager_(modelManager) {}

CQrzInfo::~CQrzInfo() = default;

const std::vector<BYTE>& CQrzInfo::GetData() const { return blob_; }

DWORD CQrzInfo::SetData(const std::vector<BYTE>& blob) {
    blob_ = blob;
    size_ = static_cast<DWORD>(blob_.size());
    hasData_ = true;
    return size_;
}

bool CQrzInfo::Load(HANDLE printer, int kind) {
    printer_ = printer;
    // The old block goes first, so a load that finds none leaves an empty block; an unknown kind
    // also ends with an empty block, but returns true.
    blob_.clear();
    switch (kind) {
    case 1: return LoadFromPrinterData();
    case 2: return LoadFromUser();
    case 3:
    case 4: return LoadFromDocPropFile();
    default: return true;
    }
}

bool CQrzInfo::LoadFromPrinterData() {
    DWORD size = 0;
    const bool sizeRead = GetPrinterDataDword(printer_, subKey_, sizeName_, size);
    std::vector<BYTE> blob;
    const bool blobRead = GetPrinterDataBinary(printer_, subKey_, blobName_, blob);
    // Each value that was read is kept even when the other is missing, but only both together
    // count as success.
    if (sizeRead) size_ = size;
    if (blobRead) blob_ = std::move(blob);
    return sizeRead && blobRead;
}

bool CQrzInfo::LoadFromUser() {
    DWORD size = 0;
    if (ReadPrinterUserDword(printer_, subKey_, sizeName_, size)) {
        std::vector<BYTE> blob;
        if (ReadPrinterUserBinary(printer_, subKey_, blobName_, blob)) {
            // The user's size and block are taken over only as a pair, once both have been read.
            size_ = size;
            blob_ = std::move(blob);
            return true;
        }
        // An empty block saved for this user is a setting of its own: the printer's block
        // must not take its place.
        DWORD stored = 0;
        std::u16string path;
        // ReadPrinterUserBinary gives false for an empty value as well as for a missing one. The
        // null-buffer query tells them apart: it succeeds with stored at 0 only when a binary
        // value of zero length exists.
        if (size == 0 && GetPrinterUserKeyPath(printer_, path) &&
            CCurrentUserRegAccess(path + u"\\" + subKey_).ReadBinary(blobName_, nullptr, stored) && stored == 0) {
            size_ = 0;
            blob_.clear();
            return true;
        }
    }
    return LoadFromPrinterData();
}

std::u16string CQrzInfo::GetDocPropFile() {
    std::u16string path;
    if (!modelManager_ || FAILED(modelManager_->GetOptionW("DocPropFileName", path))) return {};
    if (path.empty() || !IsDriverDocPropFile(path)) return {};
    return path;
}

bool CQrzInfo::LoadFromDocPropFile() {
    const std::u16string file = GetDocPropFile();
    const DWORD fileSize = file.empty() ? 0 : GetFileSizeByName(file.c_str());
    if (fileSize == 0) return LoadFromUser();
    // The file's size in bytes serves as the upper limit for the length of one value in it; the
    // extra character is for the terminating NUL.
    std::u16string text(fileSize + 1, u'\0');
    const std::u16string sizeKey = HexEncodeWide(sizeName_);
    const DWORD got = GetPrivateProfileStringW(subKey_.c_str(), sizeKey.c_str(), kNoData, text.data(),
                                               static_cast<DWORD>(text.size()), file.c_str());
    text.resize(got);
    if (text == kNoData) return LoadFromUser();
    uint32_t size = 0;
    const std::string digits = WStringToUtf8(HexDecodeWide(text));
    // Each byte takes two digits in the file, so a size beyond the file's cannot be right.
    if (!ParseUnsignedDecimalA(digits.c_str(), &size) || size > fileSize) return LoadFromUser();
    std::vector<BYTE> blob(size + 1);  // never empty: the profile call needs a buffer
    const std::u16string blobKey = HexEncodeWide(blobName_);
    if (!GetPrivateProfileStructW(subKey_.c_str(), blobKey.c_str(), blob.data(), size, file.c_str())) {
        blob_.clear();
        return LoadFromUser();
    }
    // This appends, so the block must be empty on entry, as Load leaves it. The buffer's spare
    // byte is left out.
    blob_.insert(blob_.end(), blob.begin(), blob.begin() + size);
    size_ = size;
    return true;
}

bool CQrzInfo::Save(HANDLE printer, int kind) {
    if (!hasData_) return true;
    printer_ = printer;
    switch (kind) {
    case 1: {
        const bool sizeWritten = SetPrinterDataDword(printer_, subKey_, sizeName_, size_);
        const bool blobWritten = SetPrinterDataBinary(printer_, subKey_, blobName_, blob_);
        return sizeWritten && blobWritten;
    }
    case 2: {
        const bool sizeWritten = WritePrinterUserDword(printer_, subKey_, sizeName_, size_);
        // WritePrinterUserBinaryVector empties the vector it is given, so it gets a copy and blob_
        // stays intact.
        std::vector<BYTE> copy = blob_;
        const bool blobWritten = WritePrinterUserBinaryVector(printer_, subKey_, blobName_, copy);
        return sizeWritten && blobWritten;
    }
    // Kind 4 is read from the file by Load but falls to the default here and writes nothing.
    case 3: return SaveInDocPropFile();
    default: return true;
    }
}

bool CQrzInfo::SaveInDocPropFile() {
    const std::u16string file = GetDocPropFile();
    if (file.empty()) return false;
    const std::u16string sizeText = HexEncodeWide(Utf8ToWString(std::to_string(size_)));
    if (!WritePrivateProfileStringW(subKey_.c_str(), HexEncodeWide(sizeName_).c_str(), sizeText.c_str(),
                                    file.c_str())) {
        return false;
    }
    // An empty block is written as an empty structure (its checksum alone); a null pointer would
    // delete the key instead.
    BYTE none = 0;
    void* bytes = blob_.empty() ? &none : blob_.data();
    return WritePrivateProfileStructW(subKey_.c_str(), HexEncodeWide(blobName_).c_str(), bytes,
                                      static_cast<UINT>(blob_.size()), file.c_str()) != FALSE;
}

}  // namespace Kwpf
