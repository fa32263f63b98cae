/*
 * Reads GPD text into a tree of entries and takes apart the value strings that the tree holds.
 * ReadGpd clears the caller's document and runs a Parser over the text once, front to back. Block
 * collects entries and calls itself at an opening brace, Entry reads one keyword and its value,
 * and both move the same position, which also counts lines. The first error writes its text into
 * the document, and false then travels up through the open blocks. The value helpers share no
 * state with the parser; the caller picks the one that suits an entry.
 */
#include "unicore/gpdreader.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace KwPlatInternal {

namespace {

// Text of blanks alone gives an empty string, since begin runs up to end. The casts matter because
// isspace must not get a negative value, which a char above 0x7F can be.
std::string Trim(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) {
        ++begin;
    }
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) {
        --end;
    }
    return text.substr(begin, end - begin);
}

class Parser {
public:
    Parser(const std::string& text, GpdDocument& document) : text_(text), doc_(document) {}

    bool Run() {
        if (!Block(doc_.root, 0)) {
            return false;
        }
        return true;
    }

private:
    // Returns false so that a caller can report and leave in one statement. The line is where
    // reading stopped: an unclosed block names the end of the text, not its opening brace.
    bool Fail(const std::string& why) {
        doc_.error = "line " + std::to_string(line_) + ": " + why;
        return false;
    }

    bool AtEnd() const { return pos_ >= text_.size(); }
    char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
    // Keeps line_ in step with pos_; moving pos_ directly would spoil later line numbers. The
    // caller checks for the end first.
    void Advance() {
        if (text_[pos_] == '\n') {
            ++line_;
        }
        ++pos_;
    }
    void SkipToLineEnd() {
        while (!AtEnd() && Peek() != '\n') {
            Advance();
        }
    }
    // Blanks, line ends and comments.
    void SkipSpace() {
        while (!AtEnd()) {
            const char c = Peek();
            if (c == '*' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '%') {
                SkipToLineEnd();
            } else if (std::isspace(static_cast<unsigned char>(c)) || c == '\x1a') {
                Advance();
            } else {
                break;
            }
        }
    }

    // Entries up to the closing brace (depth > 0) or the end of the text (depth 0).
    bool Block(GpdEntry& parent, int depth) {
        // The root is depth 0, so 64 blocks inside one another pass and the 65th fails, which
        // bounds the recursion.
        if (depth > 64) {
            return Fail("blocks nested too deeply");
        }
        for (;;) {
            SkipSpace();
            if (AtEnd()) {
                return depth == 0 ? true : Fail("block not closed");
            }
            const char c = Peek();
            if (c == '}') {
                if (depth == 0) {
                    return Fail("\"}\" without a block");
                }
                Advance();
                return true;
            }
            if (c == '{') {
                return Fail("block without an entry");
            }
            if (c != '*') {
                return Fail(std::string("unexpected character '") + c + "'");
            }
            GpdEntry entry;
            if (!Entry(entry)) {
                return false;
            }
            // The brace may stand on a later line or after a comment.
            SkipSpace();
            if (Peek() == '{') {
                Advance();
                if (!Block(entry, depth + 1)) {
                    return false;
                }
            }
            // Added only once its block is complete, so after an error the tree lacks the entry
            // that was being read, along with its children.
            parent.children.push_back(std::move(entry));
        }
    }

    // "*Keyword: value" up to the line end, a brace outside quotes or a comment.
    bool Entry(GpdEntry& entry) {
        entry.line = line_;
        Advance();  // '*'
        std::string keyword;
        while (!AtEnd() && Peek() != ':' && Peek() != '\n') {
            keyword += Peek();
            Advance();
        }
        if (Peek() != ':') {
            return Fail("entry without ':'");
        }
        Advance();
        keyword = Trim(keyword);
        if (keyword.empty()) {
            return Fail("entry without a keyword");
        }
        entry.keyword = keyword;
        std::string value;
        for (;;) {
            // Starts anew on each line, so a string has to close before its line ends, even when a
            // "+" line follows.
            bool quoted = false;
            while (!AtEnd() && Peek() != '\n') {
                const char c = Peek();
                if (c == '"') {
                    quoted = !quoted;
                } else if (!quoted && (c == '{' || c == '}')) {
                    // The brace stays unread for Block, which opens or closes a block with it.
                    break;
                } else if (!quoted && c == '*' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '%') {
                    SkipToLineEnd();
                    break;
                }
                value += c;
                Advance();
            }
            if (quoted) {
                return Fail("string not closed");
            }
            // A following line that starts with "+" continues the value.
            if (Peek() == '\n') {
                // Only looks ahead, as the next line may be an entry of its own. "LIST(a,"
                // followed by a line "+ b)" becomes "LIST(a, b)".
                size_t look = pos_ + 1;
                while (look < text_.size() && (text_[look] == ' ' || text_[look] == '\t')) {
                    ++look;
                }
                if (look < text_.size() && text_[look] == '+') {
                    while (pos_ <= look) {
                        Advance();
                    }
                    continue;
                }
            }
            break;
        }
        entry.value = Trim(value);
        return true;
    }

    const std::string& text_;
    GpdDocument& doc_;
    size_t pos_ = 0;
    int line_ = 1;
};

}  // namespace

// Looks at direct children only and compares case exactly; of duplicates the first wins. The
// pointer holds until children changes.
const GpdEntry* GpdEntry::Find(const std::string& childKeyword) const {
    for (const GpdEntry& child : children) {
        if (child.keyword == childKeyword) {
            return &child;
        }
    }
    return nullptr;
}

bool ReadGpd(const std::string& text, GpdDocument& document) {
    document = GpdDocument();
    Parser parser(text, document);
    return parser.Run();
}

std::string GpdString(const std::string& value) {
    // The length test keeps a lone quote from serving as both ends.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

bool GpdNumber(const std::string& value, long& number) {
    const std::string text = Trim(value);
    if (text.empty()) {
        return false;
    }
    // Cleared first because strtol sets errno on overflow but does not reset it on success. The
    // int limits give the same range where long has 64 bits, and "12abc" fails because end stops
    // at the "a". On failure number keeps its old value.
    errno = 0;
    char* end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX) {
        return false;
    }
    number = parsed;
    return true;
}

namespace {

// The elements between "NAME(" and ")", split at commas.
bool Arguments(const std::string& value, const std::string& name, std::vector<std::string>& out) {
    const std::string text = Trim(value);
    if (text.size() < name.size() + 2 || text.compare(0, name.size(), name) != 0) {
        return false;
    }
    size_t open = name.size();
    while (open < text.size() && text[open] == ' ') {
        ++open;
    }
    if (open >= text.size() || text[open] != '(' || text.back() != ')') {
        return false;
    }
    // For "PAIR(3, 4)" open is 4 and the size 10, so four characters from index 5 are taken: "3,
    // 4".
    const std::string inner = text.substr(open + 1, text.size() - open - 2);
    out.clear();
    std::string current;
    for (char c : inner) {
        if (c == ',') {
            out.push_back(Trim(current));
            current.clear();
        } else {
            current += c;
        }
    }
    // The last element has no comma after it. "LIST()" therefore gives one empty element, which
    // GpdList drops.
    out.push_back(Trim(current));
    return true;
}

}  // namespace

// The tests run from left to right, so "PAIR(3, x)" returns false but has already set first to 3.
bool GpdPair(const std::string& value, long& first, long& second) {
    std::vector<std::string> parts;
    return Arguments(value, "PAIR", parts) && parts.size() == 2 && GpdNumber(parts[0], first) &&
           GpdNumber(parts[1], second);
}

std::vector<std::string> GpdList(const std::string& value) {
    std::vector<std::string> parts;
    if (Arguments(value, "LIST", parts)) {
        std::vector<std::string> nonEmpty;
        for (const std::string& p : parts) {
            if (!p.empty()) {
                nonEmpty.push_back(p);
            }
        }
        return nonEmpty;
    }
    const std::string text = Trim(value);
    return text.empty() ? std::vector<std::string>() : std::vector<std::string>{text};
}

}  // namespace KwPlatInternal
