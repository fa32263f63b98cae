#include "outside/qrzhandler.h"

#include <win/thread.h>

#include <cstdio>

#include "base/spoolinfo.h"
#include "base/strutil.h"
#include "description/description.h"
#include "description/resourceaccess.h"
#include "model/devicemodelmgr.h"
#include "outside/ddmfinishadapters.h"
#include "outside/ddmidentadapters.h"
#include "outside/ddmlayoutadapters.h"
#include "outside/ddmpairadapters.h"
#include "outside/ddmsession.h"
#include "outside/qrzadapters.h"
#include "settings/secwatermark.h"

namespace Kwpf {

namespace {

constexpr uint32_t kRecordSize = sizeof(QrzDriverSetting);
// Public numbers are 16-bit: no list holds more records.
constexpr int32_t kQrzMaxRecords = 0x10000;

// Releases the product handle of one operation on every path.
class HandleScope {
public:
    explicit HandleScope(QrzHandle handle) : handle_(handle) {}
    HandleScope(const HandleScope&) = delete;
    HandleScope& operator=(const HandleScope&) = delete;
    ~HandleScope() {
        if (handle_) KwqrzReleaseHandle(handle_);
    }

private:
    QrzHandle handle_;
};

void TraceUnreadableItem(uint16_t functionId) {
    char line[64];
    std::snprintf(line, sizeof line, "Fail to access Vrex Devmode from QRZ. a_wFuncID = %04x\n", functionId);
    OutputDebugStringW(AnsiToWString(line).c_str());
}

}  // namespace

CQrzHandler::CQrzHandler(HANDLE printer, IDeviceModelMgr* manager) : printer_(printer), manager_(manager) {}

CQrzHandler::~CQrzHandler() {
    delete items_;
    items_ = nullptr;
    index_.clear();
    for (CDdmAdapter* adapter : adapters_) delete adapter;
    adapters_.clear();
}

bool CQrzHandler::IsInteractionEnabled() {
    std::string enabled;
    if (!manager_ || FAILED(manager_->GetGlobalAttributeString("*CapSupport_ENABLE_QRZ_INTERACTION:", enabled)) ||
        enabled != "True") {
        return false;
    }
    return KwqrzIsInstalled() && IsPrinterRegistered();
}

bool CQrzHandler::IsPrinterRegistered() {
    driverName_ = WStringToAnsi(GetPrinterDriverName(printer_));
    return KwqrzIsPrinterRegistered(driverName_);
}

QrzHandle CQrzHandler::CreateHandle() {
    if (!manager_) return 0;
    CPrinterInfoBuffer info(printer_, 4);
    if (!info.Fetch()) return 0;
    const auto* printer = reinterpret_cast<const PRINTER_INFO_4W*>(info.GetBuffer());
    if (!printer->pPrinterName) return 0;
    printerName_ = WStringToAnsi(printer->pPrinterName);

    std::string language;
    if (FAILED(manager_->GetOptionString("PDLKind", language))) return 0;
    const char* languageName = nullptr;
    if (language == "ZRN") {
        languageName = "ORBEX";
    } else if (language == "PCL") {
        languageName = "PCLXL";
    } else {
        return 0;
    }

    int32_t languageId = 0;
    if (CDeviceDescription_PlugIn* description = manager_->GetDeviceDescription()) {
        CResourceHandler resources(description->GetBaseFolder());
        std::u16string text;
        if (resources.LoadDefaultString(description, kQrzLanguageIdString, text)) {
            languageId = StringToLongA(WStringToAnsi(text));
        }
    }
    return KwqrzCreateHandle(printerName_.c_str(), driverName_.c_str(), languageName, languageId);
}

bool CQrzHandler::FillDriverSettings(QrzHandle handle) {
    records_.clear();
    // The count comes from the product: more records than there are public numbers is no list.
    const int32_t count = KwqrzGetNumOfIDs(handle);
    if (count > 0 && count <= kQrzMaxRecords) records_.assign(static_cast<size_t>(count), QrzDriverSetting{kRecordSize, 0, 0, 0});
    if (KwqrzGetIDList(handle, records_.empty() ? nullptr : records_.data()) == 0) return true;
    BuildAdapterList();
    for (QrzDriverSetting& record : records_) {
        const DdmItemId item = CDdmEscapeSession::PublicNumberToItemId(record.functionId);
        auto found = item == 0 ? index_.end() : index_.find(item);
        if (found == index_.end()) continue;
        int32_t value = 0;
        if (FAILED(found->second->GetItemNumber(nullptr, 0, item, &value))) {
            // One unreadable setting tells the product nothing of it; the others still go.
            TraceUnreadableItem(record.functionId);
            record.value = 0;
            continue;
        }
        record.value = value;
    }
    return true;
}

size_t CQrzHandler::BuildAdapterList() {
    if (!adapters_.empty() || !manager_) return adapters_.size();
    if (!items_) items_ = new CDdmFeature(manager_);
    IDeviceModelMgr* owner = manager_;
    // The product's own readings of items 8 and 262 come first, so they win those ids.
    AddAdapter(new CDdmAdpt_PaperSizeForQRZ(owner));
    AddAdapter(new CDdmAdpt_OutputPaperSizeForQRZ(owner));
    AddAdapter(new CDdmAdapter_SimpleMap(owner, items_));
    AddAdapter(new CDdmAdpt_OffsetCatch(owner));
    AddAdapter(new CDdmAdpt_WatermarkOptions(owner));
    AddAdapter(new CDdmAdpt_EnableJBA(owner));
    AddAdapter(new CDdmAdpt_NupType(owner));
    AddAdapter(new CDdmAdpt_FormName(owner));
    AddAdapter(new CDdmAdpt_DMFields(owner));
    AddAdapter(new CDdmAdpt_PunchHoleSetting(owner));
    AddAdapter(new CDdmAdpt_FoldingType(owner));
    AddAdapter(new CDdmAdpt_ResolutionPQYR(owner));
    AddAdapter(new CDdmAdpt_PaperWidthLength(owner));
    AddAdapter(new CDdmAdpt_PrintQuality(owner));
    AddAdapter(new CDdmAdpt_DMDriverVersion(owner));
    AddAdapter(new CDdmAdpt_DriverVersion(owner));
    AddAdapter(new CDdmAdpt_DMStructVersion(owner));
    AddAdapter(new CDdmAdpt_ModelName(owner));
    AddAdapter(new CDdmAdpt_StampNameList(owner));
    AddAdapter(new CDdmAdpt_StampColor(owner));
    AddAdapter(new CDdmAdpt_MixStaple(owner));
    AddAdapter(new CDdmAdpt_MixPunch(owner));
    AddAdapter(new CDdmAdpt_Password(owner));
    AddAdapter(new CDdmAdpt_NetworkAddress(owner));
    AddAdapter(new CDdmAdpt_ModelID(owner));
    AddAdapter(new CDdmAdpt_DelayedPrintTime(owner));
    AddAdapter(new CDdmAdpt_UseTabCoatPaper(owner));
    AddAdapter(new CDdmAdpt_DeviceName(owner));
    AddAdapter(new CDdmAdpt_SpecVersion(owner));
    AddAdapter(new CDdmAdpt_PunchEdge(owner));
    AddAdapter(new CDdmAdpt_StapleEdge(owner));
    AddAdapter(new CDdmAdpt_MarginEdge(owner));
    AddAdapter(new CDdmAdpt_CellarboxNo(owner));
    AddAdapter(new CDdmAdpt_PaperSize_PerfectBinding(owner));

    // An unreadable page language counts as one other than PostScript. Item 262 stays with the
    // product's own reading, so the general output paper size adapter is left out.
    std::string language;
    if (FAILED(manager_->GetOptionString("PDLKind", language))) language.clear();
    const bool postScript = language == "PS";
    if (!postScript) {
        AddAdapter(new CDdmAdpt_ProfileInputImage(owner));
        AddAdapter(new CDdmAdpt_FewColorPrint(owner));
        AddAdapter(new CDdmAdpt_PrintType(owner));
        AddAdapter(new CDdmAdpt_AdjustObject(owner));
        AddAdapter(new CDdmAdpt_DefaultFontSize(owner));
        AddAdapter(new CDdmAdpt_HeaderLFHeight(owner));
    }
    if (postScript || language == "PCL") {
        AddAdapter(new CDdmAdpt_SeparatorOptions(owner));
        AddAdapter(new CDdmAdpt_CenterMargin(owner));
    }
    return adapters_.size();
}

void CQrzHandler::AddAdapter(CDdmAdapter* adapter) {
    if (!adapter) return;
    adapters_.push_back(adapter);
    std::list<DdmItemId> ids;
    adapter->GetItemIds(ids);
    for (DdmItemId id : ids) {
        if (id != 0) index_.emplace(id, adapter);  // the earlier adapter keeps an id
    }
}

int32_t CQrzHandler::ShowSettingsDialog(HWND parent) {
    const QrzHandle handle = CreateHandle();
    if (!handle) return kQrzDialogNotShown;
    HandleScope scope(handle);
    FillDriverSettings(handle);
    if (KwqrzSetDriverSettings(handle, records_.empty() ? nullptr : records_.data()) == 0) return kQrzDialogNotShown;
    CQrzInfo* holder = manager_->GetQrzInfo();
    if (!holder) return kQrzDialogNotShown;
    const std::vector<BYTE> blob = holder->GetData();
    if (KwqrzSetQrzSettings(handle, blob.empty() ? nullptr : blob.data(), static_cast<int32_t>(blob.size()), nullptr,
                            0) == 0) {
        return kQrzDialogNotShown;
    }
    // The buffer's size comes from the product: checked before anything is allocated.
    const int32_t size = KwqrzGetSizeOfSettings(handle);
    if (size < 0 || static_cast<uint32_t>(size) > kQrzMaxSettingsSize) return kQrzDialogNotShown;
    std::vector<BYTE> buffer(static_cast<size_t>(size), 0);
    int32_t inUse = 0;
    const int32_t result = KwqrzDisplayUI(handle, parent, buffer.empty() ? nullptr : buffer.data(), size, &inUse);
    if (result == 1) {
        manager_->SetOptionString("Velmora", inUse != 0 ? "On" : "Off");
        holder->SetData(buffer);
    }
    return result;
}

int32_t CQrzHandler::CheckConflict(HWND parent) {
    const QrzHandle handle = CreateHandle();
    if (!handle) return -1;
    HandleScope scope(handle);
    FillDriverSettings(handle);
    CQrzInfo* holder = manager_->GetQrzInfo();
    if (!holder) return -1;
    const std::vector<BYTE> blob = holder->GetData();
    if (blob.empty()) return 1;
    return KwqrzCheckConflict(handle, records_.empty() ? nullptr : records_.data(), blob.data(),
                              static_cast<int32_t>(blob.size()), parent);
}

bool CQrzHandler::GetNumberOfOutputs(const std::vector<BYTE>& settings, const std::vector<BYTE>& jobData,
                                     DWORD* count) {
    const QrzHandle handle = CreateHandle();
    if (!handle) return false;
    HandleScope scope(handle);
    if (KwqrzSetQrzSettings(handle, settings.empty() ? nullptr : settings.data(), static_cast<int32_t>(settings.size()),
                            jobData.empty() ? nullptr : jobData.data(), static_cast<int32_t>(jobData.size())) == 0) {
        return false;
    }
    const int32_t outputs = KwqrzGetNumOfOutputs(handle);
    if (outputs == -1) return false;
    if (count) *count = static_cast<DWORD>(outputs);
    return true;
}

}  // namespace Kwpf
