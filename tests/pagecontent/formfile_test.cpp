// The form file scanner: where the page data starts and ends for each kind of form file, the
// files it refuses, and the form name.
#include <gtest/gtest.h>
#include <kwplat/control.h>

#include <string>

#include "pagecontent/formfile.h"
#include "testmachine.h"

using namespace Kwpf;

namespace {

// The sequence is 9 bytes long, and the offsets in the cases below count on that. The hex escape
// stops at the percent sign, which is not a hex digit.
const std::string kExit = "\x1B%-12345X";

class FormFileTest : public KwTest::MachineTest {
protected:
    // Writes the content under the mapped host path, then opens and scans it into the caller's
    // form, so that its kind and offsets can be read afterwards. False stands for a failed open as
    // well as a failed scan.
    bool ScanText(const std::string& content, CKwFormFile& form, const std::u16string& name = u"C:\\forms\\Invoice.frm") {
        KwTest::WriteHostFile(KwPlat::MapPath(name), content);
        if (!form.OpenForm(name, CKwFile::ModeRead, u".frm")) return false;
        return form.Scan();
    }
};

TEST_F(FormFileTest, KindsAndDataRange) {
    struct Case {
        const char* name;
        std::string content;
        uint16_t kind;
        // In the first case this is 9 bytes of exit sequence, 6 of "@PJL" with CR LF and 11 of the
        // form line, so 26.
        size_t start;  // offset of the page data
    };
    std::string nine;
    for (int i = 0; i < 9; ++i) nine += "@PJL SET X=" + std::to_string(i) + "\r\n";
    const Case cases[] = {
        {"printer language line", kExit + "@PJL\r\n@PL>PCLXL\r\nPAGE" + kExit, 1, 26},
        {"enter language on the tenth line", nine + "@PJL ENTER LANGUAGE=PCLXL\r\nPAGE" + kExit + "@PJL EOJ\r\n" + kExit,
         2, nine.size() + 27},
        {"job information end", "@PL>PCLXL\nPAGE" + kExit + "\n@PJL COMMENT KWJOBINFO END\n", 3, 10},
    };
    for (const Case& c : cases) {
        CKwFormFile form;
        ASSERT_TRUE(ScanText(c.content, form)) << c.name;
        EXPECT_EQ(form.GetKind(), c.kind) << c.name;
        EXPECT_EQ(form.GetDataStart(), c.start) << c.name;
        EXPECT_EQ(form.GetFileSize(), c.content.size()) << c.name;
        // The data ends at the last exit, not the first one after the page: the second case has
        // another exit before its closing one, and the bytes between them still count as data.
        const size_t lastExit = c.content.rfind(kExit);
        EXPECT_EQ(form.GetDataEnd(), lastExit) << c.name;
        EXPECT_EQ(c.content.substr(form.GetDataStart(), 4), "PAGE") << c.name;
    }
}

TEST_F(FormFileTest, RefusedFiles) {
    // A line of exactly 2048 characters is the longest the scan gets past: a line end may follow
    // it, but one more character makes the file refused.
    const std::string line2048(2048, 'x');
    struct Case {
        const char* name;
        std::string content;
        bool accepted;
    } cases[] = {
        {"no form line", "@PJL\r\nPAGE" + kExit, false},
        {"no exit in the last 2048 bytes", "@PL>X\n" + kExit + std::string(3000, 'p'), false},
        {"zero byte after the last exit", "@PL>X\nPAGE" + kExit + std::string("\0", 1), false},
        {"exit only ahead of the data", kExit + "\n@PL>X\nPAGE", false},
        {"full line then CR LF", line2048 + "\r\n@PL>X\nPAGE" + kExit, true},
        {"full line then LF", line2048 + "\n@PL>X\nPAGE" + kExit, true},
        {"full line then another byte", line2048 + "y\n@PL>X\nPAGE" + kExit, false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        CKwFormFile form;
        EXPECT_EQ(ScanText(c.content, form), c.accepted) << c.name;
    }
}

TEST_F(FormFileTest, FormName) {
    // Only a closing ".frm" is taken off: "A.B.frm" keeps its inner dot, "x.frmx" stays whole, and
    // the ".frm" inside a folder name plays no part.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"C:\\forms\\Invoice.frm", u"Invoice"}, {u"C:\\forms\\A.B.frm", u"A.B"},
        {u"C:\\forms\\Invoice.txt", u"Invoice.txt"}, {u"C:\\a.frm\\x.frmx", u"x.frmx"}};
    for (const auto& [path, name] : cases) {
        CKwFormFile form;
        KwTest::WriteHostFile(KwPlat::MapPath(path), "x");
        // The name needs no Scan; the one-byte file would not pass as a form.
        form.OpenForm(path, CKwFile::ModeRead, u".frm");
        EXPECT_EQ(form.GetFormName(), name);
    }
    CKwFormFile none;
    EXPECT_EQ(none.GetFormName(), u"");
}

}  // namespace
