/*
 * Runs each exchange with the product as one sequence: make a handle, hand over settings, ask the
 * question, release the handle. CreateHandle passes on the driver name that IsPrinterRegistered
 * stored, so IsInteractionEnabled or IsPrinterRegistered has to run first. FillDriverSettings
 * builds the adapter list on first use, turns the public number of each record into an item id and
 * reads it through the adapter index_ names. When an adapter needs another item, its request comes
 * back through ItemRoute to the same index_.
 */
#include "outside/qrzhandler.h"

#include "base/debugtrace.h"
#include "base/spoolinfo.h"
#include "base/strutil.h"
#include "description/description.h"
#include "description/resourceaccess.h"
#include "model/devicemodelmgr.h"
#include "outside/ddmsession.h"
#include "outside/devicemodelmgrddm.h"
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
    // A copy would release the same handle a second time.
    HandleScope(const HandleScope&) = delete;
    HandleScope& operator=(const HandleScope&) = delete;
    ~HandleScope() {
        if (handle_) KwqrzReleaseHandle(handle_);
    }

private:
    QrzHandle handle_;
};

}  // namespace

CQrzHandler::CQrzHandler(HANDLE printer, IDeviceModelMgr* manager) : printer_(printer), manager_(manager) {}

// Only adapters_ owns the adapters. index_ can name one adapter under several ids, so deleting
// through it would delete that adapter more than once.
CQrzHandler::~CQrzHandler() {
    delete items_;
    items_ = nullptr;
    index_.clear();
    for (CDdmAdapter* adapter : adapters_) delete adapter;
    adapters_.clear();
}

bool CQrzHandler::IsInteractionEnabled() {
    std::string enabled;
    // The text must be exactly "True". A failure here, or a product that is not installed, returns
    // before IsPrinterRegistered runs, so driverName_ is then not refreshed.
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
    // Kept in a member because the name inside the info buffer is gone once this method returns.
    printerName_ = WStringToAnsi(printer->pPrinterName);

    std::string language;
    if (FAILED(manager_->GetOptionString("PDLKind", language))) return 0;
    const char* languageName = nullptr;
    // Only these two page languages have a product name; with another one the result is 0 and the
    // callers give up before any product call.
    if (language == "ZRN") {
        languageName = "ORBEX";
    } else if (language == "PCL") {
        languageName = "PCLXL";
    } else {
        return 0;
    }

    // Stays 0 when there is no description or its string cannot be loaded; the handle is still
    // requested.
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

// Asks the product for the count, sizes records_ to it, then lets the product fill in the public
// numbers. A count of 0, below 0 or above 65536 leaves records_ empty and passes null. When
// KwqrzGetIDList returns 0 the adapters are not consulted, and the result is still true.
bool CQrzHandler::FillDriverSettings(QrzHandle handle) {
    records_.clear();
    // The count comes from the product: more records than there are public numbers is no list.
    const int32_t count = KwqrzGetNumOfIDs(handle);
    if (count > 0 && count <= kQrzMaxRecords) records_.assign(static_cast<size_t>(count), QrzDriverSetting{kRecordSize, 0, 0, 0});
    if (KwqrzGetIDList(handle, records_.empty() ? nullptr : records_.data()) == 0) return true;
    BuildAdapterList();
    for (QrzDriverSetting& record : records_) {
        const DdmItemId item = CDdmEscapeSession::PublicNumberToItemId(record.functionId);
        CDdmAdapter* adapter = FindAdapter(item);
        // A number without an adapter is passed over and the loop goes on; only a failed read ends
        // it.
        if (!adapter) continue;
        int32_t value = 0;
        if (FAILED(adapter->GetItemNumber(nullptr, 0, item, &value))) {
            // An unreadable setting ends the description: it and the settings after it go as 0.
            DebugTraceW(u"Fail to access Vrex Devmode from QRZ. a_wFuncID = %04x\n", record.functionId);
            record.value = 0;
            break;
        }
        record.value = value;
    }
    return true;
}

size_t CQrzHandler::BuildAdapterList() {
    // The list is built once. Running on with a filled list would append a second set of adapters
    // that could win no id from the first.
    if (!adapters_.empty() || !manager_) return adapters_.size();
    if (!items_) items_ = new CDdmFeature(manager_);
    IDeviceModelMgr* owner = manager_;
    // The product's own readings of items 8 and 262 come first, so they win those ids.
    AddAdapter(new CDdmAdpt_PaperSizeForQRZ(owner));
    AddAdapter(new CDdmAdpt_OutputPaperSizeForQRZ(owner));
    // Then the settings manager's list, but item 262 of the page languages other than PostScript
    // stays with the product's own reading.
    MakeDdmAdapters(owner, items_, DdmAdapterList::Bridge, [this](CDdmAdapter* adapter) { AddAdapter(adapter); });
    return adapters_.size();
}

void CQrzHandler::AddAdapter(CDdmAdapter* adapter) {
    if (!adapter) return;
    adapters_.push_back(adapter);
    // Set before the adapter can serve a read, since its dependent items are looked up through
    // this route.
    adapter->SetItemRoute(&route_);
    std::list<DdmItemId> ids;
    adapter->GetItemIds(ids);
    for (DdmItemId id : ids) {
        if (id != 0) index_.emplace(id, adapter);  // the earlier adapter keeps an id
    }
}

CDdmAdapter* CQrzHandler::FindAdapter(DdmItemId item) const {
    if (item == 0) return nullptr;
    auto found = index_.find(item);
    return found == index_.end() ? nullptr : found->second;
}

HRESULT CQrzHandler::ItemRoute::RouteGetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, LONG* value) {
    CDdmAdapter* adapter = bridge_.FindAdapter(id);
    if (!adapter || !value) return E_FAIL;
    // LONG and int32_t are different types, so a local carries the number. The caller's value
    // changes only when the read succeeds.
    int32_t number = *value;
    const HRESULT hr = adapter->GetItemNumber(devmode, size, id, &number);
    if (SUCCEEDED(hr)) *value = number;
    return hr;
}

// Items 8 and 262 cannot be written this way: in the built list index_ gives the product's own two
// adapters, whose SetItemNumber returns E_FAIL.
HRESULT CQrzHandler::ItemRoute::RouteSetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, LONG value) {
    CDdmAdapter* adapter = bridge_.FindAdapter(id);
    return adapter ? adapter->SetItemNumber(devmode, size, id, value) : E_FAIL;
}

HRESULT CQrzHandler::ItemRoute::RouteGetItemTextRef(DEVMODEW* devmode, DWORD size, DdmItemId id, PCWSTR* text) {
    CDdmAdapter* adapter = bridge_.FindAdapter(id);
    return adapter ? adapter->GetItemTextRef(devmode, size, id, text) : E_FAIL;
}

HRESULT CQrzHandler::ItemRoute::RouteSetItemText(DEVMODEW* devmode, DWORD size, DdmItemId id, PCSTR text,
                                                 DWORD length) {
    CDdmAdapter* adapter = bridge_.FindAdapter(id);
    return adapter ? adapter->SetItemText(devmode, size, id, text, length) : E_FAIL;
}

// The order matters: the driver's records and the stored product settings go in first, then the
// size is asked, then the dialog opens with a buffer of that size. manager_ needs no check of its
// own, because CreateHandle returns 0 without one.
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
    // The sign is tested first, as a negative size would turn into a huge unsigned one. Exactly
    // 1048576 bytes is still accepted.
    if (size < 0 || static_cast<uint32_t>(size) > kQrzMaxSettingsSize) return kQrzDialogNotShown;
    std::vector<BYTE> buffer(static_cast<size_t>(size), 0);
    int32_t inUse = 0;
    const int32_t result = KwqrzDisplayUI(handle, parent, buffer.empty() ? nullptr : buffer.data(), size, &inUse);
    // Any other answer leaves both the Velmora option and the stored settings as they were.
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
    // Records and settings go straight into the call, so nothing is set on the handle beforehand.
    return KwqrzCheckConflict(handle, records_.empty() ? nullptr : records_.data(), blob.data(),
                              static_cast<int32_t>(blob.size()), parent);
}

// Works from the settings and job data passed in, not from those the manager holds, and does not
// read the driver's settings. The count is written only on success and may be null; -1 from the
// product means failure, while 0 is a valid count.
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
