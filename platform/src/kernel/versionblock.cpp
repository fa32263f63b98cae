// Writing and reading the version block.
#include "kernel/versionblock.h"

#include <cstring>
#include <string>

namespace KwPlatInternal {

namespace {

// Builds a version block as a tree of length-prefixed nodes and reads such blocks back. Building
// goes from the leaves up, because a node's header holds its total length, so children must be
// complete bytes before their parent is made. Reading goes from the root down through Reader,
// which checks each length against the enclosing node before using it. FindVersionValue runs
// CheckVersionBlock over the whole tree first and then descends without testing the reads again,
// so a lookup relies on that check staying as strict as the descent.
constexpr DWORD kFixedSignature = 0xFEEF04BD;
// Thirteen DWORDs of four bytes each, as laid out in BuildVersionBlock.
constexpr size_t kFixedSize = 52;
// Bounds the recursion in Walk. The root is depth 0 and a built block reaches depth 3 at its
// strings, so depth 8 is still accepted and 9 fails.
constexpr int kMaxDepth = 8;

void Put16(std::vector<BYTE>& out, WORD v) {
    out.push_back(static_cast<BYTE>(v & 0xFF));
    out.push_back(static_cast<BYTE>(v >> 8));
}
void Put32(std::vector<BYTE>& out, DWORD v) {
    Put16(out, static_cast<WORD>(v & 0xFFFF));
    Put16(out, static_cast<WORD>(v >> 16));
}
void Pad(std::vector<BYTE>& out) {
    while (out.size() % 4) out.push_back(0);
}

// One node: header, name, value and children, padded to a multiple of four bytes so that nodes
// can be laid one after another.
std::vector<BYTE> Node(const std::u16string& key, WORD type, const std::vector<BYTE>& value, WORD valueLength,
                       const std::vector<BYTE>& children) {
    std::vector<BYTE> out;
    // Placeholder for the length, which is known only once everything has been appended and
    // padded.
    Put16(out, 0);
    Put16(out, valueLength);
    Put16(out, type);
    for (char16_t c : key) Put16(out, c);
    Put16(out, 0);
    Pad(out);
    out.insert(out.end(), value.begin(), value.end());
    Pad(out);
    out.insert(out.end(), children.begin(), children.end());
    Pad(out);
    // The length counts the header and all padding. For "Translation" the header, name and NUL
    // take 6 + 22 + 2 = 30 bytes, padded to 32, and the 4-byte value makes 36.
    out[0] = static_cast<BYTE>(out.size() & 0xFF);
    out[1] = static_cast<BYTE>(out.size() >> 8);
    return out;
}

std::u16string Hex4(WORD v) {
    static const char digits[] = "0123456789abcdef";
    std::u16string s;
    for (int shift = 12; shift >= 0; shift -= 4) s.push_back(static_cast<char16_t>(digits[(v >> shift) & 15]));
    return s;
}

struct Reader {
    const BYTE* data;
    size_t size;
    std::string error;

    WORD At16(size_t pos) const { return static_cast<WORD>(data[pos] | (data[pos + 1] << 8)); }

    // Keeps the first error only, so the innermost cause survives, and returns false so that
    // callers can return the call itself.
    bool Fail(const std::string& what, size_t pos) {
        if (error.empty()) error = what + " at byte " + std::to_string(pos) + " of " + std::to_string(size);
        return false;
    }

    struct Parsed {
        size_t start = 0, end = 0;
        WORD valueLength = 0, type = 0;
        std::u16string key;
        size_t value = 0, valueBytes = 0, children = 0;
    };

    // Reads the node at `start` that must end by `limit`.
    bool Read(size_t start, size_t limit, Parsed& n) {
        // The order matters: with unsigned sizes, limit - start would wrap if start were past
        // limit.
        if (limit < start || limit - start < 6) return Fail("cut short in a node header", start);
        WORD length = At16(start);
        // The minimum of 6 also guarantees that loops over siblings move forward.
        if (length < 6 || length > limit - start) return Fail("a node length of " + std::to_string(length) + " leads outside its parent", start);
        n.start = start;
        n.end = start + length;
        n.valueLength = At16(start + 2);
        n.type = At16(start + 4);
        if (n.type > 1) return Fail("a node type of " + std::to_string(n.type), start);
        size_t pos = start + 6;
        n.key.clear();
        for (;;) {
            // Here pos never exceeds n.end, so the subtraction cannot wrap; a single leftover byte
            // counts as unterminated.
            if (n.end - pos < 2) return Fail("an unterminated node name", pos);
            WORD c = At16(pos);
            pos += 2;
            if (!c) break;
            n.key.push_back(static_cast<char16_t>(c));
        }
        // Rounds up from the start of the block, which agrees with Node's padding because nodes
        // begin at multiples of four.
        pos = (pos + 3) & ~static_cast<size_t>(3);
        // Text lengths count characters of two bytes, binary lengths count bytes.
        n.valueBytes = n.type == 1 ? size_t{n.valueLength} * 2 : n.valueLength;
        if (n.valueBytes && (pos > n.end || n.valueBytes > n.end - pos)) return Fail("a value that leads outside its node", start);
        n.value = pos;
        pos += n.valueBytes;
        // Clamped because a node without a value may end right after its name: a 10-byte node at 0
        // rounds to 12, and children becomes 10, meaning none.
        n.children = std::min((pos + 3) & ~static_cast<size_t>(3), n.end);
        return true;
    }

    bool Walk(size_t start, size_t limit, int depth) {
        if (depth > kMaxDepth) return Fail("nodes nested too deep", start);
        Parsed n;
        if (!Read(start, limit, n)) return false;
        for (size_t child = n.children; child < n.end;) {
            Parsed c;
            // The first read gives c.end for finding the next sibling; Walk then reads the same
            // node again to descend into it.
            if (!Read(child, n.end, c) || !Walk(child, n.end, depth + 1)) return false;
            child = (c.end + 3) & ~static_cast<size_t>(3);
        }
        return true;
    }
};

// Folds ASCII letters only; other characters must match exactly.
std::u16string Folded(std::u16string s) {
    for (auto& c : s) {
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    }
    return s;
}

}  // namespace

std::vector<BYTE> BuildVersionBlock(const VersionInfo& info) {
    std::vector<BYTE> fixed;
    for (DWORD v : {kFixedSignature, DWORD{0x00010000}, info.fileMS, info.fileLS, info.productMS, info.productLS,
                    DWORD{0x3F}, DWORD{0}, DWORD{0x00040004}, DWORD{2}, DWORD{0}, DWORD{0}, DWORD{0}}) {
        Put32(fixed, v);
    }
    std::vector<BYTE> strings;
    for (const auto& [name, value] : info.strings) {
        std::vector<BYTE> text;
        for (char16_t c : value) Put16(text, c);
        Put16(text, 0);
        // The length is in characters with the NUL: "1.0" gives 4, while the text takes 8 bytes.
        std::vector<BYTE> node = Node(name, 1, text, static_cast<WORD>(value.size() + 1), {});
        strings.insert(strings.end(), node.begin(), node.end());
    }
    // The table is named by language and code page: 0x0409 and 1200 give "040904b0".
    std::vector<BYTE> table = Node(Hex4(info.language) + Hex4(info.codePage), 1, {}, 0, strings);
    std::vector<BYTE> children = Node(u"StringFileInfo", 1, {}, 0, table);
    std::vector<BYTE> translation;
    Put16(translation, info.language);
    Put16(translation, info.codePage);
    std::vector<BYTE> var = Node(u"Translation", 0, translation, 4, {});
    std::vector<BYTE> varInfo = Node(u"VarFileInfo", 1, {}, 0, var);
    children.insert(children.end(), varInfo.begin(), varInfo.end());
    return Node(u"VS_VERSION_INFO", 0, fixed, static_cast<WORD>(kFixedSize), children);
}

// A null block is read as size 0 and fails in the header check. A root without a value passes, and
// bytes after the root node are not examined.
bool CheckVersionBlock(const BYTE* block, size_t size, std::string& error) {
    Reader r{block, block ? size : 0, {}};
    Reader::Parsed root;
    bool ok = r.Read(0, r.size, root) && r.Walk(0, r.size, 0);
    if (ok && root.key != u"VS_VERSION_INFO") ok = r.Fail("the block is not named VS_VERSION_INFO", 0);
    if (ok && root.valueBytes) {
        DWORD signature;
        if (root.valueBytes != kFixedSize) {
            ok = r.Fail("a fixed part of " + std::to_string(root.valueBytes) + " bytes", root.value);
        } else {
            std::memcpy(&signature, block + root.value, 4);
            if (signature != kFixedSignature) ok = r.Fail("a fixed part without its signature", root.value);
        }
    }
    if (!ok) error = "version block: " + r.error;
    return ok;
}

bool FindVersionValue(const BYTE* block, size_t size, const std::u16string& path, const BYTE*& value, UINT& length) {
    std::string error;
    if (!CheckVersionBlock(block, size, error)) return false;
    Reader r{block, size, {}};
    Reader::Parsed node;
    r.Read(0, size, node);
    size_t pos = 0;
    // Each round takes one name and replaces node with the first matching child. A path of
    // backslashes alone leaves the root, whose value is the fixed part.
    while (pos < path.size()) {
        while (pos < path.size() && path[pos] == u'\\') ++pos;
        if (pos >= path.size()) break;
        size_t end = path.find(u'\\', pos);
        if (end == std::u16string::npos) end = path.size();
        std::u16string wanted = Folded(path.substr(pos, end - pos));
        pos = end;
        bool found = false;
        for (size_t child = node.children; child < node.end;) {
            Reader::Parsed c;
            r.Read(child, node.end, c);
            if (Folded(c.key) == wanted) {
                node = c;
                found = true;
                break;
            }
            child = (c.end + 3) & ~static_cast<size_t>(3);
        }
        if (!found) return false;
    }
    // A node that exists but holds no value, such as StringFileInfo, also counts as not found.
    if (!node.valueBytes) return false;
    // Points into the caller's block, so it is valid only as long as that memory is.
    value = block + node.value;
    length = node.type == 1 ? node.valueLength : static_cast<UINT>(node.valueBytes);
    return true;
}

}  // namespace KwPlatInternal
