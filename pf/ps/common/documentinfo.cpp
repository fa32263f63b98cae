#include "common/documentinfo.h"

#include <cstring>

#include "common/devicemodelmgrps.h"
#include "common/pdvalue.h"
#include "jobheader/renderdata.h"
#include "model/settingrules.h"

namespace Kwpf {

DocumentInfoBase::DocumentInfoBase() { record_.SetRenderingSide(true); }

DocumentInfoBase::~DocumentInfoBase() {
    record_.SetDeviceModelMgr(nullptr);
    delete manager_;
}

bool DocumentInfoBase::PSFeaturesDisabled(HANDLE printer) {
    if (psFeaturesDisabled_ < 0) SetPSFeaturesDisabled(CKwpsPDValue::IsPSFeaturesDisabled(printer));
    return psFeaturesDisabled_ == 1;
}

void DocumentInfoBase::SetDeviceModel(CDeviceModelMgrPS* manager) {
    if (manager_ == manager) return;
    if (record_.GetDeviceModelMgr() == manager_) record_.SetDeviceModelMgr(nullptr);
    delete manager_;
    manager_ = manager;
}

void DocumentInfoBase::BindRecordToManager() {
    record_.SetDeviceModelMgr(manager_);
    utf8 = IsPjlUtf8EnabledForModel(manager_);
    record_.SetUtf8(utf8);
}

bool DocumentInfoBase::ApplySettingsBlob(const BYTE* data, DWORD size) {
    ApplyNameValuePairsA(manager_, size, reinterpret_cast<const char*>(data));
    return record_.SetExtraBuffer(1, size, data);
}

bool DocumentInfoBase::AcceptHeaderFooter(const BYTE*, DWORD) { return true; }

DWORD DocumentInfoBase::ParseJobData(const BYTE* data, DWORD size) {
    if (!data || size < 16) return kJobDataParseFailed;
    bool failed = false;
    const long long accounted = WalkJobDataStream(data, size, [&](DWORD tag, DWORD length, const BYTE* bytes) {
        switch (tag) {
            case JDS_JOB_INFO:
                if (record_.Deserialize(bytes, length)) {
                    jobDataPresent = true;
                } else {
                    failed = true;
                }
                break;
            case JDS_SETTINGS:
                ApplySettingsBlob(bytes, length);
                break;
            case JDS_FAX_COVER_SHEET:
                if (!record_.SetExtraBuffer(0, length, bytes)) failed = true;
                break;
            case JDS_HEADER_FOOTER:
                AcceptHeaderFooter(bytes, length);
                break;
            case JDS_QRZ_SETTINGS:
                if (!record_.SetExtraBuffer(2, length, bytes)) failed = true;
                break;
            case JDS_QRZ_DEVICE:
                if (!record_.SetExtraBuffer(3, length, bytes)) failed = true;
                break;
            case JDS_QRZ_OUTPUTS:
                // Both values only when the item holds both.
                if (length >= 8) std::memcpy(tag2007Values, bytes, 8);
                break;
            case JDS_DEVICE_STATE:
                tag2008Present = true;
                tag2008Code = 0x5029;
                tag2008Length = static_cast<int>(length);
                tag2008Data.assign(bytes, bytes + length);
                break;
            default:
                break;
        }
    });
    if (accounted < 0 || failed) return kJobDataParseFailed;
    return static_cast<DWORD>(accounted);
}

}  // namespace Kwpf
