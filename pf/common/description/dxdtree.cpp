#include "description/dxdtree.h"

#include <windows.h>
#include <kwplat/files.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/kwfile.h"
#include "base/strutil.h"
#include "description/dxdimage.h"

namespace Kwpf {

namespace {

// Bytes that a token takes without a change of state (TakeRun). Comment openers, NUL, line ends
// and everything that changes the state stop a run.
struct RunTable {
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
    // Moves `p` past the run of bytes the table lets through. The read buffer holds a NUL (a
    // stop of every table) at the end of what was read, followed by readable bytes up to
    // kScanPad, so the run ends there at the latest and whole words can be looked at.
    void Skip(const unsigned char*& p) const {
#if defined(__SSE2__)
        // Every stop is a byte up to "/" (0x2F) or a brace: sixteen bytes at a time are tested
        // for those, and only such a byte is looked up in the table.
        const __m128i low = _mm_set1_epi8(0x2F);
        const __m128i open = _mm_set1_epi8('{');
        const __m128i close = _mm_set1_epi8('}');
        for (;;) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i candidates = _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(v, low), v),
                                                    _mm_or_si128(_mm_cmpeq_epi8(v, open), _mm_cmpeq_epi8(v, close)));
            for (unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(candidates)); bits; bits &= bits - 1) {
                const unsigned at = static_cast<unsigned>(__builtin_ctz(bits));
                if (!table[p[at]]) {
                    p += at;
                    return;
                }
            }
            p += 16;
        }
#else
        while (table[*p]) {
            ++p;
        }
#endif
    }
};
// The bytes readable after the end of what was read (see RunTable::Skip).
constexpr size_t kScanPad = 16;

// Moves `p` past blanks and tabs; like RunTable::Skip, it relies on the NUL after the bytes read.
inline void SkipBlanks(const unsigned char*& p) {
#if defined(__SSE2__)
    if (*p != ' ' && *p != '\t') {
        return;
    }
    const __m128i blank = _mm_set1_epi8(' ');
    const __m128i tab = _mm_set1_epi8('\t');
    for (;;) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned others =
            ~static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, blank), _mm_cmpeq_epi8(v, tab)))) &
            0xFFFF;
        if (others) {
            p += __builtin_ctz(others);
            return;
        }
        p += 16;
    }
#else
    while (*p == ' ' || *p == '\t') {
        ++p;
    }
#endif
}
constexpr RunTable kPlainRun("\"({} \t\r\n*/");
constexpr RunTable kParenRun("(){}\"% \t\r\n*/");
// Bytes of a quoted token that need no decision: all but the quote, the percent sign and NUL.
constexpr RunTable kQuotedRun("\"%");
// Dropped bytes after the third token: all but line ends and comment openers.
constexpr RunTable kDroppedRun("\r\n*/");
// RunTable::Skip looks up only bytes up to "/" and braces: every other byte must be ordinary.
constexpr bool OnlyLowStops(const RunTable& t) {
    for (int b = 0x30; b < 256; ++b) {
        if (!t[static_cast<unsigned char>(b)] && b != '{' && b != '}') {
            return false;
        }
    }
    return true;
}
static_assert(OnlyLowStops(kPlainRun) && OnlyLowStops(kParenRun) && OnlyLowStops(kQuotedRun) &&
              OnlyLowStops(kDroppedRun));

// The empty string of nodes made outside a tree. A tree's own empty string also has id 0. Only
// its address is taken before it is read, so a node made before it is initialised is sound.
const DxdText kEmptyText;

std::u16string PathOf(const char16_t* path) { return path ? std::u16string(path) : std::u16string(); }

// Whether a path holds a pattern character ("*" or "?").
bool HasPattern(const std::u16string& path) {
    for (const char16_t c : path) {
        if (c == u'*' || c == u'?') return true;
    }
    return false;
}

// ASCII case-insensitive comparison, as Windows compares file names.
bool SamePath(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x - u'A' + u'a');
        if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y - u'A' + u'a');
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

CParseNode::CParseNode() : keyword_(&kEmptyText), value_(&kEmptyText) {}

void CParseNode::operator delete(CParseNode* node, std::destroying_delete_t) {
    const bool pooled = node->pooled_;
    node->~CParseNode();
    if (!pooled) {
        ::operator delete(node);
    }
}

CParseNode::~CParseNode() {
    if (parent_ && parent_->firstChild_ == this) {
        parent_->firstChild_ = nullptr;
    }
    // Only the first node of a list owns the nodes after it; a node removed from the middle of a
    // list is unlinked so that its neighbours stay consistent.
    std::vector<CParseNode*> lists;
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
        } else if (list_ && list_->last_ == this) {
            list_->last_ = prev_;
        }
    }
    prev_ = next_ = nullptr;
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


// ---------------------------------------------------------------------------------------------
// CDxdTree: construction, tree edits

CDxdTree::CDxdTree(const char16_t* path) {
    Intern(std::string_view());  // id 0, the strings of sentinels and new entries
    root_ = NewNode();
    root_->list_ = root_;
    root_->last_ = root_;
    current_ = nullptr;
    try {
        AddDescriptionFile(path);
    } catch (...) {
        CloseSource();
        root_ = nullptr;
        throw;
    }
}

CDxdTree::CDxdTree(const std::vector<std::u16string>& paths) {
    Intern(std::string_view());
    root_ = NewNode();
    root_->list_ = root_;
    root_->last_ = root_;
    current_ = nullptr;
    // Every file in one read, each followed by the padding the scans stop at.
    std::vector<KwPlat::FileBytes> files;
    KwPlat::ReadFilesWhole(paths, files);
    preloadedPaths_ = paths;
    preloaded_.resize(files.size());
    preloadedRead_.assign(files.size(), false);
    for (size_t i = 0; i < files.size(); ++i) {
        if (files[i].error == ERROR_SUCCESS) {
            preloaded_[i] = std::move(files[i].bytes);
            preloaded_[i].append(kScanPad, '\0');
            preloadedRead_[i] = true;
        }
    }
    try {
        if (paths.empty()) {
            AddDescriptionFile(u"");
        }
        for (const std::u16string& path : paths) {
            AddDescriptionFile(path.c_str());
        }
    } catch (...) {
        CloseSource();
        root_ = nullptr;
        throw;
    }
    // Later files (AddDescriptionFile) are read as usual.
    preloadedPaths_.clear();
    preloaded_.clear();
    preloadedRead_.clear();
}

bool CDxdTree::OpenPreloaded(const std::u16string& path) {
    size_t at = preloadedNext_;
    if (at >= preloadedPaths_.size() || preloadedPaths_[at] != path) {
        at = std::find(preloadedPaths_.begin(), preloadedPaths_.end(), path) - preloadedPaths_.begin();
    }
    if (at >= preloadedPaths_.size() || !preloadedRead_[at]) {
        return false;
    }
    preloadedNext_ = at + 1;
    const std::string& bytes = preloaded_[at];
    const size_t size = bytes.size() - kScanPad;
    // A binary image is imported from its file, as the other way does.
    if (size >= kDxdHeaderSize + 1 && bytes[0] == 0 && bytes[1] == 0) {
        return false;
    }
    CloseSource();
    source_.memory = reinterpret_cast<const unsigned char*>(bytes.data());
    source_.len = size;
    source_.size = static_cast<int64_t>(size);
    source_.eof = true;
    return true;
}

// The nodes own nothing but their links and their storage is the tree's, so they go with their
// blocks without being visited one by one.
CDxdTree::~CDxdTree() { CloseSource(); }

CParseNode* CDxdTree::NewNode() {
    if (nodesInBlock_ == kNodesPerBlock) {
        // Not cleared: every node is constructed in place before it is used.
        nodeBlocks_.push_back(std::make_unique_for_overwrite<NodeBlock>());
        nodesInBlock_ = 0;
    }
    void* place = nodeBlocks_.back()->bytes + kNodeStride * nodesInBlock_++;
    CParseNode* node = ::new (place) CParseNode();
    node->pooled_ = true;
    node->order_ = ++nodeCount_;
    node->keyword_ = node->value_ = &TextAt(0);
    return node;
}

// ---------------------------------------------------------------------------------------------
// Shared strings

inline uint32_t CDxdTree::HashText(std::string_view text) {
    // Eight bytes at a time, multiplied and folded.
    constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size();
    uint64_t h = n * kMul;
    while (n >= 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * kMul;
        h ^= h >> 32;
        p += 8;
        n -= 8;
    }
    if (n) {
        // The last bytes without a copy of variable length: two overlapping words, or the first,
        // middle and last byte (the length is in the hash already).
        uint64_t w;
        if (n >= 4) {
            uint32_t first, last;
            std::memcpy(&first, p, 4);
            std::memcpy(&last, p + n - 4, 4);
            w = (uint64_t(first) << 32) | last;
        } else {
            w = uint64_t(p[0]) | uint64_t(p[n / 2]) << 8 | uint64_t(p[n - 1]) << 16;
        }
        h = (h ^ w) * kMul;
        h ^= h >> 32;
    }
    h *= kMul;
    return static_cast<uint32_t>(h >> 32);
}

namespace {

// Whether n bytes at a and b are equal. Most strings are short, and a call to memcmp costs more
// than their comparison: up to 16 bytes are compared as two overlapping words, never reading
// outside the n bytes.
[[gnu::always_inline]] inline bool SameBytes(const char* a, const char* b, size_t n) {
    const auto word = [](const char* p) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        return w;
    };
    const auto half = [](const char* p) {
        uint32_t w;
        std::memcpy(&w, p, 4);
        return w;
    };
    if (n >= 8) {
        if (n > 16) {
            return std::memcmp(a, b, n) == 0;
        }
        return ((word(a) ^ word(b)) | (word(a + n - 8) ^ word(b + n - 8))) == 0;
    }
    if (n >= 4) {
        return ((half(a) ^ half(b)) | (half(a + n - 4) ^ half(b + n - 4))) == 0;
    }
    if (n == 0) {
        return true;
    }
    return a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1];
}

}  // namespace

const DxdText* CDxdTree::Lookup(std::string_view text) const {
    if (textTable_.empty()) {
        return nullptr;
    }
    const uint32_t hash = HashText(text);
    const size_t mask = textTable_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const DxdText* t = textTable_[i];
        if (!t) {
            return nullptr;
        }
        if (t->hash == hash && t->length == text.size() && SameBytes(t->bytes, text.data(), text.size())) {
            return t;
        }
    }
}

void CDxdTree::GrowTextTable() {
    std::vector<DxdText*> table(textTable_.empty() ? kInitialTextSlots : textTable_.size() * 2, nullptr);
    const size_t mask = table.size() - 1;
    for (uint32_t id = 0; id < textCount_; ++id) {
        DxdText& t = textChunks_[id / kTextsPerChunk][id % kTextsPerChunk];
        size_t i = t.hash & mask;
        while (table[i]) {
            i = (i + 1) & mask;
        }
        table[i] = &t;
    }
    textTable_ = std::move(table);
}

// Most strings are found: the search is kept small enough to be inlined, and adding is apart.
inline const DxdText* CDxdTree::Intern(std::string_view text) {
    if ((textCount_ + 1) * 2 > textTable_.size()) {
        GrowTextTable();
    }
    const uint32_t hash = HashText(text);
    const size_t mask = textTable_.size() - 1;
    size_t i = hash & mask;
    for (; textTable_[i]; i = (i + 1) & mask) {
        const DxdText* t = textTable_[i];
        if (t->hash == hash && t->length == text.size() && SameBytes(t->bytes, text.data(), text.size())) {
            return t;
        }
    }
    return AddText(text, hash, i);
}

const DxdText* CDxdTree::AddText(std::string_view text, uint32_t hash, size_t slot) {
    if (textCount_ % kTextsPerChunk == 0) {
        textChunks_.push_back(std::make_unique<DxdText[]>(kTextsPerChunk));
    }
    DxdText& added = textChunks_.back()[textCount_ % kTextsPerChunk];
    added.bytes = KeepBytes(text);
    added.length = static_cast<uint32_t>(text.size());
    added.id = textCount_++;
    added.hash = hash;
    // Every merged or repeatable keyword begins with "*" and ends with ":"; most strings do not.
    const bool keywordLike = text.size() > 2 && text.front() == '*' && text.back() == ':';
    added.kind = !keywordLike                   ? KindPlain
                 : MergedKeyword(text)     ? KindMerged
                 : RepeatableKeyword(text) ? KindRepeatable
                                                   : KindPlain;
    textTable_[slot] = &added;
    return &added;
}

const char* CDxdTree::KeepBytes(std::string_view text) {
    if (text.empty()) {
        return "";
    }
    if (text.size() > textBytesLeft_) {
        // A string longer than a block gets a block of its own size.
        const size_t size = std::max(kTextBytesPerBlock, text.size());
        textBlocks_.emplace_back(new char[size]);
        textBytesAt_ = textBlocks_.back().get();
        textBytesLeft_ = size;
    }
    char* kept = textBytesAt_;
    std::memcpy(kept, text.data(), text.size());
    textBytesAt_ += text.size();
    textBytesLeft_ -= text.size();
    return kept;
}

const std::string& DxdText::Text() const {
    static const std::string empty;
    if (length == 0) {
        return empty;
    }
    if (!copy_) {
        copy_ = std::make_unique<std::string>(bytes, length);
    }
    return *copy_;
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
    stack.push_back(root_ ? root_->next_ : nullptr);
    while (!stack.empty()) {
        const CParseNode* node = stack.back();
        if (!node) {
            stack.pop_back();
            continue;
        }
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
    current_ = root_;
    defines_.clear();
    defineLengths_ = 0;
    // One open serves both the test for a binary image and the parse of a text file.
    const std::u16string name = PathOf(path);
    if (!preloadedPaths_.empty() && OpenPreloaded(name)) {
        ParseOpenSource(name);
        return;
    }
    if (!name.empty() && !HasPattern(name) && OpenSource(name.c_str())) {
        if (!SourceIsBinary()) {
            ParseOpenSource(name);
            return;
        }
        CloseSource();
    }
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

void CDxdTree::AddEntry(const std::string& keyword, const std::string& value) {
    MergeEntry(Intern(keyword), Intern(value));
}

void CDxdTree::MergeEntry(const DxdText* keyword, const DxdText* value) {
    if (keyword->kind == KindMerged) {
        if (FindEntryText(keyword, value)) {
            return;
        }
    } else {
        if (FindKeywordText(keyword) && !current_->firstChild_ && keyword->kind != KindRepeatable) {
            SetTexts(keyword, value);
            return;
        }
        if (FindEntryText(keyword, value)) {
            if (current_->firstChild_) {
                delete current_->firstChild_;  // clears the link
            }
            return;
        }
    }
    AppendEntry(keyword, value);
}

unsigned CDxdTree::GetDepth() const { return depth_; }

bool CDxdTree::LeaveBlock() {
    if (depth_ == 0 || !current_) {
        return false;
    }
    CParseNode* head = current_->list_;
    if (!head->parent_) {
        return false;
    }
    current_ = head->parent_;
    --depth_;
    return true;
}

void CDxdTree::EnterBlock() {
    if (current_->firstChild_) {
        current_ = LastOf(current_->firstChild_);
    } else {
        CParseNode* sentinel = NewNode();
        sentinel->parent_ = current_;
        sentinel->list_ = sentinel;
        sentinel->last_ = sentinel;
        current_->firstChild_ = sentinel;
        current_ = sentinel;
    }
    ++depth_;
}

// The list keeps its last node on its sentinel, so appending does not walk the list.
CParseNode* CDxdTree::LastOf(CParseNode* node) {
    CParseNode* last = node->list_ && node->list_->last_ ? node->list_->last_ : node;
    while (last->next_) {
        last = last->next_;
    }
    return last;
}

void CDxdTree::AppendSibling() { AppendEntry(&TextAt(0), &TextAt(0)); }

// An entry appended with its strings goes into the index once, under its own key, instead of
// under the empty strings first.
void CDxdTree::AppendEntry(const DxdText* keyword, const DxdText* value) {
    CParseNode* last = LastOf(current_);
    CParseNode* node = NewNode();
    node->keyword_ = keyword;
    node->value_ = value;
    node->keywordId_ = keyword->id;
    node->valueId_ = value->id;
    node->prev_ = last;
    node->list_ = last->list_;
    last->next_ = node;
    node->list_->last_ = node;
    current_ = node;
    ++node->list_->listSize_;
    IndexEntry(node);
}

void CDxdTree::SetKeywordValue(const std::string& keyword, const std::string& value) {
    SetTexts(Intern(keyword), Intern(value));
}

void CDxdTree::SetValue(const std::string& value) { SetTexts(current_->keyword_, Intern(value)); }

void CDxdTree::SetTexts(const DxdText* keyword, const DxdText* value) {
    if (current_->keyword_ == keyword && current_->value_ == value) {
        return;
    }
    // The keyword's chain keeps the node when only the value changes.
    const bool keywordChanges = current_->keyword_ != keyword;
    if (IsIndexed(current_) && current_->prev_) {
        UnindexEntry(current_, keywordChanges);
        current_->keyword_ = keyword;
        current_->value_ = value;
        current_->keywordId_ = keyword->id;
        current_->valueId_ = value->id;
        if (keywordChanges) {
            Link(current_);
        } else {
            Insert(MakeChain(current_->list_, keyword->id, value->id), current_, &CParseNode::nextSameEntry_);
        }
        return;
    }
    current_->keyword_ = keyword;
    current_->value_ = value;
    current_->keywordId_ = keyword->id;
    current_->valueId_ = value->id;
    IndexEntry(current_);
}

namespace {

size_t ChainHash(const CParseNode* list, uint32_t keyword, uint32_t value) {
    uint64_t h = reinterpret_cast<uintptr_t>(list) * 0x9E3779B97F4A7C15ull;
    h ^= (uint64_t(keyword) << 32 | value) * 0xC2B2AE3D27D4EB4Full;
    h ^= h >> 29;
    return static_cast<size_t>(h);
}

}  // namespace

CDxdTree::Chain* CDxdTree::FindChain(const CParseNode* list, uint32_t keyword, uint32_t value) {
    if (chains_.empty()) {
        return nullptr;
    }
    const size_t mask = chains_.size() - 1;
    for (size_t i = ChainHash(list, keyword, value) & mask;; i = (i + 1) & mask) {
        Chain& c = chains_[i];
        if (!c.list) {
            return nullptr;
        }
        if (c.list == list && c.keyword == keyword && c.value == value) {
            return &c;
        }
    }
}

void CDxdTree::GrowChains() {
    std::vector<Chain> old = std::move(chains_);
    chains_.assign(old.empty() ? 1024 : old.size() * 2, Chain());
    const size_t mask = chains_.size() - 1;
    for (const Chain& c : old) {
        if (!c.list) continue;
        size_t i = ChainHash(c.list, c.keyword, c.value) & mask;
        while (chains_[i].list) i = (i + 1) & mask;
        chains_[i] = c;
    }
}

CDxdTree::Chain& CDxdTree::MakeChain(const CParseNode* list, uint32_t keyword, uint32_t value) {
    if ((chainCount_ + 1) * 2 > chains_.size()) {
        GrowChains();
    }
    const size_t mask = chains_.size() - 1;
    size_t i = ChainHash(list, keyword, value) & mask;
    for (; chains_[i].list; i = (i + 1) & mask) {
        Chain& c = chains_[i];
        if (c.list == list && c.keyword == keyword && c.value == value) {
            return c;
        }
    }
    ++chainCount_;
    chains_[i] = Chain{list, keyword, value, nullptr, nullptr};
    return chains_[i];
}

// Puts the node into the chain through `next`, in list order. Entries are appended in list
// order, so a node almost always goes at the end.
void CDxdTree::Insert(Chain& chain, CParseNode* node, CParseNode* CParseNode::*next) {
    node->*next = nullptr;
    if (!chain.head) {
        chain.head = chain.tail = node;
    } else if (chain.tail->order_ < node->order_) {
        chain.tail->*next = node;
        chain.tail = node;
    } else if (node->order_ < chain.head->order_) {
        node->*next = chain.head;
        chain.head = node;
    } else {
        CParseNode* at = chain.head;
        while (at->*next && (at->*next)->order_ < node->order_) at = at->*next;
        node->*next = at->*next;
        at->*next = node;
    }
}

void CDxdTree::Link(CParseNode* node) {
    Insert(MakeChain(node->list_, node->keyword_->id, node->value_->id), node, &CParseNode::nextSameEntry_);
    Insert(MakeChain(node->list_, node->keyword_->id, kAnyValue), node, &CParseNode::nextSameKeyword_);
}

CParseNode* CDxdTree::Nearest(Chain* chain, const CParseNode* from, bool byKeyword) {
    if (!chain || !chain->head) {
        return nullptr;
    }
    if (chain->tail->order_ <= from->order_) {
        return chain->tail;
    }
    CParseNode* CParseNode::*next = byKeyword ? &CParseNode::nextSameKeyword_ : &CParseNode::nextSameEntry_;
    CParseNode* before = chain->cursor && chain->cursor->order_ <= from->order_ ? chain->cursor : nullptr;
    for (CParseNode* n = before ? before->*next : chain->head; n && n->order_ <= from->order_; n = n->*next) {
        before = n;
    }
    chain->cursor = before;
    return before ? before : chain->head;
}

// Called for every entry appended to a list; the list gets its index when it grows long.
// Sentinels are not entries and are never indexed.
void CDxdTree::IndexEntry(CParseNode* node) {
    if (!node || !node->prev_) {
        return;
    }
    CParseNode* head = node->list_;
    if (head->indexed_) {
        Link(node);
        return;
    }
    if (head->listSize_ < kIndexedListSize) {
        return;
    }
    head->indexed_ = true;
    for (CParseNode* n = head->next_; n; n = n->next_) {
        Link(n);
    }
}

// Takes the node out of its entry chain, and out of its keyword chain when `keywordToo`.
void CDxdTree::UnindexEntry(CParseNode* node, bool keywordToo) {
    if (!node || !node->prev_ || !IsIndexed(node)) {
        return;
    }
    const auto remove = [node](Chain* chain, CParseNode* CParseNode::*next) {
        if (!chain) return;
        if (chain->cursor == node) chain->cursor = nullptr;
        if (chain->head == node) {
            chain->head = node->*next;
            if (chain->tail == node) chain->tail = nullptr;
        } else {
            CParseNode* at = chain->head;
            while (at && at->*next != node) at = at->*next;
            if (!at) return;
            at->*next = node->*next;
            if (chain->tail == node) chain->tail = at;
        }
        node->*next = nullptr;
    };
    remove(FindChain(node->list_, node->keyword_->id, node->value_->id), &CParseNode::nextSameEntry_);
    if (keywordToo) {
        remove(FindChain(node->list_, node->keyword_->id, kAnyValue), &CParseNode::nextSameKeyword_);
    }
}

// Every entry of the tree has shared strings of this tree, so a string that the tree does not
// hold matches no entry.
bool CDxdTree::FindEntry(const std::string& keyword, const std::string& value) {
    const DxdText* k = Lookup(keyword);
    const DxdText* v = k ? Lookup(value) : nullptr;
    return v && FindEntryText(k, v);
}

bool CDxdTree::FindKeyword(const std::string& keyword) {
    const DxdText* k = Lookup(keyword);
    return k && FindKeywordText(k);
}

// Searches run from the current entry towards the head of the list, then from the entry after
// it to the end. The sentinel at the head is not an entry and never matches. A long list answers
// from its index, which finds the same entry.
bool CDxdTree::FindEntryText(const DxdText* keyword, const DxdText* value) {
    if (IsIndexed(current_)) {
        CParseNode* match = Nearest(FindChain(current_->list_, keyword->id, value->id), current_, false);
        if (match) {
            current_ = match;
        }
        return match != nullptr;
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

bool CDxdTree::FindKeywordText(const DxdText* keyword) {
    if (IsIndexed(current_)) {
        CParseNode* match = Nearest(FindChain(current_->list_, keyword->id, kAnyValue), current_, true);
        if (match) {
            current_ = match;
        }
        return match != nullptr;
    }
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

bool CDxdTree::IsMergedKeyword(const std::string& keyword) const { return MergedKeyword(keyword); }
bool CDxdTree::IsRepeatableKeyword(const std::string& keyword) const { return RepeatableKeyword(keyword); }

bool CDxdTree::MergedKeyword(std::string_view k) {
    return k == "*Feature:" || k == "*Option:" || k == "*MinMaxSb:" || k == "*MinMaxDb:" || k == "*InhibitCharsSb:" ||
           k == "*InhibitCharsDb:";
}

bool CDxdTree::RepeatableKeyword(std::string_view k) {
    return k == "*Tab:" || k == "*Dialog:" || k == "*PropSheet:" || k == "*PropPage:" || k == "*Menu:" ||
           k == "*Constraint:" || k == "*MenuSeparator:";
}

bool CDxdTree::IsOpenBrace(const std::string& token) const { return token.size() == 1 && token[0] == '{'; }
bool CDxdTree::IsCloseBrace(const std::string& token) const { return token.size() == 1 && token[0] == '}'; }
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
    ParseOpenSource(name);
}

// The rules of IsBinaryFile on the open source: at least 45 bytes, of which the first 44 read,
// beginning with two zero bytes. What was read stays in the buffer for the parse.
bool CDxdTree::SourceIsBinary() {
    if ((!source_.file && !source_.memory) || SourceSize() < kDxdHeaderSize + 1) {
        return false;
    }
    if (source_.pos == source_.len && !Refill()) {
        return false;
    }
    return source_.len >= kDxdHeaderSize && SourceBytes()[0] == 0 && SourceBytes()[1] == 0;
}

void CDxdTree::ParseOpenSource(const std::u16string& name) {
    openFiles_.push_back(name);
    struct PopOnExit {
        std::vector<std::u16string>& files;
        ~PopOnExit() { files.pop_back(); }
    } popOnExit{openFiles_};

    std::string expanded;
    while (ReadStatement()) {
        const std::string_view first = TokenText(0);
        if (first.empty()) {
            continue;
        }
        // Entries first, as most statements are: every keyword ends with ":", as does one of
        // the include words, which still comes first.
        if (first.back() == ':' && first != "*INCLUDE:") {
            // As AddEntry, on the views: the strings are copied once, when first interned.
            const DxdText* keyword = Intern(first);
            MergeEntry(keyword, Intern(Expand(TokenText(1), expanded)));
        } else if (first == "*INCLUDE:" || first == "#INCLUDE") {
            const std::u16string included = GetFolder(name) + Utf8ToWString(std::string(TokenText(1)));
            // The tokens view this file's buffer, which an error in the included file frees while
            // the stack unwinds, before the error is reported: they become strings first.
            OwnTokens();
            Source saved = std::move(source_);
            source_ = Source();
            ParseFile(included.c_str());
            CloseSource();
            source_ = std::move(saved);
        } else if (first == "#DEFINE") {
            const std::string_view defined = TokenText(1);
            if (defines_.emplace(defined, TokenText(2)).second) {
                defineLengths_ |= uint64_t(1) << std::min<size_t>(defined.size(), 63);
            }
        } else if (first == "{") {
            EnterBlock();
        } else if (first == "}") {
            if (!LeaveBlock()) {
                throw std::invalid_argument("too many close braces");
            }
        }
    }
    if (depth_ > 0) {
        throw std::invalid_argument("lack of close brace");
    }
    CloseSource();
}

// Called for every run of the bulk path: kept inline there.
[[gnu::always_inline]] inline void CDxdTree::TokenAppend(int index, const unsigned char* at, size_t length) {
    if (length == 0) {
        return;
    }
    const char* bytes = reinterpret_cast<const char*>(at);
    if (!tokenOwned_[index]) {
        if (tokenLength_[index] == 0) {
            tokenAt_[index] = bytes;
            tokenLength_[index] = length;
            return;
        }
        if (tokenAt_[index] + tokenLength_[index] == bytes) {
            tokenLength_[index] += length;
            return;
        }
        OwnToken(index);
    }
    tokens_[index].append(bytes, length);
}

void CDxdTree::OwnToken(int index) const {
    if (!tokenOwned_[index]) {
        if (tokenLength_[index] != 0) {
            tokens_[index].assign(tokenAt_[index], tokenLength_[index]);
        }
        tokenOwned_[index] = true;
    }
}

// Before the read buffer changes: the views become strings. An empty token stays a view, so
// that the bytes read next may still be taken as one.
void CDxdTree::OwnTokens() const {
    for (int i = 0; i < 3; ++i) {
        if (tokenLength_[i] != 0) {
            OwnToken(i);
        }
    }
}

bool CDxdTree::ReadStatement() {
    for (int i = 0; i < 3; ++i) {
        if (tokenOwned_[i]) {
            tokens_[i].clear();  // a string only while owned
            tokenOwned_[i] = false;
        }
        tokenLength_[i] = 0;
    }
    tokenIndex_ = 0;
    parenDepth_ = 0;
    int state = StateBlank;
    if (AtEnd()) {
        return false;
    }
    if (TakeCommonStatement()) {
        return true;
    }
    for (;;) {
        const RunResult run = TakeRun(state);
        if (run == RunLineEnd || run == RunDone || (run == RunTook && AtEnd())) {
            break;
        }
        int c = GetChar();
        if (state != StateQuoted) {
            c = SkipComment(c);
        }
        const int cls = ClassifyChar(c);
        if (cls == ClassLineEnd && state != StateQuoted) {
            break;
        }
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

// Most statements are a line of one or two plain tokens between blanks (a keyword with its
// leading "*" and a plain value), a brace, or an empty line. Such a statement, whole in the block,
// is taken here at once, with the result that TakeRun would give; anything else (quotes,
// parentheses, comments, a third token, a NUL, the block's end) is left untouched for TakeRun.
[[gnu::always_inline]] inline bool CDxdTree::TakeCommonStatement() {
    if (pushedBack_ >= 0 || source_.pos >= source_.len || tokenOwned_[0] || tokenOwned_[1]) {
        return false;
    }
    const unsigned char* const begin = SourceBytes() + source_.pos;
    const unsigned char* const end = SourceBytes() + source_.len;
    // Past the end of what was read is a NUL, which is neither a blank nor a line end.
    const auto lineEnd = [](unsigned char c) { return c == '\n' || c == '\r'; };
    const auto blank = [](unsigned char c) { return c == ' ' || c == '\t'; };
    const unsigned char* q = begin;
    SkipBlanks(q);
    const unsigned char* const first = q;
    if (lineEnd(*q)) {
        source_.pos += static_cast<size_t>(q + 1 - begin);  // an empty statement
        return true;
    }
    if (*q == '{' || *q == '}') {
        // A brace is a statement of its own; the rest of its line is the next statement.
        tokenAt_[0] = reinterpret_cast<const char*>(q);
        tokenLength_[0] = 1;
        source_.pos += static_cast<size_t>(q + 1 - begin);
        return true;
    }
    if (*q == '*') {
        // An ordinary "*" when the byte after it is in the block and does not open a comment.
        if (q + 1 >= end || q[1] == '%') {
            return false;
        }
        ++q;
    }
    kPlainRun.Skip(q);
    if (q == first) {
        return false;
    }
    const unsigned char* const firstEnd = q;
    const unsigned char* second = q;
    const unsigned char* secondEnd = q;
    if (blank(*q)) {
        SkipBlanks(q);
        second = q;
        kPlainRun.Skip(q);
        secondEnd = q;
        SkipBlanks(q);
    }
    if (!lineEnd(*q)) {
        return false;
    }
    tokenAt_[0] = reinterpret_cast<const char*>(first);
    tokenLength_[0] = static_cast<size_t>(firstEnd - first);
    tokenAt_[1] = reinterpret_cast<const char*>(second);
    tokenLength_[1] = static_cast<size_t>(secondEnd - second);
    source_.pos += static_cast<size_t>(q + 1 - begin);
    return true;
}

// Takes, in one go, the bytes of the read-ahead block whose handling needs no look beyond the
// block: blanks, ordinary characters of plain, parenthesised and quoted tokens, the changes of
// state between them, a "*" or "/" that does not open a comment, a comment whose line and the
// byte after it are in the block, a brace that ends the statement, and the line end that ends
// it. Each byte is handled exactly as the character handlers would handle it. Whatever needs more
// (NUL, escapes, a comment or a "*" or "/" at the block's end, a pushed-back character) is left
// to the character-by-character path.
CDxdTree::RunResult CDxdTree::TakeRun(int& state) {
    if (pushedBack_ >= 0 || source_.pos >= source_.len) {
        return RunNone;
    }
    const unsigned char* const begin = SourceBytes() + source_.pos;
    const unsigned char* const end = SourceBytes() + source_.len;
    const unsigned char* p = begin;
    RunResult result = RunNone;
    // The byte that follows a skipped comment is taken without a test for a comment opener.
    const unsigned char* raw = nullptr;
    // A "*" or "/" outside quotes is an ordinary character when the next byte does not complete
    // a comment opener; the next byte is then examined on its own.
    const auto ordinarySlash = [&](const unsigned char* at) {
        if (at == raw) {
            return true;
        }
        if (at + 1 >= end) {
            return false;
        }
        return !((at[0] == '*' && at[1] == '%') || (at[0] == '/' && at[1] == '/'));
    };
    // A comment opener at `at`: the byte after the opener is taken unseen, the line is skipped up
    // to and with its line end, and the statement goes on with the next byte. Done here when all
    // of that is in the block; `at` is then the next byte.
    const auto skipComment = [&](const unsigned char*& at) {
        if (end - at < 4) {
            return false;
        }
        // The line end: the first line feed, or a carriage return before it.
        const unsigned char* q = at + 3;
        const void* feed = std::memchr(q, '\n', static_cast<size_t>(end - q));
        const unsigned char* stop = feed ? static_cast<const unsigned char*>(feed) : end;
        const void* carriage = std::memchr(q, '\r', static_cast<size_t>(stop - q));
        q = carriage ? static_cast<const unsigned char*>(carriage) : stop;
        if (end - q < 2) {
            return false;
        }
        at = q + 1;
        raw = at;
        return true;
    };
    const auto isBrace = [](unsigned char c) { return c == '{' || c == '}'; };
    // A brace ends the statement: as its first token when `first`, else kept for the next one.
    const auto endAtBrace = [&](bool first) {
        if (first) {
            TokenAppend(tokenIndex_, p, 1);
        } else {
            pushedBack_ = *p;
        }
        ++p;
        state = StateDone;
        result = RunDone;
    };
    while (p < end) {
        if (tokenIndex_ >= 3) {
            // Characters after the third token are dropped; line ends and comments still count.
            if (state == StateQuoted) {
                p = end;  // a quote opened after the third token runs on without end
                break;
            }
            kDroppedRun.Skip(p);
            if (p == end) {
                break;
            }
            if (*p == '\r' || *p == '\n') {
                ++p;
                result = RunLineEnd;
                break;
            }
            if (!ordinarySlash(p)) {
                if (skipComment(p)) {
                    continue;
                }
                break;
            }
            ++p;
            continue;
        }
        const int token = tokenIndex_;
        switch (state) {
        case StateBlank: {
            SkipBlanks(p);
            if (p == end) {
                goto done;
            }
            const unsigned char b = *p;
            if (b == '\r' || b == '\n') {
                ++p;
                result = RunLineEnd;
                break;
            }
            if (b == '"') {
                ++p;
                state = StateQuoted;
                continue;
            }
            if (b == '(') {
                TokenAppend(token, p, 1);
                parenDepth_ = 1;
                state = StateParen;
                ++p;
                continue;
            }
            if (kPlainRun[b]) {
                state = StateToken;  // the token's run begins with this byte
                continue;
            }
            if ((b == '*' || b == '/') && ordinarySlash(p)) {
                TokenAppend(token, p, 1);
                state = StateToken;
                ++p;
                continue;
            }
            if (isBrace(b)) {
                endAtBrace(tokenIndex_ == 0);
                break;
            }
            if ((b == '*' || b == '/') && skipComment(p)) {
                continue;
            }
            goto done;  // NUL, or a comment that the block does not hold
        }
        case StateToken: {
            const unsigned char* const run = p;
            kPlainRun.Skip(p);
            TokenAppend(token, run, static_cast<size_t>(p - run));
            if (p == end) {
                goto done;
            }
            const unsigned char c = *p;
            if (c == ' ' || c == '\t') {
                ++tokenIndex_;
                parenDepth_ = 0;
                state = StateBlank;
                ++p;
                continue;
            }
            if (c == '\r' || c == '\n') {
                ++p;
                result = RunLineEnd;
                break;
            }
            if (c == '"') {
                ++tokenIndex_;
                parenDepth_ = 0;
                state = StateQuoted;
                ++p;
                continue;
            }
            if (c == '(') {
                TokenAppend(token, p, 1);
                parenDepth_ = 1;
                state = StateParen;
                ++p;
                continue;
            }
            if ((c == '*' || c == '/') && ordinarySlash(p)) {
                TokenAppend(token, p, 1);
                ++p;
                continue;
            }
            if (isBrace(c)) {
                endAtBrace(tokenIndex_ == 0 && TokenEmpty(0));
                break;
            }
            if ((c == '*' || c == '/') && skipComment(p)) {
                continue;
            }
            goto done;
        }
        case StateParen: {
            const unsigned char* const run = p;
            kParenRun.Skip(p);
            TokenAppend(token, run, static_cast<size_t>(p - run));
            if (p == end) {
                goto done;
            }
            const unsigned char c = *p;
            if (c == ' ' || c == '\t') {
                ++p;  // dropped inside parentheses
                continue;
            }
            if (c == '\r' || c == '\n') {
                ++p;
                result = RunLineEnd;
                break;
            }
            if (c == ')') {
                TokenAppend(token, p, 1);
                ++p;
                if (--parenDepth_ <= 0) {
                    parenDepth_ = 0;
                    ++tokenIndex_;
                    state = StateBlank;
                }
                continue;
            }
            if (c == '(') {
                TokenAppend(token, p, 1);
                ++parenDepth_;
                ++p;
                continue;
            }
            if (c == '{' || c == '}' || c == '"' || c == '%' || ((c == '*' || c == '/') && ordinarySlash(p))) {
                TokenAppend(token, p, 1);
                ++p;
                continue;
            }
            if ((c == '*' || c == '/') && skipComment(p)) {
                continue;
            }
            goto done;
        }
        case StateQuoted: {
            if (escape_) {
                goto done;
            }
            const unsigned char* const run = p;
            kQuotedRun.Skip(p);
            TokenAppend(token, run, static_cast<size_t>(p - run));
            if (p < end && *p == '"') {
                ++tokenIndex_;
                state = StateBlank;
                ++p;
                continue;
            }
            goto done;
        }
        default:
            goto done;
        }
        break;  // the statement ended
    }
done:
    source_.pos += static_cast<size_t>(p - begin);
    if (result != RunNone) {
        return result;
    }
    return p != begin ? RunTook : RunNone;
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
        OwnToken(tokenIndex_);
        tokens_[tokenIndex_] += static_cast<char>(c);
    }
}

int CDxdTree::OnBlankChar(int c, int cls) {
    switch (cls) {
    case ClassQuote:
        return StateQuoted;
    case ClassOpenParen:
        AppendChar(c);
        parenDepth_ = 1;
        return StateParen;
    case ClassOpenBrace:
    case ClassCloseBrace:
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
        ++tokenIndex_;
        parenDepth_ = 0;
        return StateQuoted;
    case ClassOpenParen:
        AppendChar(c);
        parenDepth_ = 1;
        return StateParen;
    case ClassOpenBrace:
    case ClassCloseBrace:
        if (tokenIndex_ == 0 && TokenEmpty(0)) {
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

int CDxdTree::OnQuotedChar(int c, int cls) {
    switch (cls) {
    case ClassQuote:
        if (escape_) {
            AppendChar(c);
            escape_ = false;
            return StateQuoted;
        }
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
    std::string scratch;
    const std::string_view out = Expand(value, scratch);
    return out.data() == value.data() ? value : scratch;
}

// Most values have no defined part; they are passed on without a copy. A part is looked up only
// when a name of its length is defined.
std::string_view CDxdTree::Expand(std::string_view value, std::string& scratch) const {
    if (defines_.empty()) {
        return value;
    }
    const std::string_view text(value);
    bool changed = false;
    size_t start = 0;
    for (;;) {
        const size_t dot = text.find('.', start);
        const size_t stop = dot == std::string_view::npos ? text.size() : dot;
        const std::string_view part = text.substr(start, stop - start);
        const auto define = (defineLengths_ >> std::min<size_t>(part.size(), 63)) & 1 ? defines_.find(part)
                                                                                     : defines_.end();
        if (define != defines_.end()) {
            if (!changed) {
                scratch.assign(text.substr(0, start));
                changed = true;
            }
            scratch += define->second;
        } else if (changed) {
            scratch += part;
        }
        if (dot == std::string_view::npos) {
            break;
        }
        if (changed) {
            scratch += '.';
        }
        start = dot + 1;
    }
    return changed ? std::string_view(scratch) : value;
}

bool CDxdTree::IsWholePart(const std::string& text, size_t pos, size_t length) const {
    if (pos > text.size() || length > text.size() - pos) {
        return false;
    }
    const bool startOk = pos == 0 || text[pos - 1] == '.';
    const bool endOk = pos + length == text.size() || text[pos + length] == '.';
    return startOk && endOk;
}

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
    source_.file = std::move(file);
    return true;
}

void CDxdTree::CloseSource() {
    OwnTokens();
    if (source_.file) {
        source_.file->Close();
    }
    if (source_.buffer && !spareBuffer_) {
        spareBuffer_ = std::move(source_.buffer);
        spareAllocated_ = source_.allocated;
    }
    source_ = Source();
}

// A file that the first read took whole has the size that read gave; only a larger file's size
// is asked of the file system.
uint32_t CDxdTree::SourceSize() {
    if (source_.size < 0 && source_.file && !source_.buffer) {
        Refill();
    }
    if (source_.size < 0) {
        source_.size = source_.file ? source_.file->GetSize() : 0;
    }
    return static_cast<uint32_t>(source_.size);
}

int CDxdTree::GetChar() {
    if (pushedBack_ >= 0) {
        const int c = pushedBack_;
        pushedBack_ = -1;
        return c;
    }
    if (source_.pos == source_.len && !Refill()) {
        return -1;
    }
    return SourceBytes()[source_.pos++];
}

// Bytes come from the file in blocks rather than one read call per byte; the tokenizer still
// takes them one at a time, and the end of the file is where the reader returns no more.
bool CDxdTree::Refill() {
    if (!source_.file || source_.eof) {
        return false;
    }
    const bool first = !source_.buffer;
    if (first) {
        // One block, kept from file to file (a description is many small files), and not cleared:
        // every byte used is read first. A file that fits is read whole by one call.
        if (spareBuffer_) {
            source_.buffer = std::move(spareBuffer_);
            source_.allocated = spareAllocated_;
            spareAllocated_ = 0;
        } else {
            source_.buffer = std::make_unique_for_overwrite<unsigned char[]>(kReadBlock + kScanPad);
            source_.allocated = kReadBlock;
        }
        source_.capacity = kReadBlock;
    }
    OwnTokens();  // their views are about to be overwritten
    source_.pos = 0;
    source_.len = source_.file->Read(source_.buffer.get(), static_cast<DWORD>(source_.capacity));
    std::memset(source_.buffer.get() + source_.len, 0, kScanPad);  // what the scans stop at
    // A read that gives less than it asked for has reached the end of the file.
    if (source_.len < source_.capacity) {
        source_.eof = true;
        if (first) {
            source_.size = static_cast<int64_t>(source_.len);
        }
    }
    return source_.len != 0;
}

void CDxdTree::UngetChar(int c) {
    if (pushedBack_ < 0 && c >= 0) {
        pushedBack_ = c;
    }
}

// A character still held back has not been read yet, so the reader is not at its end.
bool CDxdTree::AtEnd() {
    if (pushedBack_ >= 0) {
        return false;
    }
    return source_.pos == source_.len && !Refill();
}

std::u16string CDxdTree::GetFolder(const std::u16string& path) const {
    const size_t slash = path.rfind(u'\\');
    return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash + 1);
}

// ---------------------------------------------------------------------------------------------
// Binary descriptions

bool CDxdTree::IsBinaryFile(const char16_t* path) {
    const std::u16string name = PathOf(path);
    if (name.empty() || HasPattern(name)) {
        return false;
    }
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileW(name.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE || !find) {
        return false;
    }
    FindClose(find);
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || data.nFileSizeLow < kDxdHeaderSize + 1) {
        return false;
    }
    CKwFile file;
    if (!file.Open(name.c_str(), CKwFile::ModeRead)) {
        throw std::invalid_argument(WStringToUtf8(name) + " is not found");
    }
    unsigned char header[kDxdHeaderSize];
    if (file.Read(header, kDxdHeaderSize) != kDxdHeaderSize) {
        return false;
    }
    return header[0] == 0 && header[1] == 0;
}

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
            if (!lists.empty()) {
                LeaveBlock();
            }
            continue;
        }
        lists.back() = index + 1;
        const DxdNodeEntry& entry = nodes[index];
        MergeEntry(Intern(image.GetString(entry.keywordSlot)), Intern(image.GetString(entry.valueSlot)));
        if (entry.firstChild != 0) {
            if (lists.size() >= count) {
                break;  // cannot happen with a checked image
            }
            EnterBlock();
            lists.push_back(entry.firstChild);
        }
    }
    while (lists.size() > 1) {
        lists.pop_back();
        LeaveBlock();
    }
}

}  // namespace Kwpf
