// The generic class of a layout keyword of the edit, number, choice, list, icon, slider and time
// families. Their feature-specific classes are made by the per-dialog tables (controls/ctrtables.h).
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

}  // namespace Kwpf
