// The commands behind buttons, menu entries and tree items: a command is built on the stack, run
// once and dropped. Dialog commands take a snapshot of every setting before the dialog opens and
// put it back when the user cancels; restore-defaults commands work out the features of a layout
// item and set them back to their defaults.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "model/devicemodelmgr.h"

namespace Kwpf {

class CCtrlBase;
class CDspDlg;
class CDspPropSheet;
class IDataMgr;

using FeatureList = std::vector<std::string>;

class CUICommand {
public:
    virtual ~CUICommand() = default;
    virtual LONG_PTR Execute() = 0;
};

class CUICmd_SettingsBackup : public CUICommand {
public:
    explicit CUICmd_SettingsBackup(IDataMgr* dataMgr) : m_dataMgr(dataMgr) {}
    ~CUICmd_SettingsBackup() override;
    LONG_PTR Execute() override;   // takes the snapshot; 1
    virtual LONG_PTR Restore();    // puts it back; 1
    void Release();                // frees the snapshot

private:
    IDataMgr* m_dataMgr;
    COptionSnapshot* m_snapshot = nullptr;
};

// Opens a dialog modally; the dialog belongs to the creator of the command.
class CUICmd_OpenDlg : public CUICommand {
public:
    CUICmd_OpenDlg(CDspDlg* dialog, IDataMgr* dataMgr) : m_dialog(dialog), m_backup(dataMgr), m_dataMgr(dataMgr) {}
    ~CUICmd_OpenDlg() override = default;
    LONG_PTR Execute() override;

protected:
    // Snapshot, dialog, restore on Cancel; the dialog's end code. The snapshot stays until
    // the caller releases it, so that the repairs of the variants run after the restore.
    LONG_PTR RunDialog();

    CDspDlg* m_dialog;
    CUICmd_SettingsBackup m_backup;
    IDataMgr* m_dataMgr;
};

// Cancelling a dialog that fills a job type's own setting falls back to normal printing when
// that setting is left empty.
class CUICmd_OpenDlg_JobType : public CUICmd_OpenDlg {
public:
    CUICmd_OpenDlg_JobType(CDspDlg* dialog, IDataMgr* dataMgr, const std::string& dialogName)
        : CUICmd_OpenDlg(dialog, dataMgr), m_dialogName(dialogName) {}
    LONG_PTR Execute() override;

private:
    std::string m_dialogName;
};

// Cancelling the custom paper dialogs applies the restored paper size again through the rules.
class CUICmd_OpenDlg_CustomPaperSize : public CUICmd_OpenDlg {
public:
    CUICmd_OpenDlg_CustomPaperSize(CDspDlg* dialog, IDataMgr* dataMgr, HWND owner)
        : CUICmd_OpenDlg(dialog, dataMgr), m_owner(owner) {}
    LONG_PTR Execute() override;

private:
    HWND m_owner;
};

// Cancelling a dialog that asks for the text a setting needs, with the text left empty,
// switches that setting off through the rules.
class CUICmd_OpenDlg_TextOrOff : public CUICmd_OpenDlg {
public:
    CUICmd_OpenDlg_TextOrOff(CDspDlg* dialog, IDataMgr* dataMgr, const char* textFeature, const char* switchFeature)
        : CUICmd_OpenDlg(dialog, dataMgr), m_textFeature(textFeature), m_switchFeature(switchFeature) {}
    LONG_PTR Execute() override;

private:
    const char* m_textFeature;
    const char* m_switchFeature;
};

// The e-mail job confirmation: without an address the mail notice goes off.
class CUICmd_OpenDlg_EmailJobConfirmation : public CUICmd_OpenDlg_TextOrOff {
public:
    CUICmd_OpenDlg_EmailJobConfirmation(CDspDlg* dialog, IDataMgr* dataMgr)
        : CUICmd_OpenDlg_TextOrOff(dialog, dataMgr, "EMailAddress", "MailNotify") {}
};

// The URL dialog: without a URL the web browser's launch goes off.
class CUICmd_OpenDlg_SpecifyURL : public CUICmd_OpenDlg_TextOrOff {
public:
    CUICmd_OpenDlg_SpecifyURL(CDspDlg* dialog, IDataMgr* dataMgr)
        : CUICmd_OpenDlg_TextOrOff(dialog, dataMgr, "SpecifyURL", "LaunchWebBrowser") {}
};

// Opens a property-sheet dialog; the layout item's "*Action:" may name the page shown first.
class CUICmd_OpenPropSheet : public CUICommand {
public:
    CUICmd_OpenPropSheet(CDspPropSheet* sheet, IDataMgr* dataMgr, const std::string& actionItem)
        : m_sheet(sheet), m_backup(dataMgr), m_dataMgr(dataMgr), m_actionItem(actionItem) {}
    ~CUICmd_OpenPropSheet() override = default;
    LONG_PTR Execute() override;

private:
    CDspPropSheet* m_sheet;
    CUICmd_SettingsBackup m_backup;
    IDataMgr* m_dataMgr;
    std::string m_actionItem;
};

class CUICmd_DefaultBase : public CUICommand {
public:
    // sheetKind: 1 document properties, 2 printer properties.
    CUICmd_DefaultBase(IDataMgr* dataMgr, int sheetKind, const std::string& itemName)
        : m_dataMgr(dataMgr), m_sheetKind(sheetKind), m_itemName(itemName) {}
    ~CUICmd_DefaultBase() override = default;
    LONG_PTR Execute() override = 0;
    virtual void RemoveInvocationFeatures(FeatureList& features);
    virtual void KeepStoredFeatures(FeatureList& features);
    virtual void KeepPersistentFeatures(FeatureList& features);
    virtual bool IsPersistentFeature(const std::string& feature);
    virtual void ApplyDefaults(const FeatureList& features, bool constrained);
    virtual bool IsStringValueFeature(const std::string& feature);
    virtual bool IsByteValueFeature(const std::string& feature);
    virtual void ResetToDefault(const std::string& feature);
    virtual void ResetToDefaultChecked(const std::string& feature, bool constrained);
    virtual bool HasStoredValue(const std::string& feature);
    virtual bool IsInvocationFeature(const std::string& feature);

    void RemovePrinterPropertyFeatures(FeatureList& features);
    void RemoveExternalFeatures(FeatureList& features);
    void RemoveHeaderFooterFeatures(FeatureList& features);

protected:
    // The first value of a feature attribute; false when the feature does not carry it.
    bool ReadAttribute(const std::string& feature, const std::string& attribute, std::string& value);
    bool IsDataTypeWord(const std::string& feature, const char* word);
    bool HasKeywordMapOrDataType(const std::string& feature, const char* excluded);
    void ResetSpecialPages();

    IDataMgr* m_dataMgr;
    int m_sheetKind;
    std::string m_itemName;
};

class CUICmd_Default : public CUICmd_DefaultBase {
public:
    using CUICmd_DefaultBase::CUICmd_DefaultBase;
    LONG_PTR Execute() override;  // 1
    virtual void ListLayoutNodes(const std::string& item, std::vector<std::string>& nodes);
    virtual void CollectNodeFeatures(const std::string& item, FeatureList& features);
    virtual size_t FindChangedFeatures(const FeatureList& features, FeatureList& changed);
    virtual void CollectFeatures(FeatureList& features);
};

class CUICmd_Default_PrintPosition : public CUICmd_Default {
public:
    using CUICmd_Default::CUICmd_Default;
    void CollectFeatures(FeatureList& features) override;
};

class CUICmd_Default_TransparencySeparators : public CUICmd_Default {
public:
    using CUICmd_Default::CUICmd_Default;
    void CollectFeatures(FeatureList& features) override;
};

class CUICmd_Default_FuncID1646 : public CUICmd_Default {
public:
    using CUICmd_Default::CUICmd_Default;
    void CollectFeatures(FeatureList& features) override;
};

class CUICmd_DefaultAll : public CUICmd_DefaultBase {
public:
    CUICmd_DefaultAll(IDataMgr* dataMgr, int sheetKind) : CUICmd_DefaultBase(dataMgr, sheetKind, std::string()) {}
    LONG_PTR Execute() override;  // 1
    virtual void CollectFeatures(FeatureList& features);
    virtual void ApplyPreConfiguration();
};

// Runs the dialog of that layout name modally for the control (its UI information, data manager
// and dialog window), restoring the settings when it is cancelled; 1 when it ended with OK, 0
// when no dialog was run.
INT_PTR OpenDialogByName(CCtrlBase* control, const std::string& dialogName);

}  // namespace Kwpf
