// The device-description parser: reads description text files (and binary images) into one
// tree of keyword/value entries, merging later files into earlier ones.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Kwpf {

class CKwFile;
class CDxdImage;
class CDxdTree;

// A keyword or value string of a tree. A tree keeps every distinct string once, and its entries
// point at the shared copy, so that equal strings compare by address while merging and the
// compiler finds the distinct strings without collecting them again.
// The bytes live in the tree's text arena, a few large blocks instead of a heap string each;
// a std::string copy is made only for a caller that asks for one (Text()).
struct DxdText {
    const char* bytes = "";
    uint32_t length = 0;
    uint32_t id = 0;    // position in the tree's string table; 0 is the empty string
    uint32_t hash = 0;  // of the bytes, for the tree's lookup table
    uint8_t kind = 0;   // CDxdTree::KindMerged / KindRepeatable, when used as a keyword

    std::string_view View() const { return std::string_view(bytes, length); }
    // The bytes as a std::string, made on the first ask and kept with the string (the bytes of
    // a shared string never change). Like the rest of a tree, not for two threads at once.
    const std::string& Text() const;

private:
    mutable std::unique_ptr<std::string> copy_;
};

// One entry of the parsed description. Every sibling list starts with a sentinel entry whose
// keyword and value are empty.
class CParseNode final {
public:
    CParseNode();
    CParseNode(const CParseNode&) = delete;
    CParseNode& operator=(const CParseNode&) = delete;

    // Destroys the node's block; the first node of a list also destroys the siblings that
    // follow it and clears its owner's first-child link.
    virtual ~CParseNode();
    virtual CParseNode* GetFirstChild() const { return firstChild_; }
    virtual CParseNode* GetNext() const { return next_; }
    virtual const std::string& GetKeyword() const { return keyword_->Text(); }
    virtual const std::string& GetValue() const { return value_->Text(); }

    // A tree allocates its nodes in blocks and frees them all at once; deleting such a node only
    // destroys it. A node made with plain new is freed as usual.
    void operator delete(CParseNode* node, std::destroying_delete_t);

private:
    friend class CDxdTree;
    friend class CDxdImage;

    // What walks over a list read of every node comes first, so that they mostly find it in one
    // cache line: the links, the strings, and their ids (by which the compiler numbers the
    // strings without reading each string).
    CParseNode* next_ = nullptr;
    CParseNode* prev_ = nullptr;
    const DxdText* keyword_;
    const DxdText* value_;
    CParseNode* firstChild_ = nullptr;
    uint32_t keywordId_ = 0;  // keyword_->id
    uint32_t valueId_ = 0;    // value_->id
    CParseNode* list_ = nullptr;    // the first node (sentinel) of the node's own list
    CParseNode* parent_ = nullptr;  // only on the first node of a list
    CParseNode* last_ = nullptr;  // on a sentinel: the last node of its list (itself when empty)
    uint32_t listSize_ = 0;  // on a sentinel: the number of entries after it
    uint32_t order_ = 0;     // creation order in its tree: grows along every list
    CParseNode* nextSameEntry_ = nullptr;    // in an indexed list: the next with keyword and value
    CParseNode* nextSameKeyword_ = nullptr;  // in an indexed list: the next with the keyword
    bool indexed_ = false;                   // on a sentinel: its list has an index
    bool pooled_ = false;    // storage belongs to a tree's node blocks
};

class CDxdTree final {
public:
    // Parses (or imports) the first description file. Throws std::invalid_argument.
    explicit CDxdTree(const char16_t* path);
    // Parses (or imports) the description files in their order, as the constructor with the
    // first and AddDescriptionFile with each further one do, with the same answers and errors;
    // the files are read in one call for all of them first. No file at all fails as the empty
    // path does. Throws std::invalid_argument.
    explicit CDxdTree(const std::vector<std::u16string>& paths);
    CDxdTree(const CDxdTree&) = delete;
    CDxdTree& operator=(const CDxdTree&) = delete;

    virtual ~CDxdTree();
    virtual CParseNode* GetRoot(CParseNode** root = nullptr) const;
    // Calls visit for every entry (sentinels skipped), depth-first, with its block depth.
    virtual void Walk(const std::function<void(const CParseNode& node, unsigned depth)>& visit) const;
    virtual void ParseFile(const char16_t* path);
    virtual void ImportImage(const CDxdImage& image, uint32_t start);
    virtual void AddEntry(const std::string& keyword, const std::string& value);
    virtual bool IsBinaryFile(const char16_t* path);
    virtual unsigned GetDepth() const;
    virtual bool LeaveBlock();
    virtual void EnterBlock();
    virtual void AppendSibling();
    virtual void SetKeywordValue(const std::string& keyword, const std::string& value);
    virtual void SetValue(const std::string& value);
    virtual bool FindEntry(const std::string& keyword, const std::string& value);
    virtual bool FindKeyword(const std::string& keyword);
    virtual bool IsMergedKeyword(const std::string& keyword) const;
    virtual bool IsRepeatableKeyword(const std::string& keyword) const;
    virtual bool IsOpenBrace(const std::string& token) const;
    virtual bool IsCloseBrace(const std::string& token) const;
    virtual bool IsKeyword(const std::string& token) const;
    virtual bool ReadStatement();
    virtual int SkipComment(int c);
    virtual bool IsInclude(const std::string& token) const;
    virtual bool IsDefine(const std::string& token) const;
    virtual std::string ExpandDefines(const std::string& value) const;
    virtual bool IsWholePart(const std::string& text, size_t pos, size_t length) const;
    virtual void SplitDottedName(const std::string& text, std::vector<std::string>& parts) const;
    virtual bool OpenSource(const char16_t* path);
    virtual void CloseSource();
    virtual int GetChar();
    virtual void UngetChar(int c);
    virtual bool AtEnd();
    virtual std::u16string GetFolder(const std::u16string& path) const;
    virtual int OnTokenChar(int c, int cls);
    virtual int OnBlankChar(int c, int cls);
    virtual int OnQuotedChar(int c, int cls);
    virtual int OnParenChar(int c, int cls);
    virtual int ClassifyChar(int c) const;
    virtual void AppendChar(int c);

    // Adds one further description file: a binary image is imported, text is parsed.
    void AddDescriptionFile(const char16_t* path);

    // The tokens of the statement last read (for inspection).
    const std::string& GetToken(int index) const {
        OwnToken(index);
        return tokens_[index];
    }
    CParseNode* GetCurrent() const { return current_; }

    enum CharClass { ClassQuote = 0, ClassOpenParen = 1, ClassCloseParen = 2, ClassOpenBrace = 3,
                     ClassCloseBrace = 4, ClassOther = 5, ClassBlank = 6, ClassLineEnd = 7, ClassPercent = 8 };
    enum State { StateBlank = 0, StateToken = 1, StateQuoted = 2, StateParen = 3, StateDone = 4 };

    // Nested includes deeper than this fail instead of exhausting the stack.
    static constexpr unsigned kMaxIncludeDepth = 32;
    static constexpr size_t kReadBlock = 64 * 1024;

    // What a keyword means for merging, kept with the shared string.
    enum TextKind : uint8_t { KindPlain = 0, KindMerged = 1, KindRepeatable = 2 };

private:
    friend class CDxdImage;

    // The file being read: its reader and a block of bytes read ahead of the tokenizer.
    struct Source {
        std::unique_ptr<CKwFile> file;
        std::unique_ptr<unsigned char[]> buffer;
        // A file read before the parse: its bytes, followed by the padding the scans need (no
        // reader then).
        const unsigned char* memory = nullptr;
        size_t allocated = 0;  // bytes of the buffer that reads may fill (a few more follow them)
        size_t capacity = 0;   // bytes asked of each read: the file's size and its end, within a block
        size_t pos = 0;
        size_t len = 0;
        int64_t size = -1;  // the file's size as the file system gave it, once asked
        bool eof = false;
    };
    enum RunResult { RunNone, RunTook, RunLineEnd, RunDone };
    const unsigned char* SourceBytes() const { return source_.memory ? source_.memory : source_.buffer.get(); }
    // Takes a file read before the parse as the source, when the path is one of them, it was
    // read and is text; false otherwise (the file is then opened as usual).
    bool OpenPreloaded(const std::u16string& path);
    bool Refill();
    // The open file's size (low 32 bits), asked of the file system once per file.
    uint32_t SourceSize();
    bool SourceIsBinary();
    void ParseOpenSource(const std::u16string& name);
    RunResult TakeRun(int& state);
    bool TakeCommonStatement();

    // A token is read as a view of the read buffer while its bytes follow each other there;
    // it is copied into its string (owned) when a byte comes from elsewhere (the character path,
    // a byte after a dropped one) or before the buffer is read into again.
    void TokenAppend(int index, const unsigned char* at, size_t length);
    void OwnToken(int index) const;
    void OwnTokens() const;
    std::string_view TokenText(int index) const {
        return tokenOwned_[index] ? std::string_view(tokens_[index]) : std::string_view(tokenAt_[index], tokenLength_[index]);
    }
    bool TokenEmpty(int index) const { return tokenOwned_[index] ? tokens_[index].empty() : tokenLength_[index] == 0; }

    // What a keyword means for merging (the virtual tests above give the same answers).
    static bool MergedKeyword(std::string_view keyword);
    static bool RepeatableKeyword(std::string_view keyword);

    // The shared strings: one DxdText per distinct string, found through an open-addressing
    // table of their hashes.
    const DxdText* Intern(std::string_view text);
    // A new string, at its free slot of the table.
    const DxdText* AddText(std::string_view text, uint32_t hash, size_t slot);
    const DxdText* Lookup(std::string_view text) const;
    static uint32_t HashText(std::string_view text);
    void GrowTextTable();

    // Merging on shared strings (equal strings are the same object).
    void MergeEntry(const DxdText* keyword, const DxdText* value);
    bool FindEntryText(const DxdText* keyword, const DxdText* value);
    bool FindKeywordText(const DxdText* keyword);
    void SetTexts(const DxdText* keyword, const DxdText* value);
    // Appends an entry with these strings to the current list and makes it current.
    void AppendEntry(const DxdText* keyword, const DxdText* value);
    CParseNode* NewNode();
    static CParseNode* LastOf(CParseNode* node);

    // The value with defines expanded: value itself when no part of it is defined, else scratch.
    std::string_view Expand(std::string_view value, std::string& scratch) const;

    // Long lists (the top level of a large description, big constraint arrays) keep an index of
    // their entries by keyword and value and by keyword, so that merging into them need not scan
    // the list. The index is one open-addressing table for the whole tree: each key (a list and
    // a keyword, with or without a value) heads a chain of the list's nodes with that key, linked
    // through the nodes in list order, so that a search finds the same node as a walk from the
    // current entry would. The chains of a discarded block stay in the table unreached: its
    // sentinel is never made again, as node storage is not reused.
    struct Chain {
        const CParseNode* list = nullptr;  // null: a free slot
        uint32_t keyword = 0;
        uint32_t value = 0;  // kAnyValue for a chain by keyword alone
        CParseNode* head = nullptr;
        CParseNode* tail = nullptr;
        // Where the last search stopped: searches mostly move forward in a list, so the next
        // one starts here rather than at the head.
        CParseNode* cursor = nullptr;
    };
    static constexpr uint32_t kAnyValue = UINT32_MAX;
    static constexpr uint32_t kIndexedListSize = 48;
    Chain* FindChain(const CParseNode* list, uint32_t keyword, uint32_t value);
    Chain& MakeChain(const CParseNode* list, uint32_t keyword, uint32_t value);
    void GrowChains();
    // Links the node into the chains of its key (entry and keyword), in list order.
    void Link(CParseNode* node);
    static void Insert(Chain& chain, CParseNode* node, CParseNode* CParseNode::*next);
    // Of a chain, the node that a search from `from` meets first: the nearest at or before it,
    // else the first after it; null when the chain is empty or missing.
    static CParseNode* Nearest(Chain* chain, const CParseNode* from, bool byKeyword);
    static bool IsIndexed(const CParseNode* node) { return node && node->list_->indexed_; }
    void IndexEntry(CParseNode* node);
    void UnindexEntry(CParseNode* node, bool keywordToo);

    // Nodes are carved from blocks owned by the tree and released with it.
    // Each node starts a cache line and its first 64 bytes, which the walks over lists read,
    // lie in that line. A block stays below the size at which the allocator maps memory of its
    // own, which would be unmapped and faulted in again on every parse.
    static constexpr size_t kNodeStride = 128;
    static_assert(sizeof(CParseNode) <= kNodeStride, "a node fits its stride");
    static constexpr size_t kNodesPerBlock = 512;
    struct NodeBlock {
        alignas(64) unsigned char bytes[kNodeStride * kNodesPerBlock];
    };

    // The shared strings by id (0 is the empty string), in chunks that never move, as entries
    // point at them: a few large allocations instead of a deque's many small blocks.
    static constexpr uint32_t kTextsPerChunk = 512;
    const DxdText& TextAt(uint32_t id) const { return textChunks_[id / kTextsPerChunk][id % kTextsPerChunk]; }
    std::vector<std::unique_ptr<DxdText[]>> textChunks_;
    uint32_t textCount_ = 0;             // in textChunks_
    std::vector<DxdText*> textTable_;    // power-of-two size, null where free
    // The bytes of the shared strings, in blocks that never move. A block stays below the size
    // at which the allocator maps memory of its own.
    static constexpr size_t kTextBytesPerBlock = 32 * 1024;
    // Enough slots for a description of the common size without growing the table.
    static constexpr size_t kInitialTextSlots = 4096;
    const char* KeepBytes(std::string_view text);
    std::vector<std::unique_ptr<char[]>> textBlocks_;
    char* textBytesAt_ = nullptr;
    size_t textBytesLeft_ = 0;
    std::vector<std::unique_ptr<NodeBlock>> nodeBlocks_;
    size_t nodesInBlock_ = kNodesPerBlock;
    uint32_t nodeCount_ = 0;

    mutable std::string tokens_[3];
    mutable const char* tokenAt_[3] = {nullptr, nullptr, nullptr};
    mutable size_t tokenLength_[3] = {0, 0, 0};
    mutable bool tokenOwned_[3] = {false, false, false};
    int tokenIndex_ = 0;
    int parenDepth_ = 0;
    int pushedBack_ = -1;
    Source source_;
    // The read buffer of the last file closed, kept for the next one: a description is many
    // small files, each read into a buffer of its own size.
    std::unique_ptr<unsigned char[]> spareBuffer_;
    size_t spareAllocated_ = 0;
    std::map<std::string, std::string, std::less<>> defines_;
    uint64_t defineLengths_ = 0;  // bit n: a name of n bytes (63: of 63 or more) is defined
    CParseNode* root_ = nullptr;
    unsigned depth_ = 0;
    CParseNode* current_ = nullptr;
    bool escape_ = false;
    std::vector<std::u16string> openFiles_;  // files being parsed, outermost first
    // The files the list constructor read before parsing them, each followed by the scans'
    // padding, and the next one in their order.
    std::vector<std::u16string> preloadedPaths_;
    std::vector<std::string> preloaded_;
    std::vector<bool> preloadedRead_;
    size_t preloadedNext_ = 0;
    std::vector<Chain> chains_;  // power-of-two size
    size_t chainCount_ = 0;
};

}  // namespace Kwpf
