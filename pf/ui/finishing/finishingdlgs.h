// The finishing dialogs: each keeps an open flag of its own ("True" from its initialisation to
// its destruction); the separators, mixed-size and trimmer dialogs check more on OK, and the
// transparency dialog always shows its tips on ZRN.
#pragma once
#include <string>

#include "dialogs/dspdlg.h"

namespace Kwpf {

class CDlgFinishingOpenFlag : public CDspDlgWithOpenMarker {
public:
    CDlgFinishingOpenFlag(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, const std::string& name, int mayChange,
                          const char* flag)
        : CDspDlgWithOpenMarker(uiInfo, dataMgr, name, mayChange, flag), m_flag(flag) {}
    // The flag is set without a constraint check before the controls are made.
    LRESULT OnInitDialog(CMsgInfo& msg) override;

private:
    const char* m_flag;
};

class CDlgBookletCreation : public CDlgFinishingOpenFlag {
public:
    CDlgBookletCreation(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, const std::string& name, int mayChange)
        : CDlgFinishingOpenFlag(uiInfo, dataMgr, name, mayChange, "IsOpenBookletCreationDialog") {}
};

class CDlgSeparatorsCovers : public CDlgFinishingOpenFlag {
public:
    CDlgSeparatorsCovers(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, const std::string& name, int mayChange)
        : CDlgFinishingOpenFlag(uiInfo, dataMgr, name, mayChange, "IsOpenSeparatorsCoversDialog") {}
    // With separators on, an empty page list keeps the dialog open (message 68).
    void OnOK(CMsgInfo& msg) override;
};

class CDlgTransparencySeparators : public CDlgFinishingOpenFlag {
public:
    CDlgTransparencySeparators(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, const std::string& name, int mayChange)
        : CDlgFinishingOpenFlag(uiInfo, dataMgr, name, mayChange, "IsOpenTransparencySeparatorsDialog") {}
    bool IsToolTipEnabled() override;
    // Every control shows its tip while the dialog's tips are on, whatever the control's own rule.
    void AddControl(CCtrlBase* control) override;
};

class CDlgFolding : public CDlgFinishingOpenFlag {
public:
    CDlgFolding(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, const std::string& name, int mayChange)
        : CDlgFinishingOpenFlag(uiInfo, dataMgr, name, mayChange, "IsOpenFoldingDialog") {}
};

class CDlgTrimmerSquareFold : public CDlgFinishingOpenFlag {
public:
    CDlgTrimmerSquareFold(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, const std::string& name, int mayChange)
        : CDlgFinishingOpenFlag(uiInfo, dataMgr, name, mayChange, "IsOpenTrimmerSquareFoldDialog") {}
    // With trimming on, records the booklet sheet's long edge in "TrimWidthLongEdgeSize".
    void OnOK(CMsgInfo& msg) override;
};

// Its flag is cleared by OK and Cancel rather than by its destruction.
class CDlgMixedSizeSettings : public CDspDlg {
public:
    using CDspDlg::CDspDlg;
    LRESULT OnInitDialog(CMsgInfo& msg) override;
    void OnOK(CMsgInfo& msg) override;
    void OnCancel(CMsgInfo& msg) override;
};

// The long edge of the sheet a booklet is made on, in tenths of a millimetre: the larger
// "PaperDimension" number of the paper that the setting named by "StandardPaperSize" holds
// ("SameAsPaperSize" for the current paper). False when a setting cannot be read or the paper
// has no geometry.
bool ReadBookletSheetLongEdge(IDataMgr* dataMgr, int& longEdge);

}  // namespace Kwpf
