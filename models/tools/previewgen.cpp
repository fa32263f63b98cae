// Draws the sample model's preview pictures: the page-layout previews (N-up, booklet, booklet
// with several pages a side, poster, fold only), the sample pictures of the picture controls and
// the two feed-direction icons, and writes them as a resource library of the stand-in.
//
//   previewgen LIBRARY          writes the library (kwmf4500prev.dll of the sample model)
//   previewgen --check LIBRARY  exit status 0 when the library is what it would write
//   previewgen --icons          prints the [icons] lines of the feed-direction icons
//   previewgen --sheet FILE.bmp writes every picture of the library side by side into one
//                               bitmap, to be looked at
//
// Every preview is 60 x 64 pixels, 4 bits a pixel: the sheet with its numbered pages as the
// preview key says, magenta (the transparent colour) around the sheet, and in the bottom rows
// the picture's resource id as sixteen 3 x 3 cells, black for a 1 bit (lowest bit first), so
// that a test can read which picture a dialog shows.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

enum Colour : uint8_t { kMagenta, kWhite, kBlack, kGrey, kLightGrey, kBlue, kRed, kOrange, kGreen, kLightBlue };
const uint32_t kPalette[16] = {0xFF00FF, 0xFFFFFF, 0x000000, 0x808080, 0xC0C0C0, 0x0050C8, 0xD02020, 0xF0A000,
                               0x20A040, 0xA0C8F0, 0, 0, 0, 0, 0, 0};

struct Rect {
    int x, y, w, h;
};

class Canvas {
public:
    Canvas(int w, int h, uint8_t fill = kMagenta) : w_(w), h_(h), px_(static_cast<size_t>(w * h), fill) {}
    int W() const { return w_; }
    int H() const { return h_; }
    void Set(int x, int y, uint8_t c) {
        if (x >= 0 && y >= 0 && x < w_ && y < h_) px_[static_cast<size_t>(y * w_ + x)] = c;
    }
    uint8_t Get(int x, int y) const { return px_[static_cast<size_t>(y * w_ + x)]; }
    void Fill(Rect r, uint8_t c) {
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) Set(x, y, c);
    }
    void Frame(Rect r, uint8_t c) {
        for (int x = r.x; x < r.x + r.w; ++x) {
            Set(x, r.y, c);
            Set(x, r.y + r.h - 1, c);
        }
        for (int y = r.y; y < r.y + r.h; ++y) {
            Set(r.x, y, c);
            Set(r.x + r.w - 1, y, c);
        }
    }
    void HLine(int x0, int x1, int y, uint8_t c, bool dashed = false) {
        for (int x = x0; x <= x1; ++x)
            if (!dashed || (x / 2) % 2 == 0) Set(x, y, c);
    }
    void VLine(int x, int y0, int y1, uint8_t c, bool dashed = false) {
        for (int y = y0; y <= y1; ++y)
            if (!dashed || (y / 2) % 2 == 0) Set(x, y, c);
    }
    // A decimal number in a 3 x 5 digit font, centred in the rectangle when it fits.
    void Number(Rect r, int n, uint8_t c) {
        static const char* kDigits[10] = {"111101101101111", "010110010010111", "111001111100111", "111001111001111",
                                          "101101111001001", "111100111001111", "111100111101111", "111001001001001",
                                          "111101111101111", "111101111001111"};
        const std::string text = std::to_string(n);
        const int width = static_cast<int>(text.size()) * 4 - 1;
        if (width > r.w || 5 > r.h) return;
        int x = r.x + (r.w - width) / 2;
        const int y = r.y + (r.h - 5) / 2;
        for (char ch : text) {
            const char* g = kDigits[ch - '0'];
            for (int i = 0; i < 15; ++i)
                if (g[i] == '1') Set(x + i % 3, y + i / 3, c);
            x += 4;
        }
    }
    // The id in the bottom rows.
    void Code(int id) {
        for (int bit = 0; bit < 16; ++bit) Fill({2 + 3 * bit, h_ - 4, 3, 3}, ((id >> bit) & 1) ? kBlack : kWhite);
    }
    std::vector<uint8_t> Bmp() const {
        const int row = ((w_ + 1) / 2 + 3) / 4 * 4;
        const uint32_t offset = 14 + 40 + 64;
        const uint32_t size = offset + static_cast<uint32_t>(row * h_);
        std::vector<uint8_t> out;
        auto u16 = [&](uint32_t v) { out.push_back(v & 0xFF), out.push_back((v >> 8) & 0xFF); };
        auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
        out.push_back('B'), out.push_back('M');
        u32(size), u32(0), u32(offset);
        u32(40), u32(static_cast<uint32_t>(w_)), u32(static_cast<uint32_t>(h_)), u16(1), u16(4), u32(0);
        u32(static_cast<uint32_t>(row * h_)), u32(3780), u32(3780), u32(16), u32(0);
        for (uint32_t c : kPalette) out.push_back(c & 0xFF), out.push_back((c >> 8) & 0xFF), out.push_back(c >> 16), out.push_back(0);
        for (int y = h_ - 1; y >= 0; --y) {
            std::vector<uint8_t> line(static_cast<size_t>(row), 0);
            for (int x = 0; x < w_; ++x) line[static_cast<size_t>(x / 2)] |= static_cast<uint8_t>(Get(x, y) << (x % 2 ? 0 : 4));
            out.insert(out.end(), line.begin(), line.end());
        }
        return out;
    }

private:
    int w_, h_;
    std::vector<uint8_t> px_;
};

std::string Base64(const std::vector<uint8_t>& data) {
    static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < data.size(); i += 3) {
        uint32_t v = static_cast<uint32_t>(data[i]) << 16;
        if (i + 1 < data.size()) v |= static_cast<uint32_t>(data[i + 1]) << 8;
        if (i + 2 < data.size()) v |= data[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += i + 1 < data.size() ? kAlphabet[(v >> 6) & 63] : '=';
        out += i + 2 < data.size() ? kAlphabet[v & 63] : '=';
    }
    return out;
}

// ---- The parts every preview shares ------------------------------------------------------------

constexpr int kW = 60, kH = 64;

Rect Sheet(Canvas& c, bool landscape) {
    const Rect sheet = landscape ? Rect{2, 9, 56, 40} : Rect{10, 2, 40, 54};
    c.Fill(sheet, kWhite);
    c.Frame(sheet, kBlack);
    return sheet;
}

// Pages turned to the sheet: an orange corner in the sheet's top right.
void RotationMark(Canvas& c, Rect sheet) {
    for (int i = 0; i < 5; ++i) c.HLine(sheet.x + sheet.w - 2 - (4 - i), sheet.x + sheet.w - 2, sheet.y + 1 + i, kOrange);
}

void Page(Canvas& c, Rect r, int number, bool colour, bool border) {
    c.Fill({r.x + 1, r.y + 1, r.w - 2, r.h - 2}, colour ? kLightBlue : kLightGrey);
    if (border) c.Frame(r, kBlack);
    c.Number(r, number, colour ? kBlue : kBlack);
}

// Pages of a grid numbered in an order: 'N' rows left to right, 'C' columns top down, 'R' rows
// right to left, 'Q' columns from the right.
void Grid(Canvas& c, Rect area, int cols, int rows, char order, int first, bool colour, bool border) {
    for (int n = 0; n < cols * rows; ++n) {
        int col = 0, row = 0;
        if (order == 'C' || order == 'Q') {
            col = n / rows, row = n % rows;
        } else {
            row = n / cols, col = n % cols;
        }
        if (order == 'R' || order == 'Q') col = cols - 1 - col;
        const int x0 = area.x + area.w * col / cols, x1 = area.x + area.w * (col + 1) / cols;
        const int y0 = area.y + area.h * row / rows, y1 = area.y + area.h * (row + 1) / rows;
        Page(c, {x0 + 1, y0 + 1, x1 - x0 - 1, y1 - y0 - 1}, first + n, colour, border);
    }
}

Rect Inside(Rect r) { return {r.x + 1, r.y + 1, r.w - 2, r.h - 2}; }

void GridFor(int count, bool landscape, int& cols, int& rows) {
    switch (count) {
    case 1: cols = rows = 1; break;
    case 2: cols = landscape ? 2 : 1, rows = landscape ? 1 : 2; break;
    case 4: cols = rows = 2; break;
    case 6: cols = landscape ? 3 : 2, rows = landscape ? 2 : 3; break;
    case 8: cols = landscape ? 4 : 2, rows = landscape ? 2 : 4; break;
    case 9: cols = rows = 3; break;
    case 16: cols = rows = 4; break;
    default: cols = landscape ? 8 : 4, rows = landscape ? 4 : 8; break;
    }
}

// ---- The pictures ------------------------------------------------------------------------------

Canvas Nup(int id, bool colour, int count, bool landscape, char order, bool borders, bool rotation) {
    Canvas c(kW, kH);
    const Rect sheet = Sheet(c, landscape);
    int cols = 1, rows = 1;
    GridFor(count, landscape, cols, rows);
    Grid(c, Inside(sheet), cols, rows, order, 1, colour, borders);
    if (rotation) RotationMark(c, sheet);
    c.Code(id);
    return c;
}

// A booklet spread: two halves of the sheet across the fold, the first page on the binding's
// far side, each half holding its pages.
void Spread(Canvas& c, Rect sheet, bool landscape, bool bindRight, int perHalf, char order, bool colour,
            bool borders, bool fold, bool staple) {
    const Rect in = Inside(sheet);
    Rect a = in, b = in;  // a: the half with the first pages
    if (!landscape) {
        a.w = b.w = in.w / 2;
        (bindRight ? a : b).x = in.x;
        (bindRight ? b : a).x = in.x + in.w / 2;
        if (bindRight) b.x = in.x + in.w / 2, a.x = in.x;
    } else {
        a.h = b.h = in.h / 2;
        a.y = in.y + in.h / 2;
        b.y = in.y;
    }
    int cols = 1, rows = 1;
    GridFor(perHalf, landscape, cols, rows);
    Grid(c, a, cols, rows, order, 1, colour, borders);
    Grid(c, b, cols, rows, order, perHalf + 1, colour, borders);
    if (fold || staple) {
        if (!landscape)
            c.VLine(in.x + in.w / 2, in.y, in.y + in.h - 1, kBlack, true);
        else
            c.HLine(in.x, in.x + in.w - 1, in.y + in.h / 2, kBlack, true);
    }
    if (staple) {
        for (int k : {1, 3}) {
            if (!landscape)
                c.Fill({in.x + in.w / 2 - 1, in.y + in.h * k / 4 - 2, 3, 5}, kRed);
            else
                c.Fill({in.x + in.w * k / 4 - 2, in.y + in.h / 2 - 1, 5, 3}, kRed);
        }
    }
}

Canvas Booklet(int id, bool colour, bool finishing, bool landscape, bool bindRight, bool subsets, bool staple,
               bool rotation, bool borders) {
    Canvas c(kW, kH);
    // Portrait pages open as a landscape spread, landscape pages as a portrait one.
    const bool spreadLandscape = !landscape;
    if (subsets) {
        const Rect under = spreadLandscape ? Rect{4, 11, 54, 38} : Rect{12, 4, 38, 52};
        c.Fill(under, kGrey);
    }
    const Rect sheet = spreadLandscape ? Rect{1, 8, 54, 38} : Rect{9, 1, 38, 52};
    c.Fill(sheet, kWhite);
    c.Frame(sheet, kBlack);
    Spread(c, sheet, landscape, bindRight, 1, 'N', colour, borders, finishing, staple);
    if (rotation) RotationMark(c, sheet);
    c.Code(id);
    return c;
}

Canvas BookletPages(int id, int perHalf, char order, bool landscape, int finishing, bool outlines) {
    Canvas c(kW, kH);
    const bool spreadLandscape = !landscape;
    const Rect sheet = spreadLandscape ? Rect{1, 8, 58, 42} : Rect{9, 1, 42, 56};
    c.Fill(sheet, kWhite);
    c.Frame(sheet, kBlack);
    Spread(c, sheet, landscape, false, perHalf, order, true, outlines, finishing != 0, finishing == 1);
    c.Code(id);
    return c;
}

Canvas Poster(int id, bool colour, bool landscape, int cols, int rows, bool crop, bool rotation) {
    Canvas c(kW, kH);
    const Rect sheet = Sheet(c, landscape);
    const Rect in = Inside(sheet);
    c.Fill({in.x + 2, in.y + 2, in.w - 4, in.h - 4}, colour ? kLightBlue : kLightGrey);
    c.Number(in, 1, colour ? kBlue : kBlack);
    for (int i = 1; i < cols; ++i) c.VLine(in.x + in.w * i / cols, in.y, in.y + in.h - 1, kGrey, true);
    for (int j = 1; j < rows; ++j) c.HLine(in.x, in.x + in.w - 1, in.y + in.h * j / rows, kGrey, true);
    if (crop) {
        for (int i = 0; i <= cols; ++i) {
            for (int j = 0; j <= rows; ++j) {
                const int x = in.x + (in.w - 1) * i / cols, y = in.y + (in.h - 1) * j / rows;
                c.HLine(x - 2, x + 2, y, kBlack);
                c.VLine(x, y - 2, y + 2, kBlack);
            }
        }
    }
    if (rotation) RotationMark(c, sheet);
    c.Code(id);
    return c;
}

// The sheet folded once, with or without its staples.
Canvas FoldOnly(int id, bool staple) {
    Canvas c(kW, kH);
    const Rect sheet = Sheet(c, true);
    const Rect in = Inside(sheet);
    c.VLine(in.x + in.w / 2, in.y, in.y + in.h - 1, kBlack, true);
    c.Fill({in.x + in.w / 2 + 1, in.y, in.w / 2 - 1, in.h}, kLightGrey);
    if (staple) {
        for (int k : {1, 3}) c.Fill({in.x + in.w / 2 - 1, in.y + in.h * k / 4 - 2, 3, 5}, kRed);
    }
    c.Code(id);
    return c;
}

struct Picture {
    int id;
    Canvas canvas;
};

void Previews(std::vector<Picture>& out) {
    // Booklets: the id counts each of the eight key parts (colour, finishing, orientation,
    // binding edge, subsets, fold and staple, rotation, borders) with its weight, the first
    // letter 0.
    const int weight[] = {128, 32, 64, 16, 8, 4, 2, 1};
    for (int bits = 0; bits < 256; ++bits) {
        auto bit = [&](int part) { return (bits & weight[part]) != 0; };
        const int id = 40028 + bits;
        out.push_back({id, Booklet(id, !bit(0), bit(1), bit(2), bit(3), bit(4), bit(5), bit(6), bit(7))});
    }
    out.push_back({40284, FoldOnly(40284, false)});
    out.push_back({40285, FoldOnly(40285, true)});
    // N-up: colour (auto first), count blocks, orientation, order, borders, rotation.
    struct Block {
        int count, portrait, landscape;
    };
    const Block blocks[] = {{1, 0, 2},    {2, 4, 12},    {4, 20, 36},   {6, 52, 68},
                            {8, 84, 100}, {9, 116, 132}, {16, 148, 164}, {32, 180, 196}};
    for (int colour = 0; colour < 2; ++colour) {
        for (const Block& b : blocks) {
            for (int landscape = 0; landscape < 2; ++landscape) {
                const int first = 40300 + 212 * colour + (landscape ? b.landscape : b.portrait);
                if (b.count == 1) {
                    for (int r = 0; r < 2; ++r) out.push_back({first + r, Nup(first + r, !colour, 1, landscape, 'N', false, r)});
                    continue;
                }
                const std::string orders = b.count == 2 ? "NR" : "NCRQ";
                for (size_t o = 0; o < orders.size(); ++o)
                    for (int d = 0; d < 2; ++d)
                        for (int r = 0; r < 2; ++r) {
                            const int id = first + 4 * static_cast<int>(o) + 2 * d + r;
                            out.push_back({id, Nup(id, !colour, b.count, landscape, orders[o], d, r)});
                        }
            }
        }
    }
    // Posters: tiles 2x2, 3x3, 4x4 and 1x2 with and without crop marks, 1x3 and 1x4 without.
    const int tiles[][2] = {{2, 2}, {3, 3}, {4, 4}, {2, 1}, {3, 1}, {4, 1}};
    for (int colour = 0; colour < 2; ++colour) {
        for (int landscape = 0; landscape < 2; ++landscape) {
            int place = 0;
            for (int t = 0; t < 6; ++t)
                for (int crop = 0; crop < (t < 4 ? 2 : 1); ++crop)
                    for (int r = 0; r < 2; ++r) {
                        const int id = 21000 + 40 * colour + 20 * landscape + place++;
                        out.push_back({id, Poster(id, !colour, landscape, tiles[t][0], tiles[t][1], crop, r)});
                    }
        }
    }
    // Booklets with 2, 4, 6 or 8 pages a half: two a half have the horizontal orders only.
    const char orders[] = {'N', 'C', 'R', 'Q'};
    for (int p = 0; p < 4; ++p)
        for (int i = 0; i < 4; ++i)
            for (int o = 0; o < 2; ++o)
                for (int f = 0; f < 3; ++f)
                    for (int d = 0; d < 2; ++d) {
                        int id = 0;
                        if (p > 0)
                            id = 14024 + 48 * (p - 1) + 12 * i + 6 * o + 2 * f + d;
                        else if (i == 0 || i == 2)
                            id = (i == 0 ? 14000 : 14012) + 6 * o + 2 * f + d;
                        if (id) out.push_back({id, BookletPages(id, 2 * (p + 1), orders[i], o, f, d)});
                    }
}

// Pictures of the picture-control samples.
void Samples(std::vector<Picture>& out) {
    // 23001: 100 x 50, a blue card on the left with a black frame, magenta on the right.
    Canvas card(100, 50);
    card.Fill({0, 0, 50, 50}, kBlue);
    card.Frame({0, 0, 50, 50}, kBlack);
    out.push_back({23001, card});
    // 23002: the same size, green all over.
    Canvas green(100, 50, kGreen);
    out.push_back({23002, green});
    // 23003: the picture an '@' macro names: red all over, 40 x 30.
    out.push_back({23003, Canvas(40, 30, kRed)});
    // 23010, 23011: layers of a composite, 20 x 20 squares, orange and blue, magenta corner.
    Canvas a(20, 20, kOrange);
    a.Fill({0, 0, 5, 5}, kMagenta);
    out.push_back({23010, a});
    Canvas b(20, 20, kBlue);
    b.Fill({0, 0, 5, 5}, kMagenta);
    out.push_back({23011, b});
    Canvas d(20, 20, kGreen);
    out.push_back({23012, d});
    // 23020 to 23022: the clickable pictures' options, 30 x 20 in grey, black and white.
    out.push_back({23020, Canvas(30, 20, kGrey)});
    out.push_back({23021, Canvas(30, 20, kBlack)});
    out.push_back({23022, Canvas(30, 20, kLightGrey)});
}

// A 16 x 16 icon, 4 bits a pixel with its mask: an arrow along the sheet's feed direction.
std::vector<uint8_t> Icon(bool longEdge) {
    Canvas c(16, 16, kWhite);
    c.Frame({0, 0, 16, 16}, kBlack);
    if (longEdge) {
        c.Fill({3, 5, 10, 6}, kLightGrey);
        c.Frame({3, 5, 10, 6}, kBlack);
        for (int i = 0; i < 3; ++i) c.VLine(7 + i, 1 + i, 4 - i + 3 - i, kRed);
    } else {
        c.Fill({5, 3, 6, 10}, kLightGrey);
        c.Frame({5, 3, 6, 10}, kBlack);
        c.VLine(7, 1, 2, kRed), c.VLine(8, 1, 2, kRed);
        c.HLine(6, 9, 2, kRed);
    }
    const std::vector<uint8_t> bmp = c.Bmp();
    std::vector<uint8_t> dib(bmp.begin() + 14, bmp.end());
    dib[8] = 32;  // the height counts the mask too
    for (int y = 0; y < 16; ++y)
        for (int k = 0; k < 4; ++k) dib.push_back(0);  // the AND mask: every pixel drawn
    std::vector<uint8_t> ico = {0, 0, 1, 0, 1, 0, 16, 16, 16, 0, 1, 0, 4, 0};
    const uint32_t size = static_cast<uint32_t>(dib.size());
    for (int s = 0; s < 4; ++s) ico.push_back((size >> (8 * s)) & 0xFF);
    for (uint32_t off = 22, s = 0; s < 4; ++s) ico.push_back((off >> (8 * s)) & 0xFF);
    ico.insert(ico.end(), dib.begin(), dib.end());
    return ico;
}

void WriteEntry(std::ostream& out, int id, const std::vector<uint8_t>& data) {
    const std::string text = Base64(data);
    out << id << " = base64:";
    for (size_t i = 0; i < text.size(); i += 96) out << (i ? "\n    " : "") << text.substr(i, 96);
    out << "\n";
}


std::string Library() {
    std::vector<Picture> pictures;
    Previews(pictures);
    Samples(pictures);
    std::ostringstream out;
    out << "KWRESLIB 1\n"
           "# KW-MF4500 preview library, written by models/tools/previewgen.cpp (target kwmf4500_previews):\n"
           "# do not edit. The page-layout previews (N-up 40300-40723, booklets 40028-40283 and\n"
           "# 14000-14167, fold only 40284/40285, posters 21000-21079) and the picture-control samples\n"
           "# (23001-23022).\n"
           "[bitmaps]\n";
    for (const Picture& p : pictures) WriteEntry(out, p.id, p.canvas.Bmp());
    return out.str();
}

}  // namespace

// All pictures in rows of 20, in library order, on grey.
Canvas Sheet() {
    std::vector<Picture> pictures;
    Previews(pictures);
    Samples(pictures);
    constexpr int kColumns = 20;
    constexpr int kCell = 104;
    const int rows = static_cast<int>((pictures.size() + kColumns - 1) / kColumns);
    Canvas sheet(kColumns * kCell, rows * (kH + 4), kGrey);
    for (size_t i = 0; i < pictures.size(); ++i) {
        const Canvas& c = pictures[i].canvas;
        const int x0 = static_cast<int>(i % kColumns) * kCell + 2;
        const int y0 = static_cast<int>(i / kColumns) * (kH + 4) + 2;
        for (int y = 0; y < c.H() && y < kH; ++y)
            for (int x = 0; x < c.W() && x < kCell - 4; ++x) sheet.Set(x0 + x, y0 + y, c.Get(x, y));
    }
    return sheet;
}

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--sheet") == 0) {
        const std::vector<uint8_t> bmp = Sheet().Bmp();
        std::ofstream out(argv[2], std::ios::binary);
        out.write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
        return out ? 0 : 1;
    }
    if (argc == 2 && std::strcmp(argv[1], "--icons") == 0) {
        std::cout << "[icons]\n";
        WriteEntry(std::cout, 22720, Icon(false));
        WriteEntry(std::cout, 22721, Icon(true));
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--check") == 0) {
        std::ifstream in(argv[2], std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        if (text.str() == Library()) return 0;
        std::cerr << argv[2] << " is not what previewgen writes: build the target kwmf4500_previews\n";
        return 1;
    }
    if (argc != 2) {
        std::cerr << "usage: previewgen LIBRARY | --check LIBRARY | --icons | --sheet FILE.bmp\n";
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary);
    out << Library();
    return out ? 0 : 1;
}
