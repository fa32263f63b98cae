// The handler's store of the features kept in the private DEVMODE: only its data size is used.
#include "devmode/devmodehandler.h"
#include "settings/drvsettings.h"
#include "settings/preservation.h"

namespace Kwpf {

CPreservation* CreateHandlerMustStore() {
    // The same store class that the settings object keeps the private DEVMODE's values in, so
    // that both agree on the data size.
    return CPrinterDriverSettings::CreateDefaultStore(kStoreKindDevmode);
}

void DestroyHandlerMustStore(CPreservation* store) { delete store; }

bool BindHandlerMustStore(CPreservation* store, CDeviceDescription_PlugIn* description, HANDLE printer) {
    if (!store || !description) {
        return false;
    }
    const StoreKindWords& words = GetStoreKindWords(kStoreKindDevmode);
    return store->Bind(description, printer, words.oemDataType, words.featureType, words.featureProperty, true);
}

DWORD GetHandlerMustStoreDataSize(CPreservation* store) { return store ? store->GetDataSize() : 0; }

}  // namespace Kwpf
