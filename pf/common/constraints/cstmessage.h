// The numbered warnings and questions of the constraint engine and the dialogs. A message box is
// put together from a caption and text lines whose texts are strings of the model's resource
// libraries, fetched by number from a string section (a comma-separated library list); the
// names of settings and other values go into the %1, %2, ... inserts of the texts.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "model/cstresult.h"

namespace Kwpf {

class IDataMgr;

// Box styles of the numbered messages.
constexpr UINT kMsgStyleWarning = 48;   // MB_OK | MB_ICONWARNING
constexpr UINT kMsgStyleOkCancel = 65;  // MB_OKCANCEL | MB_ICONINFORMATION
constexpr UINT kMsgStyleYesNo = 68;     // MB_YESNO | MB_ICONINFORMATION

// True for the buttons that accept a message (IDOK, IDYES).
bool IsMessageAccepted(int button);

// One message box: caption and text lines, each line with its own inserts.
class CMessage {
public:
    struct Line {
        std::u16string text;
        std::vector<std::u16string> inserts;
    };

    CMessage(IDataMgr* dataMgr, const std::u16string& stringSection, HWND owner, UINT style);
    virtual ~CMessage();
    virtual void SetCaption(const std::u16string& text);
    // The caption becomes string `id` of the section; empty when no library holds it.
    virtual void LoadCaption(UINT id);
    virtual void AddText(const std::u16string& text, const std::vector<std::u16string>& inserts);
    // A line of string `id`; empty when no library holds it.
    virtual void AddTextById(UINT id, const std::vector<std::u16string>& inserts);
    // Shows the box; the pressed button's id.
    virtual int Show();
    // Shows the shell's box with a "do not show again" check box, remembered under valueName;
    // once remembered, defaultResult comes back without a box.
    virtual int ShowWithCheck(int defaultResult, const std::u16string& valueName);

    // The text of the box: every line formatted with its inserts, joined without separators.
    std::u16string AssembleText() const;
    const std::u16string& GetCaption() const { return caption_; }

private:
    IDataMgr* dataMgr_;
    std::u16string stringSection_;
    HWND owner_;
    UINT style_;
    std::u16string caption_;
    std::vector<Line> lines_;
};

// Base of the numbered messages: shows nothing and confirms everything.
class CCstMessage {
public:
    CCstMessage(IDataMgr* dataMgr, const std::u16string& stringSection, HWND parent);
    CCstMessage(const CCstMessage&) = delete;
    CCstMessage& operator=(const CCstMessage&) = delete;
    virtual ~CCstMessage();
    virtual int Show();
    virtual bool ConfirmSettings(const std::vector<CstKindRecord>& records);
    virtual bool ConfirmConstraintChange(const std::string& feature, const std::string& value,
                                         const std::vector<CstKindRecord>& records);
    // Appends the display name of the setting and that of its value; false, appending nothing,
    // for a setting without a display name or one that "@CM_NoConstraintMessageFeatures" lists.
    virtual bool GetSettingDisplayText(const std::string& feature, const std::string& value,
                                       std::vector<std::u16string>& out);
    virtual void GetFeatureDisplayName(const std::string& feature, std::u16string& out);
    // The feature's "*MinLength:" ("0" without one) and "*MaxLength:" (max untouched without
    // one); true when the maximum is given.
    virtual bool GetLengthLimits(const std::string& feature, std::u16string& min, std::u16string& max);
    virtual IDataMgr* GetDataMgr();
    virtual const std::u16string& GetStringSection();
    virtual HWND GetParentWindow();

protected:
    // A box over this message's data manager, section and parent window.
    CMessage MakeBox(UINT style) { return CMessage(dataMgr_, stringSection_, parent_, style); }
    // Shows a box of a caption and one text line without inserts.
    int ShowPlain(UINT caption, UINT text, UINT style);
    // Adds one line of string `id` per record that can be displayed (GetSettingDisplayText).
    void AddSettingLines(CMessage& box, UINT id, const std::vector<CstKindRecord>& records);
    // The string `id` of the section (empty when no library holds it).
    std::u16string LoadText(UINT id);
    // The display name of feature in the text variant of `key`, without mnemonic marks.
    std::u16string DisplayNameVariant(const std::string& feature, const std::string& key);
    // half(F): the longest length divided by two, in decimal.
    static std::u16string HalfOf(const std::u16string& max);

private:
    IDataMgr* dataMgr_;
    std::u16string stringSection_;
    HWND parent_;
};

// Chooses the message of a constraint action (by kind) or of a resolve warning (by name). A
// dialog may pass a creator of its own to replace them.
class CCstMessageCreator {
public:
    CCstMessageCreator(IDataMgr* dataMgr, const std::u16string& stringSection, HWND parent);
    CCstMessageCreator(const CCstMessageCreator&) = delete;
    CCstMessageCreator& operator=(const CCstMessageCreator&) = delete;
    virtual ~CCstMessageCreator();
    // "WARNING_113" and "WARNING_115" have their own messages; any other name a plain one.
    virtual CCstMessage* CreateByName(const std::string& name);
    // 6 not allowed, 4 selection, 3 selection change (suppressible), 2 change list; any other
    // kind a plain message. The caller deletes the message.
    virtual CCstMessage* CreateByType(int kind, const std::string& name);

protected:
    IDataMgr* dataMgr_;
    std::u16string stringSection_;
    HWND parent_;
};

}  // namespace Kwpf
