// The device-description parser: reads description text files (and binary images) into one
// tree of keyword/value entries, merging later files into earlier ones.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Kwpf {

class CKwFile;
class CDxdImage;
class CDxdTree;

// One entry of the parsed description. Every sibling list starts with a sentinel entry whose
// keyword and value are empty.
class CParseNode final {
public:
    CParseNode() = default;
    CParseNode(const CParseNode&) = delete;
    CParseNode& operator=(const CParseNode&) = delete;

    // Destroys the node's block; the first node of a list also destroys the siblings that
    // follow it and clears its owner's first-child link.
    virtual ~CParseNode();
    virtual CParseNode* GetFirstChild() const;
    virtual CParseNode* GetNext() const;
    virtual const std::string& GetKeyword() const;
    virtual const std::string& GetValue() const;

private:
    friend class CDxdTree;

    CParseNode* parent_ = nullptr;  // only on the first node of a list
    CParseNode* list_ = nullptr;    // the first node (sentinel) of the node's own list
    uint32_t listSize_ = 0;         // on a sentinel: the number of entries after it
    CParseNode* firstChild_ = nullptr;
    CParseNode* prev_ = nullptr;
    CParseNode* next_ = nullptr;
    std::string value_;
    std::string keyword_;
};

class CDxdTree final {
public:
    // Parses (or imports) the first description file. Throws std::invalid_argument.
    explicit CDxdTree(const char16_t* path);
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
    const std::string& GetToken(int index) const { return tokens_[index]; }
    CParseNode* GetCurrent() const { return current_; }

    enum CharClass { ClassQuote = 0, ClassOpenParen = 1, ClassCloseParen = 2, ClassOpenBrace = 3,
                     ClassCloseBrace = 4, ClassOther = 5, ClassBlank = 6, ClassLineEnd = 7, ClassPercent = 8 };
    enum State { StateBlank = 0, StateToken = 1, StateQuoted = 2, StateParen = 3, StateDone = 4 };

    // Nested includes deeper than this fail instead of exhausting the stack.
    static constexpr unsigned kMaxIncludeDepth = 32;
    static constexpr size_t kReadBlock = 64 * 1024;

private:
    // The file being read: its reader and a block of bytes read ahead of the tokenizer.
    struct Source {
        std::unique_ptr<CKwFile> file;
        std::u16string path;
        std::vector<unsigned char> buffer;
        size_t pos = 0;
        size_t len = 0;
        bool eof = false;
    };
    bool Refill();
    bool TakeRun(int state);
    // Long lists (the top level of a large description, big constraint arrays) keep an index of
    // their entries by keyword and value, so that merging into them need not scan the list.
    using ListIndex = std::unordered_multimap<size_t, CParseNode*>;
    static constexpr uint32_t kIndexedListSize = 48;
    static size_t EntryHash(const std::string& keyword, const std::string& value);
    ListIndex* IndexOf(const CParseNode* node);
    void IndexEntry(CParseNode* node);
    void UnindexEntry(CParseNode* node);
    void ForgetBlock(CParseNode* head);

    std::string tokens_[3];
    int tokenIndex_ = 0;
    int parenDepth_ = 0;
    int pushedBack_ = -1;
    Source source_;
    std::map<std::string, std::string> defines_;
    CParseNode* root_ = nullptr;
    unsigned depth_ = 0;
    CParseNode* current_ = nullptr;
    bool escape_ = false;
    std::vector<std::u16string> openFiles_;  // files being parsed, outermost first
    std::unordered_map<const CParseNode*, ListIndex> indexes_;  // by the list's sentinel
};

}  // namespace Kwpf
