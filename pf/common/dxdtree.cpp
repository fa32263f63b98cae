/*
 * Builds a tree of keyword and value entries from a text description with nested brace blocks, or
 * from a binary image of one. Both routes end in the same calls, AddEntry, EnterBlock and
 * LeaveBlock, which move the shared cursor current_ and the counter depth_, so later input merges
 * into what is already there. Each list starts with a sentinel node that links to the owning entry
 * and holds the list's size; long lists also get a hash index. For text, ParseFile takes
 * statements of up to three tokens from ReadStatement, which runs a small state machine over
 * buffered bytes. Bad input is reported by throwing std::invalid_argument.
 */
#include "dxdtree.h"

#include <windows.h>

#include <stdexcept>
#include <string_view>

#include "dxdimage.h"
#include "kwfile.h"
#include "strutil.h"

namespace Kwpf {

namespace {

// Bytes that a plain token appends without a change of state (TakeRun).
struct RunTable {
    // Entry 0 stays false, so a NUL byte stops a run without being listed among the stops.
    bool table[256];
    constexpr RunTable(const char* stops) : table() {
        for (int i = 1; i < 256; ++i) {
            table[i] = true;
        }
        for (const char* s = stops; *s; ++s) {
            table[static_cast<unsigned char>(*s)] = false;
        }
    }
    constexpr bool operator[](unsigned char b) const { return table[b]; }
};
// '*' and '/' are stops because either may open a comment, which only SkipComment can decide. A
// percent sign is ordinary in a plain token and needs no stop here.
constexpr RunTable kPlainRun("\"(){} \t\r\n*/");
constexpr RunTable kParenRun("(){}\"% \t\r\n*/");

std::u16string PathOf(const char16_t* path) { return path ? std::u16string(path) : std::u16string(); }

// ASCII case-insensitive comparison, as Windows compares file names.
bool SamePath(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x - u'A' + u'a');
        if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y - u'A' + u'a');
        // Both slashes count as the same separator, so "C:/A.dxd" and "c:\a.dxd" are one file to
        // the recursion check.
        if (x == u'/') x = u'\\';
        if (y == u'/') y = u'\\';
        if (x != y) {
            return false;
        }
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CParseNode

CParseNode::~CParseNode() {
    // Deleting a sentinel clears its owner's link; AddEntry relies on this when it throws away a
    // block.
    if (parent_ && parent_->firstChild_ == this) {
        parent_->firstChild_ = nullptr;
    }
    // Only the first node of a list owns the nodes after it; a node removed from the middle of a
    // list is unlinked so that its neighbours stay consistent.
    std::vector<CParseNode*> lists;
    // The child's parent link is cut first, so that deleting the child later does not reach back
    // into this node.
    if (firstChild_) {
        firstChild_->parent_ = nullptr;
        lists.push_back(firstChild_);
        firstChild_ = nullptr;
    }
    if (!prev_) {
        if (next_) {
            next_->prev_ = nullptr;
            lists.push_back(next_);
        }
    } else {
        prev_->next_ = next_;
        if (next_) {
            next_->prev_ = prev_;
        }
    }
    prev_ = next_ = nullptr;
    // Frees the rest with an explicit stack instead of nested destructor calls, so neither a long
    // list nor deep nesting can use up the call stack.
    while (!lists.empty()) {
        CParseNode* node = lists.back();
        lists.pop_back();
        while (node) {
            CParseNode* following = node->next_;
            if (node->firstChild_) {
                node->firstChild_->parent_ = nullptr;
                lists.push_back(node->firstChild_);
            }
            node->firstChild_ = nullptr;
            node->parent_ = nullptr;
            node->prev_ = nullptr;
            node->next_ = nullptr;
            delete node;  // has no links left, so its destructor does nothing more
            node = following;
        }
    }
}

CParseNode* CParseNode::GetFirstChild() const { return firstChild_; }
CParseNode* CParseNode::GetNext() const { return next_; }
const std::string& CParseNode::GetKeyword() const { return keyword_; }
const std::string& CParseNode::GetValue() const { return value_; }

// ---------------------------------------------------------------------------------------------
// CDxdTree: construction, tree edits

CDxdTree::CDxdTree(const char16_t* path) {
    root_ = new CParseNode();
    // list_ leads from a node to the sentinel of its list. The sentinel points to itself, since it
    // holds listSize_ and serves as the key into indexes_.
    root_->list_ = root_;
    current_ = nullptr;
    try {
        AddDescriptionFile(path);
    } catch (...) {
        // A constructor that throws gets no destructor call, so the source and the partly built
        // tree are released here.
        CloseSource();
        delete root_;
        root_ = nullptr;
        throw;
    }
}

CDxdTree::~CDxdTree() {
    CloseSource();
    delete root_;
}

CParseNode* CDxdTree::GetRoot(CParseNode** root) const {
    if (root) {
        *root = root_;
    }
    return root_;
}

void CDxdTree::Walk(const std::function<void(const CParseNode& node, unsigned depth)>& visit) const {
    // Depth-first: each entry, then its block, then its next sibling. The stack holds the node
    // to continue with at each open level.
    std::vector<const CParseNode*> stack;
    // An exhausted list shows up as null on the stack, which is also how an empty tree ends at
    // once.
    stack.push_back(root_ ? root_->next_ : nullptr);
    while (!stack.empty()) {
        const CParseNode* node = stack.back();
        if (!node) {
            stack.pop_back();
            continue;
        }
        // The next sibling is stored before the block is pushed, so the walk resumes behind this
        // entry. For A with a block holding C, followed by B, the visits are A at depth 0, C at
        // depth 1, B at depth 0.
        stack.back() = node->next_;
        if (visit) {
            visit(*node, static_cast<unsigned>(stack.size() - 1));
        }
        if (node->firstChild_) {
            stack.push_back(node->firstChild_->next_);
        }
    }
}

void CDxdTree::AddDescriptionFile(const char16_t* path) {
    // Starting again at the root lets a further description merge into the existing tree. Defines
    // last for one description: they are cleared here, but shared with the files it includes.
    current_ = root_;
    defines_.clear();
    if (IsBinaryFile(path)) {
        CDxdImage image;
        if (!image.LoadFile(path)) {
            throw std::invalid_argument(WStringToUtf8(PathOf(path)) + " is not a valid binary description");
        }
        ImportImage(image, 0);
    } else {
        ParseFile(path);
    }
}

// Leaves current_ on the entry that a following block belongs to, whether that entry was found or
// added. A merged keyword with an equal value keeps its block, and new content is added to it. For
// other keywords an equal entry loses its block, so a new one replaces it.
void CDxdTree::AddEntry(const std::string& keyword, const std::string& value) {
    if (IsMergedKeyword(keyword)) {
        if (FindEntry(keyword, value)) {
            return;
        }
    } else {
        // FindKeyword moves current_, so the block test looks at the entry found and must come
        // after it. A plain setting is overwritten: "*X: 1" followed by "*X: 2" leaves one entry
        // with value 2. If the entry found has a block or the keyword is repeatable, a different
        // value becomes an entry of its own.
        if (FindKeyword(keyword) && !current_->firstChild_ && !IsRepeatableKeyword(keyword)) {
            SetValue(value);
            return;
        }
        if (FindEntry(keyword, value)) {
            if (current_->firstChild_) {
                // The indexes are keyed by sentinel addresses, so they have to go while the nodes
                // still exist.
                ForgetBlock(current_->firstChild_);
                delete current_->firstChild_;  // clears the link
            }
            return;
        }
    }
    AppendSibling();
    SetKeywordValue(keyword, value);
}

unsigned CDxdTree::GetDepth() const { return depth_; }

// Walks back to the sentinel and from there to the owning entry, which becomes current again.
// False means there is no open block; ParseFile reports that as a surplus brace.
bool CDxdTree::LeaveBlock() {
    if (depth_ == 0 || !current_) {
        return false;
    }
    CParseNode* head = current_;
    while (head->prev_) {
        head = head->prev_;
    }
    if (!head->parent_) {
        return false;
    }
    current_ = head->parent_;
    --depth_;
    return true;
}

void CDxdTree::EnterBlock() {
    // An existing block is continued at its last node, so entries of a repeated merged keyword
    // join the earlier ones. If the block is empty, that node is the sentinel itself.
    if (current_->firstChild_) {
        CParseNode* last = current_->firstChild_;
        while (last->next_) {
            last = last->next_;
        }
        current_ = last;
    } else {
        CParseNode* sentinel = new CParseNode();
        sentinel->parent_ = current_;
        sentinel->list_ = sentinel;
        current_->firstChild_ = sentinel;
        current_ = sentinel;
    }
    ++depth_;
}

// Appends at the end of the list wherever the cursor stands. The node is indexed while still
// empty; SetKeywordValue then moves it to its real hash.
void CDxdTree::AppendSibling() {
    CParseNode* last = current_;
    while (last->next_) {
        last = last->next_;
    }
    CParseNode* node = new CParseNode();
    node->prev_ = last;
    node->list_ = last->list_;
    last->next_ = node;
    current_ = node;
    ++node->list_->listSize_;
    IndexEntry(node);
}

void CDxdTree::SetKeywordValue(const std::string& keyword, const std::string& value) {
    // The index is searched by the hash of the old text, so the entry must be taken out before the
    // fields change. SetValue follows the same order.
    UnindexEntry(current_);
    current_->keyword_ = keyword;
    current_->value_ = value;
    IndexEntry(current_);
}

void CDxdTree::SetValue(const std::string& value) {
    UnindexEntry(current_);
    current_->value_ = value;
    IndexEntry(current_);
}

size_t CDxdTree::EntryHash(const std::string& keyword, const std::string& value) {
    const size_t h = std::hash<std::string>()(keyword);
    // Keyword and value enter in different ways, so swapping them normally gives another hash.
    // Collisions do no harm, because FindEntry compares the texts as well.
    return h ^ (std::hash<std::string>()(value) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2));
}

CDxdTree::ListIndex* CDxdTree::IndexOf(const CParseNode* node) {
    // Short lists are answered from the size alone, without a look into the map.
    if (!node || node->list_->listSize_ < kIndexedListSize) {
        return nullptr;
    }
    auto it = indexes_.find(node->list_);
    return it == indexes_.end() ? nullptr : &it->second;
}

// Called for every entry appended to a list; the list gets its index when it grows long.
// Sentinels are not entries and are never indexed.
void CDxdTree::IndexEntry(CParseNode* node) {
    if (!node || !node->prev_) {
        return;
    }
    CParseNode* head = node->list_;
    if (head->listSize_ < kIndexedListSize) {
        return;
    }
    // The first time, the whole list is entered, and that already includes the new node; adding it
    // again would count it twice in FindEntry.
    auto [it, made] = indexes_.try_emplace(head);
    if (made) {
        for (CParseNode* n = head->next_; n; n = n->next_) {
            it->second.emplace(EntryHash(n->keyword_, n->value_), n);
        }
    } else {
        it->second.emplace(EntryHash(node->keyword_, node->value_), node);
    }
}

void CDxdTree::UnindexEntry(CParseNode* node) {
    ListIndex* index = node && node->prev_ ? IndexOf(node) : nullptr;
    if (!index) {
        return;
    }
    // Several entries can share a hash, so the pair is picked by node address. The loop ends right
    // after the erase, which makes the iterator invalid.
    auto [it, end] = index->equal_range(EntryHash(node->keyword_, node->value_));
    for (; it != end; ++it) {
        if (it->second == node) {
            index->erase(it);
            return;
        }
    }
}

// Before a block is destroyed: drops the indexes of its lists and of the lists below it.
void CDxdTree::ForgetBlock(CParseNode* head) {
    if (indexes_.empty()) {
        return;
    }
    std::vector<CParseNode*> lists;
    lists.push_back(head);
    while (!lists.empty()) {
        CParseNode* node = lists.back();
        lists.pop_back();
        // Only sentinels are put on the stack, so this reads the size of the whole list. An index
        // left behind could be picked up by a later sentinel allocated at the same address.
        if (node->listSize_ >= kIndexedListSize) {
            indexes_.erase(node);
        }
        for (; node; node = node->next_) {
            if (node->firstChild_) {
                lists.push_back(node->firstChild_);
            }
        }
    }
}

// Searches run from the current entry towards the head of the list, then from the entry after
// it to the end. The sentinel at the head is not an entry and never matches.
bool CDxdTree::FindEntry(const std::string& keyword, const std::string& value) {
    // Merging never adds an entry equal to one already in its list, so the index usually knows
    // the only match (or that there is none); equal entries made by direct edits are searched
    // in order below.
    if (ListIndex* index = IndexOf(current_)) {
        CParseNode* only = nullptr;
        int matches = 0;
        auto [it, end] = index->equal_range(EntryHash(keyword, value));
        for (; it != end; ++it) {
            CParseNode* n = it->second;
            if (n->keyword_ == keyword && n->value_ == value) {
                only = n;
                ++matches;
            }
        }
        // The index holds every entry of a long list, so no match here is final. With two or more
        // matches the ordered search below decides, and the nearest entry towards the head wins.
        if (matches == 0) {
            return false;
        }
        if (matches == 1) {
            current_ = only;
            return true;
        }
    }
    for (CParseNode* n = current_; n && n->prev_; n = n->prev_) {
        if (n->keyword_ == keyword && n->value_ == value) {
            current_ = n;
            return true;
        }
    }
    for (CParseNode* n = current_->next_; n; n = n->next_) {
        if (n->keyword_ == keyword && n->value_ == value) {
            current_ = n;
            return true;
        }
    }
    return false;
}

// Runs in the same order as FindEntry, but without the index, whose hash includes the value.
// current_ moves only when something is found.
bool CDxdTree::FindKeyword(const std::string& keyword) {
    for (CParseNode* n = current_; n && n->prev_; n = n->prev_) {
        if (n->keyword_ == keyword) {
            current_ = n;
            return true;
        }
    }
    for (CParseNode* n = current_->next_; n; n = n->next_) {
        if (n->keyword_ == keyword) {
            current_ = n;
            return true;
        }
    }
    return false;
}

// The names include the colon, as the tokenizer delivers it, and case matters.
bool CDxdTree::IsMergedKeyword(const std::string& keyword) const {
    const std::string_view k(keyword);
    return k == "*Feature:" || k == "*Option:" || k == "*MinMaxSb:" || k == "*MinMaxDb:" || k == "*InhibitCharsSb:" ||
           k == "*InhibitCharsDb:";
}

bool CDxdTree::IsRepeatableKeyword(const std::string& keyword) const {
    const std::string_view k(keyword);
    return k == "*Tab:" || k == "*Dialog:" || k == "*PropSheet:" || k == "*PropPage:" || k == "*Menu:" ||
           k == "*Constraint:" || k == "*MenuSeparator:";
}

bool CDxdTree::IsOpenBrace(const std::string& token) const { return token.size() == 1 && token[0] == '{'; }
bool CDxdTree::IsCloseBrace(const std::string& token) const { return token.size() == 1 && token[0] == '}'; }
// "*INCLUDE:" passes this test too, so ParseFile asks for includes first.
bool CDxdTree::IsKeyword(const std::string& token) const { return !token.empty() && token.back() == ':'; }
bool CDxdTree::IsInclude(const std::string& token) const {
    const std::string_view t(token);
    return t == "*INCLUDE:" || t == "#INCLUDE";
}
bool CDxdTree::IsDefine(const std::string& token) const { return std::string_view(token) == "#DEFINE"; }

// ---------------------------------------------------------------------------------------------
// Parsing

void CDxdTree::ParseFile(const char16_t* path) {
    const std::u16string name = PathOf(path);
    // Only files open at this moment are compared, so the same file may be included twice in
    // succession, but not from within itself.
    for (const std::u16string& open : openFiles_) {
        if (SamePath(open, name)) {
            throw std::invalid_argument(WStringToUtf8(name) + " is included recursively");
        }
    }
    if (openFiles_.size() > kMaxIncludeDepth) {
        throw std::invalid_argument(WStringToUtf8(name) + " is nested too deeply in includes");
    }
    if (!OpenSource(name.c_str())) {
        throw std::invalid_argument(WStringToUtf8(name) + " is not found");
    }
    openFiles_.push_back(name);
    // Takes the name off again on every way out, including an exception from a nested file.
    struct PopOnExit {
        std::vector<std::u16string>& files;
        ~PopOnExit() { files.pop_back(); }
    } popOnExit{openFiles_};

    while (ReadStatement()) {
        const std::string& first = tokens_[0];
        if (IsInclude(first)) {
            // An included name is taken relative to the folder of the including file: "b.dxd"
            // named in "C:\d\a.dxd" becomes "C:\d\b.dxd".
            const std::u16string included = GetFolder(name) + Utf8ToWString(tokens_[1]);
            // OpenSource closes whatever source_ holds, so the current file is moved aside first.
            // Its buffer and position come back afterwards, and reading goes on behind the include
            // statement.
            Source saved = std::move(source_);
            source_ = Source();
            ParseFile(included.c_str());
            CloseSource();
            source_ = std::move(saved);
        } else if (IsDefine(first)) {
            // emplace keeps an existing entry, so the first definition of a name wins.
            defines_.emplace(tokens_[1], tokens_[2]);
        } else if (IsKeyword(first)) {
            // Defines apply to the value only, and only from the point where they have been read.
            AddEntry(first, ExpandDefines(tokens_[1]));
        } else if (IsOpenBrace(first)) {
            EnterBlock();
        } else if (IsCloseBrace(first)) {
            if (!LeaveBlock()) {
                throw std::invalid_argument("too many close braces");
            }
        }
    }
    // depth_ is shared with the including file, so an include has to stand outside any open block.
    if (depth_ > 0) {
        throw std::invalid_argument("lack of close brace");
    }
    CloseSource();
}

// A blank line gives true with empty tokens, which ParseFile passes over; false means that nothing
// was left to read. "*Feature: X {" takes two calls: the first yields "*Feature:" and "X" and
// pushes the brace back, the second yields "{".
bool CDxdTree::ReadStatement() {
    tokens_[0].clear();
    tokens_[1].clear();
    tokens_[2].clear();
    tokenIndex_ = 0;
    parenDepth_ = 0;
    int state = StateBlank;
    if (AtEnd()) {
        return false;
    }
    for (;;) {
        if (TakeRun(state) && AtEnd()) {
            break;
        }
        int c = GetChar();
        // Comment openers inside quotes are ordinary text.
        if (state != StateQuoted) {
            c = SkipComment(c);
        }
        const int cls = ClassifyChar(c);
        // A quoted token may run over several lines; an open parenthesis does not hold the
        // statement open.
        if (cls == ClassLineEnd && state != StateQuoted) {
            break;
        }
        // Once three tokens are complete, the rest of the line is read and dropped.
        if (tokenIndex_ < 3) {
            switch (state) {
            case StateBlank: state = OnBlankChar(c, cls); break;
            case StateToken: state = OnTokenChar(c, cls); break;
            case StateQuoted: state = OnQuotedChar(c, cls); break;
            case StateParen: state = OnParenChar(c, cls); break;
            default: break;
            }
        }
        if (state == StateDone || AtEnd()) {
            break;
        }
    }
    return true;
}

// Takes, in one go, a run of bytes of the read-ahead block that the handler of the current state
// would take one by one without changing state: blanks between tokens, ordinary characters of a
// plain, parenthesised or quoted token. Characters that need a decision (quotes, parentheses,
// braces, line ends, percent signs in quotes, comment openers, NUL) stop the run and go the
// ordinary way. True when something was taken.
bool CDxdTree::TakeRun(int state) {
    // A pushed-back character comes before the bytes in the buffer, so it has to pass through
    // GetChar first. An empty buffer is left to AtEnd or GetChar to refill.
    if (pushedBack_ >= 0 || tokenIndex_ >= 3 || source_.pos >= source_.len) {
        return false;
    }
    const unsigned char* const begin = source_.buffer.data() + source_.pos;
    const unsigned char* const end = source_.buffer.data() + source_.len;
    const unsigned char* p = begin;
    std::string& token = tokens_[tokenIndex_];
    switch (state) {
    case StateBlank:
        while (p < end && (*p == ' ' || *p == '\t')) {
            ++p;
        }
        break;
    case StateToken:
        while (p < end && kPlainRun[*p]) {
            ++p;
        }
        token.append(reinterpret_cast<const char*>(begin), static_cast<size_t>(p - begin));
        break;
    case StateParen:
        for (; p < end; ++p) {
            const unsigned char b = *p;
            if (b == ' ' || b == '\t') {
                continue;  // dropped inside parentheses
            }
            if (!kParenRun[b]) {
                break;
            }
            token += static_cast<char>(b);
        }
        break;
    case StateQuoted:
        while (p < end && *p != '"' && *p != '%' && *p != 0) {
            ++p;
        }
        // An ordinary character cancels a pending percent sign, exactly as OnQuotedChar does. With
        // nothing taken, escape_ must survive for the character that follows.
        if (p != begin) {
            token.append(reinterpret_cast<const char*>(begin), static_cast<size_t>(p - begin));
            escape_ = false;
        }
        break;
    default:
        break;
    }
    // A run may stop at the end of the block in mid-token; the token simply grows further after
    // the refill.
    source_.pos += static_cast<size_t>(p - begin);
    return p != begin;
}

// A comment opener outside quotes skips the rest of its line: the character right after the
// opener is taken unseen, the line is read up to and including its end, and the statement
// carries on with the first character of the next line.
int CDxdTree::SkipComment(int c) {
    if (c != '*' && c != '/') {
        return c;
    }
    const int next = GetChar();
    const bool comment = (c == '*' && next == '%') || (c == '/' && next == '/');
    if (!comment) {
        // One character of look-ahead goes back, so "a/b" stays intact. UngetChar ignores the end
        // of the file.
        UngetChar(next);
        return c;
    }
    int skipped = GetChar();  // taken without looking at it
    if (skipped < 0) {
        return -1;
    }
    for (;;) {
        skipped = GetChar();
        if (skipped < 0) {
            return -1;
        }
        if (skipped == '\r' || skipped == '\n') {
            break;
        }
    }
    return GetChar();
}

// The class does not depend on the state; the On... handlers give it meaning. The end of the file,
// -1, falls under ClassOther, and AppendChar then drops it.
int CDxdTree::ClassifyChar(int c) const {
    switch (c) {
    case '"': return ClassQuote;
    case '(': return ClassOpenParen;
    case ')': return ClassCloseParen;
    case '{': return ClassOpenBrace;
    case '}': return ClassCloseBrace;
    case ' ':
    case '\t': return ClassBlank;
    case '\r':
    case '\n': return ClassLineEnd;
    case '%': return ClassPercent;
    default: return ClassOther;
    }
}

void CDxdTree::AppendChar(int c) {
    // A NUL byte adds nothing, nor does the end of the file.
    if (c > 0 && c < 256 && tokenIndex_ >= 0 && tokenIndex_ < 3) {
        tokens_[tokenIndex_] += static_cast<char>(c);
    }
}

int CDxdTree::OnBlankChar(int c, int cls) {
    switch (cls) {
    case ClassQuote:
        // The quotes are not stored in the token, whereas parentheses are.
        return StateQuoted;
    case ClassOpenParen:
        AppendChar(c);
        parenDepth_ = 1;
        return StateParen;
    case ClassOpenBrace:
    case ClassCloseBrace:
        // A brace is a statement of its own. Behind other tokens it is pushed back, so that the
        // next ReadStatement starts with it.
        if (tokenIndex_ == 0) {
            AppendChar(c);
        } else {
            UngetChar(c);
        }
        return StateDone;
    case ClassBlank:
        return StateBlank;
    default:
        AppendChar(c);
        return StateToken;
    }
}

int CDxdTree::OnTokenChar(int c, int cls) {
    switch (cls) {
    case ClassQuote:
        // A quote ends the plain token and opens the next one without a blank between: *Name:"x"
        // gives "*Name:" and "x".
        ++tokenIndex_;
        parenDepth_ = 0;
        return StateQuoted;
    case ClassOpenParen:
        // The parenthesis continues the same token, so "f(1, 2)" is read as the single token
        // "f(1,2)".
        AppendChar(c);
        parenDepth_ = 1;
        return StateParen;
    case ClassOpenBrace:
    case ClassCloseBrace:
        if (tokenIndex_ == 0 && tokens_[0].empty()) {
            AppendChar(c);
        } else {
            UngetChar(c);
        }
        return StateDone;
    case ClassBlank:
        ++tokenIndex_;
        parenDepth_ = 0;
        return StateBlank;
    default:
        AppendChar(c);
        return StateToken;
    }
}

int CDxdTree::OnParenChar(int c, int cls) {
    switch (cls) {
    case ClassOpenParen:
        AppendChar(c);
        ++parenDepth_;
        return StateParen;
    case ClassCloseParen:
        AppendChar(c);
        // Only the outermost parenthesis ends the token: "(1, (2, 3))" stays one token and becomes
        // "(1,(2,3))".
        if (--parenDepth_ <= 0) {
            parenDepth_ = 0;
            ++tokenIndex_;
            return StateBlank;
        }
        return StateParen;
    case ClassBlank:
        return StateParen;
    default:
        AppendChar(c);
        return StateParen;
    }
}

// A percent sign makes a following quote or percent sign literal and is itself dropped: "50%%
// %"x%"" is read as 50% "x". Before any other character it just disappears.
int CDxdTree::OnQuotedChar(int c, int cls) {
    switch (cls) {
    case ClassQuote:
        if (escape_) {
            AppendChar(c);
            escape_ = false;
            return StateQuoted;
        }
        // Closing quotes always complete a token, so "" counts as an empty one.
        ++tokenIndex_;
        return StateBlank;
    case ClassPercent:
        if (escape_) {
            AppendChar(c);
            escape_ = false;
        } else {
            escape_ = true;
        }
        return StateQuoted;
    default:
        AppendChar(c);
        escape_ = false;
        return StateQuoted;
    }
}

// ---------------------------------------------------------------------------------------------
// Defines

std::string CDxdTree::ExpandDefines(const std::string& value) const {
    if (defines_.empty()) {
        return value;
    }
    // Without a dot the whole value is looked up as one name.
    if (value.find('.') == std::string::npos) {
        auto it = defines_.find(value);
        return it != defines_.end() ? it->second : value;
    }
    std::vector<std::string> parts;
    SplitDottedName(value, parts);
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) {
            out += '.';
        }
        // Each part is replaced on its own and the replacement is not expanded again. With A
        // defined as x, "A.b.A" becomes "x.b.x", while "AB.b" stays as it is.
        auto it = defines_.find(parts[i]);
        out += it != defines_.end() ? it->second : parts[i];
    }
    return out;
}

bool CDxdTree::IsWholePart(const std::string& text, size_t pos, size_t length) const {
    if (pos > text.size() || length > text.size() - pos) {
        return false;
    }
    const bool startOk = pos == 0 || text[pos - 1] == '.';
    const bool endOk = pos + length == text.size() || text[pos + length] == '.';
    return startOk && endOk;
}

// Empty parts are kept, so "a..b" gives "a", "" and "b", and joining the parts with dots restores
// the text. An empty text gives one empty part.
void CDxdTree::SplitDottedName(const std::string& text, std::vector<std::string>& parts) const {
    parts.clear();
    size_t start = 0;
    for (;;) {
        const size_t dot = text.find('.', start);
        if (dot == std::string::npos) {
            parts.push_back(text.substr(start));
            return;
        }
        parts.push_back(text.substr(start, dot - start));
        start = dot + 1;
    }
}

// ---------------------------------------------------------------------------------------------
// Byte source

bool CDxdTree::OpenSource(const char16_t* path) {
    CloseSource();
    auto file = std::make_unique<CKwFile>();
    if (!path || !file->Open(path, CKwFile::ModeRead)) {
        return false;
    }
    // The file is stored only once it is open, so a failed call leaves no source behind.
    source_.file = std::move(file);
    source_.path = path;
    return true;
}

void CDxdTree::CloseSource() {
    if (source_.file) {
        source_.file->Close();
    }
    source_ = Source();
}

// Gives bytes as 0 to 255, so that -1 can stand for the end of the file without clashing with a
// byte.
int CDxdTree::GetChar() {
    if (pushedBack_ >= 0) {
        const int c = pushedBack_;
        pushedBack_ = -1;
        return c;
    }
    if (source_.pos == source_.len && !Refill()) {
        return -1;
    }
    return source_.buffer[source_.pos++];
}

// Bytes come from the file in blocks rather than one read call per byte; the tokenizer still
// takes them one at a time, and the end of the file is where the reader returns no more.
bool CDxdTree::Refill() {
    if (!source_.file || source_.eof) {
        return false;
    }
    if (source_.buffer.empty()) {
        source_.buffer.resize(kReadBlock);
    }
    source_.pos = 0;
    // A block may come back partly filled; only a read of 0 bytes counts as the end, and eof then
    // prevents further reads.
    source_.len = source_.file->Read(source_.buffer.data(), static_cast<DWORD>(source_.buffer.size()));
    if (source_.len == 0) {
        source_.eof = true;
        return false;
    }
    return true;
}

void CDxdTree::UngetChar(int c) {
    // There is room for one character only. The end of the file is not held back, or AtEnd would
    // report something left to read.
    if (pushedBack_ < 0 && c >= 0) {
        pushedBack_ = c;
    }
}

// A character still held back has not been read yet, so the reader is not at its end.
bool CDxdTree::AtEnd() {
    if (pushedBack_ >= 0) {
        return false;
    }
    // May load the next block, so this test can touch the file although it consumes nothing.
    return source_.pos == source_.len && !Refill();
}

std::u16string CDxdTree::GetFolder(const std::u16string& path) const {
    // The backslash is kept so that a name can be appended directly. A path without one gives an
    // empty folder, and an included name is then used as written.
    const size_t slash = path.rfind(u'\\');
    return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash + 1);
}

// ---------------------------------------------------------------------------------------------
// Binary descriptions

bool CDxdTree::IsBinaryFile(const char16_t* path) {
    const std::u16string name = PathOf(path);
    // FindFirstFileW would expand a wildcard and describe some other file, so such names are
    // turned away first.
    if (name.empty() || name.find_first_of(u"*?") != std::u16string::npos) {
        return false;
    }
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileW(name.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE || !find) {
        return false;
    }
    FindClose(find);
    // At least one byte must follow the header, the same bound that LoadFile applies. A false
    // result sends the path to ParseFile, which reports a missing file.
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || data.nFileSizeLow < kDxdHeaderSize + 1) {
        return false;
    }
    CKwFile file;
    // The file was found a moment ago, so failing to open it is an error and not a sign of text.
    if (!file.Open(name.c_str(), CKwFile::ModeRead)) {
        throw std::invalid_argument(WStringToUtf8(name) + " is not found");
    }
    unsigned char header[kDxdHeaderSize];
    if (file.Read(header, kDxdHeaderSize) != kDxdHeaderSize) {
        return false;
    }
    // Two zero bytes at the start mark a binary image; the thorough check is left to LoadFile.
    return header[0] == 0 && header[1] == 0;
}

// Replays the image through the same calls as the text parser, so it follows the same merge rules.
// The table stores whole lists one after another, but each block is entered straight after its
// owner. The texts are copied, so the image may go away afterwards.
void CDxdTree::ImportImage(const CDxdImage& image, uint32_t start) {
    const uint32_t count = image.GetNodeCount();
    const DxdNodeEntry* nodes = image.GetNodeTable();
    if (!nodes || count < 2) {
        return;
    }
    if (start == 0) {
        if (nodes[1].keywordSlot == 0) {
            return;
        }
        start = 1;
    }
    // One position per open list, instead of recursion: a loaded image is checked to be a tree,
    // and the stack can never hold more lists than the table has entries.
    std::vector<uint32_t> lists;
    lists.push_back(start);
    while (!lists.empty()) {
        const uint32_t index = lists.back();
        if (index >= count || nodes[index].keywordSlot == 0) {
            lists.pop_back();
            // The outermost list was not opened by EnterBlock, so only nested lists are closed.
            if (!lists.empty()) {
                LeaveBlock();
            }
            continue;
        }
        // Moved on before the push below, so the list resumes behind this entry once its block is
        // done.
        lists.back() = index + 1;
        const DxdNodeEntry& entry = nodes[index];
        AddEntry(image.GetString(entry.keywordSlot), image.GetString(entry.valueSlot));
        if (entry.firstChild != 0) {
            if (lists.size() >= count) {
                break;  // cannot happen with a checked image
            }
            EnterBlock();
            lists.push_back(entry.firstChild);
        }
    }
    // After an early break this closes the blocks still open, bringing current_ and depth_ back to
    // the starting level.
    while (lists.size() > 1) {
        lists.pop_back();
        LeaveBlock();
    }
}

}  // namespace Kwpf
