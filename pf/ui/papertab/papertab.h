// The Paper/Output tab, its twin the Basic tab, and the Tray/Output tab: starting the
// printer-status program, the check that the selected job type has the entries it needs before
// the settings are applied (with the warning and the dialog opened at the field to fill in),
// storing the applied settings as the saved setting "Previous", and the layout offset of a
// device without finisher.
#pragma once
#include <windows.h>

#include <map>
#include <string>

#include "dialogs/dsptab.h"

namespace Kwpf {

class CCtrlBase;

class CSystemUIInfo;
class IDataMgr;

class CBidiADCInitializer {
public:
    explicit CBidiADCInitializer(IDataMgr* dataMgr) : m_dataMgr(dataMgr) {}
    virtual ~CBidiADCInitializer() = default;
    // Writes the status program's values for the printer and starts it; failures are not
    // reported.
    virtual void LaunchStatusProgram();

private:
    IDataMgr* m_dataMgr;
    std::map<std::string, std::string> m_values;
};

class CTabPaperOutput : public CDspTab {
public:
    CTabPaperOutput(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, const std::string& name, int mayChange)
        : CDspTab(uiInfo, dataMgr, name, mayChange), m_bidiInitializer(dataMgr) {}
    LRESULT OnInitDialog(CMsgInfo& msg) override;
    bool CanApply(CMsgInfo& msg) override;
    LRESULT OnApply(CMsgInfo& msg) override;

protected:
    CBidiADCInitializer m_bidiInitializer;
};

// Tooltips on the Basic tab do not depend on "pfsst_UseToolTip".
class CTabBasic : public CTabPaperOutput {
public:
    using CTabPaperOutput::CTabPaperOutput;
    bool IsToolTipEnabled() override;
};

// The Tray/Output tab: its controls are the Paper/Output tab's and the library's own.
class CTabTrayOutput : public CDspTab {
public:
    using CDspTab::CDspTab;
};

// False when an entry that the selected job type needs is missing; the warning has then been
// shown and the job type's dialog run at the field to fill in.
bool ValidateJobTypeEntries(IDataMgr* dataMgr, CSystemUIInfo* uiInfo, HWND* parent);
// Runs one job-type dialog modally with its focus on the named control.
void OpenJobTypeDialog(IDataMgr* dataMgr, CSystemUIInfo* uiInfo, HWND* parent, const std::string& dialogName,
                       const std::string& focusControl);
// Stores the current settings as the saved setting "Previous" (not for PostScript drivers nor
// in a protected browser process).
void SaveAsPreviousSettings(IDataMgr* dataMgr);
// The shift of some Paper/Output controls on a device without finisher; false (offset {0, 0})
// when they stay where they are.
bool GetPaperOutputLayoutOffset(IDataMgr* dataMgr, POINT& offset);
// Moves the control's window, and its title's when asked and it has one, by that shift when it
// applies.
void ShiftByPaperOutputLayoutOffset(CCtrlBase* control, IDataMgr* dataMgr, bool withTitle);

}  // namespace Kwpf
