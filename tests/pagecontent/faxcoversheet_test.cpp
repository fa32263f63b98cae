// The fax cover sheet's page framings (PostScript lines and PCL XL operators, byte for byte) and
// the reading of the recipient record out of the block the document event keeps.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bindings/dfaxproxy.h"
#include "pagecontent/faxcoversheet.h"

using namespace Kwpf;

namespace {

// The marker between the two calls stands for the page's drawing, so a test sees exactly which
// bytes come before and after it.
std::string Framed(IDFaxCoverSheetInjection& framing, const std::string& paper, int32_t width, int32_t height,
                   int32_t dpi) {
    CXSpooler out;
    EXPECT_TRUE(out.Create());
    const int32_t size[2] = {width, height};
    const int32_t resolution[2] = {dpi, dpi};
    framing.BeginPage(paper, size, resolution, out.BlockRef());
    out.Append("<drawing>", 9);
    framing.EndPage(out.BlockRef());
    // The length is passed because the PCL framing contains zero bytes, which would end a plain C
    // string early.
    return std::string(out.Data(), out.Used());
}

TEST(FaxCoverSheet, PointsFromMicrometres) {
    // A point is 1/72 inch and an inch 25400 micrometres. 297000 * 72 / 25400 is 841.9 and must
    // give 842, so the result is rounded, not cut off; 210000 gives 595.3 and so 595.
    const std::pair<int32_t, int32_t> cases[] = {{210000, 595}, {297000, 842}, {215900, 612}, {279400, 792}, {0, 0}};
    for (const auto& [microns, points] : cases) EXPECT_EQ(FaxCoverMicronsToPoints(microns), points) << microns;
}

TEST(FaxCoverSheet, PostScriptFramingPutsTheOriginTopLeftInPrinterDots) {
    CDFaxCoverSheetInjection_PS ps;
    // The origin moves up by the page height while units are still points, then y is flipped, and
    // only then do units become dots: 72 / 600 = 0.12. With the scaling first, 842 would be taken
    // as dots.
    EXPECT_EQ(Framed(ps, "A4", 210000, 297000, 600),
              "%%DFax Cover Sheet\r\nsave\r\n<</PageSize [595 842]>>setpagedevice\r\n0 842 translate\r\n"
              "1.00 -1.00 scale\r\n0.12 0.12 scale\r\n<drawing>showpage\r\nrestore\r\n");
    const std::string letter = Framed(ps, "Letter", 215900, 279400, 300);
    EXPECT_NE(letter.find("<</PageSize [612 792]>>setpagedevice\r\n0 792 translate\r\n"), std::string::npos);
    EXPECT_NE(letter.find("0.24 0.24 scale\r\n"), std::string::npos);
}

TEST(FaxCoverSheet, PclFramingByPaper) {
    CDFaxCoverSheetInjection_PCL pcl;
    const std::string drawing = "<drawing>";
    // Explicit lengths here and below keep the zero bytes in the expected strings. Between Letter
    // and A4 only the sixth byte differs, 0 against 2.
    const std::string end("\x60\x44", 2);
    EXPECT_EQ(Framed(pcl, "Letter", 215900, 279400, 600),
              std::string("\xC0\x00\xF8\x28\xC0\x00\xF8\x25\xC0\x01\xF8\x26\x43\x61", 14) + drawing + end);
    EXPECT_EQ(Framed(pcl, "A4", 210000, 297000, 600),
              std::string("\xC0\x00\xF8\x28\xC0\x02\xF8\x25\xC0\x01\xF8\x26\x43\x61", 14) + drawing + end);
    // Another paper has no media size, so the page start stops after the orientation.
    EXPECT_EQ(Framed(pcl, "", 0, 0, 600), std::string("\xC0\x00\xF8\x28", 4) + drawing + end);
}

// A record copied the way the fax dialog's answer is kept.
std::vector<BYTE> Block(const FaxRecipientInfo& record) {
    // The texts' pointers in the kept block lead into that block itself. Returning the vector
    // moves its storage or builds it in place, so they stay valid; a copy's pointers would still
    // lead into the old block.
    FaxRecipientBlock holder;
    holder.size = GetFaxRecipientInfoSize(&record);
    holder.block = new BYTE[holder.size]();
    EXPECT_TRUE(CopyFaxRecipientInfo(&record, holder.block, holder.size));
    std::vector<BYTE> kept;
    MoveFaxRecipientBlock(&holder, kept);
    return kept;
}

TEST(FaxCoverSheet, RecordFieldsInTheirPlaces) {
    // The list ends with an empty string, made of the written \0 and the literal's own terminator.
    // The literal is split because "\0222" would be read as the octal escape \022 followed by a 2.
    const char16_t list[] = u"111\0" u"222\0";
    FaxRecipientInfo info{};
    info.kind = 1;
    info.flag1 = 1;
    info.flag2 = 2;
    info.flag3 = 1;
    info.numbers = list;
    const char16_t* texts[7] = {u"to text", u"comment", u"line 1", u"line 2", u"line 5", u"line 4", u"line 3"};
    for (int i = 0; i < 7; ++i) info.texts[i] = texts[i];
    const std::vector<BYTE> block = Block(info);
    FaxCoverSheetRecord record;
    ASSERT_TRUE(FaxCoverSheetRecord::Read(block, record));
    EXPECT_EQ(record.coverSheetRequested, 1u);
    EXPECT_EQ(record.paperKind, 1);
    EXPECT_EQ(record.recipientForm, 2);
    EXPECT_EQ(record.senderShown, 1);
    EXPECT_EQ(record.recipientList, (std::vector<std::u16string>{u"111", u"222"}));
    EXPECT_EQ(record.recipientText, u"to text");
    EXPECT_EQ(record.coverComment, u"comment");
    for (int i = 0; i < 5; ++i) EXPECT_EQ(record.senderLine[i], u"line " + std::u16string(1, u'1' + i));
}

TEST(FaxCoverSheet, RecordTextsAreReadOnlyInsideTheBlock) {
    FaxRecipientInfo info{};
    info.kind = 1;
    info.texts[1] = u"comment";
    std::vector<BYTE> block = Block(info);
    FaxCoverSheetRecord record;
    // 20 bytes cannot hold the fixed record with its seven text pointers, so the whole read is
    // refused, unlike the single bad texts below.
    EXPECT_FALSE(FaxCoverSheetRecord::Read(std::vector<BYTE>(block.begin(), block.begin() + 20), record));

    // A pointer to memory outside the block is not followed.
    static const char16_t outside[] = u"elsewhere";
    FaxRecipientInfo header{};
    // Copied out and back with memcpy, so that the bytes are never accessed as a record in place.
    std::memcpy(&header, block.data(), sizeof header);
    header.texts[0] = outside;
    std::vector<BYTE> pointing = block;
    std::memcpy(pointing.data(), &header, sizeof header);
    // One bad pointer does not fail the read; only its own field comes back empty.
    ASSERT_TRUE(FaxCoverSheetRecord::Read(pointing, record));
    EXPECT_TRUE(record.recipientText.empty());

    // A text cut by the block's end (its terminator lost) counts as empty.
    std::vector<BYTE> cut(block.begin(), block.end() - 2);
    std::memcpy(&header, cut.data(), sizeof header);
    // The copied pointers still lead into the old block. Without moving them to the same offset in
    // the new one, the comment would be empty for lying outside, and the lost terminator would go
    // untested.
    const auto rebase = [&](const char16_t* p) {
        return reinterpret_cast<const char16_t*>(cut.data() + (reinterpret_cast<const BYTE*>(p) - block.data()));
    };
    header.texts[1] = rebase(header.texts[1]);
    std::memcpy(cut.data(), &header, sizeof header);
    ASSERT_TRUE(FaxCoverSheetRecord::Read(cut, record));
    EXPECT_TRUE(record.coverComment.empty());
    // The uncut block still gives its comment, so the empty result came from the cut, and a reused
    // record takes the new value.
    ASSERT_TRUE(FaxCoverSheetRecord::Read(block, record));
    EXPECT_EQ(record.coverComment, u"comment");
}

}  // namespace
