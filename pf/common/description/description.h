// The loaded device description: queries over the compiled image, the query facade that
// callers build on the stack, and the per-model lookup cache.
#pragma once
#include <windows.h>

#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Kwpf {

class CDxdImage;

// Handle of one entry of the compiled description. A null pointer to a handle stands for the
// invisible root whose children are the top-level entries; index 0 means "no entry".
struct DXDNODE {
    void* reserved = nullptr;
    DWORD index = 0;
};
typedef DXDNODE* PDXDNODE;

// The description as the rest of the system sees it.
class CDeviceDescription_PlugIn {
public:
    CDeviceDescription_PlugIn();
    CDeviceDescription_PlugIn(const CDeviceDescription_PlugIn&) = delete;
    CDeviceDescription_PlugIn& operator=(const CDeviceDescription_PlugIn&) = delete;

    virtual ~CDeviceDescription_PlugIn();
    virtual HRESULT FindChildren(const DXDNODE* parent, const char* keyword, std::vector<DXDNODE>& handles);
    virtual HRESULT GetChildValues(const DXDNODE* parent, std::vector<std::string>& values, const char* keyword,
                                   bool prefix) = 0;
    // The list and its strings belong to the description; callers never free them.
    virtual HRESULT GetValueList(const DXDNODE* parent, const char*** list, DWORD* count, const char* keyword,
                                 bool prefix) = 0;
    virtual DWORD HasChildren(const DXDNODE* node);
    virtual HRESULT FindChildByValue(const DXDNODE* parent, DXDNODE* found, const char* keyword,
                                     const char* value) = 0;
    virtual HRESULT FindChild(const DXDNODE* parent, DXDNODE* found, const char* keyword, DWORD n) = 0;
    virtual const char* GetValueAt(DWORD index);
    virtual const char* GetNodeValue(const DXDNODE* node);
    virtual HRESULT GetNodeValueEx(const DXDNODE* node, const char** value, DWORD* size) = 0;
    virtual HRESULT GetChildValue(const DXDNODE* parent, const char** value, DWORD* size, const char* keyword,
                                  DWORD n) = 0;
    // For each parent, the value of its first child with the keyword (what GetChildValue with
    // n 0 gives), null where there is none or the keyword is null or empty. The texts belong to
    // the description.
    virtual void GetFirstChildValueOfEach(const std::vector<DXDNODE>& parents, const char* keyword,
                                          std::vector<const char*>& values);
    virtual bool SplitValueList(const char* text, std::vector<std::string>& items);
    virtual void SetSourceHash(DWORD hash);
    virtual DWORD GetSourceHash();
    virtual void SetBaseFolder(const std::u16string& descriptionPath);
    virtual std::u16string GetBaseFolder();
    // The base folder without a copy; lives as long as the description.
    const std::u16string& GetBaseFolderText() const { return baseFolder_; }

private:
    std::u16string baseFolder_;
    DWORD sourceHash_ = 0;
};

// The description over one compiled image, which it owns.
class CDeviceDescription_PlugIn_bin : public CDeviceDescription_PlugIn {
public:
    explicit CDeviceDescription_PlugIn_bin(CDxdImage* image);

    ~CDeviceDescription_PlugIn_bin() override;
    HRESULT FindChildren(const DXDNODE* parent, const char* keyword, std::vector<DXDNODE>& handles) override;
    HRESULT GetChildValues(const DXDNODE* parent, std::vector<std::string>& values, const char* keyword,
                           bool prefix) override;
    HRESULT GetValueList(const DXDNODE* parent, const char*** list, DWORD* count, const char* keyword,
                         bool prefix) override;
    DWORD HasChildren(const DXDNODE* node) override;
    HRESULT FindChildByValue(const DXDNODE* parent, DXDNODE* found, const char* keyword,
                             const char* value) override;
    HRESULT FindChild(const DXDNODE* parent, DXDNODE* found, const char* keyword, DWORD n) override;
    const char* GetValueAt(DWORD index) override;
    const char* GetNodeValue(const DXDNODE* node) override;
    HRESULT GetNodeValueEx(const DXDNODE* node, const char** value, DWORD* size) override;
    HRESULT GetChildValue(const DXDNODE* parent, const char** value, DWORD* size, const char* keyword,
                          DWORD n) override;
    // All the parents under one lock.
    void GetFirstChildValueOfEach(const std::vector<DXDNODE>& parents, const char* keyword,
                                  std::vector<const char*>& values) override;
    // Counts the matching children and, when there are some and list is given, allocates a
    // null-terminated array of pointers to their values.
    virtual DWORD BuildValueList(const DXDNODE* parent, const char*** list, const char* keyword, bool prefix);
    virtual bool GetRoot(DXDNODE* root);
    virtual bool GetFirstChild(const DXDNODE* parent, DXDNODE* child);

    const CDxdImage* GetImage() const { return image_; }
    // Whether the image holds the text as a string at all (an entry's keyword or value): an
    // entry with a keyword the image does not hold cannot be.
    bool HoldsString(const char* text) const { return text && FindSlot(text) != 0; }

private:
    struct Entry {
        WORD keywordSlot;
        WORD valueSlot;
        WORD keywordHash;
        WORD valueHash;
        DWORD firstChild;
    };
    struct ValueList {
        const char** items;
        DWORD count;
    };

    // One entry of a long list in the children index: its keyword's string slot and its index.
    struct ChildKey {
        WORD keywordSlot;
        DWORD index;
    };
    using ChildKeys = std::vector<ChildKey>;

    Entry EntryAt(DWORD index) const;
    const char* StringAt(WORD slot) const;
    DWORD FirstChildIndex(const DXDNODE* parent) const;
    bool IsListEntry(DWORD index) const;
    void BuildFeatureIndex();
    // The first top-level "*Feature:" entry of that name, 0 when there is none; under the lock.
    DWORD FindFeatureEntry(const char* name);
    // The entries of a long list starting at `start`, ordered by keyword slot and then by index,
    // so that the children with one keyword are found without walking the list; null for a
    // short list, which is walked. Made under the lock at the first search of the list; the
    // image never changes, so an index stays right while the description lives.
    const ChildKeys* IndexedChildren(DWORD start);
    // Calls visit(index) for each child of the list at `start` whose keyword is `keyword`, in
    // list order, until it returns true. Defined in the .cpp.
    template <class Visit>
    void ForEachChildWithKeyword(DWORD start, const char* keyword, Visit visit);
    // The same for a keyword already turned into its string slot (not 0).
    template <class Visit>
    void ForEachChildWithSlot(DWORD start, WORD slot, Visit visit);
    // The index of the n-th (from 0) child with the keyword, 0 when there is none; unlocked.
    DWORD NthChildWithKeyword(DWORD start, const char* keyword, DWORD n);
    // The string slot of a text, 0 when the image holds no such string. Every distinct string
    // has one slot and the slots are numbered in the strings' byte order, so a keyword is found
    // by a binary search and an entry's keyword matches it exactly when their slots are equal.
    WORD FindSlot(const char* text) const;
    // FindSlot of a keyword, remembered for the few keywords callers ask again and again. A
    // remembered answer is found by the keyword's address and holds only while the text there
    // is still the remembered one: a buffer that now holds another keyword is searched anew, so
    // nothing makes an answer wrong. Used under the lock.
    WORD KeywordSlot(const char* keyword);

    CDxdImage* image_;
    const BYTE* nodes_ = nullptr;
    DWORD nodeCount_ = 0;
    const BYTE* offsets_ = nullptr;
    DWORD slotCount_ = 0;
    const char* pool_ = nullptr;
    DWORD poolSize_ = 0;

    std::map<std::string, ValueList> valueLists_;
    // Feature name -> its entry: the top-level "*Feature:" entries, entered in list order into
    // an open-addressed table by the hash of their name (DxdStringHash, computed from the
    // name). A search probes from its name's place and stops at an empty slot, so of several
    // features of one name it meets the first listed first. Made under the lock at the first
    // search; the image never changes, so it stays right while the description lives.
    struct FeatureSlot {
        WORD hash = 0;
        DWORD index = 0;  // 0: empty
    };
    std::vector<FeatureSlot> featureSlots_;
    bool featureIndexBuilt_ = false;
    // Children index of the long lists searched so far: list start -> its keys.
    std::unordered_map<DWORD, ChildKeys> childKeys_;
    struct KeywordSlotMemo {
        const char* address = nullptr;
        char text[32] = {};
        WORD slot = 0;
    };
    static constexpr size_t kKeywordMemos = 64;
    KeywordSlotMemo keywordSlots_[kKeywordMemos];
    // Whether the pool ends with a NUL, so that every string inside it is terminated.
    bool poolTerminated_ = false;
    // Guards the indexes and lists made at first use; no query calls another while it holds
    // it. A plain mutex: most queries take a few hundred instructions, and entering and
    // leaving the platform's critical section cost more than twice as much as this.
    std::mutex lock_;
};

// Query facade built on the stack over a description it does not own.
class CDXDAccess {
public:
    explicit CDXDAccess(CDeviceDescription_PlugIn* description) : description_(description) {}
    CDXDAccess(const CDXDAccess&) = delete;
    CDXDAccess& operator=(const CDXDAccess&) = delete;

    virtual ~CDXDAccess() = default;
    virtual int EnumChildNodes(const DXDNODE* parent, const char* keyword, std::vector<DXDNODE>& handles);
    virtual int EnumChildNodesList(const DXDNODE* parent, const char* keyword, std::list<DXDNODE>& handles);
    virtual bool GetValues(const DXDNODE* parent, const char* keyword, std::vector<std::string>& values,
                           bool prefix);
    virtual bool GetValuesList(const DXDNODE* parent, const char* keyword, std::list<std::string>& values,
                               bool prefix);
    virtual bool FindChildByValue(const DXDNODE* parent, const char* keyword, const char* value, DXDNODE* found);
    virtual bool FindChild(const DXDNODE* parent, const char* keyword, DWORD n, DXDNODE* found);
    virtual bool GetNodeValue(const DXDNODE* node, std::string& value);
    virtual bool GetChildValue(const DXDNODE* parent, const char* keyword, DWORD n, std::string& value);

    CDeviceDescription_PlugIn* GetDescription() const { return description_; }

private:
    CDeviceDescription_PlugIn* description_;
};

// Lookup cache of one device model: key -> {kind, data block, size}. The cache owns the blocks,
// which must be allocated with new BYTE[] (AllocBlock).
class CDataCache {
public:
    CDataCache() = default;
    CDataCache(const CDataCache&) = delete;
    CDataCache& operator=(const CDataCache&) = delete;

    virtual ~CDataCache();
    virtual bool Lookup(const std::string& key, DWORD* kind, void** data, DWORD* size);
    // Enters or replaces the entry; a replaced block is freed. A null data pointer does nothing.
    virtual void Store(const std::string& key, DWORD kind, void* data, DWORD size);
    void Clear();

    static void* AllocBlock(size_t size) { return new BYTE[size]; }
    static void FreeBlock(void* block) { delete[] static_cast<BYTE*>(block); }

private:
    struct Item {
        DWORD kind;
        void* data;
        DWORD size;
    };
    std::map<std::string, Item> items_;
};

}  // namespace Kwpf
