// The perfect-binding item: the whole group of lines for a full set of settings in its order,
// and for tables of settings the lines of the book block, the cover and the adjustments, the
// size kinds from the description's macros, and the cases that write nothing at all.
#include <gtest/gtest.h>

#include <kwplat/control.h>
#include <windows.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "constraints/csthandler.h"
#include "description/description.h"
#include "description/dxdimage.h"
#include "description/dxdtree.h"
#include "jobheader/jobheader.h"
#include "jobheader/jobinfo.h"
#include "jobheader/pjlbinding.h"
#include "pjlitemtest.h"
#include "pjlsettings.h"
#include "testmachine.h"

namespace {

using namespace Kwpf;
using KwPjlItemTest::Attr;

using Settings = std::vector<std::pair<const char*, const char*>>;

// The sizes that are fixed formats for each part of the book. The cover's list is empty unless
// "CoverStock" is "Fixed".
const char kMacros[] =
    "*ConstraintMacro: CM_PaperSize_Fixed_PerfectBinding_FinishingPaper\n"
    "{\n"
    "    *Return: LIST(A4,A5)\n"
    "}\n"
    "*ConstraintMacro: CM_PaperSize_Fixed_PerfectBinding_BodyPaper\n"
    "{\n"
    "    *Return: LIST(A4,A3)\n"
    "}\n"
    "*ConstraintMacro: CM_PaperSize_Fixed_PerfectBinding_CoverPaper\n"
    "{\n"
    "    *Switch: CoverStock\n"
    "    {\n"
    "        *Case: Fixed\n"
    "        {\n"
    "            *Return: LIST(A3)\n"
    "        }\n"
    "    }\n"
    "    *Return: LIST()\n"
    "}\n";

// Hands the items whatever description the test has set. The pointer is not owned; the fixture
// keeps the object alive. Left null, it stands for a device without a description, in which case
// the size macros cannot be evaluated.
class DescriptionMgr : public KwPjlTest::SettingsMgr {
public:
    CDeviceDescription_PlugIn* GetDeviceDescription() override { return description; }
    CDeviceDescription_PlugIn* description = nullptr;
};

// In micrometres, width then height.
const struct {
    // The option name as the size features use it. Write() registers each row under all three size
    // features. A name that is not listed, such as "Letter", therefore has no dimension, which one
    // of the tests relies on.
    const char* option;
    const char* width;
    const char* height;
} kSizes[] = {
    {"A3", "297000", "420000"},
    {"A4", "210000", "297000"},
    {"A5", "148000", "210000"},
    {"A4Narrow", "200000", "297000"},  // narrower than A4, as long
    {"A4Odd", "210100", "297000"},     // one tenth of a millimetre wider than A4
    {"A4Landscape", "297000", "210000"},
};

// Everything on: left binding, automatic cut, an A4 book from an A4 body in an A3 cover.
const Settings kBook = {
    {"EnablePerfectBinding", "True"},
    {"FinishingSize", "A4"},
    {"BodyPaperSize", "A4"},
    {"CoverPaperSize", "A3"},
    {"CutMethod", "Auto"},
    {"BindingPosition", "LeftBind"},
    {"CoverPaperPrintingOptions", "FrontOnly"},
    {"CoverPaperType", "Thick2"},
    {"CoverPaperColor", "Ivory"},
    {"CoverPaperTray", "PerfectBindingTray"},
    {"EnableFinishingSizeShift", "True"},
    {"FinishingSizeShift_HeadTail", "-2"},
    {"FinishingSizeShift_Fore", "1"},
    {"EnableImagePositionShift", "True"},
    {"ImagePositionShift_Height", "3"},
    {"ImagePositionShift_Width", "2"},
    {"EnableTrimAngleShift_HeadTail", "True"},
    {"TrimAngleShift_Head", "5"},
    {"TrimAngleShift_Tail", "-6"},
    {"EnableTrimAngleShift_Fore", "True"},
    {"TrimAngleShift_Fore", "7"},
    {"EnableTrimPositionShift", "True"},
    {"TrimPositionShift_HeadTail", "8"},
    {"EnableCoverPositionShift", "True"},
    {"CoverPositionShift_Vertical", "4"},
    {"CoverPositionShift_Horizontal", "1"},
};

// Write() runs the item on the standard book with some settings changed, and Pick() narrows its
// output to a few keys. The description is built once per test and shared by these calls, while
// the settings are made anew each time.
class PerfectBindingTest : public KwTest::MachineTest {
protected:
    // The macros go through the real reading path: the text is written to a file, read into a
    // tree, turned into an image and wrapped in a description. The tests thus depend on the macro
    // syntax as well as on the item.
    void SetUp() override {
        KwTest::MachineTest::SetUp();
        // The tree opens the file by its Windows path, while the helper writes to the host's file
        // system, so the path has to be mapped here and must name the same file.
        KwTest::WriteHostFile(KwPlat::MapPath(u"C:\\desc\\binding.dxd"), kMacros);
        CDxdTree tree(u"C:\\desc\\binding.dxd");
        auto* image = new CDxdImage();
        image->BuildFromTree(tree);
        description_ = std::make_unique<CDeviceDescription_PlugIn_bin>(image);
    }

    // The lines the item writes for the book's settings changed by the overrides (a null
    // option makes the feature unreadable).
    std::string Write(const Settings& overrides = {}, DWORD kind = PDL_KIND_PCL, const char* jobType = "NormalPrint",
                      bool withDescription = true) {
        // A new manager for each call keeps one row's overrides from reaching the next.
        DescriptionMgr mgr;
        mgr.description = withDescription ? description_.get() : nullptr;
        for (const auto& [feature, option] : kBook) {
            mgr.Set(feature, option);
        }
        // Runs after the book's settings so that an override wins. A feature the book does not
        // have, such as "CoverStock", is simply added.
        for (const auto& [feature, option] : overrides) {
            if (option) {
                mgr.Set(feature, option);
            } else {
                mgr.Remove(feature);
            }
        }
        for (const char* feature : {"FinishingSize", "BodyPaperSize", "CoverPaperSize"}) {
            for (const auto& size : kSizes) {
                // The dimension is filed under "feature/option", for example "BodyPaperSize/A4",
                // so it has to be registered separately for each of the three features.
                mgr.optionAttributes[{std::string(feature) + "/" + size.option, "PaperDimension"}] = {size.width,
                                                                                                      size.height};
            }
        }
        CJobInfo info;
        EXPECT_TRUE(info.SetStringA(JI_JOB_TYPE, jobType));
        CPJLItem_PerfectBinding item(&mgr, &info);
        return item.Make(PJL_MODE_JOBATTR, kind);
    }

    // The lines of the listed keys, in the order written.
    std::string Pick(const Settings& overrides, std::initializer_list<const char*> keys) {
        std::string picked;
        // The lines form the outer loop, so the result keeps the order in which the item wrote
        // them, whatever the order of the keys. Write() uses its default PCL kind here, whose
        // lines end in a bare LF.
        for (const std::string& line : KwPjlTest::SplitLines(Write(overrides), "\n")) {
            for (const char* key : keys) {
                // The prefix runs up to the equals sign, so a key matches in full and not as the
                // beginning of a longer one. The line end removed by the split is put back, which
                // makes the result comparable with Attr().
                if (line.rfind("@PJL SET JOBATTR=\"@" + std::string(key) + "=", 0) == 0) {
                    picked += line + "\n";
                }
            }
        }
        return picked;
    }

    std::unique_ptr<CDeviceDescription_PlugIn> description_;
};

// Sizes are written in tenths of a millimetre, short side first: 210000 by 297000 micrometres
// becomes 2100 and 2970. Body and finished size are equal, so the automatic cut gives "OFF". The
// cover is "CUSTOM" because its list is empty while "CoverStock" is not set. The vertical cover
// shift of 4 appears negated in PBAY.
TEST_F(PerfectBindingTest, WholeGroupInOrder) {
    const std::string expected =
        Attr("PBRE", "LEFT") + Attr("PBTC", "OFF") + Attr("PBBP", "FORMALSIZE") + Attr("PBBW", "2100") + Attr("PBBH", "2970") +
        Attr("PBTP", "FORMALSIZE") + Attr("PBTW", "2100") + Attr("PBTH", "2970") + Attr("PBCI", "OUTSIDE") +
        Attr("PBCP", "CUSTOM") + Attr("PBCH", "2970") + Attr("PBCW", "4200") + Attr("PBCQ", "SUPERTHICK") + Attr("PBCC", "IVORY") +
        Attr("PBCT", "INTRAY9") + Attr("PBAH", "-2") + Attr("PBAW", "1") + Attr("ISXO", "2") + Attr("ISXT", "-2") +
        Attr("ISYO", "3") + Attr("ISYT", "3") + Attr("PBAT", "5") + Attr("PBAB", "-6") + Attr("PBAF", "7") + Attr("PBAV", "8") +
        Attr("PBAX", "1") + Attr("PBAY", "-4");
    // The PostScript output is checked by its number of lines, because its line ends differ from
    // those in the expected text.
    EXPECT_EQ(Write(), expected);
    // Written for PostScript headers too, and for every job type but fax and form.
    EXPECT_EQ(KwPjlTest::SplitLines(Write({}, PDL_KIND_PS, "SecurePrint")).size(), 27u);
    EXPECT_EQ(Write({}, PDL_KIND_ZRN, "SaveToMailBox"), expected);
}

// The item either writes the group or nothing: one missing basic setting must not leave a partial
// set of lines. "Letter" is readable as a setting but has no registered dimension, and the last
// row takes the description away so that the macros fail.
TEST_F(PerfectBindingTest, NothingWithoutTheWholeGathering) {
    const struct {
        const char* what;
        Settings overrides;
        const char* jobType;
        bool withDescription;
    } cases[] = {
        {"fax", {}, "Fax", true},
        {"form", {}, "Form", true},
        {"binding off", {{"EnablePerfectBinding", "False"}}, "NormalPrint", true},
        {"binding unreadable", {{"EnablePerfectBinding", nullptr}}, "NormalPrint", true},
        {"cut method unreadable", {{"CutMethod", nullptr}}, "NormalPrint", true},
        {"binding position unreadable", {{"BindingPosition", nullptr}}, "NormalPrint", true},
        {"finishing size unreadable", {{"FinishingSize", nullptr}}, "NormalPrint", true},
        {"body size unreadable", {{"BodyPaperSize", nullptr}}, "NormalPrint", true},
        {"cover size without dimension", {{"CoverPaperSize", "Letter"}}, "NormalPrint", true},
        {"macros not evaluated", {}, "NormalPrint", false},
    };
    for (const auto& c : cases) {
        // The row's name is printed on failure, since the output alone, expected to be empty in
        // each row, would not tell the rows apart.
        EXPECT_EQ(Write(c.overrides, PDL_KIND_PCL, c.jobType, c.withDescription), "") << c.what;
    }
}

// A size is "FORMALSIZE" when the macro for its part of the book lists it, otherwise "CUSTOM". The
// lists differ: A5 is fixed as a finished size but not as a body size, and A3 the other way round.
// Setting "CoverStock" to "Fixed" makes the cover macro return A3, the book's cover size.
TEST_F(PerfectBindingTest, SizeKindsFromTheMacros) {
    const struct {
        Settings overrides;
        std::string expected;
    } cases[] = {
        {{}, Attr("PBBP", "FORMALSIZE") + Attr("PBTP", "FORMALSIZE") + Attr("PBCP", "CUSTOM")},  // empty cover list
        {{{"CoverStock", "Fixed"}}, Attr("PBBP", "FORMALSIZE") + Attr("PBTP", "FORMALSIZE") + Attr("PBCP", "FORMALSIZE")},
        {{{"BodyPaperSize", "A5"}, {"FinishingSize", "A3"}},
         Attr("PBBP", "CUSTOM") + Attr("PBTP", "CUSTOM") + Attr("PBCP", "CUSTOM")},
        {{{"BodyPaperSize", "A4Narrow"}, {"FinishingSize", "A5"}},
         Attr("PBBP", "CUSTOM") + Attr("PBTP", "FORMALSIZE") + Attr("PBCP", "CUSTOM")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Pick(c.overrides, {"PBBP", "PBTP", "PBCP"}), c.expected);
    }
}

// With the automatic cut the trim follows from the two sizes. Against an A4 body, A4 gives "OFF",
// A4Narrow is smaller in width alone and gives "FACE", A5 is smaller both ways and gives
// "FULLBLEED", and A3 is larger and gives no line. The other cut methods decide without the sizes:
// "CutMinForeEdge" gives "FACE" although body and book are both A4. An unknown position or method
// still writes its line, with an empty value.
TEST_F(PerfectBindingTest, BindingEdgeTrimAndSizes) {
    const struct {
        Settings overrides;
        std::string expected;
    } cases[] = {
        {{{"BindingPosition", "TopBind"}}, Attr("PBRE", "TOP") + Attr("PBTC", "OFF")},
        {{{"BindingPosition", "RightBind"}}, Attr("PBRE", "RIGHT") + Attr("PBTC", "OFF")},
        {{{"BindingPosition", "BottomBind"}}, Attr("PBRE", "") + Attr("PBTC", "OFF")},
        {{{"FinishingSize", "A4Narrow"}}, Attr("PBRE", "LEFT") + Attr("PBTC", "FACE")},
        {{{"FinishingSize", "A5"}}, Attr("PBRE", "LEFT") + Attr("PBTC", "FULLBLEED")},
        {{{"FinishingSize", "A3"}}, Attr("PBRE", "LEFT")},  // larger than the body: no trim line
        {{{"CutMethod", "CutMinForeEdge"}}, Attr("PBRE", "LEFT") + Attr("PBTC", "FACE")},
        {{{"CutMethod", "CutMinThreeEdges"}}, Attr("PBRE", "LEFT") + Attr("PBTC", "FULLBLEED")},
        {{{"CutMethod", "NoCut"}}, Attr("PBRE", "LEFT") + Attr("PBTC", "")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Pick(c.overrides, {"PBRE", "PBTC"}), c.expected);
    }
    // Short side first whatever the orientation of the paper size.
    EXPECT_EQ(Pick({{"BodyPaperSize", "A4Landscape"}, {"FinishingSize", "A5"}, {"CoverPaperSize", "A4Landscape"}},
                   {"PBBW", "PBBH", "PBTW", "PBTH", "PBCH", "PBCW"}),
              Attr("PBBW", "2100") + Attr("PBBH", "2970") + Attr("PBTW", "1480") + Attr("PBTH", "2100") + Attr("PBCH", "2100") +
                  Attr("PBCW", "2970"));
}

// Unknown options are not treated alike. For the printing side, the paper type and the colour the
// line is dropped; for the tray it is written with an empty value, as for "Tray5". An unreadable
// setting drops the line in all four cases. "Custom05" loses its leading zero and becomes
// "CUSTOM5".
TEST_F(PerfectBindingTest, Cover) {
    const struct {
        Settings overrides;
        std::string expected;
    } cases[] = {
        {{{"CoverPaperPrintingOptions", "None"}, {"CoverPaperType", "EnvelopeBackside"}},
         Attr("PBCI", "OFF") + Attr("PBCC", "IVORY") + Attr("PBCT", "INTRAY9")},
        {{{"CoverPaperPrintingOptions", "BackOnly"}, {"CoverPaperType", "HagakiBackside"}, {"CoverPaperColor", "Auto"}},
         Attr("PBCI", "INSIDE") + Attr("PBCQ", "POSTCARDREV") + Attr("PBCC", "UNSPECIFIED") + Attr("PBCT", "INTRAY9")},
        {{{"CoverPaperPrintingOptions", "Both"}, {"CoverPaperType", "Coated1"}, {"CoverPaperColor", "Custom05"},
          {"CoverPaperTray", "Bypass"}},
         Attr("PBCI", "BOTH") + Attr("PBCQ", "COATEDPAPER") + Attr("PBCC", "CUSTOM5") + Attr("PBCT", "INTRAY5")},
        {{{"CoverPaperPrintingOptions", "Sometimes"}, {"CoverPaperType", "Cardboard"}, {"CoverPaperColor", "Purple"},
          {"CoverPaperTray", "Tray5"}},
         Attr("PBCT", "")},
        {{{"CoverPaperPrintingOptions", nullptr}, {"CoverPaperType", nullptr}, {"CoverPaperColor", nullptr},
          {"CoverPaperTray", nullptr}},
         ""},
        {{{"CoverPaperType", "None"}, {"CoverPaperColor", "Other"}, {"CoverPaperTray", "Tray6A3HCF31"}},
         Attr("PBCI", "OUTSIDE") + Attr("PBCQ", "OFF") + Attr("PBCC", "OTHER") + Attr("PBCT", "INTRAY6")},
        {{{"CoverPaperTray", "Auto"}}, Attr("PBCI", "OUTSIDE") + Attr("PBCQ", "SUPERTHICK") + Attr("PBCC", "IVORY") +
                                           Attr("PBCT", "AUTO")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Pick(c.overrides, {"PBCI", "PBCQ", "PBCC", "PBCT"}), c.expected);
    }
}

// With width shift w, height shift h and cut offset a, the first x value is w - a for left
// binding, w + a for right and -(h + a) for top, where y becomes w. For w = 2, h = 3 and a = 310
// that gives -308, 312 and -313. The offset uses the short sides for top binding too. With the
// shift off, w and h count as 0 but the offset stays. They must be readable only while the shift
// is on; one missing value then drops all four lines.
TEST_F(PerfectBindingTest, ImageShift) {
    // Builds the four expected lines from two numbers: the second x value is the first one
    // negated, while the two y values are equal.
    auto lines = [](int x, int y) {
        return Attr("ISXO", std::to_string(x)) + Attr("ISXT", std::to_string(-x)) + Attr("ISYO", std::to_string(y)) +
               Attr("ISYT", std::to_string(y));
    };
    const struct {
        const char* what;
        Settings overrides;
        std::string expected;
    } cases[] = {
        {"right", {{"BindingPosition", "RightBind"}, {"CutMethod", "CutMinForeEdge"}}, lines(2, 3)},
        {"top", {{"BindingPosition", "TopBind"}, {"CutMethod", "CutMinForeEdge"}}, lines(-3, 2)},
        {"left", {{"CutMethod", "CutMinForeEdge"}}, lines(2, 3)},
        // Automatic cut of an A4 body to A5: a = (2100 - 1480) / 2 = 310.
        {"left, cut", {{"FinishingSize", "A5"}}, lines(2 - 310, 3)},
        {"right, cut", {{"FinishingSize", "A5"}, {"BindingPosition", "RightBind"}}, lines(2 + 310, 3)},
        {"top, cut", {{"FinishingSize", "A5"}, {"BindingPosition", "TopBind"}}, lines(-(3 + 310), 2)},
        // A cut method of the user's own leaves the image where the body would have it.
        {"left, trimmed by the user", {{"FinishingSize", "A5"}, {"CutMethod", "CutMinThreeEdges"}}, lines(2, 3)},
        // (1480 - 2101) / 2 drops its fraction towards zero: -310.
        {"left, body smaller", {{"BodyPaperSize", "A5"}, {"FinishingSize", "A4Odd"}}, lines(2 + 310, 3)},
        {"shift off", {{"EnableImagePositionShift", "False"}, {"FinishingSize", "A5"}}, lines(-310, 0)},
        {"height unreadable", {{"ImagePositionShift_Height", nullptr}}, ""},
        {"width unreadable", {{"ImagePositionShift_Width", nullptr}}, ""},
        {"shift off, values unreadable",
         {{"EnableImagePositionShift", "False"}, {"ImagePositionShift_Height", nullptr}}, lines(0, 0)},
    };
    // The book's own shifts, 2 for the width and 3 for the height, apply in each row that does not
    // override them.
    for (const auto& c : cases) {
        EXPECT_EQ(Pick(c.overrides, {"ISXO", "ISXT", "ISYO", "ISYT"}), c.expected) << c.what;
    }
}

// Left binding writes the angles as set: 5, -6 and 7. Right binding swaps the first two and
// negates the third and the position. The cover shift, vertical 4 and horizontal 1, comes out as 1
// and -4 for left, -1 and 4 for right, and -4 and -1 for top. The PBAH and PBAW pair does not
// depend on the edge. An unreadable enabling setting counts as off, and when one value of a pair
// is unreadable both lines of the pair are dropped.
TEST_F(PerfectBindingTest, Adjustments) {
    // Kept in a named list because the array behind an initializer_list lives as long as the
    // object it initialises, so the loop below can pass it on for each row.
    const std::initializer_list<const char*> keys = {"PBAH", "PBAW", "PBAT", "PBAB", "PBAF", "PBAV", "PBAX", "PBAY"};
    const struct {
        const char* what;
        Settings overrides;
        std::string expected;
    } cases[] = {
        {"right: head and tail exchanged, fore and position negated, cover mirrored",
         {{"BindingPosition", "RightBind"}},
         Attr("PBAH", "-2") + Attr("PBAW", "1") + Attr("PBAT", "-6") + Attr("PBAB", "5") + Attr("PBAF", "-7") + Attr("PBAV", "-8") +
             Attr("PBAX", "-1") + Attr("PBAY", "4")},
        {"top",
         {{"BindingPosition", "TopBind"}},
         Attr("PBAH", "-2") + Attr("PBAW", "1") + Attr("PBAT", "5") + Attr("PBAB", "-6") + Attr("PBAF", "7") + Attr("PBAV", "8") +
             Attr("PBAX", "-4") + Attr("PBAY", "-1")},
        {"all off",
         {{"EnableFinishingSizeShift", "False"}, {"EnableTrimAngleShift_HeadTail", "False"},
          {"EnableTrimAngleShift_Fore", nullptr}, {"EnableTrimPositionShift", "False"},
          {"EnableCoverPositionShift", "False"}},
         ""},
        {"values unreadable",
         {{"FinishingSizeShift_Fore", nullptr}, {"TrimAngleShift_Tail", nullptr}, {"TrimAngleShift_Fore", nullptr},
          {"TrimPositionShift_HeadTail", nullptr}, {"CoverPositionShift_Horizontal", nullptr}},
         ""},
        {"head-tail angle alone",
         {{"EnableFinishingSizeShift", "False"}, {"EnableTrimAngleShift_Fore", "False"},
          {"EnableTrimPositionShift", "False"}, {"EnableCoverPositionShift", "False"}},
         Attr("PBAT", "5") + Attr("PBAB", "-6")},
        {"fore angle alone",
         {{"EnableFinishingSizeShift", "False"}, {"EnableTrimAngleShift_HeadTail", "False"},
          {"EnableTrimPositionShift", "False"}, {"EnableCoverPositionShift", "False"}},
         Attr("PBAF", "7")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Pick(c.overrides, keys), c.expected) << c.what;
    }
}

// Calls the size check without the rest of the item. The name is passed with a leading "@", which
// the macro's own definition does not carry.
TEST_F(PerfectBindingTest, SizeKindDirectly) {
    DescriptionMgr mgr;
    mgr.description = description_.get();
    // The finishing size is the one feature set here, so the later question about "BodyPaperSize"
    // fails for lack of a setting and not because of its macro.
    mgr.Set("FinishingSize", "A5");
    CJobInfo info;
    CPJLItem_PerfectBinding item(&mgr, &info);
    // Starts with a text the check cannot return, so a call that reported success without setting
    // the kind would be noticed.
    std::string kind = "unchanged";
    EXPECT_TRUE(item.GetSizeKind("FinishingSize", "@CM_PaperSize_Fixed_PerfectBinding_FinishingPaper", kind));
    EXPECT_EQ(kind, "FORMALSIZE");
    // An empty list is a valid answer: the call succeeds and the size counts as custom. It must
    // not be confused with a macro that cannot be evaluated, which fails.
    EXPECT_TRUE(item.GetSizeKind("FinishingSize", "@CM_PaperSize_Fixed_PerfectBinding_CoverPaper", kind));
    EXPECT_EQ(kind, "CUSTOM");
    // The vector starts with an entry to show what evaluation does to existing content: with an
    // empty list the call succeeds and the entry stays. A caller that reuses a vector must
    // therefore clear it first.
    std::vector<std::string> cover = {"left over"};
    ASSERT_TRUE(EvaluateConstraintMacro(description_.get(), &mgr, "@CM_PaperSize_Fixed_PerfectBinding_CoverPaper", "",
                                        cover));
    EXPECT_EQ(cover, std::vector<std::string>{"left over"});  // nothing added
    EXPECT_FALSE(item.GetSizeKind("BodyPaperSize", "@CM_PaperSize_Fixed_PerfectBinding_BodyPaper", kind));
    // "A4" has no leading "@" and so does not refer to a macro. The call fails even though the
    // text looks like a size.
    EXPECT_FALSE(item.GetSizeKind("FinishingSize", "A4", kind));  // no macro
}

}  // namespace
