// The menu entries with classes of their own, by the name of their layout item.
#include "controls/ctrcreator.h"
#include "controls/menu.h"
#include "papertab/papersummary.h"
#include "specialpages/sppaperctl.h"
#include "watermarktab/wmcontrols.h"
#include "watermarktab/wmlist.h"

namespace Kwpf {

CMenuEntry* CreateNamedMenuEntry(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND owner, DWORD layoutType,
                                 const std::string& itemName, WORD firstId) {
    if (CMenuEntry* entry = CreateSPMenuEntry(uiInfo, dataMgr, owner, layoutType, itemName, firstId)) return entry;
    if (layoutType != kLayoutMenuItem || IsHiddenMenuItem(dataMgr, itemName)) return nullptr;
    // Any other entry is made as the generic entry of its keyword.
    if (itemName == "MI_PaperInDevice") return new CMenuItems_PaperInDevice(uiInfo, dataMgr, owner, itemName, firstId);
    // The watermark menu: the watermarks, then New, Edit and Delete over the watermark list.
    if (itemName == "MI_Watermark") return new CMenuItems_Watermark(uiInfo, dataMgr, owner, itemName, firstId);
    if (itemName == "MI_NewWatermark") {
        return new CMenuAction_NewWM(uiInfo, dataMgr, owner, itemName, firstId, WatermarkListOf(dataMgr));
    }
    if (itemName == "MI_EditWatermark") return new CMenuAction_EditWM(uiInfo, dataMgr, owner, itemName, firstId);
    if (itemName == "MI_DeleteWatermark") {
        return new CMenuAction_DelWM(uiInfo, dataMgr, owner, itemName, firstId, WatermarkListOf(dataMgr));
    }
    return CreatePaperMenuEntry(uiInfo, dataMgr, owner, itemName, firstId);
}

}  // namespace Kwpf
