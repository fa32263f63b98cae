// Dialog templates for tests, written as a resource compiler writes a DLGTEMPLATEEX with an
// 8-point font, and a resource library that holds them.
#pragma once
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace KwTest {

struct DialogItem {
    DialogItem(DWORD style_, short x_, short y_, short cx_, short cy_, DWORD id_, WORD classOrdinal_,
               std::u16string text_, std::u16string className_ = std::u16string())
        : style(style_), x(x_), y(y_), cx(cx_), cy(cy_), id(id_), classOrdinal(classOrdinal_), text(std::move(text_)),
          className(std::move(className_)) {}
    DWORD style;
    short x, y, cx, cy;
    DWORD id;
    WORD classOrdinal;          // 0x80 Button ... 0x85 ComboBox; 0 when className names the class
    std::u16string text;
    std::u16string className;  // a class by name ("msctls_trackbar32")
};

inline void PutBytes(std::vector<BYTE>& out, const void* p, size_t n) {
    out.insert(out.end(), static_cast<const BYTE*>(p), static_cast<const BYTE*>(p) + n);
}
template <typename T>
void PutValue(std::vector<BYTE>& out, T value) {
    PutBytes(out, &value, sizeof value);
}
inline void PutText(std::vector<BYTE>& out, const std::u16string& text) {
    for (char16_t c : text) PutValue<WORD>(out, c);
    PutValue<WORD>(out, 0);
}

inline std::vector<BYTE> DialogTemplate(DWORD style, const std::u16string& title, const std::vector<DialogItem>& items,
                                        short cx = 200, short cy = 100) {
    std::vector<BYTE> t;
    PutValue<WORD>(t, 1);
    PutValue<WORD>(t, 0xFFFF);
    PutValue<DWORD>(t, 0);  // help id
    PutValue<DWORD>(t, 0);  // extended style
    PutValue<DWORD>(t, style | DS_SETFONT);
    PutValue<WORD>(t, static_cast<WORD>(items.size()));
    for (short v : {short(0), short(0), cx, cy}) PutValue(t, v);
    PutValue<WORD>(t, 0);  // no menu
    PutValue<WORD>(t, 0);  // the dialog class
    PutText(t, title);
    PutValue<WORD>(t, 8);
    PutValue<WORD>(t, 400);
    PutValue<BYTE>(t, 0);
    PutValue<BYTE>(t, 1);
    PutText(t, u"MS Shell Dlg");
    for (const DialogItem& item : items) {
        while (t.size() % 4) t.push_back(0);
        PutValue<DWORD>(t, 0);
        PutValue<DWORD>(t, 0);
        PutValue<DWORD>(t, item.style | WS_CHILD | WS_VISIBLE);
        for (short v : {item.x, item.y, item.cx, item.cy}) PutValue(t, v);
        PutValue<DWORD>(t, item.id);
        if (item.classOrdinal) {
            PutValue<WORD>(t, 0xFFFF);
            PutValue<WORD>(t, item.classOrdinal);
        } else {
            PutText(t, item.className);
        }
        PutText(t, item.text);
        PutValue<WORD>(t, 0);  // no creation data
    }
    return t;
}

}  // namespace KwTest
