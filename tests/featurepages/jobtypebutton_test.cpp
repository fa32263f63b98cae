// The Basic tab's job-type button in the "Basic Samples" dialog: which command runs the dialog
// the job type needs. Where the administrator or the pre-configuration made sample or secure
// printing the default (and it is the current job type), cancelling the dialog without a user ID
// falls back to normal printing; otherwise Cancel only restores what the dialog changed. A job
// type without a dialog opens nothing.
#include <gtest/gtest.h>
#include <kwplat/user.h>

#include <string>

#include "base/spoolinfo.h"
#include "base/strutil.h"
#include "basictab/basictab.h"
#include "description/preconfig.h"
#include "samplefixture.h"

namespace {

using namespace KwPageTest;

constexpr int kDetails = 1321, kSampleUser = 4241, kSecureUser = 4231;

// A customised driver whose administrator made sample printing the default.
const char kSampleDefault[] = R"(*PDCTID: "ADM-0143"

*Feature: JobType
{
    *CustomizeFlag: DefaultOption
    *CustomizedDefault: SamplePrint
}
)";

const char kSecureDefault[] = R"(*PDCTID: "ADM-0144"

*Feature: JobType
{
    *CustomizeFlag: DefaultOption
    *CustomizedDefault: SecurePrint
}
)";

struct Outcome {
    std::u16string opened;  // the dialog the click opened, by its user-ID field
    std::string jobType;    // after Cancel in it
};

class JobTypeButtonBase : public SampleDialogTest {
protected:
    void SetUp() override {
        SampleDialogTest::SetUp();
        dialogName_ = "DLG_D944_BasicSamples";
    }

    // Gives the printer's driver a pre-configured "JobType" default (the .cfg code: 1 secure,
    // 2 sample print), keeping the file's other entries.
    void PreConfigureJobType(const char* code) {
        const std::string path = KwPlat::MapPath(KwPlat::GetDriverFolder() + u"kwmf4500.cfg");
        const std::string section =
            "[" + Kwpf::CPreConfigInfo::GetSectionName(Kwpf::GetPrinterDriverName(printer_)) + "]";
        std::string text = KwTest::ReadHostFile(path);
        const std::string line = std::string("JobType.default=") + code + "\r\n";
        const size_t at = text.find(section);
        if (at == std::string::npos) {
            text += "\r\n" + section + "\r\n" + line;
        } else {
            const size_t end = text.find('\n', at);
            text.insert(end == std::string::npos ? text.size() : end + 1, line);
        }
        KwTest::WriteHostFile(path, text);
    }

    // Sets the job type with an empty user ID, clicks the button, cancels the dialog it opens.
    Outcome ClickAndCancel(const char* jobType) {
        Set("JobType", jobType);
        data_.SetOptionW("SecurePrintUserID", u"");
        Outcome outcome;
        outcome.opened = u"<none>";
        RunDialog({[&](HWND dlg) { KwPlat::Click(GetDlgItem(dlg, kDetails)); },
                   [&](HWND top) {
                       if (GetDlgItem(top, kSampleUser)) {
                           outcome.opened = u"Sample Print";
                       } else if (GetDlgItem(top, kSecureUser)) {
                           outcome.opened = u"Secure Print";
                       }
                       KwPlat::PressCancel(top);
                   },
                   [&](HWND dlg) { KwPlat::PressCancel(dlg); }});
        outcome.jobType = Setting("JobType");
        return outcome;
    }
};

struct Case {
    const char* what;
    const char* preConfigured;  // .cfg code, or nullptr
    const char* jobType;
    const char16_t* opened;
    const char* after;          // "JobType" after Cancel
};

void RunCases(const Case* begin, const Case* end,
              const std::function<void(const Case&)>& prepare,
              const std::function<Outcome(const char*)>& click) {
    for (const Case* c = begin; c != end; ++c) {
        SCOPED_TRACE(c->what);
        prepare(*c);
        const auto outcome = click(c->jobType);
        EXPECT_EQ(outcome.opened, c->opened);
        EXPECT_EQ(outcome.jobType, c->after);
    }
}

class JobTypeButton : public JobTypeButtonBase {};

TEST_F(JobTypeButton, PreConfiguredDefaultThatIsCurrentFallsBackOnCancel) {
    const Case cases[] = {
        {"no pre-configuration: plain", nullptr, "SamplePrint", u"Sample Print", "SamplePrint"},
        {"no pre-configuration, secure: plain", nullptr, "SecurePrint", u"Secure Print", "SecurePrint"},
        {"normal print has no dialog", nullptr, "NormalPrint", u"<none>", "NormalPrint"},
        {"pre-configured sample print, current", "2", "SamplePrint", u"Sample Print", "NormalPrint"},
        {"pre-configured sample print, secure current: plain", "2", "SecurePrint", u"Secure Print", "SecurePrint"},
        {"pre-configured secure print, current", "1", "SecurePrint", u"Secure Print", "NormalPrint"},
        {"pre-configured normal print: plain", "0", "SamplePrint", u"Sample Print", "SamplePrint"},
    };
    RunCases(std::begin(cases), std::end(cases),
             [&](const Case& c) {
                 if (c.preConfigured) PreConfigureJobType(c.preConfigured);
             },
             [&](const char* job) { return ClickAndCancel(job); });
}

TEST_F(JobTypeButton, AUserIdKeepsTheJobTypeOnCancel) {
    PreConfigureJobType("2");
    Set("JobType", "SamplePrint");
    data_.SetOptionW("SecurePrintUserID", u"ann");
    RunDialog({[&](HWND dlg) { KwPlat::Click(GetDlgItem(dlg, kDetails)); },
               [&](HWND top) { KwPlat::PressCancel(top); }, [&](HWND dlg) { KwPlat::PressCancel(dlg); }});
    EXPECT_EQ(Setting("JobType"), "SamplePrint");
    EXPECT_EQ(WideSetting("SecurePrintUserID"), u"ann");
}

TEST_F(JobTypeButton, AButtonWithoutActionOpensNothingWhenAskedDirectly) {
    Set("JobType", "NormalPrint");
    int opened = 0;
    RunDialog({[&](HWND dlg) {
        Kwpf::CButton_JobType button(host_.get(), &data_, dlg, "BTN_T013_JobTypeSetup", dialogName_);
        ASSERT_TRUE(button.Initialize(nullptr));
        KwPlat::QueueAction([&] {
            ++opened;
            KwPlat::PressCancel(KwPlat::TopWindow());
        });
        button.OpenActionDialog("DLG_D003_SamplePrint");
        KwPlat::ClearActions();
        KwPlat::PressCancel(dlg);
    }});
    EXPECT_EQ(opened, 0) << "the feature JobTypeNoSetup has no action";
}

template <const char* Overlay>
class CustomisedJobTypeFixture : public JobTypeButtonBase {
protected:
    CustomisedJobTypeFixture() { descriptionOverlay_ = Overlay; }
};

class JobTypeButtonCustomisedSample : public CustomisedJobTypeFixture<kSampleDefault> {};
class JobTypeButtonCustomisedSecure : public CustomisedJobTypeFixture<kSecureDefault> {};

TEST_F(JobTypeButtonCustomisedSample, TheAdministratorsDefaultFallsBackWhenCurrent) {
    const Case cases[] = {
        {"customised sample print, current", nullptr, "SamplePrint", u"Sample Print", "NormalPrint"},
        {"customised sample print, secure current: plain", nullptr, "SecurePrint", u"Secure Print", "SecurePrint"},
    };
    RunCases(std::begin(cases), std::end(cases), [](const Case&) {},
             [&](const char* job) { return ClickAndCancel(job); });
}

TEST_F(JobTypeButtonCustomisedSecure, TheAdministratorsDefaultFallsBackWhenCurrent) {
    const Case cases[] = {
        {"customised secure print, current", nullptr, "SecurePrint", u"Secure Print", "NormalPrint"},
        {"customised secure print, sample current: plain", nullptr, "SamplePrint", u"Sample Print", "SamplePrint"},
    };
    RunCases(std::begin(cases), std::end(cases), [](const Case&) {},
             [&](const char* job) { return ClickAndCancel(job); });
}

}  // namespace
