// The start-of-job checks and prompts: the job type, secure and sample print, the mailbox, form
// and billing checks, the account popup and its user-details dialog, the outside authentication
// prompt, the one-time fax file and form jobs on shared network queues.
#include <gtest/gtest.h>
#include <kwplat/control.h>
#include <kwplat/corehelper.h>
#include <kwplat/printdc.h>
#include <kwplat/queue.h>
#include <kwplat/user.h>
#include <fcntl.h>
#include <windows.h>
#include <win/oemui.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "base/localetext.h"
#include "base/scramble.h"
#include "base/strutil.h"
#include "bindings/dfaxproxy.h"
#include "coreprinters.h"
#include "doceventprinter.h"
#include "description/dxdloader.h"
#include "docevents/authprompt.h"
#include "docevents/checkcontext.h"
#include "docevents/docevent.h"
#include "entry/oemui.h"
#include "jobheader/jobheader.h"
#include "sampleprinter.h"
#include "testmachine.h"

namespace {

// One printer name serves the whole file, as the handler, the device context and the attribute
// calls all have to name the same queue.
const std::u16string kJobchecksPrinter = u"KW Job Checks";
const std::u16string kJobchecksOverlayName = u"kwmf4500_jobcheckstest.dxdt";

// The settings the checks read that other parts of the sample leave to their own tests.
const char kJobchecksOverlay[] = R"(*Feature: DocEventCreateJobType
{
    *OEMDataType: OEMDM_MUST
    *InputType: PickOne
    *DataType: BYTE
    *Option: 0
    *Option: 1
    *DefaultOption: 0
}

*Feature: AccountingSystem
{
    *OEMDataType: TEMPORARY
    *InputType: PickOne
    *Option: None
    *Option: Standard
    *Option: UseTool
    *DefaultOption: None
}

*Feature: AccountIDSelection
{
    *OEMDataType: TEMPORARY
    *InputType: PickOne
    *Option: UserID_AccountID
    *Option: UserID
    *Option: BillingID
    *DefaultOption: UserID_AccountID
}
)";

// ---- The prompt component as the accounting tool would install it ------------------------------------

struct PromptScript {
    // What the simulated prompt replies from Ask: 0 accepts, 1 is the user's Cancel, and another
    // value counts as a failure.
    LONG askResult = 0;
    std::string answers;          // name/value pairs as the component writes them
    bool fillWholeBuffer = false;  // writes every byte of the buffer, no terminator anywhere
    // Left empty it refuses nothing, since every declared field has a name.
    std::string refuse;            // a field name it refuses
    // Recorded.
    LONG language = -1;
    std::vector<std::pair<std::string, std::vector<std::string>>> declared;
    // Stays empty when Ask is never reached, which is how a test sees that the prompt broke off
    // while declaring its fields.
    std::vector<std::string> askedNames;
    LONG askedSize = 0;
    // Goes up in the constructor and down at the last Release. A value other than 0 after a run
    // means a reference was leaked.
    int alive = 0;
};

// Splits a list of zero-terminated strings that ends with an empty one: "a\0b\0\0" gives "a" and
// "b". Each step skips the string and its terminator. A null pointer gives an empty vector.
std::vector<std::string> MultiSz(const char* list) {
    std::vector<std::string> out;
    while (list && *list) {
        out.emplace_back(list);
        list += out.back().size() + 1;
    }
    return out;
}

// The prompt component as a COM object whose behaviour and records live in a PromptScript outside
// it. The object may be gone when the test looks at the results, the script is not.
class FakePrompt final : public Kwpf::IKwAuthPrompt {
public:
    FakePrompt(PromptScript* script, const IID& iid) : script_(script), iid_(iid) { ++script_->alive; }
    // Answers to IUnknown and to the one interface it was made for. Asking one prompt class for
    // the other's interface therefore fails with E_NOINTERFACE.
    STDMETHODIMP QueryInterface(REFIID riid, void** object) override {
        if (riid == IID_IUnknown || riid == iid_) {
            *object = this;
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() override {
        // The count is kept in a local, as the member no longer exists once the object has deleted
        // itself.
        const ULONG left = --refs_;
        if (left == 0) {
            --script_->alive;
            delete this;
        }
        return left;
    }
    STDMETHODIMP SetLanguage(LONG language) override {
        script_->language = language;
        return S_OK;
    }
    STDMETHODIMP Reserved() override { return E_NOTIMPL; }
    // Records the field before it may refuse it, so that the refused field is in the list as well.
    // The value 5 is just a result other than 0.
    STDMETHODIMP_(LONG) DeclareField(LPCSTR name, LPCSTR attributes) override {
        script_->declared.push_back({name, MultiSz(attributes)});
        return script_->refuse == name ? 5 : 0;
    }
    STDMETHODIMP_(LONG) Ask(HWND, LPCSTR names, LPSTR answers, LONG size) override {
        script_->askedNames = MultiSz(names);
        script_->askedSize = size;
        if (script_->fillWholeBuffer) {
            // Leaves a buffer with a valid first name, "UserID" and its terminator in 7 bytes,
            // followed by letters up to the very end. A reader that looks for the end of the value
            // without minding the size would run out of the buffer.
            std::memset(answers, 'A', static_cast<size_t>(size));
            std::memcpy(answers, "UserID", 7);
        } else {
            // The answers contain zero bytes, so they are copied by length and not as a C string,
            // and never beyond the buffer's size.
            std::memcpy(answers, script_->answers.data(), std::min<size_t>(script_->answers.size(), size));
        }
        return script_->askResult;
    }

private:
    PromptScript* script_;
    IID iid_;
    ULONG refs_ = 1;
};

// The factory keeps a copy of the interface ID but only a pointer to the script, so the script has
// to live as long as objects can be made. Making an object takes one reference, QueryInterface a
// second for the caller, and Release gives up the first. If the interface is refused, that Release
// destroys the object.
void RegisterPrompt(const CLSID& clsid, const IID& iid, PromptScript* script) {
    KwPlat::RegisterComClass(clsid, [script, iid](IUnknown*, const GUID& asked, void** object) -> int32_t {
        auto* prompt = new FakePrompt(script, iid);
        const HRESULT hr = prompt->QueryInterface(asked, object);
        prompt->Release();
        return hr;
    });
}

// Builds the reply format: name, zero, value, zero for each pair, and one more zero at the end.
// {"UserID", "ann"} becomes 6 + 1 + 3 + 1 + 1 = 12 bytes. An empty value leaves two zeros in a
// row, so the list has to be read in pairs and not up to the first empty string.
std::string Answers(std::initializer_list<std::pair<std::string, std::string>> pairs) {
    std::string out;
    for (const auto& [name, value] : pairs) {
        out += name;
        out += '\0';
        out += value;
        out += '\0';
    }
    out += '\0';
    return out;
}

// Keeps the low byte of each character, which is enough for the ASCII texts compared here.
std::string Narrow(const WCHAR* text) {
    std::string out;
    for (; *text; ++text) out += static_cast<char>(*text);
    return out;
}

// Runs the prompt without a printer or an event object: the answers land in area_, and script_
// holds both the planned replies and the record of what was asked.
class AuthPromptTest : public KwTest::MachineTest {
protected:
    bool Run(bool& cancelled) {
        // COM has to be initialised on this thread before a component can be created. The call is
        // made with each run, and its result may be S_FALSE when COM is already up, which
        // SUCCEEDED accepts.
        EXPECT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        Kwpf::ExternalAuthPromptRequest request;
        request.answers = &area_;
        return Kwpf::RunExternalAuthPrompt(request, nullptr, &cancelled);
    }
    Kwpf::JobInfoPromptArea area_{};
    PromptScript script_;
};

TEST_F(AuthPromptTest, EachClassAsksItsFieldsAndFillsTheAnswerArea) {
    struct Case {
        const char* what;
        bool first;
        std::vector<std::string> names;
        std::string passwordLength;
        std::string domain;
    };
    // The two classes differ in what they ask: the first also wants a domain and accepts passwords
    // of 0 to 128 characters, the second has no domain field and asks for 4 to 12.
    const Case cases[] = {
        {"first class", true, {"UserID", "Password", "AccountID", "Domain"}, "ValidLength=0-128", "corp"},
        {"second class only", false, {"UserID", "Password", "AccountID"}, "ValidLength=4-12", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        script_ = PromptScript{};
        area_ = Kwpf::JobInfoPromptArea{};
        // A leftover domain is planted to show that the second class, which does not ask for one,
        // empties the field. The script offers "corp" in both cases, but the second must not take
        // it.
        area_.domain[0] = u'x';
        script_.answers = Answers({{"UserID", "ann"}, {"Password", "s3cret"}, {"AccountID", "acc7"}, {"Domain", "corp"}});
        // With the first class still registered, the second case would be answered by it. The
        // second class is tried when the first is absent.
        KwPlat::UnregisterComClass(Kwpf::CLSID_KwAuthPrompt1);
        if (c.first) {
            RegisterPrompt(Kwpf::CLSID_KwAuthPrompt1, Kwpf::IID_KwAuthPrompt1, &script_);
        } else {
            RegisterPrompt(Kwpf::CLSID_KwAuthPrompt2, Kwpf::IID_KwAuthPrompt2, &script_);
        }
        // Starts as the opposite of what is expected, so the function has to write it.
        bool cancelled = true;
        ASSERT_TRUE(Run(cancelled));
        EXPECT_FALSE(cancelled);
        EXPECT_EQ(script_.alive, 0) << "the component is released";
        EXPECT_EQ(script_.language, 0) << "no printer plug-in library names a language";
        EXPECT_EQ(script_.askedNames, c.names);
        EXPECT_EQ(script_.askedSize, 1024);
        // The sizes have to agree before the entries are read by index below.
        ASSERT_EQ(script_.declared.size(), c.names.size());
        EXPECT_EQ(script_.declared[0].second,
                  (std::vector<std::string>{"CodeRange=0x20-0x7e,0xa1-0xdf,0x8140-0xfcfc", "ValidLength=1-32",
                                            "NullValid=False"}));
        EXPECT_EQ(script_.declared[1].second,
                  (std::vector<std::string>{"CodeRange=0x20-0x7e", c.passwordLength, "NullValid=True"}));
        EXPECT_EQ(Narrow(area_.userId), "ann");
        EXPECT_EQ(Narrow(area_.accountId), "acc7");
        EXPECT_EQ(Narrow(area_.domain), c.domain);
        // The password is only ever kept protected.
        const std::string stored = Narrow(area_.password);
        // The plain text must not appear anywhere in the stored password, yet decoding it has to
        // give it back exactly.
        EXPECT_EQ(stored.find("s3cret"), std::string::npos);
        EXPECT_EQ(Kwpf::UnscrambleFromBase64(stored), "s3cret");
        CoUninitialize();  // balance the extra initialisation made to test it is left balanced
    }
}

TEST_F(AuthPromptTest, CancelFailureRefusalAndNoComponent) {
    struct Case {
        const char* what;
        bool registered;
        LONG askResult;
        std::string refuse;
        bool cancelled;
        bool asked;
    };
    // In all four cases the run returns false; they differ in whether that counts as the user's
    // cancellation and in whether the question was put at all. A refused field stops the run
    // before Ask.
    const Case cases[] = {
        {"user cancels", true, 1, "", true, true},
        {"component fails", true, 2, "", false, true},
        {"field refused", true, 0, "Password", false, false},
        {"no component", false, 0, "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        script_ = PromptScript{};
        script_.askResult = c.askResult;
        script_.refuse = c.refuse;
        script_.answers = Answers({{"UserID", "ann"}});
        // Both classes are removed, so that the case without a component really finds none and
        // nothing is left from the case before.
        KwPlat::UnregisterComClass(Kwpf::CLSID_KwAuthPrompt1);
        KwPlat::UnregisterComClass(Kwpf::CLSID_KwAuthPrompt2);
        if (c.registered) RegisterPrompt(Kwpf::CLSID_KwAuthPrompt2, Kwpf::IID_KwAuthPrompt2, &script_);
        area_ = Kwpf::JobInfoPromptArea{};
        // Set to the wrong value beforehand; a run that forgets to report would fail here.
        bool cancelled = !c.cancelled;
        EXPECT_FALSE(Run(cancelled));
        EXPECT_EQ(cancelled, c.cancelled);
        EXPECT_EQ(!script_.askedNames.empty(), c.asked);
        EXPECT_EQ(script_.alive, 0);
        EXPECT_EQ(area_.userId[0], 0) << "nothing is taken from an unanswered prompt";
    }
}

TEST_F(AuthPromptTest, AnswersThatDoNotFitLeaveTheirFieldsAndTheBufferIsReadOnlyWithinItsSize) {
    RegisterPrompt(Kwpf::CLSID_KwAuthPrompt1, Kwpf::IID_KwAuthPrompt1, &script_);
    struct Case {
        const char* what;
        std::string answers;
        bool fillWholeBuffer;
        std::string user, password, domain;  // expected; password in clear ("" empty field, "*" unchanged)
    };
    // The limits are 32 characters for the user, 128 for the password and 64 for the domain. Each
    // is tried at its full length and with one character more.
    const std::string user32(32, 'u'), user33(33, 'v'), domain64(64, 'd'), domain65(65, 'e');
    const std::string password128(128, 'p'), password129(129, 'q');
    // An answer that is too long is dropped as a whole and not shortened, so the old entry stays.
    // An empty password differs from a missing one: it clears the field. The run itself succeeds
    // in every case.
    const Case cases[] = {
        {"longest texts fit", Answers({{"UserID", user32}, {"Password", password128}, {"Domain", domain64}}), false,
         user32, password128, domain64},
        {"one character more", Answers({{"UserID", user33}, {"Password", password129}, {"Domain", domain65}}), false,
         "old", "*", "olddomain"},
        {"empty password", Answers({{"UserID", "ann"}, {"Password", ""}}), false, "ann", "", "olddomain"},
        {"no terminator in the buffer", "", true, "old", "*", "olddomain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        script_.answers = c.answers;
        script_.fillWholeBuffer = c.fillWholeBuffer;
        area_ = Kwpf::JobInfoPromptArea{};
        // Old entries of known content make "unchanged" something that can be checked. The sizes
        // used by the copies include the terminators.
        const char16_t oldUser[] = u"old", oldDomain[] = u"olddomain", oldPassword[] = u"b2xk";
        std::memcpy(area_.userId, oldUser, sizeof oldUser);
        std::memcpy(area_.domain, oldDomain, sizeof oldDomain);
        std::memcpy(area_.password, oldPassword, sizeof oldPassword);
        bool cancelled = false;
        ASSERT_TRUE(Run(cancelled));
        EXPECT_EQ(Narrow(area_.userId), c.user);
        EXPECT_EQ(Narrow(area_.domain), c.domain);
        // "*" stands for the old text, which is compared as stored; a new password is compared
        // after decoding.
        if (c.password == "*") {
            EXPECT_EQ(Narrow(area_.password), "b2xk");
        } else if (c.password.empty()) {
            EXPECT_EQ(area_.password[0], 0);
        } else {
            EXPECT_EQ(Kwpf::UnscrambleFromBase64(Narrow(area_.password)), c.password);
        }
    }
}

// ---- The checks of a document event object -------------------------------------------------------------

class JobChecksTest : public KwTest::MachineTest {
protected:
    // Fixture for the checks made when a document starts. SetUp leaves an event object whose first
    // STARTDOCPRE has run, so that tests can change settings and the job type and then call single
    // checks directly. Derived fixtures replace SetUp to install with other files.
    void SetUp() override { Install(u""); }

    // The sample's files with this test's settings; `cfg` names a pre-configuration file of the
    // model's variants that takes the place of the sample's own.
    void Install(const std::u16string& cfg, const std::vector<std::u16string>& extraFiles = {}) {
        // The false selects the PostScript printer, which matches the PostScript helper made
        // below.
        ASSERT_TRUE(KwTest::InstallDocEventPrinter(kJobchecksPrinter, kJobchecksOverlayName, kJobchecksOverlay, cfg, false, extraFiles));
        std::u16string name = kJobchecksPrinter;
        ASSERT_TRUE(OpenPrinterW(name.data(), &printer_, nullptr));
        ASSERT_EQ(KwPlat::CreatePSCoreHelper(KwTest::SamplePPDPath(), nullptr, &helper_), S_OK);
        ui_ = new Kwpf::IOemUI();
        ASSERT_EQ(ui_->PublishDriverInterface(helper_), S_OK);
        devmode_ = KwTest::MakeCoreDevmode(ui_, helper_, printer_, kJobchecksPrinter);
        ASSERT_FALSE(devmode_.empty());
        // A small renderer: it notes each escape code, supplies the DEVMODE and answers that it
        // saw the document, here with 2. The notice about a form job gets the answer a test has
        // chosen, other escapes get 1.
        KwPlat::SetEscapeHandler(kJobchecksPrinter, [this](HDC__*, const std::u16string&, int escape, int inSize,
                                                  const void* input, int outSize, void* output) {
            escapes_.push_back(static_cast<DWORD>(escape));
            if (static_cast<DWORD>(escape) == Kwpf::ESC_QUERY && inSize == 8) {
                DWORD id = 0;
                std::memcpy(&id, input, 4);
                if (id == Kwpf::ESC_QUERY_DEVMODE_PS) {
                    // As the size is returned in either case, a call with too small a buffer
                    // serves to learn how much is needed.
                    if (outSize >= static_cast<int>(devmode_.size())) std::memcpy(output, devmode_.data(), devmode_.size());
                    return static_cast<int>(devmode_.size());
                }
                if (id == Kwpf::ESC_QUERY_DOC_ANNOUNCED && outSize == 8) {
                    const DWORD answer[2] = {2, 0};
                    std::memcpy(output, answer, 8);
                    return 8;
                }
                return 0;
            }
            return static_cast<DWORD>(escape) == Kwpf::ESC_FORM_QUEUE_NOTICE ? formNoticeAnswer_ : 1;
        });
        dc_ = CreateDCW(u"WINSPOOL", kJobchecksPrinter.c_str(), nullptr, Devmode());
        DOCEVENT_CREATEDCPRE create{};
        create.pdm = Devmode();
        INT result = 0;
        ASSERT_EQ(ui_->DocumentEvent(printer_, dc_, DOCUMENTEVENT_CREATEDCPRE, sizeof create, &create, 0, nullptr,
                                     &result),
                  S_OK);
        event_ = Kwpf::CDocEvent::Find(printer_);
        ASSERT_NE(event_, nullptr);
        // The first document is started here with either kind of settings. With the sample's own
        // it has to pass; with an enforced secure print it has to fail, as no user ID is set yet.
        if (cfg.empty()) {
            ASSERT_EQ(StartDocPre(), DOCUMENTEVENT_SUCCESS) << "an ordinary job passes the checks";
        } else {
            // Every job of the site is a secure print, and this one has no user ID.
            ASSERT_EQ(StartDocPre(), DOCUMENTEVENT_FAILURE);
            EXPECT_EQ(JobType(), "SecurePrint");
            ASSERT_EQ(Boxes().size(), 1u);
        }
        // Boxes from this first start must not count in the tests, which compare the complete list
        // of texts.
        KwPlat::ClearMessageBoxes();
    }
    void TearDown() override {
        // The event object is removed first, while the handle and the interfaces it was made with
        // are still there.
        Kwpf::CDocEvent::Remove(printer_);
        KwPlat::ClearEscapeHandlers();
        KwPlat::ClearMessageBoxes();
        if (dc_) DeleteDC(dc_);
        if (ui_) ui_->Release();
        if (helper_) helper_->Release();
        if (printer_) ClosePrinter(printer_);
    }
    DEVMODEW* Devmode() { return reinterpret_cast<DEVMODEW*>(devmode_.data()); }
    INT StartDocPre() {
        DOCINFOW info{};
        info.cbSize = sizeof info;
        // The event is given a pointer to this pointer, as the size of the input shows.
        info.lpszDocName = u"Checks";
        DOCINFOW* pointer = &info;
        INT result = 0;
        EXPECT_EQ(ui_->DocumentEvent(printer_, dc_, DOCUMENTEVENT_STARTDOCPRE, sizeof pointer, &pointer, 0, nullptr,
                                     &result),
                  S_OK);
        return result;
    }
    void Set(const char* feature, const std::string& value) {
        ASSERT_EQ(event_->GetManager().SetOptionString(feature, value), S_OK) << feature << "=" << value;
    }
    void SetW(const char* feature, const std::u16string& value) {
        ASSERT_EQ(event_->GetManager().SetOptionW(feature, value), S_OK) << feature;
    }
    std::string JobType() { return event_->GetJobInfo().GetStringA(Kwpf::JI_JOB_TYPE); }
    // Writes the type straight into the job information, past ResolveJobType. A test can so check
    // a type that the device's equipment would have turned into a normal print.
    void SetJobType(const std::string& type) { event_->GetJobInfo().SetStringA(Kwpf::JI_JOB_TYPE, type); }
    // The texts of the boxes shown since the last clear.
    std::vector<std::u16string> Boxes() {
        std::vector<std::u16string> texts;
        for (const auto& box : KwPlat::GetMessageBoxes()) texts.push_back(box.text);
        return texts;
    }

    HANDLE printer_ = nullptr;
    IPrintCoreHelperPS* helper_ = nullptr;
    Kwpf::IOemUI* ui_ = nullptr;
    std::vector<BYTE> devmode_;
    HDC dc_ = nullptr;
    Kwpf::CDocEvent* event_ = nullptr;
    std::vector<DWORD> escapes_;
    // A reply of 0 makes the renderer refuse the notice for a form job.
    int formNoticeAnswer_ = 1;
};

// Texts of the messages in the sample's message library.
const std::u16string kMsg55 = u"Entry Too Short";
const std::u16string kMsg75 = u"Enter a job owner name: the job cannot be printed without one.";
const std::u16string kMsg76 = u"The user details were not entered. The job is cancelled.";
const std::u16string kMsg78 =
    u"The passcode is shorter than Secure Print requires. Print the document as a normal job instead?";
const std::u16string kMsg79 = u"The passcode is shorter than Secure Print requires. The job is cancelled.";
const std::u16string kMsg104 =
    u"A form cannot be registered through this shared network printer. The job is cancelled.";
const std::u16string kMsg44 =
    u"This printer is shared on the network: the form is registered on the printer for all its users. Continue?";
const std::u16string kMsg107 =
    u"Secure Print and Sample Print need a user ID. Enter one and print again. The job is cancelled.";
const std::u16string kMsg108 =
    u"Mailbox number 0 cannot be used. Enter another mailbox number and print again. The job is cancelled.";
const std::u16string kMsg109 =
    u"Enter the name under which the document is stored in the mailbox and print again. The job is cancelled.";
const std::u16string kMsg110 = u"Enter a form name and print again. The job is cancelled.";

TEST_F(JobChecksTest, AChecksLayoutIsIndexedOnlyWhenAMessageOrDialogNeedsIt) {
    // The checks of an ordinary job read settings only: indexing the description's layout for
    // each of them made the start of every document slow.
    Kwpf::CCheckContext context(event_->GetManager(), Kwpf::CDXDSingleton::GetInstance()->GetDescription(printer_));
    std::string type;
    EXPECT_EQ(context.Data().GetOptionString("JobType", type), S_OK);
    EXPECT_EQ(context.Section(), u"kwmf4500res.dll, kwmf4500res2.dll, kwmf4500msg.dll") << "the messages' strings";
    EXPECT_FALSE(context.Layout().IsIndexed());
    EXPECT_NE(context.Data().GetLayoutTypeID("DLG_D030_EnterUserDetails"), 0u) << "the user-details dialog";
    EXPECT_TRUE(context.Layout().IsIndexed());
}

TEST_F(JobChecksTest, JobTypeKeptOnlyWhenTheDeviceHasWhatItNeeds) {
    struct Case {
        const char* type;
        const char* hardDisk;
        const char* ramDisk;
        const char* faxModule;
        const char* faxKit2;
        const char* expected;
    };
    // Secure and sample print need a hard disk or a RAM disk, the mailbox needs the hard disk, and
    // a fax needs one of the two fax settings. Delayed print finds no storage in its row and falls
    // back in spite of both fax parts. Form and normal print need nothing.
    const Case cases[] = {
        {"SecurePrint", "False", "False", "False", "False", "NormalPrint"},
        {"SecurePrint", "False", "True", "False", "False", "SecurePrint"},
        {"SamplePrint", "True", "False", "False", "False", "SamplePrint"},
        {"DelayedPrint", "False", "False", "True", "True", "NormalPrint"},
        {"SaveToMailBox", "False", "True", "False", "False", "NormalPrint"},
        {"SaveToMailBox", "True", "False", "False", "False", "SaveToMailBox"},
        {"Fax", "True", "True", "False", "False", "NormalPrint"},
        {"Fax", "False", "False", "False", "True", "Fax"},
        {"Fax", "False", "False", "True", "False", "Fax"},
        {"Form", "False", "False", "False", "False", "Form"},
        {"NormalPrint", "False", "False", "False", "False", "NormalPrint"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " disk " + c.hardDisk + " ram " + c.ramDisk + " fax " + c.faxModule +
                     "/" + c.faxKit2);
        Set("JobType", c.type);
        Set("HardDisk", c.hardDisk);
        Set("RamDisk", c.ramDisk);
        Set("FaxModule", c.faxModule);
        Set("FaxKit2", c.faxKit2);
        // Takes the JobType setting together with the equipment settings and writes the type the
        // job will really have to the job information.
        event_->ResolveJobType();
        EXPECT_EQ(JobType(), c.expected);
        EXPECT_FALSE(event_->IsJobTypeLocked());
    }
}

TEST_F(JobChecksTest, SecureAndSamplePrintNeedAUserIdAndALongEnoughPasscode) {
    struct Case {
        const char* type;
        std::u16string user;
        std::u16string passcode;
        const char* minDigits;
        int answer;  // to message 78
        INT result;
        std::vector<std::u16string> boxes;
        const char* typeAfter;
    };
    // Both types need a user ID, but the passcode length matters for secure print alone: sample
    // print passes with no passcode and a minimum of 12. Three digits where 4 are wanted bring the
    // question, and OK turns the job into a normal print while Cancel stops it with the type
    // unchanged. With a minimum of 0 an empty passcode is long enough.
    const Case cases[] = {
        {"SecurePrint", u"", u"1234", "4", 0, -1, {kMsg107}, "SecurePrint"},
        {"SamplePrint", u"", u"", "4", 0, -1, {kMsg107}, "SamplePrint"},
        {"SamplePrint", u"ann", u"", "12", 0, 1, {}, "SamplePrint"},
        {"SecurePrint", u"ann", u"1234", "4", 0, 1, {}, "SecurePrint"},
        {"SecurePrint", u"ann", u"123", "4", IDOK, 1, {kMsg78}, "NormalPrint"},
        {"SecurePrint", u"ann", u"123", "4", IDCANCEL, -1, {kMsg78}, "SecurePrint"},
        {"SecurePrint", u"ann", u"", "0", 0, 1, {}, "SecurePrint"},
        {"NormalPrint", u"", u"", "12", 0, 1, {}, "NormalPrint"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " passcode " + std::to_string(c.passcode.size()) + " of " + c.minDigits);
        KwPlat::ClearMessageBoxes();
        SetW("SecurePrintUserID", c.user);
        SetW("SecurePrintPasscode", c.passcode);
        Set("MinDigitPasscode", c.minDigits);
        SetJobType(c.type);
        // An answer is queued only where the question is expected. One left in the queue could be
        // taken by a box of a later case.
        if (c.answer) KwPlat::QueueMessageBoxAnswer(c.answer);
        EXPECT_EQ(event_->CheckAccounting(), c.result);
        EXPECT_EQ(Boxes(), c.boxes);
        EXPECT_EQ(JobType(), c.typeAfter);
    }
}

TEST_F(JobChecksTest, AccountPopupNeededByModeSelectionAndJobType) {
    struct Case {
        const char* mode;
        const char* popupUser;
        const char* popupAdmin;
        const char* selection;
        const char* accountingId;
        const char* type;
        bool needed;
    };
    // The mode picks which popup switch counts, the user's or the administrator's. A switch that
    // is on is still not enough: user and account selection needs an accounting ID other than
    // None. For a fax, the user selection needs the popup with AccountID and not with None, and
    // the billing selection does not need it.
    const Case cases[] = {
        {"User", "On", "Off", "UserID", "None", "NormalPrint", true},
        {"User", "Off", "On", "UserID", "None", "NormalPrint", false},
        {"Administrator", "Off", "On", "UserID", "None", "NormalPrint", true},
        {"User", "On", "Off", "UserID_AccountID", "None", "NormalPrint", false},
        {"User", "On", "Off", "UserID_AccountID", "AccountID", "NormalPrint", true},
        {"User", "On", "Off", "BillingID", "AccountID", "Fax", false},
        {"User", "On", "Off", "UserID", "None", "Fax", false},
        {"User", "On", "Off", "UserID", "AccountID", "Fax", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.selection + " " + c.accountingId + " " + c.type);
        Set("AccountMode", c.mode);
        Set("AccountPopup_User", c.popupUser);
        Set("AccountPopup_Admin", c.popupAdmin);
        Set("AccountIDSelection", c.selection);
        Set("SelectAccountingID", c.accountingId);
        EXPECT_EQ(Kwpf::IsAccountPopupNeeded(&event_->GetManager(), c.type), c.needed);
    }
}

TEST_F(JobChecksTest, JobSettingsCheckMailboxFormOwnerAndBilling) {
    struct Case {
        const char* what;
        const char* type;
        std::vector<std::pair<const char*, std::u16string>> settings;
        INT result;
        std::vector<std::u16string> boxes;
    };
    // The settings for a user whose popup is off. The later checks of owner and billing entries
    // are made only then, since the popup would ask for those itself.
    const std::vector<std::pair<const char*, std::u16string>> popupOff = {
        {"AccountMode", u"User"}, {"AccountPopup_User", u"Off"}, {"SpecifyJobOwnerName_User", u"EnterName"}};
    // The common settings come first, so an entry of the case that names the same feature is
    // applied after them and wins.
    auto with = [&](std::vector<std::pair<const char*, std::u16string>> more) {
        auto all = popupOff;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    // The mailbox number is judged as text: "0" is refused, "00" goes through. A missing owner
    // stops the job when the user ID is wanted, and is accepted when the account ID will do. The
    // billing password is measured only with a billing ID present: "12" is shorter than the
    // minimum of 4, "1234" is not.
    const Case cases[] = {
        {"mailbox 0", "SaveToMailBox", {{"MailboxNumber", u"0"}}, -1, {kMsg108}},
        {"mailbox 00", "SaveToMailBox", {{"MailboxNumber", u"00"}, {"AccountPopup_Admin", u"On"}}, 1, {}},
        {"manual retrieval without a name", "SaveToMailBox",
         {{"MailboxNumber", u"3"}, {"RetrieveDocType", u"Manual"}, {"RetrieveDocName", u""}}, -1, {kMsg109}},
        {"unlocked form without a name", "Form", {{"FormName", u""}, {"AccountPopup_Admin", u"On"}}, 1, {}},
        {"popup on asks nothing more", "NormalPrint", {{"AccountMode", u"User"}, {"AccountPopup_User", u"On"}}, 1, {}},
        {"no owner, user id wanted", "NormalPrint",
         with({{"JobOwnerName_User", u""}, {"AccountIDSelection", u"UserID"}, {"SelectAccountingID", u"UserID"}}),
         -1, {kMsg75}},
        {"no owner, account id will do", "NormalPrint",
         with({{"JobOwnerName_User", u""}, {"AccountIDSelection", u"UserID"}, {"SelectAccountingID", u"AccountID"}}),
         1, {}},
        {"billing only, no billing id", "NormalPrint",
         with({{"JobOwnerName_User", u""}, {"AccountIDSelection", u"BillingID"}, {"BillingID_User", u""}}), 1, {}},
        {"billing password too short", "NormalPrint",
         with({{"JobOwnerName_User", u"ann"}, {"AccountIDSelection", u"BillingID"}, {"BillingID_User", u"b1"},
               {"BillingIDPassword_User", u"12"}, {"MinDigitPasscode", u"4"}}),
         -1, {u"at least 4 characters"}},
        {"billing password long enough", "NormalPrint",
         with({{"JobOwnerName_User", u"ann"}, {"AccountIDSelection", u"BillingID"}, {"BillingID_User", u"b1"},
               {"BillingIDPassword_User", u"1234"}, {"MinDigitPasscode", u"4"}}),
         1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KwPlat::ClearMessageBoxes();
        // The settings are not put back between cases, so a case also runs with what earlier ones
        // left. That is why some rows set switches that seem unrelated to their subject.
        for (const auto& [feature, value] : c.settings) SetW(feature, value);
        SetJobType(c.type);
        EXPECT_EQ(event_->CheckJobSettings(), c.result);
        const auto boxes = KwPlat::GetMessageBoxes();
        // The counts have to agree first, as the loop below reads the expected texts by the same
        // index.
        ASSERT_EQ(boxes.size(), c.boxes.size());
        for (size_t i = 0; i < boxes.size(); ++i) {
            // The expected text may be just a part of the message, which allows for one that
            // contains a number, such as the minimum length.
            EXPECT_NE(boxes[i].text.find(c.boxes[i]), std::u16string::npos) << std::string(boxes[i].text.begin(), boxes[i].text.end());
        }
    }
}

// What is typed in the user-details dialog goes to its "_Popup" settings, from there into the
// account record of the job information and on into the job header; Cancel cancels the job and
// keeps nothing.
TEST_F(JobChecksTest, UserDetailsDialogEntriesReachTheJobHeader) {
    // The fields of the sample's dialog template.
    constexpr int kOwnerField = 1401, kDomainField = 3005, kAccountField = 3007, kBillingField = 3009;
    // These settings make the driver's own dialog appear for a user. The minimum of 0 keeps the
    // passcode length from adding a message of its own.
    Set("AccountingSystem", "Standard");
    Set("AccountMode", "User");
    Set("AccountPopup_User", "On");
    Set("MinDigitPasscode", "0");
    struct Case {
        const char* what;
        const char* selection;
        const char* accounting;
        std::vector<std::pair<int, std::u16string>> typed;
        bool ok;
        INT result;
        std::vector<std::pair<const char*, std::u16string>> settings;
        std::vector<std::string> lines;    // header lines the job carries
        std::vector<std::string> absent;  // and text it must not carry
    };
    // Each case types into the dialog and follows the entry through the popup setting to a line of
    // the header. With the billing selection the owner line reads UnknownUser, and "carol" from
    // the first case must not turn up again.
    const Case cases[] = {
        {"owner and account", "UserID_AccountID", "AccountID", {{kOwnerField, u"carol"}, {kAccountField, u"4711"}},
         true, 1, {{"JobOwnerName_Popup", u"carol"}, {"AccountID_Popup", u"4711"}},
         {"@PJL SET JOBATTR=\"@JOAU=carol\"\r\n", "@PJL SET JOBATTR=\"@DAID=4711\"\r\n"}, {"@ACID="}},
        {"owner and domain", "UserID_AccountID", "UserID", {{kOwnerField, u"dan"}, {kDomainField, u"SALES"}}, true,
         1, {{"JobOwnerName_Popup", u"dan"}, {"DomainID_Popup", u"SALES"}},
         {"@PJL SET JOBATTR=\"@JOAU=dan\"\r\n", "@PJL SET JOBATTR=\"@JOAD=SALES\"\r\n"}, {}},
        {"billing id", "BillingID", "None", {{kBillingField, u"b77"}}, true, 1, {{"BillingID_Popup", u"b77"}},
         {"@PJL SET JOBATTR=\"@ACID=b77\"\r\n", "@PJL SET JOBATTR=\"@JOAU=UnknownUser\"\r\n"}, {"carol"}},
        {"cancelled", "UserID_AccountID", "AccountID", {{kOwnerField, u"eve"}}, false, -1,
         {{"JobOwnerName_Popup", u""}}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KwPlat::ClearMessageBoxes();
        // Empties the entries of the case before. Otherwise the cancelled case could not show that
        // "eve" was never stored.
        for (const char* entry : {"JobOwnerName_Popup", "AccountID_Popup", "DomainID_Popup", "BillingID_Popup"}) {
            SetW(entry, u"");
        }
        Set("AccountIDSelection", c.selection);
        Set("SelectAccountingID", c.accounting);
        event_->GetJobInfo().ResetDefaults();
        SetJobType("NormalPrint");
        bool shown = false;
        // CheckAccounting does not return while its dialog is open, so the typing is queued
        // beforehand and runs inside the dialog's message loop.
        KwPlat::QueueAction([&] {
            HWND dialog = KwPlat::TopWindow();
            ASSERT_NE(dialog, nullptr);
            shown = true;
            for (const auto& [field, text] : c.typed) {
                HWND edit = GetDlgItem(dialog, field);
                ASSERT_NE(edit, nullptr) << field;
                KwPlat::TypeText(edit, text);
                // An entry reaches its setting when the field is left.
                SetFocus(GetDlgItem(dialog, kOwnerField == field ? kDomainField : kOwnerField));
                // The change of focus has to be processed before the next field or the button, as
                // it is what stores the entry.
                KwPlat::DrainMessages();
            }
            c.ok ? KwPlat::PressOk(dialog) : KwPlat::PressCancel(dialog);
        });
        SetLastError(0);
        EXPECT_EQ(event_->CheckAccounting(), c.result);
        // Without this check a case whose dialog never opened could pass for the wrong reason.
        EXPECT_TRUE(shown);
        // The queued action refers to locals of this pass, so none may remain queued when they go
        // out of scope.
        KwPlat::ClearActions();
        if (!c.ok) {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
            EXPECT_EQ(Boxes(), std::vector<std::u16string>{kMsg76});
        } else {
            EXPECT_TRUE(Boxes().empty());
        }
        for (const auto& [feature, value] : c.settings) {
            std::u16string now;
            EXPECT_EQ(event_->GetManager().GetOptionW(feature, now), S_OK) << feature;
            EXPECT_EQ(now, value) << feature;
        }
        // A cancelled job gets no header, so the rest applies to accepted cases.
        if (!c.ok) continue;
        // The job information as the start of the document fills it, and the header made from it.
        Kwpf::CJobInfo& record = event_->GetJobInfo();
        // The order matters: the record takes the popup settings first, and the header maker then
        // reads the record.
        ASSERT_TRUE(record.FillFromSettings(printer_));
        std::string header;
        Kwpf::CPJLMaker maker(&event_->GetManager(), &record);
        ASSERT_TRUE(maker.MakeHeader(header));
        for (const std::string& line : c.lines) {
            EXPECT_NE(header.find(line), std::string::npos) << line << "\n" << header;
        }
        for (const std::string& text : c.absent) {
            EXPECT_EQ(header.find(text), std::string::npos) << text << "\n" << header;
        }
    }
}

TEST_F(JobChecksTest, OutsideToolPromptAnswersTheJobOrCancelsIt) {
    // The script is declared before its registration, which keeps a pointer to it.
    PromptScript script;
    RegisterPrompt(Kwpf::CLSID_KwAuthPrompt2, Kwpf::IID_KwAuthPrompt2, &script);
    Set("AccountingSystem", "UseTool");
    struct Case {
        LONG askResult;
        INT result;
        DWORD lastError;
    };
    // An accepted prompt lets the job pass. Cancel and failure both stop it, but only Cancel sets
    // ERROR_PRINT_CANCELLED; for the failure with 7 the last error stays at the 0 set before the
    // call.
    for (const Case& c : {Case{0, 1, 0}, Case{1, -1, ERROR_PRINT_CANCELLED}, Case{7, -1, 0}}) {
        SCOPED_TRACE(c.askResult);
        script.askResult = c.askResult;
        script.answers = Answers({{"UserID", "ann"}, {"Password", "pw12"}, {"AccountID", "77"}});
        SetJobType("NormalPrint");
        SetLastError(0);
        EXPECT_EQ(event_->CheckAccounting(), c.result);
        if (c.result != 1) {
            EXPECT_EQ(GetLastError(), c.lastError);
        }
        // The job counts as answered only after an accepted prompt. The flag has to be taken back
        // when a later prompt on the same event object is not accepted.
        EXPECT_EQ(event_->IsPromptAnswered(), c.result == 1);
        EXPECT_EQ(script.alive, 0);
    }
    EXPECT_EQ(Narrow(event_->GetJobInfo().GetPromptArea().userId), "ann");
}

TEST_F(JobChecksTest, ThePromptSpeaksThePrinterPlugInsLanguage) {
    PromptScript script;
    RegisterPrompt(Kwpf::CLSID_KwAuthPrompt2, Kwpf::IID_KwAuthPrompt2, &script);
    Set("AccountingSystem", "UseTool");
    script.answers = Answers({{"UserID", "ann"}});
    SetJobType("NormalPrint");
    ASSERT_EQ(event_->CheckAccounting(), 1);
    EXPECT_EQ(script.language, 0) << "no printer plug-in file beside the driver";
    // The sample names the file "kwmf4500"; it carries the language number as string 8308.
    std::ifstream in(KWTEST_FPL_LIBRARY, std::ios::binary);
    KwTest::WriteHostFile(KwPlat::MapPath(KwPlat::GetDriverFolder() + u"kwmf4500.fpl"),
                          std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    // The second check finds the file that was written after the first one, so the language is
    // looked up anew each time and not kept from the first prompt.
    ASSERT_EQ(event_->CheckAccounting(), 1);
    EXPECT_EQ(script.language, 1041);
}

TEST_F(JobChecksTest, OneTimeFaxFileIsTakenOnlyFromTheTemporaryFolder) {
    Set("FaxModule", "True");
    std::u16string temp;
    ASSERT_TRUE(Kwpf::GetTempFolderPath(temp));
    std::filesystem::create_directories(KwPlat::MapPath(temp));
    // Mixes lines to keep with lines to drop: one holds an escape character, one has no PJL
    // prefix, and the last has no line end. Two lines are left, each ending in a single line feed.
    const std::string pjl = "@PJL SET FAXNUMBER=\"0123\"\r\n@PJL SET ESC=\"\x1b%-12345X\"\nhello\n@PJL COMMENT x";
    struct Case {
        const char* what;
        std::u16string path;  // the setting
        std::u16string made;  // the file made ("" none)
        size_t size;
        bool taken;
        std::u16string linkTo;  // the file made is a link to this one
    };
    const std::u16string outside = u"C:\\Users\\Public\\fax.txt";
    const std::u16string secret = u"C:\\Users\\Public\\job-lines.txt";
    KwTest::WriteHostFile(KwPlat::MapPath(secret), "@PJL SET FAXNUMBER=\"999\"\n");
    // The size column is coded: 0 writes the sample lines, 1 an empty file, and n above 1 a file
    // of n - 1 bytes. The limit plus 2 therefore makes a file exactly one byte too long.
    const Case cases[] = {
        {"plain file in the temporary folder", temp + u"fax1.txt", temp + u"fax1.txt", 0, true, u""},
        {"a file elsewhere", outside, outside, 0, false, u""},
        {"up and out of the folder", temp + u"..\\fax2.txt", temp + u"..\\fax2.txt", 0, false, u""},
        {"a folder", temp + u"faxdir", u"", 0, false, u""},
        {"empty file", temp + u"fax3.txt", temp + u"fax3.txt", 1, false, u""},
        {"too long", temp + u"fax4.txt", temp + u"fax4.txt", Kwpf::kMaxFaxOneTimeFileSize + 2, false, u""},
        // A link in the folder to another file: neither followed nor deleted in its place.
        {"a link", temp + u"fax5.txt", temp + u"fax5.txt", 0, false, secret},
    };
    // The folder case has no file to make, so the folder itself is created here.
    std::filesystem::create_directories(KwPlat::MapPath(temp + u"faxdir"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string content = pjl;
        if (c.size == 1) content.clear();
        if (c.size > 1) content.assign(c.size - 1, '@');
        if (!c.made.empty()) {
            std::filesystem::create_directories(std::filesystem::path(KwPlat::MapPath(c.made)).parent_path());
            if (c.linkTo.empty()) {
                KwTest::WriteHostFile(KwPlat::MapPath(c.made), content);
            } else {
                std::filesystem::create_symlink(KwPlat::MapPath(c.linkTo), KwPlat::MapPath(c.made));
            }
        }
        // The setting holds the printer's Windows path, while the file was made at the host path
        // it maps to.
        SetW("FileNameOneTime", c.path);
        SetJobType("Fax");
        // Lines taken in an earlier case are cleared, so the text compared below can come from
        // this case alone.
        event_->GetJobInfo().SetStringA(Kwpf::JI_FAX_LINES, "");
        // Without a fax library no dialog can give the recipients: a job without its file stops.
        EXPECT_EQ(event_->CheckAccounting(), c.taken ? 1 : -1);
        if (!c.made.empty()) {
            // A file that was taken is deleted afterwards, a refused one stays. The status is that
            // of the name itself, so a link counts as present without being followed.
            EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(KwPlat::MapPath(c.made))), !c.taken);
        }
        EXPECT_EQ(event_->GetJobInfo().GetStringA(Kwpf::JI_FAX_LINES),
                  c.taken ? "@PJL SET FAXNUMBER=\"0123\"\n@PJL COMMENT x\n" : "");
    }
    // The refused folder and the link's target must both have survived, the target with its
    // contents unchanged.
    EXPECT_TRUE(std::filesystem::is_directory(KwPlat::MapPath(temp + u"faxdir")));
    EXPECT_EQ(KwTest::ReadHostFile(KwPlat::MapPath(secret)), "@PJL SET FAXNUMBER=\"999\"\n");
}

// The one-time file is read from the file that was looked at: while its name is swapped back and
// forth with a link to another file, a job takes the file's own lines or none, never the other
// file's.
TEST_F(JobChecksTest, OneTimeFaxFileSwappedForALinkIsNotFollowed) {
    Set("FaxModule", "True");
    std::u16string temp;
    ASSERT_TRUE(Kwpf::GetTempFolderPath(temp));
    std::filesystem::create_directories(KwPlat::MapPath(temp));
    const std::string secret = KwPlat::MapPath(u"C:\\Users\\Public\\job-lines.txt");
    KwTest::WriteHostFile(secret, "@PJL SET FAXNUMBER=\"999\"\n");
    const std::string file = KwPlat::MapPath(temp + u"fax.txt");
    const std::string link = KwPlat::MapPath(temp + u"swap.txt");
    int taken = 0;
    // Where a swap falls within the check is a matter of timing, so the run is repeated many times
    // to meet different moments.
    for (int attempt = 0; attempt < 150; ++attempt) {
        // After the swapping either name may hold the link, so both are removed and made afresh.
        // Removing a link leaves its target alone.
        std::filesystem::remove(file);
        std::filesystem::remove(link);
        KwTest::WriteHostFile(file, "@PJL SET FAXNUMBER=\"0123\"\n");
        std::filesystem::create_symlink(secret, link);
        std::atomic<bool> stop{false};
        // RENAME_EXCHANGE swaps the two names in one step, so the file name exists at every moment
        // and refers either to the plain file or to the link.
        std::thread swapper([&] {
            while (!stop.load()) renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE);
        });
        SetW("FileNameOneTime", temp + u"fax.txt");
        SetJobType("Fax");
        event_->GetJobInfo().SetStringA(Kwpf::JI_FAX_LINES, "");
        const INT result = event_->CheckAccounting();
        // The thread uses stop and both path strings, so it has to be joined before this pass ends
        // and before the next one removes the files.
        stop = true;
        swapper.join();
        const std::string lines = event_->GetJobInfo().GetStringA(Kwpf::JI_FAX_LINES);
        // Checked whatever the result was: even a job that stops must not have picked up the other
        // file's line.
        ASSERT_NE(lines, "@PJL SET FAXNUMBER=\"999\"\n") << "attempt " << attempt;
        if (result == 1) {
            EXPECT_EQ(lines, "@PJL SET FAXNUMBER=\"0123\"\n");
            ++taken;
        }
    }
    std::filesystem::remove(file);
    std::filesystem::remove(link);
    EXPECT_EQ(KwTest::ReadHostFile(secret), "@PJL SET FAXNUMBER=\"999\"\n");
    // At least one run has to take the file. If every attempt failed, the checks above would hold
    // without showing anything.
    EXPECT_GT(taken, 0);
}

TEST(FaxControlLines, OnlyTheFaxJobsOwnSettingsAndCommentsAreKept) {
    struct Row {
        const char* line;
        bool kept;
    };
    // A line is kept when it starts with "@PJL" in capitals, has a blank after it, then SET or
    // COMMENT as a whole word in any case, and holds no escape character. "SETX" and "@PJLSET"
    // fail on the word and on the blank. Commands inside a quoted value do not count.
    const Row rows[] = {
        {"@PJL SET JOBATTR=\"@DESE=0123\"", true},
        {"@PJL SET FAXNUMBER=\"0123\"", true},
        {"@PJL  set  RESOLUTION=200", true},  // command words in any case, blanks between
        {"@PJL COMMENT sent by the phone book", true},
        {"@PJL SET NAME=\"@PJL ENTER LANGUAGE=PCL\"", true},  // a value, not a command
        {"@PJL ENTER LANGUAGE=PCL", false},  // a language switch
        {"@PJL enter language=pcl", false},
        {"@PJL JOB NAME=\"x\"", false},  // job boundaries
        {"@PJL EOJ", false},
        {"@PJL EOJ NAME=\"x\"", false},
        {"@PJL DEFAULT COPIES=99", false},  // the printer's own defaults and state
        {"@PJL INITIALIZE", false},
        {"@PJL RESET", false},
        {"@PJL FSDELETE NAME=\"0:\\x\"", false},
        {"@PJL RDYMSG DISPLAY=\"x\"", false},
        {"@PJL SETX=1", false},  // no command of that name
        {"@PJLSET X=1", false},
        {"@PJL", false},
        {"@pjl SET X=1", false},  // the prefix is upper case
        {"@PJL SET X=\"\x1b%-12345X\"", false},  // an escape ends the header
        {"SET X=1", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        const std::string line = row.line;
        // Kept lines come back with a plain line feed in place of the carriage return and line
        // feed; a dropped line leaves nothing, not even an empty line.
        EXPECT_EQ(Kwpf::FilterFaxControlLines(line + "\r\n"), row.kept ? line + "\n" : "");
    }
    // Lines are judged one by one: the one in the middle goes without taking its neighbours along,
    // and the last gets the line end it lacked.
    EXPECT_EQ(Kwpf::FilterFaxControlLines("@PJL SET A=1\n@PJL ENTER LANGUAGE=PCL\n@PJL SET B=2"),
              "@PJL SET A=1\n@PJL SET B=2\n");
}

// ---- The fax library's dialog ----------------------------------------------------------------------

// The sample device (with the fax cover sheet and the document monitor), a driver with a help
// file and the direct-fax library beside it.
class FaxDialogTest : public JobChecksTest {
protected:
    void SetUp() override {
        const std::u16string help = KwPlat::GetDriverFolder() + u"kwmf4500.chm";
        KwTest::WriteHostFile(KwPlat::MapPath(help), "help");
        const std::u16string library = KwPlat::GetDriverFolder() + u"kwdfax64.dll";
        std::ifstream in(KWTEST_DFAX_LIBRARY, std::ios::binary);
        KwTest::WriteHostFile(KwPlat::MapPath(library),
                              std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
        // Both files are in the driver folder before the printer is installed and the first
        // document starts. The help file is also listed among the driver's files.
        Install(u"", {help});
        library_ = LoadLibraryW(library.c_str());
        ASSERT_NE(library_, nullptr);
        // The setter takes the name of a library function and the value it shall return; the other
        // call sets the text the dialog gives back. Since the module is shared within the process,
        // both affect the driver's calls.
        set_ = reinterpret_cast<void (*)(const char*, int32_t)>(
            reinterpret_cast<void*>(GetProcAddress(library_, "KwFaxStub_Set")));
        destination_ = reinterpret_cast<void (*)(const char*)>(
            reinterpret_cast<void*>(GetProcAddress(library_, "KwFaxStub_SetDestination")));
        ASSERT_TRUE(set_ && destination_);
    }
    void TearDown() override {
        // The event object is taken down while the library is still loaded, then the planned
        // answers are reset, and the test's own reference to the library is freed last.
        JobChecksTest::TearDown();
        if (set_) set_(nullptr, 0);
        if (library_) FreeLibrary(library_);
    }
    HMODULE library_ = nullptr;
    void (*set_)(const char*, int32_t) = nullptr;
    void (*destination_)(const char*) = nullptr;
};

TEST_F(FaxDialogTest, TheDialogGivesTheMonitorLinesTheJobLinesAndTheRecipients) {
    Set("FaxModule", "True");
    SetW("FileNameOneTime", u"");
    struct Case {
        const char* what;
        const char* destination;
        int32_t answer;
        INT result;
        DWORD error;
        std::string line1, line2, lines;
    };
    // The first line of the text and the second become the two monitor lines, and the rest passes
    // through the filter for fax lines. A missing second line just stays empty. Answer 1 accepts,
    // 0 is Cancel, and 5 is a failure that sets no cancel error.
    const Case cases[] = {
        {"accepted", "Ann Smith\n0123-4567\n@PJL SET JOBATTR=\"@DESE=0123\"\n\x1b%-12345X\n", 1, 1, 0, "Ann Smith",
         "0123-4567", "@PJL SET JOBATTR=\"@DESE=0123\"\n"},
        {"only one line", "Ann Smith", 1, 1, 0, "Ann Smith", "", ""},
        // The library's text may switch the printer's language or end the job: only the fax
        // job's own settings reach the PostScript job's header.
        {"a language switch and job boundaries",
         "Ann Smith\n0123-4567\n@PJL ENTER LANGUAGE=PCL\n@PJL SET JOBATTR=\"@DESE=0123\"\n@PJL EOJ\n"
         "@PJL JOB NAME=\"x\"\n",
         1, 1, 0, "Ann Smith", "0123-4567", "@PJL SET JOBATTR=\"@DESE=0123\"\n"},
        {"cancelled", "x\ny\n", 0, -1, ERROR_PRINT_CANCELLED, "", "", ""},
        {"failed", "x\ny\n", 5, -1, 0, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        destination_(c.destination);
        set_("StartDocFaxEx", c.answer);
        // Recipients and lines of the previous case are removed, or a cancelled case would seem to
        // have kept some.
        event_->SetFaxData({});
        for (auto member : {Kwpf::JI_FAX_LINES, Kwpf::JI_FAX_TEXT_LINE1, Kwpf::JI_FAX_TEXT_LINE2}) {
            event_->GetJobInfo().SetStringA(member, "");
        }
        SetJobType("Fax");
        SetLastError(0);
        EXPECT_EQ(event_->CheckAccounting(), c.result);
        // Compares only whether the cancel error is set, so a different last error left by some
        // call does not matter.
        EXPECT_EQ(GetLastError() == ERROR_PRINT_CANCELLED, c.error == ERROR_PRINT_CANCELLED);
        EXPECT_EQ(event_->GetJobInfo().GetStringA(Kwpf::JI_FAX_TEXT_LINE1), c.line1);
        EXPECT_EQ(event_->GetJobInfo().GetStringA(Kwpf::JI_FAX_TEXT_LINE2), c.line2);
        EXPECT_EQ(event_->GetJobInfo().GetStringA(Kwpf::JI_FAX_LINES), c.lines);
        EXPECT_EQ(event_->HasFaxData(), c.result == 1) << "the recipients are kept for the cover sheet";
        if (c.result == 1) {
            // The view refers to the event object's own bytes and copies nothing. The cast is
            // needed because the block's pointer is not const.
            Kwpf::FaxRecipientBlock view{const_cast<BYTE*>(event_->GetFaxData().data()),
                                         static_cast<DWORD>(event_->GetFaxData().size())};
            std::vector<std::u16string> numbers;
            EXPECT_TRUE(Kwpf::SplitFaxRecipientList(&view, numbers));
            EXPECT_EQ(numbers, (std::vector<std::u16string>{u"0123", u"4567"}));
        }
    }
}

TEST_F(JobChecksTest, FormJobOnASharedNetworkQueue) {
    struct Case {
        const char* what;
        unsigned long attributes;
        const char* pdl;
        int answer;
        int noticeAnswer;
        bool passes;
        std::vector<std::u16string> boxes;
        bool noticeSent;
    };
    // The question concerns a queue that is both shared and on the network, 0x08 and 0x10 together
    // as 0x18; shared alone, 0x48 here, passes without one. After OK the renderer is sent a
    // notice, and its refusal stops the job too. With PCL the job is refused outright, with no
    // question and no notice.
    const Case cases[] = {
        {"local queue", 0x40, "PS", 0, 1, true, {}, false},
        {"shared only", 0x48, "PS", 0, 1, true, {}, false},
        {"shared network, OK", 0x18, "PS", IDOK, 1, true, {kMsg44}, true},
        {"shared network, notice refused", 0x18, "PS", IDOK, 0, false, {kMsg44}, true},
        {"shared network, Cancel", 0x18, "PS", IDCANCEL, 1, false, {kMsg44}, false},
        {"shared network, PCL", 0x18, "PCL", 0, 1, false, {kMsg104}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KwPlat::ClearMessageBoxes();
        ASSERT_TRUE(KwPlat::SetPrinterAttributes(kJobchecksPrinter, c.attributes));
        Set("PDLKind", c.pdl);
        SetJobType("Form");
        // The job is still in its starting mode, in which the queue test answers false even for
        // the rows with a shared network queue.
        ASSERT_EQ(event_->GetJobMode(), Kwpf::kJobModeStarting);
        EXPECT_FALSE(event_->IsFormJobOnSharedQueue()) << "not tested before the renderer is known";
        // STARTDOCPOST learns the renderer saw the document.
        DWORD jobId = 0;
        INT result = 0;
        // Forgets the escapes of earlier events, so that the count below covers this STARTDOCPOST
        // alone.
        escapes_.clear();
        formNoticeAnswer_ = c.noticeAnswer;
        if (c.answer) KwPlat::QueueMessageBoxAnswer(c.answer);
        ASSERT_EQ(ui_->DocumentEvent(printer_, dc_, DOCUMENTEVENT_STARTDOCPOST, 0, &jobId, 0, nullptr, &result), S_OK);
        EXPECT_EQ(result, c.passes ? 1 : -1);
        EXPECT_EQ(Boxes(), c.boxes);
        // The notice has to be sent exactly once or not at all, which a mere search for it would
        // not show.
        EXPECT_EQ(std::count(escapes_.begin(), escapes_.end(), Kwpf::ESC_FORM_QUEUE_NOTICE), c.noticeSent ? 1 : 0);
        // The next document starts from the beginning again.
        ASSERT_EQ(StartDocPre(), DOCUMENTEVENT_SUCCESS);
    }
}

// The job information names where the job goes; for a mailbox job the mailbox's name and its
// number, as the user reads them in the document monitor and on the printer.
TEST_F(JobChecksTest, AMailboxJobGoesToTheMailboxNamedWithItsNumber) {
    // Set directly, so the sample device needs no hard disk setting for this test.
    SetJobType("SaveToMailBox");
    SetW("MailboxNumber", u"12");
    DWORD jobId = 0;
    INT result = 0;
    ASSERT_EQ(ui_->DocumentEvent(printer_, dc_, DOCUMENTEVENT_STARTDOCPOST, 0, &jobId, 0, nullptr, &result), S_OK);
    EXPECT_EQ(result, 1);
    WCHAR destination[64] = {};
    // The size passed is in bytes, 64 characters of 2 bytes each.
    ASSERT_TRUE(event_->GetJobInfo().GetStringW(Kwpf::JI_DESTINATION, destination, sizeof destination));
    EXPECT_EQ(std::u16string(destination), u"Mailbox Number: 12");
}

// The same fixture with a variant settings file that enforces the job type. Install then expects
// the first document to fail.
class EnforcedJobTypeTest : public JobChecksTest {
protected:
    void SetUp() override { Install(u"kwmf4500_jobtype.cfg"); }
};

TEST_F(EnforcedJobTypeTest, EnforcedJobTypeIsLockedAndAShortPasscodeCancels) {
    // Without either disk the setting alone would give a normal print, and the setting even asks
    // for one. The enforced type overrides both.
    Set("HardDisk", "False");
    Set("RamDisk", "False");
    Set("JobType", "NormalPrint");
    event_->ResolveJobType();
    EXPECT_EQ(JobType(), "SecurePrint") << "enforced, whatever the device has";
    EXPECT_TRUE(event_->IsJobTypeLocked());
    SetW("SecurePrintUserID", u"ann");
    SetW("SecurePrintPasscode", u"12");
    Set("MinDigitPasscode", "4");
    // Two digits are fewer than 4, but the type is locked and cannot become a normal print. The
    // job is therefore cancelled with a plain message, where an unlocked job would get the
    // question.
    EXPECT_EQ(event_->CheckAccounting(), -1);
    EXPECT_EQ(Boxes(), std::vector<std::u16string>{kMsg79});
    EXPECT_EQ(JobType(), "SecurePrint");
    // A locked form job needs its form name.
    KwPlat::ClearMessageBoxes();
    // The type is changed in the job information while the lock stays in force. An unlocked form
    // job without a name passes the same check.
    SetJobType("Form");
    SetW("FormName", u"");
    EXPECT_EQ(event_->CheckJobSettings(), -1);
    EXPECT_EQ(Boxes(), std::vector<std::u16string>{kMsg110});
}

}  // namespace
