// The factory's rows of the edit, number, choice, list, icon, slider and time families: the
// generic class of a layout keyword, and the feature-specific classes of these families that the
// per-dialog tables claim by exact control name.
#pragma once
#include <windows.h>

#include <string>

namespace Kwpf {

class CCtrlBase;
class CSystemUIInfo;
class IDataMgr;

// Null for a layout type of another family, and for an "*EditBox:" whose feature's
// "*InputType:" is missing or neither "Text" nor "Integer".
CCtrlBase* CreateFieldControlByType(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, DWORD layoutType,
                                    const std::string& controlName, HWND dialog, const std::string& dialogName);
// Null for a name these families' table rows do not list.
CCtrlBase* CreateFieldDialogControl(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, const std::string& controlName,
                                    HWND dialog, const std::string& dialogName);

}  // namespace Kwpf
