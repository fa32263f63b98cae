// The job-header generator: framing of PostScript, PCL and ZRN headers and trailers, the order
// and manner in which the items are made, the line writers and the string rules.
#include <gtest/gtest.h>

#include <kwplat/control.h>
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "fakemgr.h"
#include "jobheader/jobheader.h"
#include "jobheader/jobinfo.h"
#include "testmachine.h"

namespace {

using Kwpf::CPJLItem;
using Kwpf::CPJLMaker;
using Kwpf::CPjlItemTable;
using Kwpf::PjlItemId;

// Starts every header and trailer expected here that is not empty. The hex escape ends at '%'
// because that is no hex digit, so the text is nine bytes long.
const std::string kUEL = "\x1B%-12345X";

// Holds just what AddFramingPjlItems registers, so the framing tests can compare whole headers
// without lines from other items.
Kwpf::CPjlItemTable FramingTable() {
    Kwpf::CPjlItemTable table;
    Kwpf::AddFramingPjlItems(table);
    return table;
}

// The manager and the job are shared by all makers and items of one test, while Header and Trailer
// build a new maker per call. A setting changed between two calls therefore takes effect in the
// second, and no mode is carried over. GoogleTest makes a new fixture for each test, so maps, job
// and table start afresh.
class JobHeaderTest : public KwTest::MachineTest {
protected:
    // The expectation inside marks the test as failed if MakeHeader returns false, but the text
    // made so far is still returned and compared.
    std::string Header(DWORD mode = Kwpf::PJL_MODE_JOBATTR) {
        CPJLMaker maker(&mgr_, &job_, table_);
        maker.SetMode(mode);
        std::string out;
        EXPECT_TRUE(maker.MakeHeader(out));
        return out;
    }
    std::string Trailer(DWORD mode = Kwpf::PJL_MODE_JOBATTR) {
        CPJLMaker maker(&mgr_, &job_, table_);
        maker.SetMode(mode);
        std::string out;
        EXPECT_TRUE(maker.MakeTrailer(out));
        return out;
    }

    KwJobTest::FakeMgr mgr_;
    Kwpf::CJobInfo job_;
    // Starts with the framing items; the order tests register recording items over them before a
    // maker gets the table.
    Kwpf::CPjlItemTable table_ = FramingTable();
};

// The kind decides both the language name and the line end: PCL and ZRN lines end in "\n",
// PostScript lines in "\r\n". An unreadable kind and the lower-case "pcl" both get the PostScript
// form, so the match is case-sensitive and PostScript is the fallback.
TEST_F(JobHeaderTest, FramingOfEachLanguageByteForByte) {
    struct Case {
        const char16_t* pdlKind;  // null: the feature cannot be read
        std::string header;
        std::string trailer;
    };
    const Case cases[] = {
        {u"PS", kUEL + "@PJL JOB MODE=PRINTER\r\n@PJL ENTER LANGUAGE=POSTSCRIPT\r\n", kUEL + "@PJL EOJ\r\n"},
        {u"PCL", kUEL + "@PJL JOB MODE=PRINTER\n@PJL ENTER LANGUAGE=PCLXL\n", kUEL + "@PJL EOJ\n"},
        {u"ZRN", kUEL + "@PJL JOB MODE=PRINTER\n@PJL ENTER LANGUAGE=ZRN\n", kUEL + "@PJL EOJ\n"},
        {nullptr, kUEL + "@PJL JOB MODE=PRINTER\r\n@PJL ENTER LANGUAGE=POSTSCRIPT\r\n", kUEL + "@PJL EOJ\r\n"},
        {u"pcl", kUEL + "@PJL JOB MODE=PRINTER\r\n@PJL ENTER LANGUAGE=POSTSCRIPT\r\n", kUEL + "@PJL EOJ\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pdlKind ? std::string(c.pdlKind, c.pdlKind + std::char_traits<char16_t>::length(c.pdlKind))
                               : "(absent)");
        // The setting of the case before must go first. Without this the null case, which follows
        // ZRN, would still read ZRN instead of failing to read the feature.
        mgr_.options.erase("PDLKind");
        if (c.pdlKind) {
            mgr_.Set("PDLKind", c.pdlKind);
        }
        EXPECT_EQ(Header(), c.header);
        EXPECT_EQ(Trailer(), c.trailer);
    }
}

// MakeHeader adds to what the string already holds: "XML" stays in front and the nine bytes of
// kUEL follow, hence the comparison of twelve bytes. One header evaluates the constraints exactly
// once.
TEST_F(JobHeaderTest, HeaderAppendsAndEvaluatesConstraints) {
    CPJLMaker maker(&mgr_, &job_, table_);
    std::string out = "XML";
    EXPECT_TRUE(maker.MakeHeader(out));
    EXPECT_EQ(out.substr(0, 3 + kUEL.size()), "XML" + kUEL);
    EXPECT_EQ(mgr_.evaluations, 1);
}

// The mode word comes from the job information and the language from the device setting, so both
// have to be set for this header.
TEST_F(JobHeaderTest, FaxJobUsesDirectFaxMode) {
    ASSERT_TRUE(job_.SetStringA(Kwpf::JI_JOB_TYPE, "Fax"));
    mgr_.Set("PDLKind", u"PCL");
    EXPECT_EQ(Header(), kUEL + "@PJL JOB MODE=DIRECTFAX\n@PJL ENTER LANGUAGE=PCLXL\n");
}

// The first checks leave PDLKind unset and so get the PostScript forms with "\r\n". In
// PJL_MODE_NONE the maker still succeeds but writes nothing, not even kUEL.
TEST_F(JobHeaderTest, EachModeHasItsOwnForms) {
    EXPECT_EQ(Header(Kwpf::PJL_MODE_NONE), "");
    EXPECT_EQ(Trailer(Kwpf::PJL_MODE_NONE), "");
    EXPECT_EQ(Header(Kwpf::PJL_MODE_COMPACT), kUEL + "@JOMO=PRINTER\r\n@PL>PostScript\r\n");
    EXPECT_EQ(Trailer(Kwpf::PJL_MODE_COMPACT), kUEL + "@EOJO\r\n");
    EXPECT_EQ(Header(Kwpf::PJL_MODE_SET), kUEL + "@PJL SET JOBMODE=PRINTER\r\n@PJL ENTER LANGUAGE=POSTSCRIPT\r\n");
    // From here on the same compact form ends its lines in "\n" and names ZRN.
    mgr_.Set("PDLKind", u"ZRN");
    EXPECT_EQ(Header(Kwpf::PJL_MODE_COMPACT), kUEL + "@JOMO=PRINTER\n@PL>ZRN\n");
}

// The maker gets no table here, so it falls back on its standard one and the fixture's table_
// plays no part.
TEST_F(JobHeaderTest, StandardTableHoldsTheFramingItems) {
    CPJLMaker maker(&mgr_, &job_);
    std::string out;
    EXPECT_TRUE(maker.MakeTrailer(out));
    EXPECT_EQ(out, kUEL + "@PJL EOJ\r\n");
}

// ---- Order of the steps and how each item is made -----------------------------------------

// Records its step, the PDL kind it sees, its line end and its extra data.
template <PjlItemId Id>
class RecordingItem : public CPJLItem {
public:
    using CPJLItem::CPJLItem;
    // Writes one compact record in place of the item's real text. Id 5 made with kind 1, line end
    // "\n" and extra data gives "5:1ND;"; with kind 0, "\r\n" and no data it gives "5:0R;".
    void Write(std::string& out) override {
        out += std::to_string(static_cast<int>(Id)) + ":" + std::to_string(pdlKind_) + (lineEnd_ == "\r\n" ? "R" : "N") +
               (extraData_ ? "D" : "") + ";";
    }
};

// The fold expression creates one RecordingItem type per index and registers it under that id,
// replacing an entry already there. The indexes run from 0 to Count - 1, so the ids must be
// contiguous from 0. With every id registered, a step too many, too few or out of place changes
// the recorded text.
template <size_t... I>
void RegisterAll(CPjlItemTable& table, std::index_sequence<I...>) {
    (table.Register(static_cast<PjlItemId>(I), &Kwpf::MakePjlItem<RecordingItem<static_cast<PjlItemId>(I)>>), ...);
}

// Must build the same format as RecordingItem::Write; change both together.
std::string Step(PjlItemId id, DWORD kind, bool crlf, bool data = false) {
    return std::to_string(static_cast<int>(id)) + ":" + std::to_string(kind) + (crlf ? "R" : "N") + (data ? "D" : "") + ";";
}

// PostScript has its own sequence, not a subset of the page-language one in the same order: JCID
// comes first in the body here, whereas the page languages begin with LUNA.
TEST_F(JobHeaderTest, PostScriptStepsInOrderMostMadeWithModeOnly) {
    RegisterAll(table_, std::make_index_sequence<static_cast<size_t>(PjlItemId::Count)>());
    mgr_.Set("PDLKind", u"PS");
    using I = PjlItemId;
    std::string expected = Step(I::UEL, 0, true) + Step(I::StringCodeSet, 0, true) + Step(I::JobMode, 0, true);
    // The order of the rows is what is tested, since the records are joined in this order and
    // compared as one string.
    const std::pair<PjlItemId, bool> body[] = {
        {I::JCID, false}, {I::HostAddress, false}, {I::CNAM, false},  {I::NLPP, false},       {I::JOAU, false},
        {I::JOEP, false}, {I::JOAD, false},        {I::DAID, false},  {I::ACID_ACEP, false},  {I::ACNA, false},
        {I::HeldJob, false}, {I::UserName, false}, {I::JobName, false}, {I::RenderMode, true}, {I::BANR, false},
        {I::JCRQ, false}, {I::TABS, false},        {I::Fax, false},   {I::LUNA, false},       {I::JobOffset_OCSN, false},
        {I::MDOC, false}, {I::TRMR, false},        {I::SQFD, false},  {I::MSDA, false},       {I::FACE, true},
        {I::KwJobInfo, true},
    };
    for (const auto& [id, withKind] : body) {
        expected += Step(id, 0, true);  // kind 0 and "\r\n" either way for PostScript
        (void)withKind;
    }
    // These five close the header for page languages as well. EnterLanguage has to be last,
    // because what follows it goes to the page language's interpreter and is no longer read as
    // PJL.
    for (PjlItemId id : {I::PerfectBinding, I::TPIC, I::DIND_DIBB_DIBK, I::LWAD, I::EnterLanguage}) {
        expected += Step(id, 0, true);
    }
    EXPECT_EQ(Header(), expected);
}

// PCL and ZRN share the long middle and late sequences and differ only in the steps added around
// them, which the three conditions in the loop insert at their places.
TEST_F(JobHeaderTest, PageLanguageStepsInOrder) {
    RegisterAll(table_, std::make_index_sequence<static_cast<size_t>(PjlItemId::Count)>());
    // Lives outside the loop because the maker is given its address, so it must outlast each
    // maker.
    int32_t booklets = 2;
    using I = PjlItemId;
    const PjlItemId middle[] = {
        I::LUNA, I::TRCH, I::Duplex_Binding, I::SPSE, I::MSIP, I::APSP, I::HeldJob, I::UserName, I::JobName,
        I::RenderMode, I::EconoMode, I::RET, I::ColorBalance, I::IREC, I::TRAP, I::IEXT, I::JCID, I::JOEP, I::JOAD,
        I::DAID, I::ACID_ACEP, I::ACNA, I::DSHP, I::TGRT, I::GGRT, I::SBKP, I::BANR, I::JCRQ, I::BKTP, I::NLPP,
        I::HostAddress, I::Fax, I::JOAU, I::CNAM, I::SPRT, I::AOTB, I::OutBin_PODR, I::FINISH, I::STAPLE, I::PUNCH,
        I::PNHN, I::FOLD, I::Copies_QTY, I::BKSG, I::BKLT, I::BKDN, I::TRMR, I::SQFD, I::JobOffset_OCSN, I::INPT,
        I::SlipSheet, I::PaperDirection, I::Resolution_ImageMode};
    const PjlItemId late[] = {I::Screens, I::CompressionUCR, I::GRGU, I::TABS, I::MDOC, I::FSCM, I::GREN,
                              I::PaperColorComment, I::MSDA, I::FACE, I::TABD, I::IDFT};
    for (DWORD kind : {Kwpf::PDL_KIND_PCL, Kwpf::PDL_KIND_ZRN}) {
        SCOPED_TRACE(kind);
        mgr_.Set("PDLKind", kind == Kwpf::PDL_KIND_PCL ? u"PCL" : u"ZRN");
        std::string expected = Step(I::UEL, kind, false) + Step(I::StringCodeSet, kind, false);
        // Only PCL has the two comment steps, and they stand between StringCodeSet and JobMode.
        if (kind == Kwpf::PDL_KIND_PCL) {
            expected += Step(I::DateTimeComments, kind, false) + Step(I::DNameComment, kind, false);
        }
        expected += Step(I::JobMode, kind, false);
        for (PjlItemId id : middle) {
            // BKTP alone is expected to receive extra data; a "D" on another item would mean that
            // the booklet count was passed to the wrong step.
            expected += Step(id, kind, false, id == I::BKTP);
        }
        // The two additional ZRN steps come between the shared sequences, and three more follow
        // the late one.
        if (kind == Kwpf::PDL_KIND_ZRN) {
            expected += Step(I::PBLK, kind, false) + Step(I::EMOD, kind, false);
        }
        for (PjlItemId id : late) {
            expected += Step(id, kind, false);
        }
        if (kind == Kwpf::PDL_KIND_ZRN) {
            expected += Step(I::MSCF, kind, false) + Step(I::SFNA, kind, false) + Step(I::SSNA, kind, false);
        }
        for (PjlItemId id : {I::PerfectBinding, I::TPIC, I::DIND_DIBB_DIBK, I::LWAD, I::EnterLanguage}) {
            expected += Step(id, kind, false);
        }
        // The maker is built here rather than through Header(), as the booklet count must be set
        // before MakeHeader runs.
        CPJLMaker maker(&mgr_, &job_, table_);
        maker.SetBookletCount(&booklets);
        std::string out;
        EXPECT_TRUE(maker.MakeHeader(out));
        EXPECT_EQ(out, expected);
    }
}

// MakeModeOnly leaves the kind at 0 and the line end at "\r\n" even though the manager says PCL:
// the kind reaches an item only through Make. The last call reuses the item after kind 1 and shows
// that the line end goes back to "\r\n" with kind 0.
TEST_F(JobHeaderTest, ModeOnlyKeepsKindZeroAndMakeSetsLineEnd) {
    mgr_.Set("PDLKind", u"PCL");
    RecordingItem<PjlItemId::JCID> item(&mgr_, &job_);
    EXPECT_EQ(item.MakeModeOnly(3), Step(PjlItemId::JCID, 0, true));
    EXPECT_EQ(item.Make(3, 1), Step(PjlItemId::JCID, 1, false));
    EXPECT_EQ(item.Make(3, 0), Step(PjlItemId::JCID, 0, true));
}

// ---- Line writers --------------------------------------------------------------------------

class WriterItem : public CPJLItem {
public:
    using CPJLItem::CPJLItem;
    // Calls Make for what it stores in the item, the mode, kind and line end that the line writers
    // then use, and drops the text it returns. It has to run before a writer is tested.
    void Prepare(DWORD mode, DWORD kind) { Make(mode, kind); }
};

// Mode 1 writes attributes as bare lines and no SET lines; mode 2 writes SET lines and no
// attributes; mode 3 writes both, with the attribute wrapped in SET JOBATTR. A writer that does
// not apply to the mode adds nothing.
TEST_F(JobHeaderTest, WritersPerMode) {
    WriterItem item(&mgr_, &job_);
    struct Case {
        DWORD mode;
        std::string attr, raw, setQuoted, setPlain;
    };
    const Case cases[] = {
        {1, "@KEY=v a\n", "@RAW=1\n", "", ""},
        {2, "", "", "@PJL SET KEY=\"v a\"\n", "@PJL SET KEY=v a\n"},
        {3, "@PJL SET JOBATTR=\"@KEY=v a\"\n", "@PJL SET JOBATTR=\"@RAW=1\"\n", "@PJL SET KEY=\"v a\"\n",
         "@PJL SET KEY=v a\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        item.Prepare(c.mode, Kwpf::PDL_KIND_PCL);
        std::string out;
        item.WriteJobAttr(out, "KEY", "v a");
        EXPECT_EQ(out, c.attr);
        out.clear();
        item.WriteRawJobAttr(out, "@RAW=1");
        EXPECT_EQ(out, c.raw);
        out.clear();
        // An empty raw attribute yields no line in any of the three modes, not even an empty pair
        // of quotes in mode 3. The string is then still empty, so the next writer needs no clear
        // before it.
        item.WriteRawJobAttr(out, "");
        EXPECT_EQ(out, "");
        item.WritePjlSet(out, "KEY", "v a", true);
        EXPECT_EQ(out, c.setQuoted);
        out.clear();
        item.WritePjlSet(out, "KEY", "v a", false);
        EXPECT_EQ(out, c.setPlain);
    }
}

// The letter U+00E9 is the single byte E9 in code page 1252 and the pair C3 A9 in UTF-8, so the
// expected text shows which conversion was used. Both wide writers must follow the switch.
TEST_F(JobHeaderTest, WideValuesAreUtf8OnlyWithTheSwitch) {
    const std::u16string name = u"R\u00E9sum\u00E9";
    {
        WriterItem item(&mgr_, &job_);
        item.Prepare(3, 0);
        std::string out;
        item.WriteJobAttrW(out, "DOC", name);
        item.WritePjlJobName(out, name);
        EXPECT_EQ(out, "@PJL SET JOBATTR=\"@DOC=R\xE9sum\xE9\"\r\n@PJL SET JOBNAME=\"R\xE9sum\xE9\"\r\n");
    }
    // The switch is set before the second item is made; the first one was created and used without
    // it.
    mgr_.Set("pfsst_PJLUTF8", u"On");
    WriterItem item(&mgr_, &job_);
    EXPECT_TRUE(item.IsUtf8());
    item.Prepare(3, 0);
    std::string out;
    item.WriteJobAttrW(out, "DOC", name);
    item.WritePjlJobName(out, name);
    EXPECT_EQ(out, "@PJL SET JOBATTR=\"@DOC=R\xC3\xA9sum\xC3\xA9\"\r\n@PJL SET JOBNAME=\"R\xC3\xA9sum\xC3\xA9\"\r\n");
}

// A value from outside can never start a line of its own or close the quoted value early.
TEST_F(JobHeaderTest, OutsideValuesCannotAddLinesOrEndQuotes) {
    WriterItem item(&mgr_, &job_);
    item.Prepare(3, 1);
    // Only the line breaks and quotes are taken out and the text around them stays, so the first
    // value becomes one long harmless-looking word sequence on the same line. The last value is
    // given its length of 8 because the constructor would otherwise stop at the NUL itself; the
    // writers keep only the "cut" before it.
    const struct {
        std::u16string value;
        std::string written;
    } cases[] = {
        {u"doc\r\n@PJL SET JOBATTR=\"@HOLD=STORE\"", "doc@PJL SET JOBATTR=@HOLD=STORE"},
        {u"a\"b", "ab"},
        {u"line\nfeed", "linefeed"},
        {std::u16string(u"cut\0here", 8), "cut"},
    };
    for (const auto& c : cases) {
        std::string out;
        item.WriteJobAttrW(out, "DNAM", c.value);
        EXPECT_EQ(out, "@PJL SET JOBATTR=\"@DNAM=" + c.written + "\"\n");
        out.clear();
        item.WritePjlJobName(out, c.value);
        EXPECT_EQ(out, "@PJL SET JOBNAME=\"" + c.written + "\"\n");
        out.clear();
        item.WriteRawJobAttr(out, Kwpf::WStringToAnsi(c.value));
        EXPECT_EQ(out, "@PJL SET JOBATTR=\"" + c.written + "\"\n");
    }
}

// The controls beyond ASCII (C1, the line and paragraph separators, the marks that turn the
// text's direction) go as the C0 controls do, in either encoding of the header; the characters
// around them stay, a UTF-8 continuation byte 0x8D among them. A single byte 0x80 to 0x9F of the
// ANSI header (the 0x9B of 1252's U+203A too) is a C1 control to a device that reads ISO 8859,
// and goes.
TEST_F(JobHeaderTest, ControlsBeyondAsciiAreRemovedInEitherEncoding) {
    const std::u16string controls =
        u"\u0080\u0085\u009B\u009D\u009F\u200E\u200F\u2028\u2029\u202A\u202B\u202C\u202D\u202E\u2066\u2067\u2068\u2069";
    std::u16string wide = u"a";
    // A kept letter after each control shows that the removal takes exactly one character and does
    // not swallow its neighbour.
    for (char16_t c : controls) wide += std::u16string(1, c) + u"\u00E9";
    // U+203A becomes the byte 9B in 1252, and U+014D is C5 8D in UTF-8: two characters that the
    // wide cleaning must keep although a C1 value appears in their encoded form.
    wide += u"\u203A\u014Dz";
    std::u16string kept = u"a";
    for (size_t i = 0; i < controls.size(); ++i) kept += u"\u00E9";
    kept += u"\u203A\u014Dz";
    EXPECT_EQ(Kwpf::SanitizePjlValueW(wide), kept);
    const struct {
        bool utf8;
        std::string narrow;  // the value as 8-bit text of the header's encoding
        std::string written;
    } cases[] = {
        // 1252 has bytes for five C1 codes; U+014D has none.
        {false, "a\x81\xE9\x8D\x8F\x90\x9D\xE9\x9Bz", "a\xE9\xE9z"},
        {true, Kwpf::WStringToUtf8(wide), Kwpf::WStringToUtf8(kept)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8 ? "UTF-8" : "ANSI");
        mgr_.Set("pfsst_PJLUTF8", c.utf8 ? u"On" : u"Off");
        WriterItem item(&mgr_, &job_);
        ASSERT_EQ(item.IsUtf8(), c.utf8);
        item.Prepare(3, 1);
        std::string out;
        // WritePjlSet receives text that is already in the header's encoding, while WriteJobAttrW
        // below converts the wide value itself.
        item.WritePjlSet(out, "USERNAME", c.narrow, true);
        EXPECT_EQ(out, "@PJL SET USERNAME=\"" + c.written + "\"\n");
        out.clear();
        item.WriteJobAttrW(out, "DOC", wide);
        // In UTF-8 the cleaned wide text is the final result. In the ANSI header U+203A passes the
        // wide cleaning, turns into 9B in the conversion and is removed only afterwards, so that
        // byte is erased from the expectation too. What U+014D turns into does not matter, as both
        // sides use the same conversion.
        std::string keptText = Kwpf::WStringToUtf8(kept);
        if (!c.utf8) {
            keptText = Kwpf::WStringToAnsi(kept);
            std::erase(keptText, '\x9B');
        }
        EXPECT_EQ(out, "@PJL SET JOBATTR=\"@DOC=" + keptText + "\"\n");
        EXPECT_EQ(Kwpf::SanitizePjlValue(c.narrow, c.utf8 ? CP_UTF8 : CP_ACP), c.written);
    }
}

// A value in neither clean UTF-8 nor clean 1252 cannot carry a control past the cleaning: the
// bytes 0x85 (NEL) and 0x9B (CSI) of a 1252 document name, a UTF-8 control followed by a stray
// byte, and the invisible characters that make two names look alike all go; ordinary 1252 and
// UTF-8 text stays as it was.
TEST_F(JobHeaderTest, MixedAndInvisibleControlsGoFromEveryValue) {
    // Literals are split after an escape when a hex digit follows, because "\x9B2" would be read
    // as one longer escape. The last two rows must come through unchanged: the 82 inside the euro
    // sign's E2 82 AC is part of a valid sequence and stays, although a lone 82 would count as a
    // control.
    const struct {
        std::string value;
        std::string written;
    } narrow[] = {
        {"doc\x85name\x9B" "2J", "docname2J"},
        {"a\xE2\x80\xAE" "b\x9B", "ab"},                        // U+202E, then a stray byte
        {"\xC2\x9B" "c\xE9", "c\xE9"},                            // U+009B, then 1252's e-acute
        {"\xEF\xBB\xBF" "d\xE9\xE2\x81\xA0" "e", "d\xE9" "e"},  // U+FEFF, U+2060
        {"\xD8\x9C" "f\xFF\xE2\x80\x8B" "g", "f\xFF" "g"},        // U+061C, U+200B
        {"caf\xE9 \xA0\xBFok\xC0", "caf\xE9 \xA0\xBFok\xC0"},
        {"R\xC3\xA9sum\xC3\xA9 \xE2\x82\xAC", "R\xC3\xA9sum\xC3\xA9 \xE2\x82\xAC"},
    };
    WriterItem item(&mgr_, &job_);
    item.Prepare(3, 1);
    for (const auto& c : narrow) {
        SCOPED_TRACE(c.value);
        std::string out;
        item.WriteRawJobAttr(out, c.value);
        EXPECT_EQ(out, "@PJL SET JOBATTR=\"" + c.written + "\"\n");
    }
    // A 1252 job: the name's ellipsis and single right angle quote have the bytes 0x85 and 0x9B.
    std::string out;
    item.WriteJobAttrW(out, "DOC", u"Q3\u2026 \u203Afinal");
    EXPECT_EQ(out, "@PJL SET JOBATTR=\"@DOC=Q3 final\"\n");

    const std::u16string invisible = u"\u061C\u200B\u2060\uFEFF\u202E\u2066";
    std::u16string name = u"in";
    // As above, a letter after each character makes a neighbour removed by mistake visible; six
    // characters leave six letters.
    for (char16_t c : invisible) name += std::u16string(1, c) + u"\u00E9";
    const std::u16string kept = u"in\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9";
    EXPECT_EQ(Kwpf::SanitizePjlValueW(name), kept);
    // A new item is made after the switch, since the first one was prepared for the ANSI header.
    mgr_.Set("pfsst_PJLUTF8", u"On");
    WriterItem utf8(&mgr_, &job_);
    utf8.Prepare(3, 1);
    out.clear();
    utf8.WriteJobAttrW(out, "DOC", name);
    // Appends to the same string, so the expectation holds two lines: the wide and the raw path
    // must give the same cleaned text.
    utf8.WriteRawJobAttr(out, Kwpf::WStringToUtf8(name));
    const std::string keptText = Kwpf::WStringToUtf8(kept);
    EXPECT_EQ(out, "@PJL SET JOBATTR=\"@DOC=" + keptText + "\"\n@PJL SET JOBATTR=\"" + keptText + "\"\n");
    EXPECT_EQ(Kwpf::SanitizePjlValue(Kwpf::WStringToUtf8(name), CP_UTF8), keptText);
    // A stray byte in a UTF-8 value is no character and goes.
    EXPECT_EQ(Kwpf::SanitizePjlValue("a\xE2\x80\xAE\x9B" "b", CP_UTF8), "ab");
}

TEST_F(JobHeaderTest, LineTooLongForItsBufferIsLeftOutWhole) {
    WriterItem item(&mgr_, &job_);
    item.Prepare(3, 1);
    std::string out;
    // The fixed part of the line takes 22 bytes, leaving 1024 - 22 - 1 = 1001 for the value. The
    // line is then 1023 bytes plus "\n". One more byte makes the writer drop the line altogether
    // instead of cutting it, which would lose the closing quote.
    const std::string fits(1024 - std::string("@PJL SET JOBATTR=\"@K=\"").size() - 1, 'x');
    item.WriteJobAttr(out, "K", fits);
    EXPECT_EQ(out.size(), 1023u + 1u);
    out.clear();
    item.WriteJobAttr(out, "K", fits + "x");
    EXPECT_EQ(out, "");
}

// The keyword must match exactly: "fax" gets 0, the same code as NormalPrint, and so does a job
// without a type.
TEST_F(JobHeaderTest, JobTypeCodes) {
    const std::pair<const char*, int> cases[] = {
        {"NormalPrint", 0}, {"SecurePrint", 1}, {"SamplePrint", 2}, {"DelayedPrint", 3}, {"Fax", 4},
        {"SaveToMailBox", 5}, {"Form", 6}, {"fax", 0}, {"", 0},
    };
    for (const auto& [keyword, code] : cases) {
        Kwpf::CJobInfo job;
        // For the empty keyword the type is left unset rather than set to an empty string; the new
        // job per case keeps an earlier type from showing through.
        if (*keyword) {
            ASSERT_TRUE(job.SetStringA(Kwpf::JI_JOB_TYPE, keyword));
        }
        WriterItem item(&mgr_, &job);
        EXPECT_EQ(item.GetJobTypeCode(), code) << keyword;
    }
}

// The current setting wins; without one the first value of the DefaultOption list is used, "None"
// out of {"None", "Other"}; without either the result is false.
TEST_F(JobHeaderTest, SettingOrDescriptionDefault) {
    WriterItem item(&mgr_, &job_);
    std::string value;
    EXPECT_FALSE(item.GetSettingOrDefault("Staple", value));
    mgr_.featureAttributes["Staple/DefaultOption"] = {"None", "Other"};
    EXPECT_TRUE(item.GetSettingOrDefault("Staple", value));
    EXPECT_EQ(value, "None");
    mgr_.Set("Staple", u"TopLeft");
    EXPECT_TRUE(item.GetSettingOrDefault("Staple", value));
    EXPECT_EQ(value, "TopLeft");
    EXPECT_TRUE(item.IsSetting("Staple", "TopLeft"));
    EXPECT_FALSE(item.IsSetting("Staple", "topleft"));
    // A feature that is not set does not equal the empty string.
    EXPECT_FALSE(item.IsSetting("Punch", ""));
}

// ---- String rules --------------------------------------------------------------------------

TEST(StringRules, ConstantTable) {
    // The all-zero row counts among the six. Rules 7, 8 and 9 carry the bit 0x20000 and cut a text
    // that is too long; rules 1 and 2 lack it and refuse such a text, as the checks further down
    // show.
    const Kwpf::StringRule expected[] = {
        {1, 0x8000F, 0, 32}, {2, 0xC000F, 0, 32}, {7, 0xE000F, 0, 64}, {8, 0xE000F, 0, 64}, {9, 0xE000F, 0, 260}, {0, 0, 0, 0},
    };
    ASSERT_EQ(Kwpf::kStringRules.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(Kwpf::kStringRules[i].id, expected[i].id);
        EXPECT_EQ(Kwpf::kStringRules[i].flags, expected[i].flags);
        EXPECT_EQ(Kwpf::kStringRules[i].minimum, expected[i].minimum);
        EXPECT_EQ(Kwpf::kStringRules[i].maximum, expected[i].maximum);
    }
}

// The two paths judge the same text differently: 40 characters break rule 2 only in the narrow
// check, and the euro sign fails only in the UTF-8 one. A code of 0 does not mean success, since
// the empty user name fails the narrow check with code 0, so the returned bool must be read as
// well.
TEST_F(JobHeaderTest, RuleChecksNarrowAndUtf8) {
    struct Case {
        const char* what;
        WORD rule;
        std::u16string text;
        bool narrowOk;
        WORD narrowCode;
        bool utf8Ok;
        WORD utf8Code;
        // Counted in UTF-16 units and compared only when the check passes.
        size_t keptUnits;  // length after the check (both paths)
    };
    const Case cases[] = {
        {"40-char user name", 2, std::u16string(40, u'u'), false, 3, true, 0, 40},
        {"empty user name", 2, u"", false, 0, false, 4, 0},
        {"blank user name", 2, u"    ", false, 1, false, 1, 4},
        {"hiragana host", 1, u"\u3042", false, 1, true, 0, 1},  // not in 1252: invalid only in the narrow check
        {"32-char host", 1, std::u16string(32, u'h'), true, 0, true, 0, 32},
        {"70-char job name cut", 8, std::u16string(70, u'j'), true, 0, true, 0, 64},
        {"blank job name", 8, u"  ", false, 1, false, 1, 2},
        {"control character", 2, u"a\x01" u"b", true, 0, false, 1, 3},
        {"euro sign", 7, u"\u20AC5", true, 0, false, 1, 2},  // 0x80 is not printable
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            WriterItem item(&mgr_, &job_);
            std::u16string text = c.text;
            // No check gives 99, so the comparison proves that the code is written on success too.
            WORD code = 99;
            EXPECT_EQ(item.CheckStringRule(c.rule, text, code), c.narrowOk);
            EXPECT_EQ(code, c.narrowCode);
            if (c.narrowOk) {
                EXPECT_EQ(text.size(), c.keptUnits);
            }
        }
        {
            mgr_.Set("pfsst_PJLUTF8", u"On");
            WriterItem item(&mgr_, &job_);
            std::u16string text = c.text;
            WORD code = 99;
            EXPECT_EQ(item.CheckStringRule(c.rule, text, code), c.utf8Ok);
            EXPECT_EQ(code, c.utf8Code);
            if (c.utf8Ok) {
                EXPECT_EQ(text.size(), c.keptUnits);
            }
            // Without this the next case would run its narrow half with UTF-8 switched on.
            mgr_.options.erase("pfsst_PJLUTF8");
        }
    }
}

// The limit of 4 makes the five characters of "HOST5" fail with code 3 in the first item. The
// second item still has 32, so the change is not shared. Ids without a rule, 3 and 5 here, give
// false both when a limit is set and when a text is checked.
TEST_F(JobHeaderTest, RuleMaximumChangesOnlyTheItemsCopy) {
    WriterItem first(&mgr_, &job_);
    EXPECT_TRUE(first.SetStringRuleMaxLength(1, 4));
    EXPECT_FALSE(first.SetStringRuleMaxLength(3, 4));
    std::u16string host = u"HOST5";
    WORD code = 0;
    EXPECT_FALSE(first.CheckStringRule(1, host, code));
    EXPECT_EQ(code, 3);
    WriterItem second(&mgr_, &job_);
    EXPECT_TRUE(second.CheckStringRule(1, host, code));
    EXPECT_EQ(Kwpf::kStringRules[0].maximum, 32);
    EXPECT_FALSE(second.CheckStringRule(5, host, code));
}

TEST_F(JobHeaderTest, ShiftJisDocumentNameIsCutWithoutHalfAPair) {
    // This setting outlives the item and the test's objects, so the last line puts 1252 back. The
    // checks between are EXPECTs, which do not leave the function early and skip that.
    KwPlat::SetAnsiCodePage(932);
    // 150 double-byte characters (300 bytes), then the same behind one single-byte character,
    // so that byte 260 is once the end of a pair and once the start of one.
    const std::u16string pairs(150, u'\u3042');
    // The limit counts ANSI bytes, not characters. 130 pairs fill 260 bytes exactly; behind the
    // "A" only 129 fit, 1 + 258 = 259, because byte 260 would be the first half of the next pair.
    for (const auto& [text, bytes] : {std::pair<std::u16string, size_t>{pairs, 260},
                                      std::pair<std::u16string, size_t>{u"A" + pairs, 259}}) {
        WriterItem item(&mgr_, &job_);
        std::u16string name = text;
        WORD code = 9;
        EXPECT_TRUE(item.CheckStringRule(9, name, code));
        EXPECT_EQ(code, 0);
        EXPECT_EQ(Kwpf::WStringToAnsi(name).size(), bytes);
        std::string narrow = Kwpf::WStringToAnsi(text);
        // Repeats the check on narrow text with rule 9's flags and limits, which must cut at the
        // same byte.
        EXPECT_TRUE(Kwpf::CheckStringRuleA(narrow, 0xE000F, 0, 260, code));
        EXPECT_EQ(narrow.size(), bytes);
    }
    // A double-byte ideographic space is blank in the narrow check too.
    std::string blank = "\x81\x40\x81\x40";
    // Blank is reported as 0x10000, not as 1. The same text is not blank once 0x10 is added to the
    // flags, and a lone lead byte is not blank either.
    EXPECT_EQ(Kwpf::IsBlankString(blank, 0xF), 0x10000u);
    EXPECT_EQ(Kwpf::IsBlankString(blank, 0x1F), 0u);
    EXPECT_EQ(Kwpf::IsBlankString("\x81", 0xF), 0u);
    KwPlat::SetAnsiCodePage(1252);
}

TEST(StringRules, NarrowCheckEdges) {
    struct Case {
        std::string text;
        DWORD flags;
        WORD minimum, maximum;
        bool ok;
        WORD code;
        std::string after;
    };
    // With 0x10000 a text that is too long fails with code 3 and stays whole; with 0x20000 it is
    // cut and passes. A limit of 3 on two double-byte characters keeps one of them, 2 bytes. A
    // limit of 1 has room for none, so the text ends up empty and the check fails with code 0. Too
    // short gives code 2, blank gives code 1.
    const Case cases[] = {
        {"abcdef", 0x10000, 0, 5, false, 3, "abcdef"},
        {"abcde", 0x10000, 0, 5, true, 0, "abcde"},
        {"abcdef", 0x20000, 0, 3, true, 0, "abc"},
        {"\x82\xA0\x82\xA0", 0x20008, 0, 3, true, 0, "\x82\xA0"},
        {"\x82\xA0", 0x20008, 0, 1, false, 0, ""},
        {"ab", 0x1, 3, 10, false, 2, "ab"},
        {"  ", 0x40000, 0, 10, true, 0, "  "},  // blank test needs low flag bits
        {"  ", 0x40001, 0, 10, false, 1, "  "},
    };
    for (const Case& c : cases) {
        // The check may cut its argument in place, so it works on a copy of the case's text.
        std::string text = c.text;
        WORD code = 99;
        EXPECT_EQ(Kwpf::CheckStringRuleA(text, c.flags, c.minimum, c.maximum, code), c.ok) << c.text;
        EXPECT_EQ(code, c.code) << c.text;
        EXPECT_EQ(text, c.after);
    }
}

}  // namespace
