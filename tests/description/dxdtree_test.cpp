// The description text parser: statements, merging, defines, includes and its errors.
#include <kwplat/control.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "description/dxdtree.h"
#include "testmachine.h"
#include "parsedump.h"

using Kwpf::CDxdTree;
using Kwpf::CParseNode;

namespace {

using KwDescTest::DumpList;

// The root is an empty head entry, so the top-level list starts at its next sibling. In the dump a
// keyword and its value are joined by "=", siblings are separated by "|" and a block stands in
// braces: "*A: b" holding "*C: d" reads "*A:=b{*C:=d}".
std::string Dump(const CDxdTree& tree) { return DumpList(tree.GetRoot()->GetNext()); }

// The helpers write real files under Windows-style paths and hand the same paths to the parser, so
// opening, including and merging run as they do for a description on disk.
class DxdTreeTest : public KwTest::MachineTest {
protected:
    // ParseText and Merge use the same few names over and over, so each call counts on the new
    // content replacing what an earlier case wrote.
    static void Put(const std::u16string& path, const std::string& content) {
        KwTest::WriteHostFile(KwPlat::MapPath(path), content);
    }
    // The constructor does the whole parse. The dump is a string of its own, taken while the tree
    // still exists, so nothing refers to the nodes after the return.
    static std::string ParseText(const std::string& text) {
        Put(u"C:\\desc\\a.dxd", text);
        CDxdTree tree(u"C:\\desc\\a.dxd");
        return Dump(tree);
    }
    // Parses the first text, adds the second as a later description file.
    static std::string Merge(const std::string& first, const std::string& second) {
        Put(u"C:\\desc\\a.dxd", first);
        Put(u"C:\\desc\\a.dxdt", second);
        // The order matters: the first file sets up the entries that the second one then replaces,
        // extends or adds to.
        CDxdTree tree(u"C:\\desc\\a.dxd");
        tree.AddDescriptionFile(u"C:\\desc\\a.dxdt");
        return Dump(tree);
    }
    // Only std::invalid_argument is turned into text. An exception of another type escapes and
    // fails the test, so the callers check the type of an error along with its message.
    static std::string ErrorOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const std::invalid_argument& e) {
            return e.what();
        }
        // A fixed text instead of an empty string, so that a case expecting success can be told
        // from an error with an empty message.
        return "(no error)";
    }
};

// The text is a std::string rather than a pointer because some cases hold a NUL byte; those are
// built with an explicit length, which a plain C string would cut short at the NUL.
struct TextCase {
    const char* name;
    std::string text;
    std::string expected;
};

// The first token makes an entry only if it ends in a colon, the second is its value, and further
// ones are ignored. Parentheses hold a token together and drop the blanks inside: "f(a (b) c)tail"
// gives "f(a(b)c)", as the outermost close parenthesis ends the token and "tail" becomes the next
// one. In quotes, a percent sign takes the following character literally, so %" is a quote and %%
// a single percent.
TEST_F(DxdTreeTest, StatementRules) {
    // A comment takes its line end with it, so the next line still belongs to the same statement
    // and an opener at its start is not seen as one. That is why "// one" followed by "//x: y"
    // yields the entry "//x:", and why "*X: // note" takes its value from the line below. An
    // opener directly before the line end swallows the whole next line.
    const std::vector<TextCase> cases = {
        {"plain entry", "*A: b\n", "*A:=b"},
        {"entry without value", "*A:\n", "*A:="},
        {"tab separators", "*A:\tb\n", "*A:=b"},
        {"third and fourth tokens ignored", "*A: b c d e\n", "*A:=b"},
        {"first token without colon adds nothing", "A b\nfoo: bar\n#X y\n", "foo:=bar"},
        {"brace right after value", "*A: b{\n*C: d\n}\n", "*A:=b{*C:=d}"},
        {"blank before brace", "*A: b {\n*C: d\n}\n", "*A:=b{*C:=d}"},
        {"brace on its own line", "*A: b\n  {\n*C: d\n  }\n", "*A:=b{*C:=d}"},
        {"close brace after a value", "*A: b\n{\n*C: d }\n", "*A:=b{*C:=d}"},
        {"empty block", "*A: b\n{\n}\n", "*A:=b{}"},
        {"constraint list drops blanks", "*Constraint: LIST(A.B, DIMOUT, NONE)\n",
         "*Constraint:=LIST(A.B,DIMOUT,NONE)"},
        {"nested parentheses", "*X: f(a (b) c)tail\n", "*X:=f(a(b)c)"},
        {"quotes and percent inside parentheses", "*X: (\"a%\")\n", "*X:=(\"a%\")"},
        {"line end inside parentheses ends the statement", "*X: LIST(a,\n*Y: z\n", "*X:=LIST(a,|*Y:=z"},
        {"quoted value with escapes", "*X: \"a%\"b%%c%d\"\n", "*X:=a\"b%cd"},
        {"quoted value keeps blanks and braces", "*X: \"a { b } c\"\n", "*X:=a { b } c"},
        {"quoted value over several lines", "*X: \"one\ntwo\r\nthree\"\n", "*X:=one\ntwo\r\nthree"},
        {"quote never closed takes the rest", "*X: \"abc\n*Y: z\n", "*X:=abc\n*Y: z\n"},
        {"empty quoted value", "*X: \"\" c\n", "*X:="},
        {"quote ends a plain token", "*X: ab\"cd\"\n", "*X:=ab"},
        {"percent and close paren are plain", "*X: 50%)\n", "*X:=50%)"},
        {"NUL byte adds nothing", std::string("*X: a\0b\n", 8), "*X:=ab"},
        {"CRLF line ends", "*X: a\r\n*Y: b\r\n", "*X:=a|*Y:=b"},
        {"no line end at the end", "*X: a", "*X:=a"},
        {"star and slash without comment", "*X: a*b/c\n*Y: d*\n", "*X:=a*b/c|*Y:=d*"},
        {"star at the very end", "*X: a*b", "*X:=a*b"},
        {"brace held back at the end of the file", "*A: b\n{\n*C: d }", "*A:=b{*C:=d}"},
        {"comment lines", "*% first\n*X: a\n// second\n*Y: b\n", "*X:=a|*Y:=b"},
        {"comment line after a comment line is a statement", "*% one\n*% *Z: two\n*Y: b\n", "*Y:=b"},
        {"such a statement can be an entry", "// one\n//x: y\n", "//x:=y"},
        {"the line after a comment continues the statement", "*% one\n*Z: two\n", "*Z:=two"},
        {"comment opener at line end swallows the next line", "//\n*X: a\n*Y: b\n", "*Y:=b"},
        {"comment after tokens continues on the next line", "*X: // note\nvalue\n*Y: b\n", "*X:=value|*Y:=b"},
        {"comment directly before a blank line", "*X: a\n// c\n\n*Y: b\n", "*X:=a|*Y:=b"},
        {"quoted comment opener is text", "*X: \"//a *%%b\"\n", "*X:=//a *%b"},
        // Tokens whose bytes do not stand side by side in the file (a comment, a NUL, an escape or
        // a dropped blank between them) read as their bytes joined; the statements after them
        // read as usual.
        {"plain token resumes after a comment", "*X: ab// note\ncd\n*Y: b\n", "*X:=abcd|*Y:=b"},
        {"keyword resumes after a comment", "*X*% note\n: v\n", "*X:=v"},
        {"NUL inside a token, then a statement", std::string("*X: a\0b\n*Y: c\n", 14), "*X:=ab|*Y:=c"},
        {"escapes inside quotes, then a statement", "*X: \"a%\"b%%c\" *Y: d\n*Z: e\n", "*X:=a\"b%c|*Z:=e"},
        {"blanks dropped inside parentheses, then a statement", "*X: L( a , b )c\n*Y: d\n", "*X:=L(a,b)|*Y:=d"},
        {"brace held back after a token in pieces", "*X: a// c\nb{\n*Y: z\n}\n", "*X:=ab{*Y:=z}"},
    };
    // A new tree is built for each case, so no case can see entries or defines of the one before
    // it.
    for (const TextCase& c : cases) {
        EXPECT_EQ(ParseText(c.text), c.expected) << c.name;
    }
}

// The reader takes the file in blocks: tokens that straddle a block boundary read the same.
TEST_F(DxdTreeTest, StatementsAcrossReadBlocks) {
    // This tail packs the delicate tokens together: an escape in quotes, blanks dropped in
    // parentheses, a star that opens no comment, and text right after a close parenthesis.
    const std::string tail = "*X: \"q%\"r s\" LIST( 1 , 2 )\n*Y: a*b\n*Z: (u v)w\n";
    // "*Pad: " and the line end add 7 bytes to the padding, so the tail starts at byte 65535 -
    // shift. With shift 0 only its first byte lies before the 65536 mark; each round moves the
    // mark one byte further into the tail, and in the last two rounds the file ends short of it.
    for (size_t shift = 0; shift < tail.size() + 2; ++shift) {
        const size_t pad = 65536 - 8 - shift;
        const std::string text = "*Pad: " + std::string(pad, 'p') + "\n" + tail;
        EXPECT_EQ(ParseText(text), "*Pad:=" + std::string(pad, 'p') + "|*X:=q\"r s|*Y:=a*b|*Z:=(uv)") << shift;
    }
}

// Every file of a description is read on its own: a small file read after a larger one (or
// included from it) ends where its own bytes end, also in an unclosed quote and without a last
// line end, and the larger file goes on where it stopped after an include.
TEST_F(DxdTreeTest, EachFileReadsOnlyItsOwnBytes) {
    // Longer than 65536 bytes, so the outer file cannot be held in one block of that size when the
    // include interrupts it.
    const std::string big(70000, 'b');
    Put(u"C:\\desc\\big.dxd", "*Big: " + big + "\n*INCLUDE: inc.dxd\n*After: \"" + big + "\"\n");
    // The quote is never closed and takes the rest of the file, which here must be "open" and
    // nothing of the larger file around it.
    Put(u"C:\\desc\\inc.dxd", "*Inc: \"open");
    Put(u"C:\\desc\\small.dxdt", "*Small: s");
    Put(u"C:\\desc\\tiny.dxdt", "*T: \"x");
    // The included entry must land between *Big: and *After:, and the two short files must end at
    // "s" and "x" although far longer text was read before them.
    CDxdTree tree(u"C:\\desc\\big.dxd");
    tree.AddDescriptionFile(u"C:\\desc\\small.dxdt");
    tree.AddDescriptionFile(u"C:\\desc\\tiny.dxdt");
    EXPECT_EQ(Dump(tree), "*Big:=" + big + "|*Inc:=open|*After:=" + big + "|*Small:=s|*T:=x");
}

// Long lists are looked up through an index; merging must behave exactly as in short ones.
TEST_F(DxdTreeTest, LongListsMergeTheSame) {
    std::string first, expected;
    // Long lists are made on separate levels: 120 features at the top, then 100 constraints and 60
    // tabs inside blocks, so looking up entries is tried both at the top level and below it.
    for (int i = 0; i < 120; ++i) {
        first += "*Feature: F" + std::to_string(i) + "\n{\n*DefaultOption: A\n}\n";
    }
    first += "*ConstraintsArray: R\n{\n";
    for (int i = 0; i < 100; ++i) {
        first += "*Constraint: LIST(" + std::to_string(i) + ")\n";
    }
    // LIST(7) is already in this block from the loop, so this statement must find that entry and
    // add nothing.
    first += "*Constraint: LIST(7)\n}\n*LayoutHierarchy: DOCPROP\n{\n";
    for (int i = 0; i < 60; ++i) {
        first += "*Tab: T" + std::to_string(i) + "\n";
    }
    first += "}\n";
    // The later file meets each rule once. F5 is a feature and is extended, with its single value
    // replaced; F200 is new and goes to the end; the other two blocks have a known value and are
    // replaced whole. The second T1 in the new block merges into the first.
    const std::string second =
        "*Feature: F5\n{\n*DefaultOption: B\n*Option: New\n}\n*Feature: F200\n"
        "*LayoutHierarchy: DOCPROP\n{\n*Tab: T1\n*Tab: T2\n*Tab: T1\n}\n"
        "*ConstraintsArray: R\n{\n*Constraint: LIST(1)\n}\n";
    const std::string dump = Merge(first, second);
    // Naming the neighbour F4 as well shows that F5 was changed at its old place and not moved or
    // added again.
    EXPECT_NE(dump.find("|*Feature:=F4{*DefaultOption:=A}|*Feature:=F5{*DefaultOption:=B|*Option:=New}|"),
              std::string::npos);
    // Both replaced blocks keep their place in the list, and F200 follows them as the last entry.
    EXPECT_NE(dump.find("|*ConstraintsArray:=R{*Constraint:=LIST(1)}|*LayoutHierarchy:=DOCPROP{*Tab:=T1|*Tab:=T2}|"
                        "*Feature:=F200"),
              std::string::npos)
        << dump.substr(dump.size() - 200);
    // Within the first file the repeated constraint was not added twice.
    Put(u"C:\\desc\\one.dxd", first);
    // The first file is parsed alone here, because in the merged tree the later file has replaced
    // the constraint block.
    CDxdTree tree(u"C:\\desc\\one.dxd");
    const std::string one = Dump(tree);
    // Equal first and last positions rule out a second occurrence. The close parenthesis in the
    // searched text keeps LIST(70) to LIST(79) from matching.
    EXPECT_EQ(one.find("LIST(7)"), one.rfind("LIST(7)"));
}

// Many distinct strings of assorted lengths, with one longer than any block a tree keeps its
// strings in among them: every entry reads back its own bytes, and a later file that names the
// same strings merges into the entries (its strings are found equal) instead of adding new ones.
TEST_F(DxdTreeTest, ManyLongStringsReadBackAndMerge) {
    std::string first, second, expected;
    for (int i = 0; i < 3000; ++i) {
        const std::string n = std::to_string(i);
        // The number at the end makes each value distinct, while the letters before it vary the
        // length from 0 to 49. For i = 27 the value is 27 times "b" followed by "27". Entry 1500
        // gets the single long value of 70000 bytes.
        const std::string value = i == 1500 ? std::string(70000, 'L') : std::string(size_t(i % 50), char('a' + i % 26)) + n;
        first += "*Feature: Name" + n + std::string(size_t(i % 37), '_') + "\n{\n*DefaultOption: " + value + "\n}\n";
        // Every third entry is repeated word for word, including number 1500 with the long value,
        // so the lookup also has to compare a string of that size.
        if (i % 3 == 0) {
            second += "*Feature: Name" + n + std::string(size_t(i % 37), '_') + "\n{\n*DefaultOption: " + value + "\n}\n";
        }
        // The separator goes before each entry but the first, as in the dump.
        if (i) expected += '|';
        expected.append("*Feature:=Name").append(n).append(size_t(i % 37), '_');
        expected.append("{*DefaultOption:=").append(value).append("}");
    }
    EXPECT_EQ(ParseText(first), expected);
    // The repeated entries equal the existing ones, so merging them must leave the very same dump.
    // One string that was not recognised would show up as an extra entry at the end.
    EXPECT_EQ(Merge(first, second), expected);
}

// The source is opened by hand on a tree built from an empty file, so statements can be read and
// their tokens looked at without being added as entries.
TEST_F(DxdTreeTest, TokensOfOneStatement) {
    Put(u"C:\\desc\\t.dxd", "");
    CDxdTree tree(u"C:\\desc\\t.dxd");
    Put(u"C:\\desc\\s.txt", "*A: \"x y\" LIST( 1 , 2 ) fourth\n");
    ASSERT_TRUE(tree.OpenSource(u"C:\\desc\\s.txt"));
    ASSERT_TRUE(tree.ReadStatement());
    EXPECT_EQ(tree.GetToken(0), "*A:");
    EXPECT_EQ(tree.GetToken(1), "x y");
    EXPECT_EQ(tree.GetToken(2), "LIST(1,2)");
    // The file holds one statement, so the second read reports the end by returning false.
    EXPECT_FALSE(tree.ReadStatement());
    // Pairs with the OpenSource above, which the constructor and AddDescriptionFile do not need
    // from their callers.
    tree.CloseSource();
}

TEST_F(DxdTreeTest, CharacterClasses) {
    Put(u"C:\\desc\\t.dxd", "");
    CDxdTree tree(u"C:\\desc\\t.dxd");
    // Blank and tab share a class, as do the two line end characters. The value -1, which is no
    // character, is classed like an ordinary letter.
    const std::vector<std::pair<int, int>> classes = {{'"', 0}, {'(', 1}, {')', 2}, {'{', 3}, {'}', 4}, {'a', 5},
                                                      {-1, 5},  {' ', 6}, {'\t', 6}, {'\r', 7}, {'\n', 7}, {'%', 8}};
    for (auto [c, cls] : classes) {
        EXPECT_EQ(tree.ClassifyChar(c), cls) << c;
    }
    // The folder keeps its trailing backslash, so a relative name can be appended as it is. A bare
    // file name gives an empty folder.
    EXPECT_EQ(tree.GetFolder(u"C:\\a\\b.dxd"), u"C:\\a\\");
    EXPECT_EQ(tree.GetFolder(u"b.dxd"), u"");
    // The arguments are the text, a position and a length. A part is whole when it is bounded by a
    // dot or by an end of the text: "AB" in "AB.C" is, the first A in "CA.A" is not because of the
    // C before it, and the last A is.
    EXPECT_TRUE(tree.IsWholePart("AB.C", 0, 2));
    EXPECT_FALSE(tree.IsWholePart("CA.A", 1, 1));
    EXPECT_TRUE(tree.IsWholePart("CA.A", 3, 1));
}

// A *Feature: block is extended by a later one, option by option, while another block with the
// same value is replaced whole. In the second case option A keeps its *Name: and gains *Code:, B
// stays untouched, and C is added after them.
TEST_F(DxdTreeTest, MergeRules) {
    const std::vector<std::tuple<const char*, std::string, std::string, std::string>> cases = {
        {"later single value replaces", "*Feature: F\n{\n*DefaultOption: A\n}\n", "*Feature: F\n{\n*DefaultOption: B\n}\n",
         "*Feature:=F{*DefaultOption:=B}"},
        {"feature extended, existing option merged",
         "*Feature: F\n{\n*Option: A\n{\n*Name: 1\n}\n*Option: B\n}\n",
         "*Feature: F\n{\n*Option: A\n{\n*Code: x\n}\n*Option: C\n}\n",
         "*Feature:=F{*Option:=A{*Name:=1|*Code:=x}|*Option:=B|*Option:=C}"},
        {"other block with same value replaced", "*LayoutHierarchy: DOCPROP\n{\n*Tab: A\n*Tab: B\n}\n",
         "*LayoutHierarchy: DOCPROP\n{\n*Tab: C\n}\n", "*LayoutHierarchy:=DOCPROP{*Tab:=C}"},
        {"other block with another value added", "*LayoutHierarchy: DOCPROP\n{\n*Tab: A\n}\n",
         "*LayoutHierarchy: DEVPROP\n{\n*Tab: B\n}\n", "*LayoutHierarchy:=DOCPROP{*Tab:=A}|*LayoutHierarchy:=DEVPROP{*Tab:=B}"},
        {"repeatable keywords collect values", "*Tab: A\n", "*Tab: B\n*Tab: A\n", "*Tab:=A|*Tab:=B"},
        {"new feature appended at the end", "*Feature: F\n*X: 1\n", "*Feature: G\n", "*Feature:=F|*X:=1|*Feature:=G"},
    };
    for (const auto& [name, first, second, expected] : cases) {
        EXPECT_EQ(Merge(first, second), expected) << name;
    }
}

TEST_F(DxdTreeTest, MergeWithinOneFile) {
    // A repeatable keyword collects its distinct values, and the third statement equals the first,
    // so it adds nothing.
    EXPECT_EQ(ParseText("*Constraint: LIST(a)\n*Constraint: LIST(b)\n*Constraint: LIST(a)\n"),
              "*Constraint:=LIST(a)|*Constraint:=LIST(b)");
    EXPECT_EQ(ParseText("*DefaultOption: A\n*DefaultOption: B\n"), "*DefaultOption:=B");
    // The third statement goes back to the first option, so the block that follows is attached
    // there and the order A, B stays.
    EXPECT_EQ(ParseText("*Option: A\n*Option: B\n*Option: A\n{\n*N: 1\n}\n"), "*Option:=A{*N:=1}|*Option:=B");
}

TEST_F(DxdTreeTest, Defines) {
    // The first definition of A wins over the second. It replaces only whole parts between dots,
    // so "CA.A" becomes "CA.B" and "A..A" becomes "B..B". The first token of a statement is left
    // alone, which is why "*A:" and "A.A:" keep their keywords.
    EXPECT_EQ(ParseText("#DEFINE A B\n#DEFINE A Z\n*X: A.C\n*Y: CA.A\n*Z: A..A\n*A: A\nA.A: A\n"),
              "*X:=B.C|*Y:=CA.B|*Z:=B..B|*A:=B|A.A:=B");
    // The table belongs to one top-level file: the next one does not see A.
    EXPECT_EQ(Merge("#DEFINE A B\n*X: A\n", "*Y: A\n"), "*X:=B|*Y:=A");
    // Define values are not expanded themselves.
    EXPECT_EQ(ParseText("#DEFINE A B\n#DEFINE C A\n*X: C\n"), "*X:=A");
}

// The included name is relative to the folder of the including file. The define made in the
// included file still holds after the return, so the last option P is stored as Q.
TEST_F(DxdTreeTest, IncludeAtTheSamePosition) {
    Put(u"C:\\desc\\sub\\inc.dxd", "#DEFINE P Q\n*Feature: F\n{\n*Option: B\n}\n");
    Put(u"C:\\desc\\main.dxd", "*Feature: F\n{\n*Option: A\n}\n#INCLUDE sub\\inc.dxd\n*Feature: F\n{\n*Option: P\n}\n");
    CDxdTree tree(u"C:\\desc\\main.dxd");
    EXPECT_EQ(Dump(tree), "*Feature:=F{*Option:=A|*Option:=B|*Option:=Q}");
    // After a complete parse the position is back on the top level, ready for a later file to be
    // merged.
    EXPECT_EQ(tree.GetDepth(), 0u);
}

TEST_F(DxdTreeTest, Errors) {
    Put(u"C:\\desc\\close.dxd", "*A: b\n}\n");
    Put(u"C:\\desc\\open.dxd", "*A: b\n{\n*C: d\n");
    Put(u"C:\\desc\\incopen.dxd", "*INCLUDE: open.dxd\n");
    // The block around the include is still open when the included file ends, and this is reported
    // as an error although part.dxd has no brace of its own and the outer file closes the block
    // later.
    Put(u"C:\\desc\\incblock.dxd", "*A: b\n{\n*INCLUDE: part.dxd\n}\n");
    Put(u"C:\\desc\\part.dxd", "*C: d\n");
    Put(u"C:\\desc\\incmissing.dxd", "*INCLUDE: gone.dxd\n");
    // Parsing is wrapped in a function so that the constructor runs inside the try block of
    // ErrorOf and not while its argument is being built.
    auto parse = [](const char16_t* path) { return [path] { CDxdTree tree(path); }; };
    EXPECT_EQ(ErrorOf(parse(u"C:\\desc\\close.dxd")), "too many close braces");
    EXPECT_EQ(ErrorOf(parse(u"C:\\desc\\open.dxd")), "lack of close brace");
    EXPECT_EQ(ErrorOf(parse(u"C:\\desc\\incopen.dxd")), "lack of close brace");
    EXPECT_EQ(ErrorOf(parse(u"C:\\desc\\incblock.dxd")), "lack of close brace");
    EXPECT_EQ(ErrorOf(parse(u"C:\\desc\\incmissing.dxd")), "C:\\desc\\gone.dxd is not found");
    EXPECT_EQ(ErrorOf(parse(u"C:\\desc\\missing.dxd")), "C:\\desc\\missing.dxd is not found");
    // With an empty path the message starts with the blank that otherwise follows the file name.
    EXPECT_EQ(ErrorOf(parse(u"")), " is not found");
    Put(u"C:\\desc\\\u00e9t\u00e9.dxd", "}\n");
    // The message carries the path as UTF-8, where the accented letter takes the two bytes C3 A9.
    EXPECT_EQ(ErrorOf(parse(u"C:\\desc\\\u00e9t\u00e9x.dxd")), "C:\\desc\\\xc3\xa9t\xc3\xa9x.dxd is not found");

    Put(u"C:\\desc\\ok.dxd", "*A: 1\n");
    CDxdTree tree(u"C:\\desc\\ok.dxd");
    // The tree already exists here, so the error comes from adding the later file and not from the
    // constructor.
    EXPECT_EQ(ErrorOf([&] { tree.AddDescriptionFile(u"C:\\desc\\later.dxdt"); }), "C:\\desc\\later.dxdt is not found");
}

TEST_F(DxdTreeTest, IncludeCycleAndDepthFail) {
    Put(u"C:\\desc\\self.dxd", "*A: 1\n*INCLUDE: self.dxd\n");
    Put(u"C:\\desc\\x.dxd", "*INCLUDE: y.dxd\n");
    // The name differs from x.dxd in case only, as file names on Windows may, so the cycle must be
    // found without regard to case. The message shows the name as this include wrote it.
    Put(u"C:\\desc\\y.dxd", "*INCLUDE: X.DXD\n");
    EXPECT_EQ(ErrorOf([] { CDxdTree t(u"C:\\desc\\self.dxd"); }), "C:\\desc\\self.dxd is included recursively");
    EXPECT_EQ(ErrorOf([] { CDxdTree t(u"C:\\desc\\x.dxd"); }), "C:\\desc\\X.DXD is included recursively");

    // A chain of 32 nested includes is fine; 33 is too deep.
    auto chain = [](int levels) {
        // File i is named by two letters, i % 26 and i / 26, because one letter would run out
        // after 26 files: 0 is fAa, 25 is fZa and 26 is fAb. Each file includes the next one, so
        // "levels" is the number of nested includes.
        for (int i = 0; i < levels; ++i) {
            Put(u"C:\\chain\\f" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                    std::u16string(1, static_cast<char16_t>(u'a' + i / 26)) + u".dxd",
                "*L: " + std::to_string(i) + "\n*INCLUDE: f" + std::string(1, static_cast<char>('A' + (i + 1) % 26)) +
                    std::string(1, static_cast<char>('a' + (i + 1) / 26)) + ".dxd\n");
        }
        const int last = levels;
        // The last file includes nothing and so ends the chain; for 32 levels it is fGb.
        Put(u"C:\\chain\\f" + std::u16string(1, static_cast<char16_t>(u'A' + last % 26)) +
                std::u16string(1, static_cast<char16_t>(u'a' + last / 26)) + u".dxd",
            "*End: 1\n");
    };
    chain(32);
    EXPECT_EQ(ErrorOf([] { CDxdTree t(u"C:\\chain\\fAa.dxd"); }), "(no error)");
    // This rewrites the chain, so that fGb, the end of the shorter one, now includes fHb as level
    // 33.
    chain(33);
    const std::string error = ErrorOf([] { CDxdTree t(u"C:\\chain\\fAa.dxd"); });
    // Only the fixed part of the message is compared, which leaves open the file name that is
    // reported with it.
    EXPECT_NE(error.find("is nested too deeply in includes"), std::string::npos) << error;
}

TEST_F(DxdTreeTest, WalkVisitsDepthFirst) {
    Put(u"C:\\desc\\w.dxd", "*A: 1\n{\n*B: 2\n{\n*C: 3\n}\n*D: 4\n}\n*E: 5\n");
    CDxdTree tree(u"C:\\desc\\w.dxd");
    std::string seen;
    // Each visit adds the depth and then the value, so "23" is the entry with value 3 at depth 2.
    // The empty root is not visited, and the top-level entries have depth 0.
    tree.Walk([&](const CParseNode& node, unsigned depth) {
        seen += std::to_string(depth) + node.GetValue() + " ";
    });
    EXPECT_EQ(seen, "01 12 23 14 05 ");
    CParseNode* root = nullptr;
    // The root comes back both as the result and through the optional pointer, and the two must
    // agree.
    CParseNode* const answered = tree.GetRoot(&root);
    EXPECT_EQ(answered, root);
    EXPECT_TRUE(root->GetKeyword().empty() && root->GetValue().empty());
}

TEST_F(DxdTreeTest, BlockNavigation) {
    Put(u"C:\\desc\\n.dxd", "*A: 1\n{\n*B: 2\n}\n");
    CDxdTree tree(u"C:\\desc\\n.dxd");
    // On the top level there is no block to leave, which is reported by false and not by an
    // exception.
    EXPECT_FALSE(tree.LeaveBlock());
    // Entering a block works on the current entry, so "*A:" has to be made current first.
    ASSERT_TRUE(tree.FindEntry("*A:", "1"));
    tree.EnterBlock();
    EXPECT_EQ(tree.GetDepth(), 1u);
    EXPECT_EQ(tree.GetCurrent()->GetValue(), "2");  // the last child
    // Added while inside the block, so it becomes a sibling of "*B:" and not a top-level entry.
    tree.AddEntry("*C:", "3");
    EXPECT_TRUE(tree.LeaveBlock());
    EXPECT_EQ(tree.GetCurrent()->GetValue(), "1");
    EXPECT_EQ(Dump(tree), "*A:=1{*B:=2|*C:=3}");
}

// Entries are edited and searched through the public operations with any strings, also ones
// the tree has not seen yet.
TEST_F(DxdTreeTest, EditsAndSearchesByString) {
    Put(u"C:\\desc\\e.dxd", "*A: 1\n*B: 2\n");
    CDxdTree tree(u"C:\\desc\\e.dxd");
    CParseNode* const last = tree.GetCurrent();
    EXPECT_FALSE(tree.FindEntry("*A:", "unknown value"));
    EXPECT_FALSE(tree.FindKeyword("*Unknown:"));
    EXPECT_EQ(tree.GetCurrent(), last);  // a failed search moves nothing
    ASSERT_TRUE(tree.FindKeyword("*A:"));
    tree.SetValue("new");
    // The new entry goes to the end of the list even though "*A:" is current, and it becomes the
    // current one, which the next call fills in.
    tree.AppendSibling();
    tree.SetKeywordValue("*C:", std::string("with\0nul", 8));
    EXPECT_TRUE(tree.FindEntry("*A:", "new"));
    // Strings are compared over their full length: "with" is not a match for a value that merely
    // starts with it before a NUL byte.
    EXPECT_FALSE(tree.FindEntry("*C:", "with"));
    EXPECT_TRUE(tree.FindEntry("*C:", std::string("with\0nul", 8)));
    EXPECT_EQ(Dump(tree), "*A:=new|*B:=2|*C:=" + std::string("with\0nul", 8));
    tree.AddEntry("*B:", "3");  // not repeatable, no block: the value is replaced
    EXPECT_EQ(Dump(tree), "*A:=new|*B:=3|*C:=" + std::string("with\0nul", 8));
}

// Such a node has no tree behind it, so its strings must read as empty without one and a plain
// delete must free it.
TEST_F(DxdTreeTest, NodesMadeOutsideATree) {
    CParseNode* node = new CParseNode();
    EXPECT_EQ(node->GetKeyword(), "");
    EXPECT_EQ(node->GetValue(), "");
    EXPECT_EQ(node->GetFirstChild(), nullptr);
    EXPECT_EQ(node->GetNext(), nullptr);
    delete node;  // freed as usual (the sanitizers watch)
}

// A block replaced by a later file goes away while the rest of the tree stays intact.
TEST_F(DxdTreeTest, ReplacedBlocksLeaveTheTreeIntact) {
    std::string first = "*LayoutHierarchy: DOCPROP\n{\n";
    for (int i = 0; i < 100; ++i) {
        first += "*Tab: T" + std::to_string(i) + "\n{\n*Name: " + std::to_string(i) + "\n}\n";
    }
    first += "}\n*After: x\n";
    // The first statement replaces the 100 tabs by the new block. The second names the same entry
    // with no block after it, which defines it anew as an entry without one, so the new tab is
    // gone as well.
    const std::string dump = Merge(first, "*LayoutHierarchy: DOCPROP\n{\n*Tab: New\n}\n*LayoutHierarchy: DOCPROP\n");
    EXPECT_EQ(dump, "*LayoutHierarchy:=DOCPROP|*After:=x");
    EXPECT_EQ(Merge(first, "*LayoutHierarchy: DOCPROP\n{\n*Tab: New\n}\n"),
              "*LayoutHierarchy:=DOCPROP{*Tab:=New}|*After:=x");
}

TEST_F(DxdTreeTest, SampleDeviceMerges) {
    // The list covers the files the sample needs in its folder, but only the .dxd and .dxdt files
    // are handed to the tree below.
    const char* files[] = {"kwmf4500.dxd", "kwmf4500_ui.inc", "kwmf4500.dxdt"};
    for (const char* f : files) {
        // The names are plain ASCII, so copying them character by character gives the right UTF-16
        // text.
        Put(u"C:\\drv\\" + std::u16string(f, f + std::string(f).size()),
            KwTest::ReadHostFile(KwTest::ModelPath(std::string("KW-MF4500/") + f)));
    }
    CDxdTree tree(u"C:\\drv\\kwmf4500.dxd");
    tree.AddDescriptionFile(u"C:\\drv\\kwmf4500.dxdt");
    const std::string dump = Dump(tree);
    // A missing part prints the whole dump, since the part alone would not show what was stored
    // instead.
    auto has = [&](const std::string& part) { EXPECT_NE(dump.find(part), std::string::npos) << part << "\n" << dump; };
    // The "|" at the end of the expected part makes sure that the value stops there.
    has("*RegSubKey:=Kawa Print\\KW-MF4500|");
    has("*Comment:=Duplex \"long edge\" ready: 100% tested|");
    has("*Feature:=Staple{*Name:=1230|*OEMDataType:=OEMDM_MUST|*InputType:=PickOne|*DataType:=BYTE|"
        "*Option:=None{*Name:=1231}|*Option:=TopLeft{*Name:=1232}|*DefaultOption:=None|"
        "*Option:=DualLeft{*Name:=1233}|*Option:=QuadLeft{*Name:=1234}}");
    has("*Option:=Tray1{*Name:=1222}|*Option:=Tray2{*Name:=1223}|*DefaultOption:=Auto|*Option:=Tray3{*Name:=1224}}");
    has("*ConstraintsArray:=Finishing{*Constraint:=LIST(Staple.TopLeft,DIMOUT,NONE)|"
        "*Constraint:=LIST(Staple.DualLeft,DIMOUT,NONE)}");
    has("*LayoutHierarchy:=DOCPROP{*Tab:=Basic{*Name:=1300|*ComboBox:=OutputColor{*Position:=10,31}|"
        "*ComboBox:=Duplex{*Position:=10,26}}|*Tab:=Finishing{");
    has("*LayoutHierarchy:=DEVPROP{");
}

TEST_F(DxdTreeTest, DeepNestingDoesNotExhaustTheStack) {
    // Deep enough that one function call per level, in parsing, walking or destroying, would risk
    // running out of stack.
    const int depth = 50000;
    std::string text;
    for (int i = 0; i < depth; ++i) {
        text += "*A: x\n{\n";
    }
    text += "*Leaf: y\n";
    for (int i = 0; i < depth; ++i) {
        text += "}\n";
    }
    Put(u"C:\\desc\\deep.dxd", text);
    auto tree = std::make_unique<CDxdTree>(u"C:\\desc\\deep.dxd");
    unsigned deepest = 0;
    tree->Walk([&](const CParseNode&, unsigned d) { deepest = std::max(deepest, d); });
    // The blocks take the depths 0 to 49999, so the leaf inside the innermost one is at 50000.
    EXPECT_EQ(deepest, static_cast<unsigned>(depth));
    tree.reset();  // destroying must not recurse per level
}

// Small files one after another: a file too small to be a binary image is first read when its
// first statement is asked for, and that statement counts as in any other file.
TEST_F(DxdTreeTest, SmallFilesOneAfterAnother) {
    Put(u"C:\\desc\\base.dxd", "*Product: P\n*Feature: F\n{\n*DefaultOption: A\n}\n");
    Put(u"C:\\desc\\a.dxdt", "*Feature: FromA\n{\n*DefaultOption: One\n}\n");
    // This file and the next hold a single statement, so losing the first statement of a file
    // would leave FromB out or keep the product at P.
    Put(u"C:\\desc\\b.dxdt", "*Feature: FromB\n");
    Put(u"C:\\desc\\c.dxdt", "*Product: Q\n");
    CDxdTree tree(u"C:\\desc\\base.dxd");
    tree.AddDescriptionFile(u"C:\\desc\\a.dxdt");
    tree.AddDescriptionFile(u"C:\\desc\\b.dxdt");
    tree.AddDescriptionFile(u"C:\\desc\\c.dxdt");
    EXPECT_EQ(Dump(tree), "*Product:=Q|*Feature:=F{*DefaultOption:=A}|*Feature:=FromA{*DefaultOption:=One}|*Feature:=FromB");
}

}  // namespace
