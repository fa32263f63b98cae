// The security-watermark product's settings: an opaque block of bytes that the driver keeps
// and moves between memory and its three places (printer data, the printer's per-user key and
// the document-properties file) without ever looking inside.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace Kwpf {

// What the block needs of the device model manager: the current text of a setting (here
// "DocPropFileName"); the manager answers it as its GetOptionW does.
class IQrzSettingSource {
public:
    virtual ~IQrzSettingSource() = default;
    // E_FAIL when the setting is unknown or has no text form.
    virtual HRESULT GetOptionW(const char* name, std::u16string& text) = 0;
};

class CQrzInfo {
public:
    explicit CQrzInfo(IQrzSettingSource* modelManager);
    CQrzInfo(const CQrzInfo&) = delete;
    CQrzInfo& operator=(const CQrzInfo&) = delete;

    virtual ~CQrzInfo();
    // Kind: 1 printer data; 2 per user (falling back to printer data); 3 and 4 the
    // document-properties file (falling back to per user); any other kind reads nothing.
    virtual bool Load(HANDLE printer, int kind);
    // Writes only a block handed over with SetData. Kind 1 printer data, 2 per user, 3 the
    // document-properties file; any other kind writes nothing and is true.
    virtual bool Save(HANDLE printer, int kind);
    virtual const std::vector<BYTE>& GetData() const;
    // Takes a copy of the block as a new setting; returns its size.
    virtual DWORD SetData(const std::vector<BYTE>& blob);

    DWORD GetStoredSize() const { return size_; }
    bool HasData() const { return hasData_; }

    bool LoadFromPrinterData();
    bool LoadFromUser();
    bool LoadFromDocPropFile();
    bool SaveInDocPropFile();

private:
    // The document-properties file this driver made, empty when there is none (a path that
    // came with a document and points elsewhere is neither read nor written).
    std::u16string GetDocPropFile();

    HANDLE printer_ = nullptr;
    IQrzSettingSource* modelManager_;
    std::vector<BYTE> blob_;
    DWORD size_ = 0;
    bool hasData_ = false;
    std::u16string subKey_ = u"QRZInfo";
    std::u16string blobName_ = u"QRZInfo";
    std::u16string sizeName_ = u"QRZInfoSize";
};

}  // namespace Kwpf
