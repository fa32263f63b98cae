// The job-header items of the job's names: the stored-job name (JOBNAME), the job name
// attribute (ACNA) and the document sequence (MDOC), with the device's name limits, character
// ranges, the printer-only rule and the answer of the authentication prompt.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "jobheader/jobheader.h"
#include "jobheader/pjlnames.h"
#include "pjlitemtest.h"

namespace {

using namespace Kwpf;
using KwPjlItemTest::Attr;

std::string JobName(const std::string& name, const std::string& end = "\n") {
    return "@PJL SET JOBNAME=\"" + name + "\"" + end;
}

class NameItemTest : public KwPjlItemTest::ItemTest {
protected:
    void SetUp() override {
        ItemTest::SetUp();
        for (const char* option : {"PJLInfo/ACNA", "PJLInfo/JOBNAME"}) {
            mgr_.optionAttributes[{option, "*MaxLength:"}] = {"64"};
            mgr_.optionAttributes[{option, "*MinMaxSb:"}] = {"0x20,0x7E"};
        }
        for (const char* option : {"MFPJLInfo_Ponly/ACNA", "MFPJLInfo_Ponly/JOBNAME"}) {
            mgr_.optionAttributes[{option, "*MaxLength:"}] = {"10"};
            mgr_.optionAttributes[{option, "*MinMaxSb:"}] = {"0x20,0x7E"};
        }
        SetJobType("SecurePrint");
    }
    void SetDocument(const std::u16string& name) { ASSERT_TRUE(info_->SetStringW(JI_DOCUMENT_NAME, name)); }
    void SetPromptName(const std::u16string& name) {
        ASSERT_TRUE(info_->SetShort(JI_PROMPT_FLAGS, static_cast<SHORT>(1 << (JI_PROMPT_ACNA - JI_PROMPT_JOAU))));
        ASSERT_TRUE(info_->SetStringW(JI_PROMPT_ACNA, name));
    }
    // JOBNAME and ACNA in the JOBATTR mode of PCL.
    std::string Both() { return Make<CPJLItem_JOBNAME>() + Make<CPJLItem_ACNA>(); }
};

TEST_F(NameItemTest, StoredJobsGetTheJobNameInEachMode) {
    SetDocument(u"Quarterly report");
    EXPECT_EQ(Make<CPJLItem_JOBNAME>(), JobName("Quarterly report"));
    EXPECT_EQ(Make<CPJLItem_JOBNAME>(PDL_KIND_PCL, PJL_MODE_SET), JobName("Quarterly report"));
    EXPECT_EQ(Make<CPJLItem_JOBNAME>(PDL_KIND_PS), JobName("Quarterly report", "\r\n"));
    // The compact mode has two names: one from each item.
    EXPECT_EQ(Make<CPJLItem_JOBNAME>(PDL_KIND_PCL, PJL_MODE_COMPACT) +
                  Make<CPJLItem_ACNA>(PDL_KIND_PCL, PJL_MODE_COMPACT),
              "@ACNA=Quarterly report\n@ACNA=Quarterly report\n");

    const struct {
        const char* type;
        bool stored;
    } types[] = {{"NormalPrint", false}, {"SecurePrint", true}, {"SamplePrint", true}, {"DelayedPrint", true},
                 {"Fax", false},         {"SaveToMailBox", true}, {"Form", false}};
    for (const auto& t : types) {
        SetJobType(t.type);
        EXPECT_EQ(Make<CPJLItem_JOBNAME>(), t.stored ? JobName("Quarterly report") : "") << t.type;
        // ACNA is written for every job type.
        EXPECT_EQ(Make<CPJLItem_ACNA>(), Attr("ACNA", "Quarterly report")) << t.type;
    }
}

TEST_F(NameItemTest, DocumentNamesAgainstLimitsAndRanges) {
    const struct {
        std::u16string name;
        std::vector<std::pair<const char*, const char*>> settings;
        std::string expected;  // JOBNAME then ACNA
    } cases[] = {
        {u"Report", {}, JobName("Report") + Attr("ACNA", "Report")},
        {std::u16string(70, u'r'), {}, JobName(std::string(64, 'r')) + Attr("ACNA", std::string(64, 'r'))},
        // A printer-only device leaves a name over the limit out.
        {std::u16string(70, u'r'), {{"pfsst_DeviceType", "Printer"}}, ""},
        {std::u16string(64, u'r'), {{"pfsst_DeviceType", "Printer"}},
         JobName(std::string(64, 'r')) + Attr("ACNA", std::string(64, 'r'))},
        // The length is counted in bytes of the device's code page.
        {std::u16string(64, u'\u00e9'), {{"pfsst_DeviceType", "Printer"}},
         JobName(std::string(64, '\xe9')) + Attr("ACNA", std::string(64, '\xe9'))},
        // ... unless it names documents like the multi-function devices, with their limits.
        {std::u16string(20, u'r'), {{"pfsst_DeviceType", "Printer"}, {"pfsst_PJLDocNameSameAsMF_Ponly", "True"}},
         JobName(std::string(10, 'r')) + Attr("ACNA", std::string(10, 'r'))},
        {u"   ", {}, ""},
        {u"", {}, ""},
        // A line feed keeps the name out of ACNA; the set line drops it.
        {u"Line\nTwo", {}, JobName("LineTwo")},
        // Characters outside the device's ranges count only in the KW feature set.
        {u"Caf\u00e9", {}, JobName("Caf\xe9") + Attr("ACNA", "Caf\xe9")},
        {u"Caf\u00e9", {{"pfsst_FeatureSet", "KW"}}, ""},
        {u"Cafe", {{"pfsst_FeatureSet", "KW"}}, JobName("Cafe") + Attr("ACNA", "Cafe")},
    };
    for (const auto& c : cases) {
        mgr_.options.clear();
        for (const auto& s : c.settings) {
            mgr_.Set(s.first, s.second);
        }
        SetDocument(c.name);
        EXPECT_EQ(Both(), c.expected) << KwPjlTest::SplitLines(c.expected, "\n").size();
    }
}

TEST_F(NameItemTest, NoLimitNoName) {
    SetDocument(u"Report");
    mgr_.optionAttributes.erase({"PJLInfo/ACNA", "*MaxLength:"});
    EXPECT_EQ(Both(), JobName("Report"));
    mgr_.optionAttributes.erase({"PJLInfo/JOBNAME", "*MaxLength:"});
    EXPECT_EQ(Both(), "");
    mgr_.optionAttributes[{"PJLInfo/JOBNAME", "*MaxLength:"}] = {"many"};
    EXPECT_EQ(Both(), "");
}

TEST_F(NameItemTest, TypedStoredJobNameIsCheckedForCharactersOnly) {
    SetDocument(u"Report");
    mgr_.Set("RetrieveDocType", "Manual");
    mgr_.Set("RetrieveDocName", std::string(70, 's'));
    EXPECT_EQ(Make<CPJLItem_JOBNAME>(), JobName(std::string(70, 's')));
    mgr_.Set("RetrieveDocName", "Caf\xc3\xa9");  // outside the ranges, in any feature set
    EXPECT_EQ(Make<CPJLItem_JOBNAME>(), "");
    mgr_.Remove("RetrieveDocName");
    EXPECT_EQ(Make<CPJLItem_JOBNAME>(), "");
    mgr_.Set("RetrieveDocType", "Auto");
    EXPECT_EQ(Make<CPJLItem_JOBNAME>(), JobName("Report"));
}

TEST_F(NameItemTest, PromptAnswerIsWrittenUnchecked) {
    SetDocument(u"Report");
    mgr_.Set("pfsst_FeatureSet", "KW");  // the document name would be checked
    SetPromptName(u"Answer \u00e9 " + std::u16string(80, u'a'));
    EXPECT_EQ(Make<CPJLItem_ACNA>(), Attr("ACNA", "Answer \xe9 " + std::string(80, 'a')));
    SetPromptName(u"Line\r\nTwo");  // still no line of its own
    EXPECT_EQ(Make<CPJLItem_ACNA>(), Attr("ACNA", "LineTwo"));
    // An answer too long for the name buffer is not had: the document name is used.
    SetPromptName(std::u16string(300, u'p'));
    EXPECT_EQ(Make<CPJLItem_ACNA>(), Attr("ACNA", "Report"));
}

TEST_F(NameItemTest, Utf8NamesAreCountedInCharacters) {
    mgr_.Set("pfsst_PJLUTF8", "On");
    SetDocument(u"R\u00e9sum\u00e9");
    EXPECT_EQ(Both(), JobName("R\xc3\xa9sum\xc3\xa9") + Attr("ACNA", "R\xc3\xa9sum\xc3\xa9"));
    mgr_.Set("pfsst_DeviceType", "Printer");
    mgr_.optionAttributes[{"PJLInfo/ACNA", "*MaxLength:"}] = {"6"};
    EXPECT_EQ(Make<CPJLItem_ACNA>(), Attr("ACNA", "R\xc3\xa9sum\xc3\xa9"));  // six characters, eight bytes
}

TEST_F(NameItemTest, DocumentSequence) {
    const struct {
        const char* type;
        const char* sequence;
        DWORD kind;
        std::string expected;
    } cases[] = {
        {"NormalPrint", "2", PDL_KIND_PCL, Attr("MDOC", "2")},
        {"SecurePrint", "Last", PDL_KIND_PS, Attr("MDOC", "Last", "\r\n")},
        {"NormalPrint", nullptr, PDL_KIND_PCL, ""},
        {"Fax", "2", PDL_KIND_PCL, ""},
        {"Form", "2", PDL_KIND_ZRN, ""},
    };
    for (const auto& c : cases) {
        SetJobType(c.type);
        mgr_.options.clear();
        if (c.sequence) {
            mgr_.Set("NumberInSequence", c.sequence);
        }
        EXPECT_EQ(Make<CPJLItem_MDOC>(c.kind), c.expected) << c.type;
    }
}

TEST(JobNameItemTable, EveryStepHasItsItem) {
    CPjlItemTable table;
    AddJobNamePjlItems(table);
    for (PjlItemId id : {PjlItemId::ACNA, PjlItemId::JobName, PjlItemId::MDOC}) {
        EXPECT_NE(table.Find(id), nullptr) << static_cast<int>(id);
    }
}

}  // namespace
