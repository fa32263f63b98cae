// Message boxes of the numbered messages, the shared display texts of settings and the message
// factory of the constraint actions.
#include "constraints/cstmessage.h"

#include <new>

#include "base/localetext.h"
#include "base/strutil.h"
#include "constraints/cstmessages.h"
#include "model/datamgr.h"

namespace Kwpf {

namespace {

// Insert numbers a text may name; unused ones read as empty texts, so that a resource string
// naming more inserts than its caller gives never reads beyond the arguments.
constexpr size_t kMaxInserts = 99;

// Expands %1, %2 and so on in one line through FormatMessageW. A line without inserts is returned
// untouched, so percent signs in it stay as written. With the text "%1: %2" and the single insert
// "Paper" the result is "Paper: ", because the second argument points at kEmpty.
std::u16string FormatLine(const CMessage::Line& line) {
    if (line.inserts.empty()) {
        return line.text;
    }
    static const char16_t kEmpty[] = u"";
    // The array holds bare pointers into line.inserts, which stay valid because line outlives the
    // call. It is filled to its full size first, so an insert number without a text still has a
    // readable string behind it.
    std::vector<DWORD_PTR> args(kMaxInserts, reinterpret_cast<DWORD_PTR>(kEmpty));
    for (size_t i = 0; i < line.inserts.size() && i < kMaxInserts; ++i) {
        args[i] = reinterpret_cast<DWORD_PTR>(line.inserts[i].c_str());
    }
    LPWSTR buffer = nullptr;
    // FormatMessageW returns 0 both for an error and for an empty result. Clearing the error code
    // first lets the check below tell the two apart instead of reading a code left by an earlier
    // call.
    SetLastError(ERROR_SUCCESS);
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the function expects the address of the pointer in place
    // of a buffer, and with FORMAT_MESSAGE_ARGUMENT_ARRAY an array of DWORD_PTR in place of a
    // va_list; hence the two casts.
    const DWORD written =
        FormatMessageW(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_ARGUMENT_ARRAY,
                       line.text.c_str(), 0, 0, reinterpret_cast<LPWSTR>(&buffer), 0,
                       reinterpret_cast<va_list*>(args.data()));
    if (written == 0 || !buffer) {
        if (buffer) {
            LocalFree(buffer);
        }
        // A text that formats to nothing is empty; a broken one is shown as it stands.
        return GetLastError() == ERROR_SUCCESS ? std::u16string() : line.text;
    }
    // The returned length leaves out the terminating null, so it fits the string constructor. The
    // copy must be made before LocalFree releases the system's buffer.
    std::u16string text(buffer, written);
    LocalFree(buffer);
    return text;
}

}  // namespace

// Cancel, No and 0 count as a refusal; 0 is what MessageBoxW returns on failure and what the base
// CCstMessage::Show returns.
bool IsMessageAccepted(int button) { return button == IDOK || button == IDYES; }

// ---- CMessage ----

CMessage::CMessage(IDataMgr* dataMgr, const std::u16string& stringSection, HWND owner, UINT style)
    : dataMgr_(dataMgr), stringSection_(stringSection), owner_(owner), style_(style) {}

CMessage::~CMessage() = default;

void CMessage::SetCaption(const std::u16string& text) { caption_ = text; }

// Replaces the caption even when nothing could be loaded, so a text given earlier to SetCaption
// does not survive this call.
void CMessage::LoadCaption(UINT id) {
    std::u16string text;
    if (dataMgr_) {
        dataMgr_->LoadStringFromDlls(stringSection_, id, text);
    }
    caption_ = text;
}

// Keeps copies and formats nothing yet; the inserts are put in when AssembleText runs, so lines
// appear in the order in which they were added.
void CMessage::AddText(const std::u16string& text, const std::vector<std::u16string>& inserts) {
    lines_.push_back(Line{text, inserts});
}

void CMessage::AddTextById(UINT id, const std::vector<std::u16string>& inserts) {
    std::u16string text;
    if (dataMgr_) {
        dataMgr_->LoadStringFromDlls(stringSection_, id, text);
    }
    AddText(text, inserts);
}

// Line breaks between the lines have to come from the texts themselves. The stored lines are not
// changed, so the text can be assembled again.
std::u16string CMessage::AssembleText() const {
    std::u16string text;
    for (const Line& line : lines_) {
        text += FormatLine(line);
    }
    return text;
}

int CMessage::Show() { return MessageBoxW(owner_, AssembleText().c_str(), caption_.c_str(), style_); }

// A result equal to defaultResult can mean that no box appeared. A caller that must know the
// difference should pass a value that none of the buttons in style_ returns.
int CMessage::ShowWithCheck(int defaultResult, const std::u16string& valueName) {
    const std::u16string text = AssembleText() + u"\n";
    return SHMessageBoxCheckW(owner_, text.c_str(), caption_.c_str(), style_, defaultResult, valueName.c_str());
}

// ---- CCstMessage ----

CCstMessage::CCstMessage(IDataMgr* dataMgr, const std::u16string& stringSection, HWND parent)
    : dataMgr_(dataMgr), stringSection_(stringSection), parent_(parent) {}

CCstMessage::~CCstMessage() = default;

// The 0 is no button, so IsMessageAccepted rejects it, whereas the two Confirm methods below
// accept. Code that uses the plain message must go by the Confirm result, not by Show.
int CCstMessage::Show() { return 0; }

bool CCstMessage::ConfirmSettings(const std::vector<CstKindRecord>&) { return true; }

bool CCstMessage::ConfirmConstraintChange(const std::string&, const std::string&, const std::vector<CstKindRecord>&) {
    return true;
}

// Pushes the name first and the value second, so the vector can serve directly as %1 and %2 of a
// line. The checks that can fail come before the first push, which keeps out unchanged on false.
bool CCstMessage::GetSettingDisplayText(const std::string& feature, const std::string& value,
                                        std::vector<std::u16string>& out) {
    if (!dataMgr_) {
        return false;
    }
    std::u16string name;
    // A virtual call: a derived message can show another name for the setting while the value
    // below is still looked up under the original feature.
    GetFeatureDisplayName(feature, name);
    name = TruncateAtPlaceholder(name);
    if (name.empty()) {
        return false;
    }
    // The list of hidden features is evaluated only when the data manager has a constraint
    // handler; otherwise nothing is hidden. Entries must equal the feature name exactly.
    if (dataMgr_->GetCstHandler()) {
        std::vector<std::string> hidden;
        if (dataMgr_->EvaluateMacro("@CM_NoConstraintMessageFeatures", "", hidden)) {
            for (const std::string& entry : hidden) {
                if (entry == feature) {
                    return false;
                }
            }
        }
    }
    std::u16string valueText;
    // For the watermark name the value argument only decides between the branches: empty shows the
    // "None" option of "Watermark", anything else the text that the data manager gives for
    // "wmName".
    if (feature == "wmName") {
        if (value.empty()) {
            dataMgr_->GetOptionDisplayNameW("Watermark", "None", valueText);
        } else {
            dataMgr_->GetOptionW("wmName", valueText);
        }
    } else if (feature == "HFUserNamePosition" || feature == "HFUserIDPosition" || feature == "HFDocNamePosition" ||
               feature == "HFPageNumberPosition" || feature == "HFDatePosition" || feature == "HFTimePosition") {
        // An empty position has no option name of its own to look up, so these six features borrow
        // the "Off" text of "HFUserIDToPrint".
        if (value.empty()) {
            dataMgr_->GetOptionDisplayNameW("HFUserIDToPrint", "Off", valueText);
        } else {
            dataMgr_->GetOptionDisplayNameW(feature, value, valueText);
        }
    } else if (feature == "HFFont") {
        valueText = Utf8ToWString(value);
    } else if (!dataMgr_->GetOptionDisplayNameW(feature, value, valueText)) {
        // A number such as the copy count has no option names: the value itself is what the
        // user typed and sees.
        valueText = Utf8ToWString(value);
    }
    valueText = SelectTextVariant(std::string(), valueText);
    out.push_back(StripAccelerators(name));
    out.push_back(StripAccelerators(valueText));
    return true;
}

void CCstMessage::GetFeatureDisplayName(const std::string& feature, std::u16string& out) {
    out = DisplayNameVariant(feature, std::string());
}

// The two limits are handled differently when absent: min always gets a text, while max keeps what
// the caller put in. Callers that ignore the result therefore start with an empty max.
bool CCstMessage::GetLengthLimits(const std::string& feature, std::u16string& min, std::u16string& max) {
    if (!dataMgr_) {
        min = u'0';
        return false;
    }
    std::vector<std::string> values;
    if (dataMgr_->GetFeatureAttributeList(feature, "*MinLength:", values) == S_OK && !values.empty()) {
        min = Utf8ToWString(values.front());
    } else {
        min = u'0';
    }
    // The list is used twice; without clearing it, a leftover minimum could be taken for the
    // maximum.
    values.clear();
    if (dataMgr_->GetFeatureAttributeList(feature, "*MaxLength:", values) == S_OK && !values.empty()) {
        max = Utf8ToWString(values.front());
        return true;
    }
    return false;
}

IDataMgr* CCstMessage::GetDataMgr() { return dataMgr_; }

const std::u16string& CCstMessage::GetStringSection() { return stringSection_; }

HWND CCstMessage::GetParentWindow() { return parent_; }

int CCstMessage::ShowPlain(UINT caption, UINT text, UINT style) {
    CMessage box = MakeBox(style);
    box.LoadCaption(caption);
    box.AddTextById(text, {});
    return box.Show();
}

// Records that cannot be displayed are skipped without a gap. The inserts are created anew for
// each record because GetSettingDisplayText appends; a shared vector would keep showing the first
// record as %1 and %2.
void CCstMessage::AddSettingLines(CMessage& box, UINT id, const std::vector<CstKindRecord>& records) {
    for (const CstKindRecord& record : records) {
        std::vector<std::u16string> inserts;
        if (GetSettingDisplayText(record.feature, record.value, inserts)) {
            box.AddTextById(id, inserts);
        }
    }
}

std::u16string CCstMessage::LoadText(UINT id) {
    std::u16string text;
    if (dataMgr_) {
        dataMgr_->LoadStringFromDlls(stringSection_, id, text);
    }
    return text;
}

std::u16string CCstMessage::DisplayNameVariant(const std::string& feature, const std::string& key) {
    std::u16string name;
    if (dataMgr_) {
        dataMgr_->GetFeatureDisplayNameW(feature, name);
    }
    return StripAccelerators(SelectTextVariant(key, name));
}

// Integer division rounds down: "31" gives "15" and "32" gives "16". A text without a leading
// number, such as an empty maximum, gives "0".
std::u16string CCstMessage::HalfOf(const std::u16string& max) {
    const long value = std::strtol(WStringToUtf8(max).c_str(), nullptr, 10);
    return Utf8ToWString(std::to_string(value / 2));
}

// ---- CCstMessageCreator ----

CCstMessageCreator::CCstMessageCreator(IDataMgr* dataMgr, const std::u16string& stringSection, HWND parent)
    : dataMgr_(dataMgr), stringSection_(stringSection), parent_(parent) {}

CCstMessageCreator::~CCstMessageCreator() = default;

// The name must match exactly. An unknown name still yields an object, never null, and as with
// CreateByType the caller has to delete it.
CCstMessage* CCstMessageCreator::CreateByName(const std::string& name) {
    if (name == "WARNING_113") {
        return new CCstMessage_113(dataMgr_, stringSection_, parent_);
    }
    if (name == "WARNING_115") {
        return new CCstMessage_115(dataMgr_, stringSection_, parent_);
    }
    return new CCstMessage(dataMgr_, stringSection_, parent_);
}

// The name plays no part in the choice. Selection and selection change both ask with Yes and No;
// they differ in that the second can be turned off by the user.
CCstMessage* CCstMessageCreator::CreateByType(int kind, const std::string&) {
    switch (kind) {
    case CAK_NOTALLOW: return new CCstMessage_07(dataMgr_, stringSection_, parent_);
    case CAK_SELECTION: return new CCstMessage_08(dataMgr_, stringSection_, parent_, kMsgStyleYesNo);
    case CAK_SELECTIONCHANGE: return new CCstMessage_08_WithCheck(dataMgr_, stringSection_, parent_, kMsgStyleYesNo);
    case CAK_CHANGE: return new CCstMessage_16(dataMgr_, stringSection_, parent_);
    default: return new CCstMessage(dataMgr_, stringSection_, parent_);
    }
}

}  // namespace Kwpf
