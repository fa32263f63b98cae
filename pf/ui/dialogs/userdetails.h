// The user-details dialog shown at print time when the device asks every job for its owner: the
// job owner's name typed by the user, kept in the settings the job header reads.
#pragma once
#include <windows.h>

namespace Kwpf {

class IDataMgr;

// The layout item of the dialog and the control ids of its template.
inline constexpr char kUserDetailsDialogName[] = "DLG_D030_EnterUserDetails";
constexpr int kUserDetailsOwnerEdit = 1401;
// Characters of a job owner name (the account record's field without its terminator).
constexpr int kUserDetailsOwnerMaxChars = 32;

// Shows the dialog modally over `parent`: OK stores the typed name as the typed job owner name of
// the account mode ("JobOwnerName_User" or "_Admin" with "SpecifyJobOwnerName_*" "EnterName")
// and saves the settings for the print; returns 1 (OK), 2 (Cancel) or 0 when the dialog cannot
// be made (no layout item or template).
int RunUserDetailsDialog(IDataMgr* dataMgr, HWND parent);

}  // namespace Kwpf
