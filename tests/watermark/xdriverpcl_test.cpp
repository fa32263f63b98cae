// The PCL XL back-end, read back by a small reader of the binary tags it writes (Debian has no
// PCL XL interpreter).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "minigdi/xdriverps.h"

namespace {

using namespace Kwpf;

using Bytes = std::vector<BYTE>;

// Drives the PCL XL back-end against an in-memory spooler buffer and checks the bytes that come
// out. Each test makes one fixture, calls a drawing method and then compares the buffer as raw
// bytes, as decoded text, or both. ReadOperators does the decoding and turns the binary stream
// into one text per operator. The raw comparisons pin the exact encoding, the decoded ones the
// order of operators and their attribute values. The buffer has to be created before it is
// attached to the driver.
struct PclDriver {
    PclDriver() {
        buffer.Create();
        driver.AttachSpooler(&buffer);
    }
    // Copies exactly Used() bytes, because the stream contains zero bytes and cannot be read as a
    // terminated string.
    Bytes Written() const {
        const BYTE* data = reinterpret_cast<const BYTE*>(buffer.Data());
        return Bytes(data, data + buffer.Used());
    }
    // Declared before the driver, so that it is destroyed after the driver that was given its
    // address.
    CXSpooler buffer;
    CXDriverPCL driver;
};

// The operators of a stream with their attributes: "SetCursor(Point=1,2)", one text each.
std::vector<std::string> ReadOperators(const Bytes& bytes) {
    static const std::pair<BYTE, const char*> kAttributes[] = {
        {0x03, "ColorSpace"}, {0x04, "NullBrush"}, {0x05, "NullPen"}, {0x0B, "RGBColor"}, {0x45, "EndPoint"},
        {0x4B, "PenWidth"},   {0x4C, "Point"},     {0x51, "ControlPoint1"}, {0x52, "ControlPoint2"}};
    static const std::pair<BYTE, const char*> kOperators[] = {
        {0x63, "SetBrushSource"}, {0x6A, "SetColorSpace"}, {0x6B, "SetCursor"}, {0x79, "SetPenSource"},
        {0x7A, "SetPenWidth"},    {0x84, "CloseSubPath"},  {0x85, "NewPath"},   {0x86, "PaintPath"},
        {0x93, "BezierPath"},     {0x9B, "LinePath"}};
    // A code that is not in the table becomes "?" and its decimal number, such as "?153" for 0x99,
    // so an unexpected tag shows up as a readable mismatch.
    auto name = [](const auto& table, BYTE code) -> std::string {
        for (const auto& [value, text] : table) {
            if (value == code) return text;
        }
        return '?' + std::to_string(code);
    };
    // The low byte comes first: 2C 01 is 300 and 38 FF is -200. at() throws on a stream that is
    // cut short instead of reading past its end.
    auto s16 = [&](size_t at) { return static_cast<int16_t>(bytes.at(at) | (bytes.at(at + 1) << 8)); };
    std::vector<std::string> operators;
    std::string attributes;
    std::string value;
    // A value tag fills `value`, an attribute tag joins it to a name, and an operator takes the
    // attributes collected so far. The stream therefore has to give value, attribute, operator in
    // that order.
    for (size_t at = 0; at < bytes.size();) {
        const BYTE tag = bytes[at];
        if (tag == 0xC0) {
            value = std::to_string(bytes.at(at + 1));
            at += 2;
        } else if (tag == 0xC1) {
            // The cast undoes the sign of s16, so FF FF reads as 65535 and not as -1.
            value = std::to_string(static_cast<uint16_t>(s16(at + 1)));
            at += 3;
        } else if (tag == 0xC8) {
            EXPECT_EQ(bytes.at(at + 1), 0xC0) << "array length type";
            // The count is itself a one-byte value after its type tag; 03 40 80 FF becomes
            // "64:128:255".
            const size_t count = bytes.at(at + 2);
            value.clear();
            for (size_t k = 0; k < count; ++k) {
                if (k) value += ':';
                value += std::to_string(bytes.at(at + 3 + k));
            }
            at += 3 + count;
        } else if (tag == 0xD3) {
            value = std::to_string(s16(at + 1)) + "," + std::to_string(s16(at + 3));
            at += 5;
        } else if (tag == 0xF8) {
            if (!attributes.empty()) attributes += ' ';
            attributes += name(kAttributes, bytes.at(at + 1)) + '=' + value;
            at += 2;
        } else {
            operators.push_back(name(kOperators, tag) + "(" + attributes + ")");
            attributes.clear();
            ++at;
        }
    }
    EXPECT_TRUE(attributes.empty()) << "attributes without an operator";
    return operators;
}

TEST(XDriverPCLTest, FillOfOnePointWritesTheWholeGroupSequence) {
    PclDriver pcl;
    const PointList point = {{5, -1, 6}};
    const BrushDesc fill{0, 0xFF8040, -1};
    ASSERT_TRUE(pcl.driver.FillPath(nullptr, &point, &fill));
    // With no pen the width is 2. The colour 0xFF8040 is written low byte first as 40 80 FF, once
    // for the pen and once for the brush. The point (5, -1) follows as 05 00 FF FF.
    EXPECT_EQ(pcl.Written(), (Bytes{0xC0, 0x02, 0xF8, 0x03, 0x6A, 0xC1, 0x02, 0x00, 0xF8, 0x4B, 0x7A, 0xC8, 0xC0,
                                    0x03, 0x40, 0x80, 0xFF, 0xF8, 0x0B, 0x79, 0xC8, 0xC0, 0x03, 0x40, 0x80, 0xFF,
                                    0xF8, 0x0B, 0x63, 0x85, 0xD3, 0x05, 0x00, 0xFF, 0xFF, 0xF8, 0x4C, 0x6B, 0x86}));
}

TEST(XDriverPCLTest, StrokeWithAWidePenAndNoFill) {
    PclDriver pcl;
    const PointList line = {{0, 0, 6}, {100, -200, 2}};
    const BrushDesc stroke{0, 0x000000, -1};
    const PenDesc pen{0, 300};
    ASSERT_TRUE(pcl.driver.StrokePath(nullptr, &line, &stroke, &pen));
    EXPECT_EQ(ReadOperators(pcl.Written()),
              (std::vector<std::string>{"SetColorSpace(ColorSpace=2)", "SetPenWidth(PenWidth=300)",
                                        "SetPenSource(RGBColor=0:0:0)", "SetBrushSource(NullBrush=0)", "NewPath()",
                                        "SetCursor(Point=0,0)", "LinePath(EndPoint=100,-200)", "PaintPath()"}));
    const Bytes bytes = pcl.Written();
    // The colour space operator takes the first five bytes, so the pen width starts at offset 5;
    // 300 is 0x012C, written 2C 01.
    EXPECT_EQ(Bytes(bytes.begin() + 5, bytes.begin() + 11), (Bytes{0xC1, 0x2C, 0x01, 0xF8, 0x4B, 0x7A}));
}

TEST(XDriverPCLTest, EllipseGivesOneCursorFourCurvesAndOneClose) {
    PclDriver pcl;
    PointList ellipse = {{10, 0, 6}};
    for (int run = 0; run < 4; ++run) {
        for (int k = 0; k < 3; ++k) ellipse.push_back({run * 10 + k, -run, 4});
    }
    // Bit 1 closes the figure: the last point's type goes from 4 to 5, and that alone gives the
    // CloseSubPath below.
    ellipse.back().type |= 1;
    const BrushDesc fill{1, 0x0000FF, 1};  // hatched fills are solid here
    ASSERT_TRUE(pcl.driver.StrokeAndFillPath(nullptr, &ellipse, nullptr, nullptr, &fill));
    const std::vector<std::string> ops = ReadOperators(pcl.Written());
    // Four set-up operators, NewPath and SetCursor, four curves of three points each, then the
    // close and the paint make 12.
    ASSERT_EQ(ops.size(), 12u);
    EXPECT_EQ(ops[2], "SetPenSource(RGBColor=255:0:0)");  // the fill's colour outlines it
    EXPECT_EQ(ops[3], "SetBrushSource(RGBColor=255:0:0)");
    EXPECT_EQ(ops[5], "SetCursor(Point=10,0)");
    EXPECT_EQ(ops[6], "BezierPath(ControlPoint1=0,0 ControlPoint2=1,0 EndPoint=2,0)");
    EXPECT_EQ(ops[9], "BezierPath(ControlPoint1=30,-3 ControlPoint2=31,-3 EndPoint=32,-3)");
    EXPECT_EQ(ops[10], "CloseSubPath()");
    EXPECT_EQ(ops[11], "PaintPath()");
}

TEST(XDriverPCLTest, NothingWithoutPointsAndNeverABitmap) {
    PclDriver pcl;
    const PointList empty;
    const BrushDesc fill{0, 0, -1};
    EXPECT_FALSE(pcl.driver.FillPath(nullptr, &empty, &fill));
    EXPECT_FALSE(pcl.driver.StrokePath(nullptr, nullptr, &fill, nullptr));
    DibImage image;
    EXPECT_FALSE(pcl.driver.DrawBitmap(nullptr, RECT{0, 0, 1, 1}, &image, SRCCOPY));
    // Checked before the stroke below, which does write.
    EXPECT_EQ(pcl.buffer.Used(), 0u);
    const PointList point = {{1, 1, 6}};
    // A missing brush is no failure: the path is still written, with a null pen as its source.
    ASSERT_TRUE(pcl.driver.StrokePath(nullptr, &point, nullptr, nullptr));
    EXPECT_EQ(ReadOperators(pcl.Written())[2], "SetPenSource(NullPen=0)");
}

}  // namespace
