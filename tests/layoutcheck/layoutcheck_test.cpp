// The layout check on small dialogs, one fault each: what a person would see wrong is found, named
// by its control and its rule, and a dialog without a fault gives nothing.
#include <kwplat/control.h>
#include <kwplat/layout.h>
#include <kwplat/user.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "dlgbuilder.h"
#include "testmachine.h"

#ifndef SS_NOPREFIX
// Used only where the headers do not name it; 0x80 is the value the Windows headers give this
// static style.
#define SS_NOPREFIX 0x00000080L
#endif

namespace {

using KwTest::DialogItem;

// The ordinals by which a dialog template names the predefined window classes, in place of a class
// name.
constexpr WORD kButton = 0x80, kEdit = 0x81, kStatic = 0x82, kListBox = 0x83;
constexpr DWORD kOwnerDrawButton = 0x0B;  // BS_OWNERDRAW

// What the dialog does while it starts and when it is asked to draw an item.
struct Behaviour {
    // Runs inside WM_INITDIALOG, so before the dialog is shown and checked; an empty function is
    // skipped.
    std::function<void(HWND)> init;
    std::function<void(const DRAWITEMSTRUCT&)> draw;
    // In pixels, the answer to WM_MEASUREITEM. The cases set it against an icon of 32 pixels: 16
    // is too low for it, 36 leaves room.
    int itemHeight = 16;
};
// A dialog procedure is a plain function and cannot carry a case's data, so it reads it here. It
// has to be set before CreateDialogParamW, because WM_MEASUREITEM and WM_INITDIALOG arrive inside
// that call, and the WM_MEASUREITEM branch uses it without a null test.
Behaviour* g_behaviour = nullptr;

Behaviour Init(std::function<void(HWND)> init) {
    Behaviour b;
    b.init = std::move(init);
    return b;
}
Behaviour Drawn(std::function<void(HWND)> init, std::function<void(const DRAWITEMSTRUCT&)> draw, int itemHeight) {
    Behaviour b;
    b.init = std::move(init);
    b.draw = std::move(draw);
    b.itemHeight = itemHeight;
    return b;
}
// The table of cases is built before any icon is loaded, so its drawing functions cannot capture
// one; they read this when they are called. Check loads it anew for each case and destroys it
// after the dialog.
HICON g_icon = nullptr;

INT_PTR CALLBACK CaseProc(HWND dlg, UINT msg, WPARAM, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG:
        if (g_behaviour && g_behaviour->init) g_behaviour->init(dlg);
        return TRUE;
    // A list box with lines of fixed height asks while it is being created, ahead of
    // WM_INITDIALOG. The height therefore comes from a field and could not be set by init.
    case WM_MEASUREITEM:
        reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = static_cast<UINT>(g_behaviour->itemHeight);
        return TRUE;
    case WM_DRAWITEM:
        if (g_behaviour && g_behaviour->draw) g_behaviour->draw(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    default: return FALSE;
    }
}

// A 32 x 32 icon, opaque all over: one colour in a black frame.
std::string SolidIcon() {
    const int size = 32;
    // The icon's second bitmap, one bit a pixel: 32 bits make 4 bytes a row, 128 in all. Zero bits
    // mask nothing out, so the whole square is drawn.
    std::string pixels, mask(static_cast<size_t>(size) * 4, '\0');
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const bool edge = x == 0 || y == 0 || x == size - 1 || y == size - 1;
            // Bytes in the order blue, green, red, alpha. The length is given because the black
            // pixel begins with NULs, at which a plain literal would end.
            pixels += edge ? std::string("\0\0\0\xFF", 4) : std::string("\x20\xA0\x40\xFF", 4);
        }
    }
    // Lowest byte first, whatever the host's byte order: 40 becomes 28 00 00 00.
    auto put32 = [](std::string& s, uint32_t v) {
        for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    auto put16 = [](std::string& s, uint16_t v) {
        s += static_cast<char>(v & 0xFF);
        s += static_cast<char>(v >> 8);
    };
    std::string image;
    put32(image, 40);
    put32(image, size);
    // An icon's header counts the rows of the colours and of the mask together, so the height is
    // 64 for a picture of 32.
    put32(image, size * 2);
    put16(image, 1);
    put16(image, 32);
    // Compression, image size, the two resolutions and the two colour counts; zero is valid for
    // uncompressed pixels without a palette.
    for (int i = 0; i < 6; ++i) put32(image, 0);
    image += pixels + mask;
    std::string file;
    // The icon directory: a reserved word, type 1 for icons, and one entry, which the next bytes
    // describe.
    put16(file, 0);
    put16(file, 1);
    put16(file, 1);
    file += static_cast<char>(size);
    file += static_cast<char>(size);
    file += std::string(2, '\0');
    put16(file, 1);
    put16(file, 32);
    // The header, pixels and mask together: 40 + 4096 + 128 = 4264 bytes.
    put32(file, static_cast<uint32_t>(image.size()));
    // Where the image begins: 6 bytes of directory and 16 of its one entry.
    put32(file, 22);
    return file + image;
}

// A 24-bit bitmap file of 32 x 24 pixels in a black frame, one colour inside or with a white
// stripe across it (a picture, however plain).
std::string FramedBitmap(bool striped) {
    // A bitmap's rows must fill whole groups of 4 bytes. 32 pixels make 96, which does, so no
    // padding is written; a width such as 30 would need some.
    const int width = 32, height = 24, stride = width * 3;
    std::string pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
            // Blue, green, red. The frame is tested first, so the stripe in row 12 runs from x = 1
            // to 30 and leaves the frame closed in both pictures.
            pixels += edge ? std::string(3, '\0') : striped && y == height / 2 ? std::string(3, '\xFF') : "\x40\xA0\x20";
        }
    }
    auto put32 = [](std::string& s, uint32_t v) {
        for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    auto put16 = [](std::string& s, uint16_t v) {
        s += static_cast<char>(v & 0xFF);
        s += static_cast<char>(v >> 8);
    };
    std::string file = "BM";
    // 54 bytes of headers and 96 * 24 = 2304 of pixels make 2358.
    put32(file, static_cast<uint32_t>(54 + stride * height));
    put32(file, 0);
    // The pixels follow the file header of 14 bytes and the info header of 40.
    put32(file, 54);
    put32(file, 40);
    put32(file, width);
    // A positive height means the rows are stored from the bottom up. The frame looks the same
    // either way, and the stripe only moves by one row.
    put32(file, height);
    put16(file, 1);
    put16(file, 24);
    for (int i = 0; i < 6; ++i) put32(file, 0);
    return file + pixels;
}
// The library of the case being checked. Check sets it before it creates the dialog, since the
// function Showing returns loads from it during WM_INITDIALOG.
HMODULE g_module = nullptr;

// Shows bitmap `id` of the case's library in the picture control 20.
Behaviour Showing(int id) {
    // The id is captured by value, because the function runs long after Showing has returned.
    return Init([id](HWND dlg) {
        HANDLE bitmap = LoadImageW(g_module, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, 0);
        SendDlgItemMessageW(dlg, 20, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
    });
}

// One row of the table: the dialog's items, what it does, and the one finding that must be among
// those reported. A row with a null rule demands an empty list instead, and its id is not looked
// at.
struct Case {
    const char* name;
    std::vector<DialogItem> items;
    Behaviour behaviour;
    const char* rule;  // the rule found, or null for none at all
    int id;            // the control it names
};

// The pictures are the same for all cases and are written once in SetUp; Check writes the dialog
// and its library again for each case. module_ keeps the latest load, which the next Check or
// TearDown frees.
class LayoutCheckTest : public KwTest::MachineTest {
protected:
    void SetUp() override {
        KwTest::WriteHostFile(KwPlat::MapPath(u"C:\\Drivers\\solid.ico"), SolidIcon());
        KwTest::WriteHostFile(KwPlat::MapPath(u"C:\\Drivers\\plain.bmp"), FramedBitmap(false));
        KwTest::WriteHostFile(KwPlat::MapPath(u"C:\\Drivers\\striped.bmp"), FramedBitmap(true));
    }
    void TearDown() override {
        if (module_) FreeLibrary(module_);
    }

    // The findings of the dialog made of the items, opened modeless and checked.
    std::vector<KwPlat::LayoutFinding> Check(const std::vector<DialogItem>& items, Behaviour behaviour) {
        // Sizes are in dialog units, like those of the items, so 200 x 100 is the area a control
        // must stay inside. WS_VISIBLE is not among the styles, which is why Check shows the
        // dialog itself.
        const std::vector<BYTE> bytes =
            KwTest::DialogTemplate(WS_POPUP | WS_CAPTION | DS_MODALFRAME, u"Case", items, 200, 100);
        KwTest::WriteHostFile(KwPlat::MapPath(u"C:\\Drivers\\case.dlg"), std::string(bytes.begin(), bytes.end()));
        // A text index that stands in for a library: each line ties a resource id to a file in the
        // same folder. The ids 300, 5, 6 and 7 are the ones the code below and the cases load.
        KwTest::WriteHostFile(KwPlat::MapPath(u"C:\\Drivers\\kwcase.dll"),
                              "KWRESLIB 1\n[dialogs]\n300 = file:case.dlg\n[icons]\n5 = file:solid.ico\n"
                              "[bitmaps]\n6 = file:plain.bmp\n7 = file:striped.bmp\n");
        // The last case's load has to go first: loading a path that is still loaded gives back the
        // same module with one more reference, not the new contents.
        if (module_) FreeLibrary(module_);
        module_ = LoadLibraryExW(u"C:\\Drivers\\kwcase.dll", nullptr, DONT_RESOLVE_DLL_REFERENCES);
        // EXPECT with a return of its own, because ASSERT can only be used in functions that
        // return nothing.
        EXPECT_NE(module_, nullptr) << KwPlat::LastResourceLibraryRefusal();
        if (!module_) return {};
        g_icon = static_cast<HICON>(LoadImageW(module_, MAKEINTRESOURCEW(5), IMAGE_ICON, 32, 32, 0));
        g_module = module_;
        // The parameter is a copy owned by this call, so the pointer holds only until Check
        // returns and is cleared below once the dialog is gone.
        g_behaviour = &behaviour;
        HWND dlg = CreateDialogParamW(module_, MAKEINTRESOURCEW(300), nullptr, CaseProc, 0);
        EXPECT_NE(dlg, nullptr);
        if (!dlg) return {};
        ShowWindow(dlg, SW_SHOW);
        KwPlat::DrainMessages();
        std::vector<KwPlat::LayoutFinding> findings = KwPlat::CheckLayout(dlg, "Case");
        // The dialog goes before the behaviour and the icon, as its procedure uses both for as
        // long as it can get messages. The findings are already held by value.
        DestroyWindow(dlg);
        g_behaviour = nullptr;
        if (g_icon) DestroyIcon(g_icon);
        g_icon = nullptr;
        return findings;
    }

    static std::string Report(const std::vector<KwPlat::LayoutFinding>& findings) {
        std::string text;
        for (const KwPlat::LayoutFinding& f : findings) text += KwPlat::DescribeFinding(f) + "\n";
        return text;
    }

    HMODULE module_ = nullptr;
};

// A label with its box, a check box, OK and Cancel: a dialog a person reads without trouble.
std::vector<DialogItem> Clean() {
    // Each item gives style, x, y, width, height, id, class and text. The label comes directly
    // before its edit box, since Windows passes a label's access key on to the control after it.
    // The ids stay clear of 20 and 21, which the cases add.
    return {DialogItem{0, 7, 9, 40, 8, 10, kStatic, u"&Name:"},
            DialogItem{ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 50, 7, 100, 12, 11, kEdit, u""},
            DialogItem{BS_AUTOCHECKBOX | WS_TABSTOP, 7, 26, 80, 10, 12, kButton, u"&Staple"},
            DialogItem{BS_DEFPUSHBUTTON | WS_TABSTOP, 90, 80, 50, 14, IDOK, kButton, u"OK"},
            DialogItem{WS_TABSTOP, 145, 80, 50, 14, IDCANCEL, kButton, u"Cancel"}};
}

// The added controls follow Cancel, so the order of the clean ones, and with it the pairing of
// label and box, stays as it was.
std::vector<DialogItem> With(std::vector<DialogItem> more) {
    std::vector<DialogItem> items = Clean();
    items.insert(items.end(), more.begin(), more.end());
    return items;
}

void AddStrings(HWND list, std::initializer_list<const char16_t*> lines) {
    for (const char16_t* line : lines) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
}

TEST_F(LayoutCheckTest, EachFaultIsFoundOnItsControl) {
    // Positions are in dialog units. "Far" starts at 170 and is 60 wide, so it ends at 230, past
    // the edge at 200. "One" spans 7 to 57 and, in the case without a finding, "Two" starts at 30
    // in the template itself: an overlap the template asks for is accepted, while one made by
    // moving the control at run time is reported. SetWindowPos there counts in pixels.
    const Case cases[] = {
        {"a dialog without faults", Clean(), {}, nullptr, 0},
        {"a text longer than its label", With({DialogItem{0, 7, 45, 30, 8, 20, kStatic, u"A label much too long for it"}}),
         {}, "text cut", 20},
        {"a control past the dialog's edge", With({DialogItem{WS_TABSTOP, 170, 45, 60, 14, 20, kButton, u"Far"}}), {},
         "outside parent", 20},
        {"a control moved over another",
         With({DialogItem{WS_TABSTOP, 7, 45, 50, 14, 20, kButton, u"One"},
               DialogItem{WS_TABSTOP, 70, 45, 50, 14, 21, kButton, u"Two"}}),
         Init([](HWND dlg) { SetWindowPos(GetDlgItem(dlg, 21), nullptr, 30, 75, 0, 0, SWP_NOSIZE | SWP_NOZORDER); }),
         "overlap", 20},
        {"controls the template puts over each other",
         With({DialogItem{WS_TABSTOP, 7, 45, 50, 14, 20, kButton, u"One"},
               DialogItem{WS_TABSTOP, 30, 45, 50, 14, 21, kButton, u"Two"}}),
         {}, nullptr, 0},
        {"rows below a list without a scroll bar",
         With({DialogItem{LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_BORDER, 100, 26, 60, 20, 20, kListBox, u""}}),
         Init([](HWND dlg) { AddStrings(GetDlgItem(dlg, 20), {u"Auto", u"Tray 1", u"Tray 2", u"Tray 3", u"Tray 4"}); }),
         "unreachable", 20},
        {"rows below a list with its scroll bar",
         With({DialogItem{LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_BORDER | WS_VSCROLL, 100, 26, 60, 20, 20, kListBox,
                          u""}}),
         Init([](HWND dlg) { AddStrings(GetDlgItem(dlg, 20), {u"Auto", u"Tray 1", u"Tray 2", u"Tray 3", u"Tray 4"}); }),
         nullptr, 0},
        {"a title that reads unknown", With({DialogItem{0, 7, 45, 80, 8, 20, kStatic, u"Tone: unknown"}}), {}, "title",
         20},
        {"a raw access-key mark", With({DialogItem{LBS_NOTIFY | WS_BORDER | WS_VSCROLL, 100, 26, 60, 40, 20, kListBox, u""}}),
         Init([](HWND dlg) { AddStrings(GetDlgItem(dlg, 20), {u"&Standard", u"Vivid"}); }), "title", 20},
        {"a placeholder", With({DialogItem{SS_NOPREFIX, 7, 45, 80, 8, 20, kStatic, u"Scale %s"}}), {}, "title", 20},
        {"a name of the description", With({DialogItem{0, 7, 45, 150, 8, 20, kStatic, u"Type CMB_D005_DocType"}}), {},
         "title", 20},
        {"a doubled ellipsis", With({DialogItem{WS_TABSTOP, 7, 45, 120, 14, 20, kButton, u"Booklet......"}}), {},
         "title", 20},
        {"a label without its control", With({DialogItem{0, 7, 45, 60, 8, 20, kStatic, u"Paper Size:"}}), {}, "label",
         20},
        {"a label that repeats its check box",
         With({DialogItem{BS_AUTOCHECKBOX | WS_TABSTOP, 7, 45, 70, 10, 20, kButton, u"Toner Saving"},
               DialogItem{0, 90, 46, 70, 8, 21, kStatic, u"Toner Saving"}}),
         {}, "label", 21},
        {"a disabled button its owner draws in black",
         With({DialogItem{kOwnerDrawButton | WS_DISABLED, 7, 45, 60, 14, 20, kButton, u"Details"}}),
         Drawn(nullptr,
               [](const DRAWITEMSTRUCT& d) {
                   // Black is set without a look at the item's state, so the disabled button looks
                   // like one that can be pressed.
                   SetTextColor(d.hDC, RGB(0, 0, 0));
                   SetBkMode(d.hDC, TRANSPARENT);
                   RECT r = d.rcItem;
                   DrawTextW(d.hDC, u"Details", -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
               },
               16),
         "disabled", 20},
        {"an icon larger than its line",
         With({DialogItem{LBS_OWNERDRAWFIXED | WS_BORDER | WS_VSCROLL, 100, 26, 90, 40, 20, kListBox, u""}}),
         Drawn([](HWND dlg) { SendDlgItemMessageW(dlg, 20, LB_ADDSTRING, 0, 1); },
               [](const DRAWITEMSTRUCT& d) {
                   DrawIconEx(d.hDC, d.rcItem.left, d.rcItem.top, g_icon, 32, 32, 0, nullptr, DI_NORMAL);
               },
               16),
         "picture outside", 20},
        {"an icon over its line's text",
         With({DialogItem{LBS_OWNERDRAWFIXED | WS_BORDER | WS_VSCROLL, 100, 26, 90, 40, 20, kListBox, u""}}),
         Drawn([](HWND dlg) { SendDlgItemMessageW(dlg, 20, LB_ADDSTRING, 0, 1); },
               [](const DRAWITEMSTRUCT& d) {
                   // A copy, because DrawTextW takes a rectangle it may change and the item's own
                   // is const.
                   RECT r = d.rcItem;
                   DrawTextW(d.hDC, u"Standard", -1, &r, DT_SINGLELINE | DT_VCENTER);
                   // From 2 to 34 in a line of 36, the icon stays inside its line. It still covers
                   // the text, which was drawn first and starts at the left edge, so only the one
                   // fault is left.
                   DrawIconEx(d.hDC, d.rcItem.left + 4, d.rcItem.top + 2, g_icon, 32, 32, 0, nullptr, DI_NORMAL);
               },
               36),
         "picture over text", 20},
        {"a picture of one colour in its frame", With({DialogItem{SS_BITMAP, 100, 26, 30, 20, 20, kStatic, u""}}),
         Showing(6), "placeholder picture", 20},
        {"a picture with something in it", With({DialogItem{SS_BITMAP, 100, 26, 30, 20, 20, kStatic, u""}}),
         Showing(7), nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<KwPlat::LayoutFinding> findings = Check(c.items, c.behaviour);
        if (!c.rule) {
            EXPECT_TRUE(findings.empty()) << Report(findings);
            continue;
        }
        // One match is enough, and further findings do not fail the case. The rectangle must have
        // a width, so a finding without a real place does not count.
        const bool found = std::any_of(findings.begin(), findings.end(), [&](const KwPlat::LayoutFinding& f) {
            return f.rule == c.rule && f.controlId == c.id && f.where == "Case" && f.rect.right > f.rect.left;
        });
        EXPECT_TRUE(found) << Report(findings);
    }
}

// A finding names where it was found, the control, its rectangle in the window checked and why.
TEST_F(LayoutCheckTest, AFindingIsDescribedByItsPlaceControlAndRectangle) {
    KwPlat::LayoutFinding f;
    f.where = "Printing Preferences > Basic";
    f.controlId = 1312;
    f.control = "ComboBox";
    // The corners are given, but the text shows position and size: 379 - 116 = 263 wide and 119 -
    // 87 = 32 high.
    f.rect = RECT{116, 87, 379, 119};
    f.rule = "picture outside";
    f.detail = "of its control";
    EXPECT_EQ(KwPlat::DescribeFinding(f),
              "Printing Preferences > Basic: #1312 ComboBox (116,87 263x32): picture outside: of its control");
}

}  // namespace
