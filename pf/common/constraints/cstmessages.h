// The numbered constraint messages: CCstMessage_NN shows message NN. Each knows its caption and
// text strings, the inserts it fills and its box style; the texts live in the model's resource
// libraries.
#pragma once
#include "constraints/cstmessage.h"

namespace Kwpf {

// Messages with one caption, one text without inserts and a fixed style.
#define KWPF_PLAIN_CST_MESSAGE(N)                                 \
    class CCstMessage_##N : public CCstMessage {                  \
    public:                                                       \
        using CCstMessage::CCstMessage;                           \
        int Show() override;                                      \
    };
// The numbers have gaps: a message that needs inserts, stored state or a chosen style has a class
// of its own further down. A line here only declares Show, so adding a number also means defining
// Show for it, or the virtual function stays undefined at link time.
KWPF_PLAIN_CST_MESSAGE(31)
KWPF_PLAIN_CST_MESSAGE(44)
KWPF_PLAIN_CST_MESSAGE(50)
KWPF_PLAIN_CST_MESSAGE(51)
KWPF_PLAIN_CST_MESSAGE(68)
KWPF_PLAIN_CST_MESSAGE(70)
KWPF_PLAIN_CST_MESSAGE(75)
KWPF_PLAIN_CST_MESSAGE(76)
KWPF_PLAIN_CST_MESSAGE(78)
KWPF_PLAIN_CST_MESSAGE(79)
KWPF_PLAIN_CST_MESSAGE(80)
KWPF_PLAIN_CST_MESSAGE(81)
KWPF_PLAIN_CST_MESSAGE(87)
KWPF_PLAIN_CST_MESSAGE(104)
KWPF_PLAIN_CST_MESSAGE(106)
KWPF_PLAIN_CST_MESSAGE(107)
KWPF_PLAIN_CST_MESSAGE(108)
KWPF_PLAIN_CST_MESSAGE(109)
KWPF_PLAIN_CST_MESSAGE(110)
KWPF_PLAIN_CST_MESSAGE(111)
KWPF_PLAIN_CST_MESSAGE(112)
KWPF_PLAIN_CST_MESSAGE(113)
KWPF_PLAIN_CST_MESSAGE(114)
KWPF_PLAIN_CST_MESSAGE(115)
KWPF_PLAIN_CST_MESSAGE(116)
KWPF_PLAIN_CST_MESSAGE(117)
#undef KWPF_PLAIN_CST_MESSAGE

// Messages about one feature, shown with Show.
#define KWPF_FEATURE_CST_MESSAGE(N)                                                         \
    class CCstMessage_##N : public CCstMessage {                                            \
    public:                                                                                 \
        CCstMessage_##N(IDataMgr* dataMgr, const std::u16string& section, HWND parent,      \
                        const std::string& feature)                                         \
            : CCstMessage(dataMgr, section, parent), feature_(feature) {}                   \
        int Show() override;                                                                \
                                                                                            \
    protected:                                                                              \
        const std::string& feature_;                                                        \
    };
KWPF_FEATURE_CST_MESSAGE(24)
KWPF_FEATURE_CST_MESSAGE(41)
KWPF_FEATURE_CST_MESSAGE(54)
KWPF_FEATURE_CST_MESSAGE(119)
#undef KWPF_FEATURE_CST_MESSAGE

// The range title of a text box outside its limits.
class CCstMessage_01 : public CCstMessage {
public:
    using CCstMessage::CCstMessage;
    // The title is shown cut before its own "[min～max]" range, its first line feed a blank.
    virtual int ShowFor(const std::u16string& title, const std::u16string& minText, const std::u16string& maxText);
};

// The feature is fixed at construction, the text comes with the call to ShowFor. ShowFor has a
// signature that differs from class to class in this header, so callers work with the concrete
// class, not with a CCstMessage pointer.
class CCstMessage_05 : public CCstMessage {
public:
    // Keeps a reference to feature, not a copy: the string passed in must outlive the message
    // object. A string literal would bind to a temporary that is gone once the construction
    // expression ends.
    CCstMessage_05(IDataMgr* dataMgr, const std::u16string& section, HWND parent, const std::string& feature)
        : CCstMessage(dataMgr, section, parent), feature_(feature) {}
    virtual int ShowFor(const std::u16string& text);

private:
    // A const reference also makes the object non-assignable, so a message is built for one
    // feature and cannot be switched to another.
    const std::string& feature_;
};

// The change is not allowed: the settings that forbid it, each once.
class CCstMessage_07 : public CCstMessage {
public:
    using CCstMessage::CCstMessage;
    // The same virtual carries different lists: here the third argument holds the triggers, while
    // CCstMessage_16 takes the solutions in that place. The caller must pass the list that fits
    // the message it has created.
    bool ConfirmConstraintChange(const std::string& feature, const std::string& value,
                                 const std::vector<CstKindRecord>& triggers) override;
};

// Derived from CCstMessage directly, not from CCstMessage_07, so nothing changed in that class
// reaches this one.
class CCstMessage_07_forNullUserID : public CCstMessage {
public:
    using CCstMessage::CCstMessage;
    // Takes no trigger list, unlike ConfirmConstraintChange of CCstMessage_07, and is not an
    // override of it; a caller that goes through ConfirmConstraintChange does not arrive here.
    virtual bool ShowFor(const std::string& feature, const std::string& value);
};

// The selection question: the settings that ask for the change and the consequences.
class CCstMessage_08 : public CCstMessage {
public:
    // The style defaults to a yes/no box and can be replaced per object. Derived classes take this
    // constructor over with a using declaration, so a change of its parameters or default reaches
    // CCstMessage_08_WithCheck and CCstMessage_118 too.
    CCstMessage_08(IDataMgr* dataMgr, const std::u16string& section, HWND parent, UINT style = kMsgStyleYesNo)
        : CCstMessage(dataMgr, section, parent), style_(style) {}
    // False, showing nothing, when the requested setting cannot be displayed.
    virtual bool AskSelection(const std::string& feature, const std::string& value,
                              const std::vector<CstKindRecord>& triggers, const std::vector<CstKindRecord>& solutions);
    // A step of its own so that a derived class can change how a prepared box is shown without
    // repeating AskSelection. CCstMessage_08_WithCheck overrides it for its check box.
    virtual int ShowMessage(CMessage& box);

protected:
    // Protected, not private, so that the derived selection questions can read the style when they
    // show the box themselves.
    UINT style_;
};

// The selection question with a check box that turns such questions off ("WarningDisplaying").
class CCstMessage_08_WithCheck : public CCstMessage_08 {
public:
    using CCstMessage_08::CCstMessage_08;
    // Overrides the hook that turns a feature into the name the user reads; the result is handed
    // back through out.
    void GetFeatureDisplayName(const std::string& feature, std::u16string& out) override;
    // Replaces the display step of CCstMessage_08 while AskSelection stays inherited, so both
    // classes gather triggers and solutions in the same way.
    int ShowMessage(CMessage& box) override;
};

// Splits its input in two: the insert and the style are set at construction, the caption and text
// ids are chosen per call, so one object can show several texts with the same insert.
class CCstMessage_10 : public CCstMessage {
public:
    // The insert is held by reference and must stay alive until the last ShowFor; the style is
    // copied and defaults to a warning box.
    CCstMessage_10(IDataMgr* dataMgr, const std::u16string& section, HWND parent, const std::u16string& insert,
                   UINT style = kMsgStyleWarning)
        : CCstMessage(dataMgr, section, parent), insert_(insert), style_(style) {}
    virtual int ShowFor(UINT caption, UINT text);

private:
    const std::u16string& insert_;
    UINT style_;
};

// The list of settings that a change brings about.
class CCstMessage_16 : public CCstMessage {
public:
    // The list is copied, so the caller's vector, or the temporary empty one made by the default
    // argument, may go away after construction. Without a list the object starts with no pairs,
    // which suits callers that pass theirs to ShowFor or ConfirmConstraintChange.
    CCstMessage_16(IDataMgr* dataMgr, const std::u16string& section, HWND parent,
                   const std::vector<CstKindRecord>& pairs = {})
        : CCstMessage(dataMgr, section, parent), pairs_(pairs) {}
    int Show() override;
    // Lists every solution except the requested change itself; always true.
    bool ConfirmConstraintChange(const std::string& feature, const std::string& value,
                                 const std::vector<CstKindRecord>& solutions) override;
    void GetFeatureDisplayName(const std::string& feature, std::u16string& out) override;
    // Takes its own list as an argument, next to the one stored by the constructor, together with
    // the caption and text to show it under.
    virtual int ShowFor(UINT caption, UINT text, const std::vector<CstKindRecord>& pairs);

private:
    // Holds whole records by value, unlike the feature references in other messages, because the
    // default argument of the constructor is a temporary.
    std::vector<CstKindRecord> pairs_;
};

// Message 24 with the display name variant of a control.
class CCstMessage_24_forRetrieveDocName : public CCstMessage_24 {
public:
    // The two strings have different lifetimes: the base class keeps feature as a reference, so it
    // must outlive the object, while controlName is copied here and need not.
    CCstMessage_24_forRetrieveDocName(IDataMgr* dataMgr, const std::u16string& section, HWND parent,
                                      const std::string& feature, const std::string& controlName)
        : CCstMessage_24(dataMgr, section, parent, feature), controlName_(controlName) {}
    // Only the name lookup differs from CCstMessage_24; Show is inherited, so a change to the
    // message itself belongs in the base class.
    void GetFeatureDisplayName(const std::string& feature, std::u16string& out) override;

private:
    std::string controlName_;
};

// Nothing is stored in the class: feature, value and pairs all come with the call, so one object
// can serve several settings in turn.
class CCstMessage_25 : public CCstMessage {
public:
    using CCstMessage::CCstMessage;
    // 0 without a box when the setting cannot be displayed.
    virtual int ShowFor(UINT caption, UINT text, const std::string& feature, const std::string& value,
                        const std::vector<CstKindRecord>& pairs);
    // The variant without caption and text arguments, for callers that have no ids of their own to
    // pass.
    virtual int ShowDefault(const std::string& feature, const std::string& value,
                            const std::vector<CstKindRecord>& pairs);
};

// Messages that show another message over a context of their own.
class CCstMessage_OwnContext : public CCstMessage {
public:
    // Takes two contexts: the first three arguments go to CCstMessage, the last three are kept for
    // the message shown on top. Both have the same types in the same order, so swapping them
    // compiles without a warning.
    CCstMessage_OwnContext(IDataMgr* dataMgr, const std::u16string& section, HWND parent, IDataMgr* ownDataMgr,
                           const std::u16string& ownSection, HWND ownParent)
        : CCstMessage(dataMgr, section, parent), ownDataMgr_(ownDataMgr), ownSection_(ownSection),
          ownParent_(ownParent) {}

protected:
    // A plain pointer that this class does not release; the data manager must stay valid as long
    // as the message may be shown. The section beside it is a copy and has no such need.
    IDataMgr* ownDataMgr_;
    std::u16string ownSection_;
    HWND ownParent_;
};

// Built with the six constructor arguments of CCstMessage_OwnContext, so both contexts must be at
// hand even though ShowFor takes just the setting and its pairs.
class CCstMessage_26 : public CCstMessage_OwnContext {
public:
    using CCstMessage_OwnContext::CCstMessage_OwnContext;
    virtual int ShowFor(const std::string& feature, const std::string& value, const std::vector<CstKindRecord>& pairs);
};

class CCstMessage_29 : public CCstMessage {
public:
    // Mixed lifetimes: feature is held by reference and must outlive the object, number is copied.
    CCstMessage_29(IDataMgr* dataMgr, const std::u16string& section, HWND parent, const std::string& feature,
                   int number)
        : CCstMessage(dataMgr, section, parent), feature_(feature), number_(number) {}
    int Show() override;

private:
    const std::string& feature_;
    int number_;
};

// Messages about one feature and a text.
#define KWPF_FEATURE_TEXT_CST_MESSAGE(N, OPERATIONS)                                        \
    class CCstMessage_##N : public CCstMessage {                                            \
    public:                                                                                 \
        CCstMessage_##N(IDataMgr* dataMgr, const std::u16string& section, HWND parent,      \
                        const std::string& feature, const std::u16string& text)             \
            : CCstMessage(dataMgr, section, parent), feature_(feature), text_(text) {}      \
        OPERATIONS                                                                          \
    private:                                                                                \
        const std::string& feature_;                                                        \
        std::u16string text_;                                                               \
    };
// OPERATIONS is a macro argument, so a declaration passed here must have no comma outside
// parentheses, or the preprocessor splits it. The numbers differ in entry point: 30 and 57 are
// shown with Show, 59 to 61 with ConfirmSettings. The feature is held by reference, the text is
// copied.
KWPF_FEATURE_TEXT_CST_MESSAGE(30, int Show() override;)
KWPF_FEATURE_TEXT_CST_MESSAGE(57, int Show() override;)
KWPF_FEATURE_TEXT_CST_MESSAGE(59, bool ConfirmSettings(const std::vector<CstKindRecord>& records) override;)
KWPF_FEATURE_TEXT_CST_MESSAGE(60, bool ConfirmSettings(const std::vector<CstKindRecord>& records) override;)
KWPF_FEATURE_TEXT_CST_MESSAGE(61, bool ConfirmSettings(const std::vector<CstKindRecord>& records) override;)
#undef KWPF_FEATURE_TEXT_CST_MESSAGE

class CCstMessage_32 : public CCstMessage {
public:
    using CCstMessage::CCstMessage;
    virtual int ShowFor(UINT caption, UINT text);
};

// Like CCstMessage_26 it carries a second context, but its ShowFor takes only a list of pairs and
// no single feature and value.
class CCstMessage_34 : public CCstMessage_OwnContext {
public:
    using CCstMessage_OwnContext::CCstMessage_OwnContext;
    virtual int ShowFor(const std::vector<CstKindRecord>& pairs);
};

class CCstMessage_35 : public CCstMessage_OwnContext {
public:
    using CCstMessage_OwnContext::CCstMessage_OwnContext;
    virtual int ShowFor(const std::vector<CstKindRecord>& pairs);
};

// Has two ways in: Show needs no argument beyond the feature given at construction, ShowFor lets
// the caller supply the insert text instead.
class CCstMessage_36 : public CCstMessage {
public:
    // Keeps a reference to feature, which must therefore stay alive and unchanged in meaning until
    // the message has been shown.
    CCstMessage_36(IDataMgr* dataMgr, const std::u16string& section, HWND parent, const std::string& feature)
        : CCstMessage(dataMgr, section, parent), feature_(feature) {}
    // Shows the current value of the feature.
    int Show() override;
    virtual int ShowFor(const std::u16string& insert);

private:
    const std::string& feature_;
};

// Stateless: feature and value arrive with the call, and the answer is a bool, not the int box
// result that Show returns.
class CCstMessage_42_forNullMailboxNumber : public CCstMessage {
public:
    using CCstMessage::CCstMessage;
    virtual bool ShowFor(const std::string& feature, const std::string& value);
};

class CCstMessage_42_forNullDocName : public CCstMessage {
public:
    using CCstMessage::CCstMessage;
    // The caller picks the string id, so the same class serves several wordings about one feature.
    virtual bool ShowFor(UINT stringId, const std::string& feature);
};

// Declared in the same shape as the classes made by KWPF_PLAIN_CST_MESSAGE but kept apart from
// them, so do not take over for it what is said there about inserts and style.
class CCstMessage_48 : public CCstMessage {
public:
    using CCstMessage::CCstMessage;
    int Show() override;
};

class CCstMessage_55 : public CCstMessage {
public:
    using CCstMessage::CCstMessage;
    virtual int ShowFor(const std::string& feature, int number);
};

// Takes two texts of the same type; their order in the call matters and the compiler cannot check
// it.
class CCstMessage_86 : public CCstMessage {
public:
    using CCstMessage::CCstMessage;
    virtual int ShowFor(const std::string& feature, const std::u16string& first, const std::u16string& second);
};

// The feature is bound by reference at construction and must outlive the object; caption and text
// are chosen on each ShowFor.
class CCstMessage_90 : public CCstMessage {
public:
    CCstMessage_90(IDataMgr* dataMgr, const std::u16string& section, HWND parent, const std::string& feature)
        : CCstMessage(dataMgr, section, parent), feature_(feature) {}
    virtual int ShowFor(UINT caption, UINT text);

private:
    const std::string& feature_;
};

// Caption and text given by the caller, no inserts.
class CCstMessage_94 : public CCstMessage {
public:
    using CCstMessage::CCstMessage;
    virtual int ShowFor(UINT caption, UINT text);
};

class CCstMessage_96 : public CCstMessage {
public:
    using CCstMessage::CCstMessage;
    virtual int ShowFor(const std::string& feature);
};

// Differs from CCstMessage_94 by the insert, which is passed per call and so needs no lifetime
// beyond it.
class CCstMessage_97 : public CCstMessage {
public:
    using CCstMessage::CCstMessage;
    virtual int ShowFor(UINT caption, UINT text, const std::u16string& insert);
};

class CCstMessage_98 : public CCstMessage {
public:
    using CCstMessage::CCstMessage;
    virtual int ShowFor(const std::u16string& insert);
};

// The number of shared custom forms is at its limit.
class CCstMessage_99 : public CCstMessage {
public:
    using CCstMessage::CCstMessage;
    // Overrides the common confirmation entry point, so this limit message can be used wherever a
    // CCstMessage is asked to confirm a change.
    bool ConfirmConstraintChange(const std::string& feature, const std::string& value,
                                 const std::vector<CstKindRecord>& records) override;
};

// The number of custom forms of the chosen sharing is at its limit.
class CCstMessage_100 : public CCstMessage {
public:
    using CCstMessage::CCstMessage;
    bool ConfirmConstraintChange(const std::string& feature, const std::string& value,
                                 const std::vector<CstKindRecord>& records) override;
};

class CCstMessage_102 : public CCstMessage {
public:
    using CCstMessage::CCstMessage;
    virtual int ShowFor(UINT caption, UINT text);
};

// The perfect-binding selection question.
class CCstMessage_118 : public CCstMessage_08_WithCheck {
public:
    using CCstMessage_08_WithCheck::CCstMessage_08_WithCheck;
    // Replaces the whole question of CCstMessage_08, while the check box display and the feature
    // names still come from CCstMessage_08_WithCheck.
    bool AskSelection(const std::string& feature, const std::string& value, const std::vector<CstKindRecord>& triggers,
                      const std::vector<CstKindRecord>& records) override;
};

// The counterpart of CCstMessage_24_forRetrieveDocName for message 119: only the name lookup is
// replaced, Show stays that of the base class.
class CCstMessage_119_forRetrieveDocName : public CCstMessage_119 {
public:
    // The feature goes to the base class, which keeps a reference to it, so it must outlive this
    // object; the control name is copied.
    CCstMessage_119_forRetrieveDocName(IDataMgr* dataMgr, const std::u16string& section, HWND parent,
                                       const std::string& feature, const std::string& controlName)
        : CCstMessage_119(dataMgr, section, parent, feature), controlName_(controlName) {}
    void GetFeatureDisplayName(const std::string& feature, std::u16string& out) override;

private:
    std::string controlName_;
};

}  // namespace Kwpf
