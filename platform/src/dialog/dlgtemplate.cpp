// Reading dialog templates: a cursor that refuses to step past the end of the resource.
#include "dialog/dlgtemplate.h"

#include <cstring>
#include <string>

namespace KwPlatInternal {

namespace {

// Turns the bytes of a dialog resource into a DialogTemplate, or into a message that names the
// failing byte. ParseDialogTemplate tells the plain layout from the extended one by the first four
// bytes, then reads the fields in stored order through one Reader, with ReadItem called for each
// control. The Reader's position only moves forward, so the order of the reads is the format
// itself. A failed read ends the chain of conditions, and the output is then reset so that no
// half-read template gets out.
constexpr DWORD kDsSetFont = 0x40;

class Reader {
public:
    Reader(const BYTE* data, size_t size) : data_(data), size_(size) {}

    bool Fail(const std::string& what) {
        // The first message is kept. When a string runs off the end, Read has already noted "cut
        // short", and the later "unterminated" does not replace it.
        if (error_.empty()) error_ = what + " at byte " + std::to_string(pos_) + " of " + std::to_string(size_);
        return false;
    }
    const std::string& Error() const { return error_; }

    template <typename T>
    bool Read(T& out, const char* what) {
        // Written as a subtraction because pos_ never exceeds size_, so it cannot wrap. The bytes
        // are copied with memcpy since fields need not lie at an address aligned for their type.
        if (size_ - pos_ < sizeof(T)) return Fail(std::string("cut short in ") + what);
        std::memcpy(&out, data_ + pos_, sizeof(T));
        pos_ += sizeof(T);
        return true;
    }

    bool ReadString(std::u16string& out, const char* what) {
        out.clear();
        for (;;) {
            WORD c = 0;
            if (!Read(c, what)) return Fail(std::string("unterminated ") + what);
            // The terminator is consumed but not stored, which leaves the position on the next
            // field.
            if (c == 0) return true;
            out.push_back(static_cast<char16_t>(c));
        }
    }

    bool ReadNameOrOrdinal(NameOrOrdinal& out, const char* what) {
        WORD first = 0;
        if (size_ - pos_ < 2) return Fail(std::string("cut short in ") + what);
        std::memcpy(&first, data_ + pos_, 2);
        // 0xFFFF is followed by a number: FFFF 0080 gives ordinal 0x80. Any other word is left
        // unread, because it is already the first character of the text, or the NUL of an absent
        // field.
        if (first == 0xFFFF) {
            pos_ += 2;
            out.isOrdinal = true;
            return Read(out.ordinal, what);
        }
        return ReadString(out.text, what);
    }

    bool AlignTo4(const char* what) {
        // Alignment counts from the start of the resource, not from the memory address: position
        // 45 moves to 48, and 48 stays.
        size_t aligned = (pos_ + 3) & ~static_cast<size_t>(3);
        if (aligned > size_) return Fail(std::string("cut short before ") + what);
        pos_ = aligned;
        return true;
    }

    bool Bytes(std::vector<BYTE>& out, size_t count, const char* what) {
        if (size_ - pos_ < count) return Fail(std::string("cut short in ") + what);
        out.assign(data_ + pos_, data_ + pos_ + count);
        pos_ += count;
        return true;
    }

private:
    const BYTE* data_;
    size_t size_;
    size_t pos_ = 0;
    std::string error_;
};

bool ReadItem(Reader& r, bool extended, DialogItemTemplate& item) {
    if (!r.AlignTo4("an item")) return false;
    if (extended) {
        // The extended layout stores the help id first and the extended style before the style;
        // the plain one has no help id and the two styles the other way round.
        if (!r.Read(item.helpId, "an item") || !r.Read(item.exStyle, "an item") || !r.Read(item.style, "an item")) {
            return false;
        }
    } else if (!r.Read(item.style, "an item") || !r.Read(item.exStyle, "an item")) {
        return false;
    }
    if (!r.Read(item.x, "an item") || !r.Read(item.y, "an item") || !r.Read(item.cx, "an item") ||
        !r.Read(item.cy, "an item")) {
        return false;
    }
    if (extended) {
        // The id takes four bytes in the extended layout and two in the plain one; a wrong width
        // would shift all later fields.
        if (!r.Read(item.id, "an item id")) return false;
    } else {
        WORD id;
        if (!r.Read(id, "an item id")) return false;
        item.id = id;
    }
    if (!r.ReadNameOrOrdinal(item.windowClass, "an item class") || !r.ReadNameOrOrdinal(item.title, "an item title")) {
        return false;
    }
    // An unknown number is refused here, so BuildDialogFromTemplate can use the looked-up class
    // name without testing it.
    if (item.windowClass.isOrdinal && PredefinedClassName(item.windowClass.ordinal).empty()) {
        return r.Fail("unknown predefined class " + std::to_string(item.windowClass.ordinal));
    }
    if (!item.windowClass.isOrdinal && item.windowClass.text.empty()) return r.Fail("an item without a class");
    // A length in bytes. Zero leaves creationData empty, and the control is then created with a
    // null parameter.
    WORD extra;
    if (!r.Read(extra, "an item's creation data")) return false;
    return r.Bytes(item.creationData, extra, "an item's creation data");
}

}  // namespace

std::u16string PredefinedClassName(WORD ordinal) {
    switch (ordinal) {
    case 0x80: return u"Button";
    case 0x81: return u"Edit";
    case 0x82: return u"Static";
    case 0x83: return u"ListBox";
    case 0x84: return u"ScrollBar";
    case 0x85: return u"ComboBox";
    // The empty name is the sign for "unknown" that ReadItem tests.
    default: return std::u16string();
    }
}

bool ParseDialogTemplate(const BYTE* data, size_t size, DialogTemplate& out, std::string& error) {
    out = DialogTemplate();
    Reader r(data ? data : reinterpret_cast<const BYTE*>(""), data ? size : 0);
    WORD version = 0, signature = 0;
    bool ok = true;
    if (size >= 4) {
        std::memcpy(&version, data, 2);
        std::memcpy(&signature, data + 2, 2);
    }
    // These four bytes were only peeked at. In the plain layout they belong to the style, so the
    // Reader has to start from byte 0 in both cases.
    out.extended = version == 1 && signature == 0xFFFF;
    WORD count = 0;
    if (out.extended) {
        ok = r.Read(version, "the header") && r.Read(signature, "the header") && r.Read(out.helpId, "the header") &&
             r.Read(out.exStyle, "the header") && r.Read(out.style, "the header");
    } else {
        ok = r.Read(out.style, "the header") && r.Read(out.exStyle, "the header");
    }
    ok = ok && r.Read(count, "the header") && r.Read(out.x, "the header") && r.Read(out.y, "the header") &&
         r.Read(out.cx, "the header") && r.Read(out.cy, "the header") && r.ReadNameOrOrdinal(out.menu, "the menu") &&
         r.ReadNameOrOrdinal(out.windowClass, "the dialog class");
    NameOrOrdinal title;
    ok = ok && r.ReadNameOrOrdinal(title, "the caption");
    // DialogTemplate keeps the caption as text only, so a numbered caption has no place to go.
    if (ok && title.isOrdinal) ok = r.Fail("a caption given as a number");
    out.title = title.text;
    // The font fields exist only when this bit is set. Reading them without it would take the
    // first control's bytes for a font.
    if (ok && (out.style & kDsSetFont)) {
        out.hasFont = true;
        ok = r.Read(out.pointSize, "the font");
        if (ok && out.extended) {
            BYTE italic = 0, charset = 0;
            // The character set is read only to get past its byte and is not kept.
            ok = r.Read(out.weight, "the font") && r.Read(italic, "the font") && r.Read(charset, "the font");
            out.italic = italic != 0;
        }
        ok = ok && r.ReadString(out.typeface, "the font name");
    }
    for (WORD i = 0; ok && i < count; ++i) {
        DialogItemTemplate item;
        ok = ReadItem(r, out.extended, item);
        if (ok) out.items.push_back(std::move(item));
    }
    if (!ok) {
        error = "dialog template: " + r.Error();
        out = DialogTemplate();
    }
    return ok;
}

}  // namespace KwPlatInternal
