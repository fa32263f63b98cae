// The start-of-job checks and prompts: the job type, fax control text, secure and sample print,
// the outside authentication prompt and the user-details dialog of the accounting, the mailbox,
// form and billing checks, and the notice of a form job on a shared network queue.
#include <cstring>
#include <memory>

#include <win/activewindow.h>

#include "base/localetext.h"
#include "base/spoolinfo.h"
#include "base/strutil.h"
#include "bindings/dfaxproxy.h"
#include "bindings/printerdll.h"
#include "constraints/csthandler.h"
#include "constraints/cstmessages.h"
#include "controls/settingvalue.h"
#include "description/description.h"
#include "description/layoutindex.h"
#include "description/preconfig.h"
#include "description/resourceaccess.h"
#include "dialogs/dspcreator.h"
#include "dialogs/dspdlg.h"
#include "dialogs/uicommands.h"
#include "docevents/authprompt.h"
#include "docevents/checkcontext.h"
#include "docevents/docevent.h"
#include "model/accountingprobe.h"
#include "model/customization.h"
#include "model/datamgr.h"
#include "model/mgradapters.h"
#include "uihost/callercontext.h"
#include "uihost/hostpath.h"
#include "uihost/uiinfo.h"

namespace Kwpf {

namespace {

// The text is emptied before the call, so nothing from an earlier read can survive in it. Several
// callers ignore the return value and simply compare the text afterwards.
bool Read(IDeviceModelMgr& manager, const char* feature, std::string& value) {
    value.clear();
    return SUCCEEDED(manager.GetOptionString(feature, value));
}

// A setting that can't be read counts as different from the expected value, so an unreadable
// "HardDisk" is treated just like one that is not "True".
bool Reads(IDeviceModelMgr& manager, const char* feature, const char* expected) {
    std::string value;
    return Read(manager, feature, value) && value == expected;
}

// A failed read and an empty setting look the same here. Where the two must be told apart, as in
// CheckSecurePrint, GetOptionW is called directly.
std::u16string ReadW(IDeviceModelMgr& manager, const std::string& feature) {
    std::u16string value;
    if (FAILED(manager.GetOptionW(feature, value))) value.clear();
    return value;
}

// "_Admin" in administrator mode, "_User" otherwise.
std::string AccountSuffix(IDeviceModelMgr& manager) {
    // An unreadable mode also ends in "_User", because Reads answers false for it.
    return Reads(manager, "AccountMode", "Administrator") ? "_Admin" : "_User";
}

// The leading decimal number of a text; 0 when there is none.
int LeadingNumber(const std::string& text) {
    int value = 0;
    for (char c : text) {
        // The size test stops the loop before the number can overflow an int: "1234567" ends as
        // 123456, since that already exceeds 100000 when the 7 is reached. A text such as "4-8"
        // gives 4.
        if (c < '0' || c > '9' || value > 100000) break;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Both output parameters are filled whatever the answer, so the caller can name the setting and
// the length in its message. With "4" as the minimum, a three-character password is too short. A
// minimum without a leading number becomes 0, and then no password is too short.
bool IsBillingPasswordTooShort(IDeviceModelMgr& manager, std::string& feature, int& minimum) {
    feature = "BillingIDPassword" + AccountSuffix(manager);
    const std::u16string password = ReadW(manager, feature);
    std::string digits;
    Read(manager, "MinDigitPasscode", digits);
    minimum = LeadingNumber(digits);
    return static_cast<int>(password.size()) < minimum;
}



}  // namespace

// ---- Check context ---------------------------------------------------------------------------------

std::u16string StringSection(IDataMgr* dataMgr) {
    std::u16string section;
    if (dataMgr && !dataMgr->GetResourceSection("String", section)) section.clear();
    return section;
}

// Only the sources are stored here; the interpreters are built at first use. Dropping the old ones
// makes the next call build against the new sources. root_ goes before access_ because it was
// given a raw pointer to it.
bool CLazyLayoutHandler::Init(CDeviceDescription_PlugIn* description, ICurrentOptionSource* settings) {
    description_ = description;
    settings_ = settings;
    layout_.reset();
    root_.reset();
    access_.reset();
    return true;
}

// Built on first use and kept until the next Init. access_ must exist first and outlive root_,
// which is handed its bare pointer.
CRootInterpreter& CLazyLayoutHandler::Root() {
    if (!root_) {
        access_ = std::make_unique<CDXDLayoutAccess>(description_);
        root_ = std::make_unique<CRootInterpreter>(access_.get(), settings_);
    }
    return *root_;
}

// Built separately from Root(), so a question about resource DLLs does not cost a layout handler.
// The new handler is stored in layout_ only after its Init has run.
ILayoutHandler& CLazyLayoutHandler::Layout() {
    if (!layout_) {
        auto layout = std::make_unique<CLayoutHandler>();
        layout->Init(description_, settings_);
        layout_ = std::move(layout);
    }
    return *layout_;
}

// The two resource DLL questions go to the root interpreter and the remaining forwards go to the
// layout handler. Whichever of these calls comes first pays for building its target.
bool CLazyLayoutHandler::EnumResourceDlls(std::list<std::string>& names) { return Root().EnumResourceDlls(names); }
bool CLazyLayoutHandler::GetDefaultResourceDll(const std::string& kind, std::u16string& dllList) {
    return Root().GetDefaultResourceDll(kind, dllList);
}
bool CLazyLayoutHandler::EnumTopLevels(const std::string& root, std::list<std::string>& names) {
    return Layout().EnumTopLevels(root, names);
}
bool CLazyLayoutHandler::EnumTabs(const std::string& root, std::list<std::string>& names) {
    return Layout().EnumTabs(root, names);
}
bool CLazyLayoutHandler::EnumLayoutUnique(const std::string& name, std::list<std::string>& names, bool unique) {
    return Layout().EnumLayoutUnique(name, names, unique);
}
bool CLazyLayoutHandler::EnumLayout(const std::string& name, std::list<std::string>& names, bool ordered) {
    return Layout().EnumLayout(name, names, ordered);
}
bool CLazyLayoutHandler::GetResource(const std::string& name, const std::string& attribute, std::u16string& library,
                                     DWORD& number) {
    return Layout().GetResource(name, attribute, library, number);
}
bool CLazyLayoutHandler::GetFeature(const std::string& name, std::string& feature) {
    return Layout().GetFeature(name, feature);
}
bool CLazyLayoutHandler::GetFeatures(const std::string& name, std::vector<std::string>& features) {
    return Layout().GetFeatures(name, features);
}
DWORD CLazyLayoutHandler::GetLayoutTypeID(const std::string& name) { return Layout().GetLayoutTypeID(name); }
std::string CLazyLayoutHandler::GetLayoutAttrID(const std::string& keyword, const std::string& name) {
    return Layout().GetLayoutAttrID(keyword, name);
}
DWORD CLazyLayoutHandler::GetLayoutLevel(const std::string& name) { return Layout().GetLayoutLevel(name); }

// data_ receives bare pointers to members of this context, so the context has to outlive every
// dialog or message that works on data_. Without a description, data_ gets no layout or resource
// handler, which is the case Section() tests for. The parent is the calling thread's active window
// and may be null.
CCheckContext::CCheckContext(CDeviceModelMgr& manager, CDeviceDescription_PlugIn* description)
    : options_(&manager), layout_(description, &options_), parent_(GetActiveWindow()) {
    data_.SetDeviceModelMgr(&manager);
    if (description) {
        data_.SetLayoutHandler(&layout_);
        resources_ = std::make_unique<CResourceHandler>(description->GetBaseFolder());
        data_.SetResourceHandler(resources_.get());
        data_.SetDeviceDescription(description);
    }
}

const std::u16string& CCheckContext::Section() {
    // A flag marks the section as read, rather than the text being non-empty, so that an empty
    // result is not looked up again for each message.
    if (!sectionRead_) {
        section_ = data_.GetLayoutHandler() ? StringSection(&data_) : std::u16string();
        sectionRead_ = true;
    }
    return section_;
}

// ---- Shared helpers ------------------------------------------------------------------------------

bool IsAccountPopupNeeded(IDeviceModelMgr* manager, const std::string& jobType) {
    // The tests run from general to special: the popup must be "On" for the current account mode,
    // then the combinations with nothing to ask for are ruled out.
    if (!manager) return false;
    std::string mode, popup;
    if (!Read(*manager, "AccountMode", mode)) return false;
    if (!Read(*manager, mode == "Administrator" ? "AccountPopup_Admin" : "AccountPopup_User", popup)) return false;
    if (popup != "On") return false;
    std::string selection, accounting;
    Read(*manager, "AccountIDSelection", selection);
    Read(*manager, "SelectAccountingID", accounting);
    // With "UserID_AccountID" and accounting "None" there is no prompt for any job type. With
    // "BillingID" and "None", a normal print still prompts, while a fax is turned away by the next
    // test.
    if (selection == "UserID_AccountID" && accounting == "None") return false;
    if (jobType == "Fax" && selection == "BillingID") return false;
    // What is left for a fax depends on the accounting choice alone: "AccountID" prompts, "None"
    // does not.
    if (jobType == "Fax") return accounting != "None";
    return true;
}

int ShowEnterUserDetailsDialog(IDataMgr* dataMgr, HWND parent) {
    if (!dataMgr) return IDCANCEL;
    // The device's own dialog writes what is typed into its "_Popup" settings, which the job
    // information takes into the account record as the entries of the account prompt.
    CPrintingUIInfo uiInfo(dataMgr->GetPrinterHandle());
    std::unique_ptr<CDspDlg> dialog(
        CDspCreator::CreateDlg(&uiInfo, dataMgr, 1, "DLG_D030_EnterUserDetails"));
    // Starting from IDCANCEL makes a dialog that could not be created count as cancelled, so it
    // takes the same path, message included.
    LONG_PTR result = IDCANCEL;
    if (dialog) {
        dialog->SetParentWindow(parent);
        result = CUICmd_OpenDlg(dialog.get(), dataMgr).Execute();
        if (result == IDOK && !IsIEProtectedModeProcess()) {
            dataMgr->LoadSettings(dataMgr->GetPrinterHandle(), kStorePrintTime, true, false);
        }
    }
    // Anything but IDOK shows the message and is reported as IDCANCEL, so callers have just two
    // answers to handle. The null data manager above returns without a message, as the message
    // needs one.
    if (result != IDOK) {
        CCstMessage_76 message(dataMgr, StringSection(dataMgr), parent);
        message.Show();
    }
    return result == IDOK ? IDOK : IDCANCEL;
}

namespace {

// A fax job's lines set its own attributes ("@PJL SET ...") or say something to whoever reads
// the job ("@PJL COMMENT ..."). Every other command is refused: a language switch (ENTER) or a
// job boundary (JOB, EOJ) in the header would end or replace the job the driver makes, and the
// rest change the printer's defaults, files or display.
bool IsFaxJobCommand(const std::string& line) {
    static const char* const kAllowed[] = {"SET", "COMMENT"};
    // The prefix must match exactly, but the command word after it may be in either case and
    // follow extra spaces. "@PJL   set X=1" is accepted, with the word starting at index 7; "@pjl
    // SET X=1" is not.
    if (line.compare(0, 5, "@PJL ") != 0) return false;
    const size_t start = line.find_first_not_of(' ', 5);
    if (start == std::string::npos) return false;
    size_t end = line.find(' ', start);
    if (end == std::string::npos) end = line.size();
    // The whole word up to the next space is compared, so "SETUP" does not pass as "SET".
    const std::string word = ToUpperAsciiA(line.substr(start, end - start));
    for (const char* allowed : kAllowed) {
        if (word == allowed) return true;
    }
    return false;
}

}  // namespace

// Lines are judged one by one: a refused line is dropped and its neighbours stay. "@PJL SET
// A=1\r\n@PJL ENTER LANGUAGE=PCL\r\n" comes out as "@PJL SET A=1\n". Kept lines always end in a
// bare newline, even if the last one had none.
std::string FilterFaxControlLines(const std::string& text) {
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        // For a last line without a newline this moves one past the end of the text, which ends
        // the loop.
        at = end + 1;
        // Just one carriage return is taken off, as part of the line ending. Any other stays in
        // the line and makes the control character test refuse it.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!IsFaxJobCommand(line)) continue;
        bool printable = true;
        // The bytes are read as unsigned because a signed char of 0x80 or above would be negative
        // and fall under the 0x20 limit. As it is, accented and multi-byte text is kept, while a
        // tab drops the line.
        for (unsigned char c : line) {
            // Control characters (an escape, a carriage return, a NUL) could end the job
            // header early or start a printer language of their own.
            if (c < 0x20 || c == 0x7F) {
                printable = false;
                break;
            }
        }
        if (printable) out += line + "\n";
    }
    return out;
}

// The file must lie directly in the temporary folder. For the folder "C:\T", the path "C:\T\a.txt"
// passes, but "C:\T\sub\a.txt" fails because its folder part is "C:\T\sub\".
bool IsOneTimeFaxFilePath(const std::u16string& path, const std::u16string& tempFolder) {
    if (tempFolder.empty() || path.size() <= tempFolder.size()) return false;
    std::u16string folder = tempFolder;
    if (folder.back() != u'\\') folder += u'\\';
    const size_t slash = path.find_last_of(u"\\/");
    if (slash == std::u16string::npos) return false;
    const std::u16string name = path.substr(slash + 1);
    // A colon in the name would address an alternate data stream of a file instead of the file
    // itself.
    if (name.empty() || name == u"." || name == u".." || name.find(u':') != std::u16string::npos) return false;
    // The folder parts are compared as text, ignoring case. Nothing is normalised, so the same
    // folder written with forward slashes is refused.
    if (lstrcmpiW(path.substr(0, slash + 1).c_str(), folder.c_str()) != 0) return false;
    // A link (or a temporary folder reached through one) would have another file read as the
    // job's fax lines, and the link deleted in its place.
    if (PathPassesThroughLink(path)) return false;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// ---- Job type ----------------------------------------------------------------------------------------

void CDocEvent::ResolveJobType() {
    // The sources are tried in order of strength. A non-empty enforced value wins and locks the
    // type. Otherwise the condition below reads the setting into type, so the later branches
    // depend on that read. A type locked by customization is kept without looking at the device's
    // equipment.
    jobTypeLocked_ = 0;
    std::string type;
    CPreConfigInfo preConfig(printer_);
    if (preConfig.GetEnforcedValue("JobType", type) && !type.empty()) {
        jobTypeLocked_ = 1;
    } else if (!Read(manager_, "JobType", type)) {
        type = "NormalPrint";
    } else if (CCustomizeInfo(&manager_).IsLocked("JobType")) {
        jobTypeLocked_ = 1;
    } else {
        // Types without a requirement below stay as they are. A "SecurePrint" job is kept with
        // either disk, whereas "SaveToMailBox" with only a RAM disk becomes "NormalPrint".
        bool kept = true;
        if (type == "SaveToMailBox") {
            kept = Reads(manager_, "HardDisk", "True");
        } else if (type == "DelayedPrint" || type == "SamplePrint" || type == "SecurePrint") {
            kept = Reads(manager_, "HardDisk", "True") || Reads(manager_, "RamDisk", "True");
        } else if (type == "Fax") {
            kept = Reads(manager_, "FaxModule", "True") || Reads(manager_, "FaxKit2", "True");
        }
        if (!kept) type = "NormalPrint";
    }
    // The checks that follow read the type from the job information, not from the setting, so this
    // has to run before them.
    jobInfo_.SetStringA(JI_JOB_TYPE, type);
}

// ---- Accounting ------------------------------------------------------------------------------------

bool CDocEvent::TakeOneTimeFaxFile() {
    // True means the fax lines are already in the job information and CheckAccounting skips the
    // fax dialog. Every false return comes before the job information or the file is touched, so
    // the dialog can take over.
    const std::u16string path = ReadW(manager_, "FileNameOneTime");
    if (path.empty()) return false;
    // The setting can come from any program that prints: only a plain file of the user's own
    // temporary folder is read and deleted, never another file the path may name.
    std::u16string temp;
    if (!GetTempFolderPath(temp) || !IsOneTimeFaxFilePath(path, temp)) return false;
    // Opened without following a link at its name: the file read is the one looked at, even
    // when the name is made a link in between.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (!file || file == INVALID_HANDLE_VALUE) return false;
    DWORD high = 0;
    const DWORD size = GetFileSize(file, &high);
    std::string text;
    DWORD read = 0;
    if (high == 0 && size >= 1 && size <= kMaxFaxOneTimeFileSize) {
        text.resize(size);
        if (!ReadFile(file, text.data(), size, &read, nullptr)) read = 0;
    }
    CloseHandle(file);
    // An incomplete read is rejected, since the resized text would still hold zero bytes where
    // data is lacking.
    if (text.empty() || read != size) return false;
    jobInfo_.SetStringA(JI_FAX_LINES, FilterFaxControlLines(text));
    // The file is deleted only once its lines are taken, and after the handle is closed: it was
    // opened without delete sharing, so deleting it earlier would fail. A file whose lines were
    // all filtered out still counts as used.
    DeleteFileW(path.c_str());
    return true;
}

INT CDocEvent::RunFaxDialog(IDataMgr* dataMgr, HWND parent) {
    CPrintingUIInfo uiInfo(manager_.GetPrinterHandle());
    CDFaxHandlerProxy fax(&uiInfo, dataMgr);
    std::string text;
    bool cancelled = false;
    INT result = 0;
    if (IsDeviceAttributeTrue(&manager_, "CapSupport_ENABLE_FAX_COVER_SHEET")) {
        FaxRecipientBlock holder;
        result = fax.StartDocFaxEx(parent, text, &holder, &cancelled);
        // The recipients are taken over only when the dialog succeeds. The block itself is freed
        // on both outcomes.
        if (result == 1) MoveFaxRecipientBlock(&holder, faxData_);
        FreeFaxRecipientBlock(&holder);
    } else {
        result = fax.StartDocFax(parent, text, &cancelled);
    }
    if (result != 1) {
        // The last error lets the caller tell a user's cancel from a real failure, as both return
        // the same value.
        if (cancelled) SetLastError(ERROR_PRINT_CANCELLED);
        return DOCUMENTEVENT_FAILURE;
    }
    if (IsDeviceAttributeTrue(&manager_, "CapSupport_DOCMON")) {
        // The monitor's two lines come first; what follows is the job header's part.
        std::string lines[2];
        // Each pass cuts one line off the front. "A\nB\n@PJL SET X=1" gives "A" and "B" and leaves
        // the "@PJL" line. If the text runs out, the remaining lines are empty.
        for (std::string& line : lines) {
            const size_t end = text.find('\n');
            line = text.substr(0, end);
            text.erase(0, end == std::string::npos ? text.size() : end + 1);
        }
        jobInfo_.SetStringA(JI_FAX_TEXT_LINE1, lines[0]);
        jobInfo_.SetStringA(JI_FAX_TEXT_LINE2, lines[1]);
    }
    // The text is typed by the user through the library: only printable "@PJL" lines reach the
    // job header, as for the one-time file.
    jobInfo_.SetStringA(JI_FAX_LINES, FilterFaxControlLines(text));
    return 1;
}

INT CDocEvent::CheckSecurePrint(IDataMgr* dataMgr, HWND parent) {
    const std::string type = jobInfo_.GetStringA(JI_JOB_TYPE);
    // Both types need a user ID, but only "SecurePrint" goes on to the passcode test further down.
    if (type != "SecurePrint" && type != "SamplePrint") return DOCUMENTEVENT_SUCCESS;
    std::u16string user;
    if (FAILED(manager_.GetOptionW("SecurePrintUserID", user))) return DOCUMENTEVENT_FAILURE;
    if (user.empty()) {
        CCstMessage_107(dataMgr, StringSection(dataMgr), parent).Show();
        return DOCUMENTEVENT_FAILURE;
    }
    if (type != "SecurePrint") return DOCUMENTEVENT_SUCCESS;
    std::u16string passcode;
    if (FAILED(manager_.GetOptionW("SecurePrintPasscode", passcode))) return DOCUMENTEVENT_FAILURE;
    if (static_cast<int>(passcode.size()) >= GetMinPasscodeDigits(dataMgr)) return DOCUMENTEVENT_SUCCESS;
    // A locked type may not be swapped for a normal print, so this message offers no way on and
    // the job stops.
    if (jobTypeLocked_) {
        CCstMessage_79(dataMgr, StringSection(dataMgr), parent).Show();
        return DOCUMENTEVENT_FAILURE;
    }
    if (CCstMessage_78(dataMgr, StringSection(dataMgr), parent).Show() != IDOK) return DOCUMENTEVENT_FAILURE;
    // The user agreed to print normally. The new type is stored in the job information, so the
    // account popup test and CheckJobSettings see "NormalPrint" from here on.
    jobInfo_.SetStringA(JI_JOB_TYPE, "NormalPrint");
    return DOCUMENTEVENT_SUCCESS;
}

INT CDocEvent::CheckAccounting() {
    INT result = DOCUMENTEVENT_SUCCESS;
    CCheckContext context(manager_, description_);
    HWND parent = context.Parent();
    const std::string type = jobInfo_.GetStringA(JI_JOB_TYPE);

    // The one-time file is tried first, and the dialog opens only when it was not taken. A failure
    // here also skips the secure print check, so the user does not get a second message.
    if (type == "Fax" && !TakeOneTimeFaxFile()) {
        if (RunFaxDialog(&context.Data(), parent) != 1) result = DOCUMENTEVENT_FAILURE;
    }
    if (result == DOCUMENTEVENT_SUCCESS && CheckSecurePrint(&context.Data(), parent) == DOCUMENTEVENT_FAILURE) {
        result = DOCUMENTEVENT_FAILURE;
    }
    if (result != DOCUMENTEVENT_SUCCESS) return result;

    std::string accounting;
    if (!Read(manager_, "AccountingSystem", accounting)) return result;
    if (accounting == "UseTool") {
        bool answered = false;
        bool cancelled = false;
        // The prompt's language comes from the printer plug-in file beside the driver.
        SetPrinterDllSourceFrom(description_);
        if (IsAccountingComponentAvailable() && SUCCEEDED(CoInitialize(nullptr))) {
            ExternalAuthPromptRequest request;
            request.storePasswordScrambled = 1;
            // The prompt writes its answers straight into the job information's own area, so
            // nothing has to be copied afterwards.
            request.answers = &jobInfo_.GetPromptArea();
            answered = RunExternalAuthPrompt(request, parent, &cancelled);
        }
        promptAnswered_ = answered ? 1 : 0;
        // An unavailable component or a failed COM start also ends here as unanswered. The job
        // fails then too, but without the cancelled error.
        if (!answered) {
            if (cancelled) SetLastError(ERROR_PRINT_CANCELLED);
            result = DOCUMENTEVENT_FAILURE;
        }
    } else if (accounting == "Standard" && IsAccountPopupNeeded(&manager_, jobInfo_.GetStringA(JI_JOB_TYPE))) {
        std::unique_ptr<CCstHandler> handler(CCstHandler::Create(description_, &manager_));
        if (handler) {
            context.Data().SetCstHandler(handler.get());
            if (ShowEnterUserDetailsDialog(&context.Data(), parent) == IDCANCEL) {
                SetLastError(ERROR_PRINT_CANCELLED);
                result = DOCUMENTEVENT_FAILURE;
            }
            // The handler is destroyed at the end of this block while the context lives on, so its
            // pointer has to be withdrawn first.
            context.Data().SetCstHandler(nullptr);
        }
    }
    return result;
}

// ---- Job settings ------------------------------------------------------------------------------------

INT CDocEvent::CheckJobSettings() {
    CCheckContext context(manager_, description_);
    const std::string type = jobInfo_.GetStringA(JI_JOB_TYPE);
    if (type == "SaveToMailBox") {
        if (ReadW(manager_, "MailboxNumber") == u"0") {
            context.Show<CCstMessage_108>();
            return DOCUMENTEVENT_FAILURE;
        }
        if (Reads(manager_, "RetrieveDocType", "Manual") && ReadW(manager_, "RetrieveDocName").empty()) {
            context.Show<CCstMessage_109>();
            return DOCUMENTEVENT_FAILURE;
        }
    }
    // An empty form name stops the job only when the type is locked to "Form".
    if (type == "Form" && jobTypeLocked_ && ReadW(manager_, "FormName").empty()) {
        context.Show<CCstMessage_110>();
        return DOCUMENTEVENT_FAILURE;
    }
    const std::string suffix = AccountSuffix(manager_);
    std::string popup;
    Read(manager_, ("AccountPopup" + suffix).c_str(), popup);
    // The stored account entries are tested only if the popup is explicitly "Off". With any other
    // value the job passes at this point.
    if (popup != "Off") return DOCUMENTEVENT_SUCCESS;

    // In administrator mode with "EnterName" the owner comes from "JobOwnerName_Admin". Without
    // "EnterName" it is "JobOwnerName_LoginName" in both modes.
    const std::string ownerSetting =
        Reads(manager_, ("SpecifyJobOwnerName" + suffix).c_str(), "EnterName") ? "JobOwnerName" + suffix
                                                                                : "JobOwnerName_LoginName";
    const std::u16string owner = ReadW(manager_, ownerSetting);
    std::string selection, accountingId;
    Read(manager_, "AccountIDSelection", selection);
    Read(manager_, "SelectAccountingID", accountingId);
    // An empty owner is accepted when jobs are identified by billing ID, by account ID, or not at
    // all.
    if (owner.empty() && selection != "BillingID" && accountingId != "AccountID" && accountingId != "None") {
        context.Show<CCstMessage_75>();
        return DOCUMENTEVENT_FAILURE;
    }
    const std::u16string billingId = ReadW(manager_, "BillingID" + suffix);
    std::string passwordSetting;
    int minimum = 0;
    // The password is looked at only if a billing ID is present. The setting name and minimum are
    // filled by the last operand, so they are meaningful only inside this branch.
    if (selection != "UserID_AccountID" && !billingId.empty() &&
        IsBillingPasswordTooShort(manager_, passwordSetting, minimum)) {
        CCstMessage_55(&context.Data(), context.Section(), context.Parent()).ShowFor(passwordSetting, minimum);
        return DOCUMENTEVENT_FAILURE;
    }
    return DOCUMENTEVENT_SUCCESS;
}

// ---- Form jobs on shared queues ------------------------------------------------------------------------

bool CDocEvent::IsFormJobOnSharedQueue() {
    // The job's own data is tested first, so the printer is queried only for form jobs in the
    // renderer mode.
    if (jobInfo_.GetStringA(JI_JOB_TYPE) != "Form" || jobMode_ != kJobModeRenderer) return false;
    CPrinterInfoBuffer record(printer_, 5);
    if (!record.Fetch() || !record.GetBuffer()) return false;
    const DWORD attributes = reinterpret_cast<const PRINTER_INFO_5W*>(record.GetBuffer())->Attributes;
    const DWORD sharedNetwork = PRINTER_ATTRIBUTE_SHARED | PRINTER_ATTRIBUTE_NETWORK;
    // Both bits must be set: a local printer that is merely shared does not count.
    return (attributes & sharedNetwork) == sharedNetwork;
}

bool CDocEvent::CheckFormJob() {
    // True lets the job go on, which is the answer for every job that is not a form job on such a
    // queue.
    if (!IsFormJobOnSharedQueue()) return true;
    CCheckContext context(manager_, description_);
    std::string pdl;
    if (FAILED(context.Data().GetOptionString("PDLKind", pdl))) return false;
    // "PCL" is refused outright after its message; for other languages the user can still decide
    // below.
    if (pdl == "PCL") {
        context.Show<CCstMessage_104>();
        return false;
    }
    if (context.Show<CCstMessage_44>() == IDCANCEL) return false;
    DWORD one = 1;
    // The job continues only on a positive answer to the notice. Zero or a negative result is
    // treated as a refusal.
    return Escape(ESC_FORM_QUEUE_NOTICE, sizeof one, &one, 0, nullptr) > 0;
}

}  // namespace Kwpf
