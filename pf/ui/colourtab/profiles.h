// Colour profiles (ICC) for the monitor and for input images: the check that a file is a
// profile the driver can use, its failure message, and the controls of the profile page, which
// never keep a refused file in a setting.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "constraints/cstdecorator.h"
#include "controls/button.h"
#include "controls/ctlchoice.h"
#include "controls/ctlcombo.h"
#include "dialogs/dsptab.h"

namespace Kwpf {

struct CtrlTableArgs;

class IDataMgr;
class IDeviceModelMgr;

// Results of a profile check.
enum IccCheckResult : int {
    kIccAccepted = 1,         // signature "acsp"
    kIccAcceptedNicc = 2,     // signature "nicc"
    kIccBadPath = -10,        // empty path, or longer than the setting allows
    kIccCannotOpen = -2,
    kIccTooShort = -3,        // fewer than 132 bytes
    kIccBadSignature = -5,
    kIccBadClassOrSpace = -6, // colour space not RGB, or neither a monitor nor a scanner profile
    kIccBadConnection = -7,   // connection space neither XYZ nor Lab
};

// The bytes a profile check reads: the 128-byte header and the tag count.
constexpr size_t kIccHeaderBytes = 132;

// The header check alone, over the bytes read from the start of a file: one of the results
// above (never the path or open failures).
int CheckIccHeader(const BYTE* data, size_t size);

class CCommCheckICCProFile {
public:
    CCommCheckICCProFile(const char* settingName, const std::u16string& path, IDeviceModelMgr* manager)
        : m_settingName(settingName), m_path(path), m_manager(manager) {}
    CCommCheckICCProFile(const CCommCheckICCProFile&) = delete;
    CCommCheckICCProFile& operator=(const CCommCheckICCProFile&) = delete;
    virtual ~CCommCheckICCProFile() = default;

    // True when the file is a profile the driver can use; GetResult tells which result.
    bool Check();
    int GetResult() const { return m_result; }

private:
    const char* m_settingName;
    const std::u16string& m_path;
    IDeviceModelMgr* m_manager;
    int m_result = 0;
};

// Shows the failure message of a check for the file's name (the part after the last "\"); a
// non-empty path without any "\" shows nothing. Accepting results show nothing.
void ShowProfileCheckMessage(IDataMgr* dataMgr, HWND parent, const std::u16string& path, int result);

// Checks the profile file setting when its selection is "FileName"; 0 when there is nothing to
// check or the file is accepted, else the check's (negative) result.
int CheckSelectedProfile(IDataMgr* dataMgr, const char* selection, const char* fileSetting);

// Handlers of the page's radio buttons and combo boxes: a change that brings a refused profile
// file into use empties that file, names it in a message and falls back to the selection's
// default.
// On activation of the page with profile files in use: a refused monitor file falls back to
// "None", a refused input-image file to "Monitor", each emptied and named in a message.
void CheckProfilesOnActivation(IDataMgr* dataMgr, HWND page);

class CCstHandler_ProFile_RadioButtons : public CCstHandler_Override {
public:
    CCstHandler_ProFile_RadioButtons(ICstHandler* base, IDataMgr* dataMgr, HWND dialog)
        : CCstHandler_Override(base), m_dataMgr(dataMgr), m_dialog(dialog) {}
    bool GetWhyConstrainedEx(ULONG_PTR context, DWORD context2, const std::string& feature, const std::string& value,
                             CWhyCstInfo& why, bool clearPending) override;
    bool Resolve(ULONG_PTR context, DWORD context2, const std::string& feature, const std::string& value,
                 CFinalSolutionsInfo& solutions) override;

    virtual int CheckMonitorProfile(const std::string& feature, const std::string& value);
    virtual int CheckInputImageProfile(const std::string& feature, const std::string& value);

protected:
    IDataMgr* m_dataMgr;
    HWND m_dialog;
};

class CCstHandler_ProFile_ComboBox : public CCstHandler_ProFile_RadioButtons {
public:
    using CCstHandler_ProFile_RadioButtons::CCstHandler_ProFile_RadioButtons;
    int CheckMonitorProfile(const std::string& feature, const std::string& value) override;
    int CheckInputImageProfile(const std::string& feature, const std::string& value) override;
};

class CRadioButtons_ProFileSettings : public CRadioButtons {
public:
    using CRadioButtons::CRadioButtons;
    bool Initialize(CToolTip* toolTip) override;

private:
    std::unique_ptr<ICstHandler> m_handler;
};

class CComboBox_ProFile : public CComboBox {
public:
    using CComboBox::CComboBox;
    bool Initialize(CToolTip* toolTip) override;
    void ApplyChanges(int mask, bool valueChanged) override;
    bool GetCurrentOptionTitle(std::u16string& title) override;
    LRESULT OnSelEndOk(CMsgInfo& msg) override;
    std::u16string GetProfileFileName();

private:
    // The list holds the options that are not hidden and have a title, then the file's name.
    bool IsListed(unsigned option);
    WPARAM RowOfOption(unsigned option);
    unsigned OptionOfRow(LRESULT row);

    std::unique_ptr<ICstHandler> m_handler;
};

class CButton_BrowseProFile : public CButton {
public:
    using CButton::CButton;
    LRESULT OnCommand(CMsgInfo& msg) override;
    const std::u16string& GetTitleText() override;
    virtual void Execute();
};

class CButton_DefaultProFile : public CButton {
public:
    using CButton::CButton;
    LONG_PTR RestoreDefaults() override;
};

// The profile page: checks the colour-profile files in use before it shows them.
class CDlgProFileSettings : public CDspPropPage {
public:
    using CDspPropPage::CDspPropPage;
    LRESULT OnSetActive(CMsgInfo& msg) override;
};

CCtrlBase* MakeProFileRadioButtons(const CtrlTableArgs& args);
CCtrlBase* MakeProFileCombo(const CtrlTableArgs& args);
CCtrlBase* MakeBrowseProFileButton(const CtrlTableArgs& args);
CCtrlBase* MakeDefaultProFileButton(const CtrlTableArgs& args);

}  // namespace Kwpf
