/*
 * Answers queries on a compiled description image: a table of 12-byte nodes, a table of string
 * offsets and a string pool. A list of children is a run of neighbouring nodes that ends at a node
 * without a keyword, and node 0 means "none". Searches turn the keyword into its string slot and
 * compare slot numbers, walking short lists and indexing long ones. The slot memo, the child and
 * feature indexes and the value lists are filled on demand under one mutex. CDXDAccess copies the
 * results into standard containers, and CDataCache separately owns data blocks stored under text
 * keys.
 */
#include "description/description.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "base/globals.h"
#include "description/attributecache.h"
#include "description/dxdimage.h"

namespace Kwpf {

namespace {

// The list every query hands out when nothing matched; its first element is null.
const char* g_emptyValueList[1] = {nullptr};

// Puts the number together from single bytes, lowest first, so the address needs no alignment.
DWORD ReadU32(const BYTE* p) {
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
           (static_cast<DWORD>(p[3]) << 24);
}
WORD ReadU16(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }

bool KeywordMatches(const char* entryKeyword, const char* keyword, size_t keywordLength, bool prefix) {
    if (prefix) {
        return std::strncmp(entryKeyword, keyword, keywordLength) == 0;
    }
    return std::strcmp(entryKeyword, keyword) == 0;
}

// Lists shorter than this are walked: a walk of a few entries costs less than an index.
constexpr DWORD kIndexedListLength = 24;

// The answer of a search for one child: the handle of entry `match`, or E_INVALIDARG when it
// is 0 (nothing matched).
HRESULT AnswerFoundChild(DWORD match, DXDNODE* found) {
    // Index 0 can mean "no match" because the child searches never visit node 0.
    if (match == 0) {
        return E_INVALIDARG;
    }
    found->reserved = nullptr;
    found->index = match;
    return S_OK;
}

bool IsBlankOrLineFeed(char c) { return c == ' ' || c == '\n'; }
bool IsListDelimiter(char c) { return c == '(' || c == ',' || c == ')'; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// CDeviceDescription_PlugIn

CDeviceDescription_PlugIn::CDeviceDescription_PlugIn() = default;
// The attribute cache holds texts of this description: they go with it.
CDeviceDescription_PlugIn::~CDeviceDescription_PlugIn() { CAttributeCache_Singleton::ForgetDescription(this); }

// The base class answers these queries as if the description were empty; a derived class with real
// data overrides them.
HRESULT CDeviceDescription_PlugIn::FindChildren(const DXDNODE*, const char*, std::vector<DXDNODE>&) { return 0; }
DWORD CDeviceDescription_PlugIn::HasChildren(const DXDNODE*) { return 0; }
const char* CDeviceDescription_PlugIn::GetValueAt(DWORD) { return nullptr; }
const char* CDeviceDescription_PlugIn::GetNodeValue(const DXDNODE*) { return nullptr; }

void CDeviceDescription_PlugIn::GetFirstChildValueOfEach(const std::vector<DXDNODE>& parents, const char* keyword,
                                                         std::vector<const char*>& values) {
    // The result runs parallel to the parents: values[i] belongs to parents[i] and stays null when
    // that parent has no such child.
    values.assign(parents.size(), nullptr);
    if (!keyword || !*keyword) {
        return;
    }
    for (size_t i = 0; i < parents.size(); ++i) {
        const char* text = nullptr;
        DWORD size = 0;
        if (SUCCEEDED(GetChildValue(&parents[i], &text, &size, keyword, 0))) {
            values[i] = text;
        }
    }
}

// "(A, B C ,,D)" gives "A", "B C" and "D": blanks inside an item stay, those around it go. Items
// are appended to what the vector holds. Only a null text returns false; an empty one succeeds
// without items.
bool CDeviceDescription_PlugIn::SplitValueList(const char* text, std::vector<std::string>& items) {
    if (!text) {
        return false;
    }
    const std::string value(text);
    const size_t length = value.size();
    size_t i = 0;
    while (i < length) {
        size_t a = i;
        while (a < length && IsBlankOrLineFeed(value[a])) {
            ++a;
        }
        if (a >= length) {
            break;
        }
        size_t c = a;
        while (c < length && !IsListDelimiter(value[c])) {
            ++c;
        }
        // An item is the text between a and the delimiter with blanks and line feeds trimmed;
        // a delimiter right at the start of an item (a leading "(" or two commas in a row)
        // gives no item.
        size_t end = c;
        while (end > a && IsBlankOrLineFeed(value[end - 1])) {
            --end;
        }
        if (end > a) {
            items.push_back(value.substr(a, end - a));
        }
        i = c + 1;
    }
    return true;
}

void CDeviceDescription_PlugIn::SetSourceHash(DWORD hash) { sourceHash_ = hash; }
DWORD CDeviceDescription_PlugIn::GetSourceHash() { return sourceHash_; }

void CDeviceDescription_PlugIn::SetBaseFolder(const std::u16string& descriptionPath) {
    // The folder keeps its trailing backslash, so a file name can be appended directly: "C:\x\y.z"
    // gives "C:\x\". A path without a backslash leaves the earlier folder in place.
    const size_t slash = descriptionPath.rfind(u'\\');
    if (slash != std::u16string::npos) {
        baseFolder_ = descriptionPath.substr(0, slash + 1);
    }
}

std::u16string CDeviceDescription_PlugIn::GetBaseFolder() { return baseFolder_; }

// ---------------------------------------------------------------------------------------------
// CDeviceDescription_PlugIn_bin

CDeviceDescription_PlugIn_bin::CDeviceDescription_PlugIn_bin(CDxdImage* image)
    : image_(image) {
    if (!image_) {
        return;
    }
    const BYTE* header = reinterpret_cast<const BYTE*>(image_->GetHeader());
    if (!header) {
        return;
    }
    // The numbers come from fixed header offsets: the node count at 20, the 16-bit slot count at
    // 24 and the pool size at 28.
    const DWORD nodeCount = ReadU32(header + 20);
    const DWORD slots = ReadU16(header + 24);
    const DWORD poolSize = ReadU32(header + 28);
    nodes_ = reinterpret_cast<const BYTE*>(image_->GetNodeTable());
    offsets_ = reinterpret_cast<const BYTE*>(image_->GetOffsetTable());
    pool_ = reinterpret_cast<const char*>(image_->GetPool());
    // The node and offset tables are needed together. The counts are set only after both were
    // found, since later code reads nodes_ directly after testing no more than index < nodeCount_.
    if (!nodes_ || !offsets_) {
        nodes_ = nullptr;
        offsets_ = nullptr;
        pool_ = nullptr;
        return;
    }
    nodeCount_ = nodeCount;
    slotCount_ = slots;
    poolSize_ = pool_ ? poolSize : 0;
    // If the last pool byte is not NUL, a string near the end could run past the pool; StringAt
    // then answers every slot with the empty string.
    poolTerminated_ = poolSize_ != 0 && pool_[poolSize_ - 1] == '\0';
}

CDeviceDescription_PlugIn_bin::~CDeviceDescription_PlugIn_bin() {
    // Only the pointer arrays are freed here; the texts they point to lie in the image's pool. The
    // shared empty list is never stored in valueLists_, so it is not deleted. The image belongs to
    // this object and goes last.
    for (auto& item : valueLists_) {
        delete[] item.second.items;
    }
    valueLists_.clear();
    delete image_;
}

inline CDeviceDescription_PlugIn_bin::Entry CDeviceDescription_PlugIn_bin::EntryAt(DWORD index) const {
    // An index outside the table gives an entry of zeros, which reads as the end of a list with no
    // children and no value. Nodes are 12 bytes apart, so node 3 starts at byte 36.
    Entry entry{0, 0, 0, 0, 0};
    if (nodes_ && index < nodeCount_) {
        const BYTE* p = nodes_ + static_cast<size_t>(index) * 12;
        entry.keywordSlot = ReadU16(p);
        entry.valueSlot = ReadU16(p + 2);
        entry.keywordHash = ReadU16(p + 4);
        entry.valueHash = ReadU16(p + 6);
        entry.firstChild = ReadU32(p + 8);
    }
    return entry;
}

// The pool string of a slot; slot 0 (no string) and a slot or offset outside the image read as
// the empty string, so that a damaged cache cannot make a query read outside the image. A pool
// that ends with a NUL terminates every string that starts inside it.
const char* CDeviceDescription_PlugIn_bin::StringAt(WORD slot) const {
    if (slot == 0 || slot >= slotCount_ || !poolTerminated_) {
        return "";
    }
    const DWORD offset = ReadU32(offsets_ + static_cast<size_t>(slot) * 4);
    return offset < poolSize_ ? pool_ + offset : "";
}

// A binary search over slots 1 to slotCount_ - 1. It relies on the offset table being sorted in
// strcmp order, and callers that compare slot numbers rely on each keyword having one slot.
// Returns 0, the slot of no string, when the text is not in the image.
WORD CDeviceDescription_PlugIn_bin::FindSlot(const char* text) const {
    DWORD low = 1;
    DWORD high = slotCount_;
    while (low < high) {
        const DWORD middle = low + (high - low) / 2;
        const int order = std::strcmp(StringAt(static_cast<WORD>(middle)), text);
        if (order == 0) {
            return static_cast<WORD>(middle);
        }
        if (order < 0) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return 0;
}

DWORD CDeviceDescription_PlugIn_bin::FirstChildIndex(const DXDNODE* parent) const {
    // A null parent stands for the top level, whose list starts at node 1. A handle with index 0
    // is an empty one and has no children, so a failed search does not turn into a top-level
    // query.
    if (!parent) {
        return 1;
    }
    if (parent->index == 0) {
        return 0;
    }
    return EntryAt(parent->index).firstChild;
}

inline bool CDeviceDescription_PlugIn_bin::IsListEntry(DWORD index) const {
    return index != 0 && index < nodeCount_ && EntryAt(index).keywordSlot != 0;
}

HRESULT CDeviceDescription_PlugIn_bin::FindChildren(const DXDNODE* parent, const char* keyword,
                                                    std::vector<DXDNODE>& handles) {
    // lock_ is a std::mutex and cannot be taken twice by one thread. Public queries take it once
    // and then call only helpers that do not lock, which in turn expect it to be held when they
    // touch the memo or an index.
    const std::lock_guard<std::mutex> scope(lock_);
    if (!keyword) {
        return S_OK;
    }
    ForEachChildWithKeyword(FirstChildIndex(parent), keyword, [&handles](DWORD index) {
        DXDNODE handle;
        handle.index = index;
        handles.push_back(handle);
        // A visitor returns false to go on to the next match and true to end the search.
        return false;
    });
    return S_OK;
}

HRESULT CDeviceDescription_PlugIn_bin::GetChildValues(const DXDNODE* parent, std::vector<std::string>& values,
                                                      const char* keyword, bool prefix) {
    const std::lock_guard<std::mutex> scope(lock_);
    if (!keyword) {
        return S_OK;
    }
    if (!prefix) {
        ForEachChildWithKeyword(FirstChildIndex(parent), keyword, [&](DWORD index) {
            values.emplace_back(StringAt(EntryAt(index).valueSlot));
            return false;
        });
        return S_OK;
    }
    // A prefix may fit several slots, so each entry's keyword text is compared instead of one slot
    // number. An empty prefix fits every entry of the list.
    const size_t length = std::strlen(keyword);
    for (DWORD i = FirstChildIndex(parent); IsListEntry(i); ++i) {
        const Entry entry = EntryAt(i);
        if (KeywordMatches(StringAt(entry.keywordSlot), keyword, length, prefix)) {
            values.emplace_back(StringAt(entry.valueSlot));
        }
    }
    return S_OK;
}

// Returns the number of matches. With a list pointer and at least one match it also hands out a
// new array, closed by a null, that the caller has to keep and free; GetValueList puts it into
// valueLists_. With no match the list pointer is left as it was.
DWORD CDeviceDescription_PlugIn_bin::BuildValueList(const DXDNODE* parent, const char*** list, const char* keyword,
                                                    bool prefix) {
    if (!keyword || !*keyword) {
        return 0;
    }
    const DWORD start = FirstChildIndex(parent);
    if (!prefix) {
        std::vector<DWORD> matches;
        ForEachChildWithKeyword(start, keyword, [&matches](DWORD index) {
            matches.push_back(index);
            return false;
        });
        const DWORD count = static_cast<DWORD>(matches.size());
        if (count == 0 || !list) {
            return count;
        }
        const char** items = new const char*[count + 1];
        for (DWORD n = 0; n < count; ++n) {
            items[n] = StringAt(EntryAt(matches[n]).valueSlot);
        }
        items[count] = nullptr;
        *list = items;
        return count;
    }
    const size_t length = std::strlen(keyword);
    DWORD count = 0;
    for (DWORD i = start; IsListEntry(i); ++i) {
        if (KeywordMatches(StringAt(EntryAt(i).keywordSlot), keyword, length, prefix)) {
            ++count;
        }
    }
    // The first pass only counts, so the array can be allocated at its exact size plus the closing
    // null before the second pass fills it.
    if (count == 0 || !list) {
        return count;
    }
    const char** items = new const char*[count + 1];
    DWORD n = 0;
    for (DWORD i = start; IsListEntry(i); ++i) {
        const Entry entry = EntryAt(i);
        if (KeywordMatches(StringAt(entry.keywordSlot), keyword, length, prefix)) {
            items[n++] = StringAt(entry.valueSlot);
        }
    }
    items[n] = nullptr;
    *list = items;
    return count;
}

HRESULT CDeviceDescription_PlugIn_bin::GetValueList(const DXDNODE* parent, const char*** list, DWORD* count,
                                                    const char* keyword, bool prefix) {
    const std::lock_guard<std::mutex> scope(lock_);
    if (!keyword) {
        return E_FAIL;
    }
    const DWORD start = FirstChildIndex(parent);
    // A walk of the layout asks every node for each kind of child it may have, and most have
    // none: such an empty list (never stored) is told without making the list's key.
    bool any = prefix;
    // The visitor stops at the first match, because only the existence of one matters here. A
    // prefix query skips this test and goes straight to the stored lists.
    if (!any && start != 0) {
        ForEachChildWithKeyword(start, keyword, [&any](DWORD) {
            any = true;
            return true;
        });
    }
    if (start != 0 && any) {
        // The key uses the first child's index, not the parent's: a list starting at node 12 gives
        // "12%%*Option:", and the prefix form of the same query gives "12%%*Option:%%true". The
        // two forms can have different results and must not share an entry.
        std::string key = std::to_string(start) + "%%" + keyword;
        if (prefix) {
            key += "%%true";
        }
        auto cached = valueLists_.find(key);
        if (cached != valueLists_.end()) {
            if (list) {
                *list = cached->second.items;
            }
            if (count) {
                *count = cached->second.count;
            }
            return S_OK;
        }
        const char** items = nullptr;
        const DWORD n = BuildValueList(parent, &items, keyword, prefix);
        if (n != 0 && items) {
            // From here on the map owns the array. Later calls get the same pointer, which stays
            // valid until the description is destroyed, so callers must not free it.
            valueLists_.emplace(key, ValueList{items, n});
            if (list) {
                *list = items;
            }
            if (count) {
                *count = n;
            }
            return S_OK;
        }
    }
    // Reached when there are no children or no match. The caller still gets a list it can walk,
    // with a null as its first element, and the result is S_OK.
    if (list) {
        *list = g_emptyValueList;
    }
    if (count) {
        *count = 0;
    }
    return S_OK;
}

// The "yes" is the index of the first child, so any value other than 0 means there are children. A
// null node asks about the top level and gives 1.
DWORD CDeviceDescription_PlugIn_bin::HasChildren(const DXDNODE* node) { return FirstChildIndex(node); }

// Builds the sorted index of one list on first use and keeps it under the list's first node. It
// covers the whole list, including the entries that ForEachChildWithSlot walks by itself.
const CDeviceDescription_PlugIn_bin::ChildKeys* CDeviceDescription_PlugIn_bin::IndexedChildren(DWORD start) {
    auto known = childKeys_.find(start);
    if (known != childKeys_.end()) {
        return &known->second;
    }
    // The list ends at an entry without a keyword (reading only the keyword slot).
    DWORD end = start;
    while (end < nodeCount_ && ReadU16(nodes_ + static_cast<size_t>(end) * 12) != 0) {
        ++end;
    }
    // The entries come in index order; a stable counting sort by slot, over the slots the list
    // uses, leaves them ordered by slot and then by index.
    const DWORD count = end - start;
    ChildKeys keys(count);
    WORD low = 0xFFFF;
    WORD high = 0;
    for (DWORD i = 0; i < count; ++i) {
        const WORD slot = ReadU16(nodes_ + static_cast<size_t>(start + i) * 12);
        keys[i] = ChildKey{slot, start + i};
        low = std::min(low, slot);
        high = std::max(high, slot);
    }
    // An empty list has to stay out of the sort: low would still be 0xFFFF and high 0, and the
    // size computed from them would be meaningless.
    if (count > 1) {
        // Counts are kept one place to the right, so that the running sum turns first[b] into the
        // start position of slot low + b. Slots 7, 5, 7 at nodes 30, 31, 32 give the counts 0, 1,
        // 0, 2 and the sums 0, 1, 1, 3: slot 5 goes to position 0 and slot 7 to positions 1 and 2,
        // which leaves nodes 31, 30, 32.
        std::vector<DWORD> first(static_cast<size_t>(high - low) + 2, 0);
        for (const ChildKey& key : keys) {
            ++first[key.keywordSlot - low + 1u];
        }
        for (size_t b = 1; b < first.size(); ++b) {
            first[b] += first[b - 1];
        }
        ChildKeys sorted(count);
        for (const ChildKey& key : keys) {
            sorted[first[key.keywordSlot - low]++] = key;
        }
        keys.swap(sorted);
    }
    return &childKeys_.emplace(start, std::move(keys)).first->second;
}

WORD CDeviceDescription_PlugIn_bin::KeywordSlot(const char* keyword) {
    // The keyword's address picks one memo place, which spares the binary search when the same
    // literal is asked for again. The text is compared as well, because a buffer at the same
    // address may hold another keyword by now.
    const uintptr_t address = reinterpret_cast<uintptr_t>(keyword);
    KeywordSlotMemo& memo = keywordSlots_[((address >> 3) ^ (address >> 9)) & (kKeywordMemos - 1)];
    if (memo.address == keyword && std::strcmp(memo.text, keyword) == 0) {
        return memo.slot;
    }
    const WORD slot = FindSlot(keyword);
    const size_t length = std::strlen(keyword);
    // The text must fit together with its NUL. A longer keyword is searched for on each call and
    // leaves the memo place as it was. Slot 0 is remembered too, so an unknown keyword is also
    // answered quickly.
    if (length < sizeof(memo.text)) {
        memo.address = keyword;
        std::memcpy(memo.text, keyword, length + 1);
        memo.slot = slot;
    }
    return slot;
}

template <class Visit>
void CDeviceDescription_PlugIn_bin::ForEachChildWithKeyword(DWORD start, const char* keyword, Visit visit) {
    // An empty list ends here, before any work is spent on finding the keyword's slot.
    if (start == 0 || start >= nodeCount_) {
        return;
    }
    const WORD slot = KeywordSlot(keyword);
    if (slot == 0) {
        return;  // no entry of the image has this keyword
    }
    ForEachChildWithSlot(start, slot, visit);
}

template <class Visit>
void CDeviceDescription_PlugIn_bin::ForEachChildWithSlot(DWORD start, WORD slot, Visit visit) {
    if (start == 0 || start >= nodeCount_) {
        return;
    }
    // The first entries are walked, reading only each entry's keyword slot; the list ends at an
    // entry without a keyword. A list longer than that goes on through its index, from the
    // first entry not walked.
    const DWORD limit = std::min<DWORD>(nodeCount_, start + kIndexedListLength);
    // With a list that starts at node 100, the loop looks at nodes 100 to 123 and the index takes
    // over at 124. Both parts deliver matches in rising node order.
    for (DWORD i = start; i < limit; ++i) {
        const WORD entrySlot = ReadU16(nodes_ + static_cast<size_t>(i) * 12);
        if (entrySlot == 0) {
            return;
        }
        if (entrySlot == slot && visit(i)) {
            return;
        }
    }
    // The walk reached the end of the node table, so there is nothing left to index.
    if (limit == nodeCount_) {
        return;
    }
    const ChildKeys* keys = IndexedChildren(start);
    // Searching for the pair of slot and limit skips the matches the walk has already visited; a
    // search for the slot alone would visit them twice.
    auto key = std::lower_bound(keys->begin(), keys->end(), ChildKey{slot, limit}, [](const ChildKey& a, const ChildKey& b) {
        return a.keywordSlot != b.keywordSlot ? a.keywordSlot < b.keywordSlot : a.index < b.index;
    });
    for (; key != keys->end() && key->keywordSlot == slot; ++key) {
        if (visit(key->index)) {
            return;
        }
    }
}

void CDeviceDescription_PlugIn_bin::BuildFeatureIndex() {
    // The top-level "*Feature:" entries in list order, by one pass over the top-level list.
    std::vector<DWORD> features;
    // When the image has no "*Feature:" keyword the slot is 0 and the loop does not run. The table
    // is still made, with 16 empty places, so every later search ends at its first probe.
    const WORD featureSlot = KeywordSlot("*Feature:");
    for (DWORD i = 1; featureSlot != 0 && i < nodeCount_; ++i) {
        const WORD keyword = ReadU16(nodes_ + static_cast<size_t>(i) * 12);
        if (keyword == 0) {
            break;
        }
        if (keyword == featureSlot) {
            features.push_back(i);
        }
    }
    // At most half full: every search ends at an empty slot after a few probes.
    size_t size = 16;
    // Doubling keeps the size a power of two, which lets hash & mask replace a division. Twenty
    // features need at least 40 places and get 64.
    while (size < features.size() * 2) {
        size *= 2;
    }
    featureSlots_.assign(size, FeatureSlot());
    const size_t mask = size - 1;
    for (const DWORD index : features) {
        const Entry entry = EntryAt(index);
        const WORD hash = entry.valueHash;
        size_t at = hash & mask;
        // Index 0 marks a free place, which works because features are collected from node 1 on.
        // Features are entered in list order and none is removed, so of two with the same name the
        // earlier one is found first.
        while (featureSlots_[at].index != 0) {
            at = (at + 1) & mask;
        }
        featureSlots_[at] = FeatureSlot{hash, index};
    }
    featureIndexBuilt_ = true;
}

DWORD CDeviceDescription_PlugIn_bin::FindFeatureEntry(const char* name) {
    if (!featureIndexBuilt_) {
        BuildFeatureIndex();
    }
    // The table is filled with the hashes stored in the image, so a name is found only if
    // DxdStringHash gives the same number for it. Different names can share a hash, so the text
    // decides.
    const WORD hash = DxdStringHash(name);
    const size_t mask = featureSlots_.size() - 1;
    for (size_t at = hash & mask; featureSlots_[at].index != 0; at = (at + 1) & mask) {
        const FeatureSlot& slot = featureSlots_[at];
        if (slot.hash == hash && std::strcmp(StringAt(EntryAt(slot.index).valueSlot), name) == 0) {
            return slot.index;
        }
    }
    return 0;
}

HRESULT CDeviceDescription_PlugIn_bin::FindChildByValue(const DXDNODE* parent, DXDNODE* found, const char* keyword,
                                                        const char* value) {
    const std::lock_guard<std::mutex> scope(lock_);
    if (!found || !keyword || !value) {
        return E_FAIL;
    }
    if (!*keyword) {
        return E_INVALIDARG;
    }
    // Features are looked up in the top-level index whatever parent is given. A miss here returns
    // E_FAIL, while other keywords return E_INVALIDARG, so callers should test for S_OK and not
    // for a certain error.
    if (std::strcmp(keyword, "*Feature:") == 0) {
        const DWORD index = FindFeatureEntry(value);
        if (index == 0) {
            return E_FAIL;
        }
        found->reserved = nullptr;
        found->index = index;
        return S_OK;
    }
    const WORD valueHash = DxdStringHash(value);
    DWORD match = 0;
    ForEachChildWithKeyword(FirstChildIndex(parent), keyword, [&](DWORD index) {
        const Entry entry = EntryAt(index);
        // Comparing the stored 16-bit hash first avoids most string comparisons; equal hashes
        // still need the text to match.
        if (entry.valueHash != valueHash || std::strcmp(StringAt(entry.valueSlot), value) != 0) {
            return false;
        }
        match = index;
        return true;
    });
    return AnswerFoundChild(match, found);
}

HRESULT CDeviceDescription_PlugIn_bin::FindChild(const DXDNODE* parent, DXDNODE* found, const char* keyword,
                                                 DWORD n) {
    const std::lock_guard<std::mutex> scope(lock_);
    if (!found || !keyword) {
        return E_FAIL;
    }
    if (!*keyword) {
        return E_INVALIDARG;
    }
    return AnswerFoundChild(NthChildWithKeyword(FirstChildIndex(parent), keyword, n), found);
}

DWORD CDeviceDescription_PlugIn_bin::NthChildWithKeyword(DWORD start, const char* keyword, DWORD n) {
    DWORD seen = 0;
    DWORD match = 0;
    ForEachChildWithKeyword(start, keyword, [&](DWORD index) {
        // The count is of matching children only and starts at 0: for 2 the visitor passes over
        // two matches and stops at the third. With fewer matches the result stays 0.
        if (seen++ != n) {
            return false;
        }
        match = index;
        return true;
    });
    return match;
}

// Takes no lock, because GetNodeValueEx and others call it while holding it. An index outside the
// table gives an empty string, not null.
const char* CDeviceDescription_PlugIn_bin::GetValueAt(DWORD index) { return StringAt(EntryAt(index).valueSlot); }

const char* CDeviceDescription_PlugIn_bin::GetNodeValue(const DXDNODE* node) {
    return node ? GetValueAt(node->index) : nullptr;
}

HRESULT CDeviceDescription_PlugIn_bin::GetNodeValueEx(const DXDNODE* node, const char** value, DWORD* size) {
    const std::lock_guard<std::mutex> scope(lock_);
    // A null node still returns S_OK but leaves both outputs untouched, so callers have to preset
    // them. The size includes the closing NUL: "A4" gives 3.
    if (node) {
        const char* text = GetValueAt(node->index);
        if (value) {
            *value = text;
        }
        if (size) {
            *size = static_cast<DWORD>(std::strlen(text) + 1);
        }
    }
    return S_OK;
}

HRESULT CDeviceDescription_PlugIn_bin::GetChildValue(const DXDNODE* parent, const char** value, DWORD* size,
                                                     const char* keyword, DWORD n) {
    const std::lock_guard<std::mutex> scope(lock_);
    // The value pointer is required here and the size is optional. On any failure neither output
    // is written.
    if (!value || !keyword || !*keyword) {
        return E_INVALIDARG;
    }
    // The search and the value read of FindChild and GetNodeValueEx, without taking the lock
    // again for each.
    const DWORD match = NthChildWithKeyword(FirstChildIndex(parent), keyword, n);
    if (match == 0) {
        return E_INVALIDARG;
    }
    *value = GetValueAt(match);
    if (size) {
        *size = static_cast<DWORD>(std::strlen(*value) + 1);
    }
    return S_OK;
}

void CDeviceDescription_PlugIn_bin::GetFirstChildValueOfEach(const std::vector<DXDNODE>& parents,
                                                             const char* keyword, std::vector<const char*>& values) {
    // Does the base class's work under a single lock, where the base version would take it again
    // for every parent.
    const std::lock_guard<std::mutex> scope(lock_);
    values.assign(parents.size(), nullptr);
    if (!keyword || !*keyword) {
        return;
    }
    // The keyword is looked up once for all the lists.
    const WORD slot = KeywordSlot(keyword);
    if (slot == 0) {
        return;  // no entry of the image has this keyword
    }
    for (size_t i = 0; i < parents.size(); ++i) {
        DWORD match = 0;
        ForEachChildWithSlot(FirstChildIndex(&parents[i]), slot, [&match](DWORD index) {
            match = index;
            return true;
        });
        if (match != 0) {
            values[i] = GetValueAt(match);
        }
    }
}

bool CDeviceDescription_PlugIn_bin::GetRoot(DXDNODE* root) {
    // The root handle is node 1, the first top-level entry. It is not checked against the image,
    // so the result is true even for an empty one.
    if (root) {
        root->reserved = nullptr;
        root->index = 1;
    }
    return true;
}

// The child pointer may be null when the caller only wants to know whether there are children. A
// null parent leads to the root handle.
bool CDeviceDescription_PlugIn_bin::GetFirstChild(const DXDNODE* parent, DXDNODE* child) {
    if (!parent) {
        return GetRoot(child);
    }
    if (parent->index == 0) {
        return false;
    }
    const DWORD first = EntryAt(parent->index).firstChild;
    if (first == 0) {
        return false;
    }
    if (child) {
        child->reserved = nullptr;
        child->index = first;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// CDXDAccess

bool CDXDAccess::GetValues(const DXDNODE* parent, const char* keyword, std::vector<std::string>& values,
                           bool prefix) {
    if (!description_) {
        return false;
    }
    const char** list = nullptr;
    DWORD count = 0;
    if (FAILED(description_->GetValueList(parent, &list, &count, keyword, prefix))) {
        return false;
    }
    // The texts are copied, so the caller's strings do not depend on the description's lifetime.
    // They are added behind whatever the vector already holds.
    for (DWORD i = 0; list && i < count && list[i]; ++i) {
        values.emplace_back(list[i]);
    }
    return true;
}

bool CDXDAccess::GetValuesList(const DXDNODE* parent, const char* keyword, std::list<std::string>& values,
                               bool prefix) {
    // Collecting into a separate vector first leaves the caller's list unchanged when the query
    // fails.
    std::vector<std::string> found;
    if (!GetValues(parent, keyword, found, prefix)) {
        return false;
    }
    values.insert(values.end(), found.begin(), found.end());
    return true;
}

int CDXDAccess::EnumChildNodes(const DXDNODE* parent, const char* keyword, std::vector<DXDNODE>& handles) {
    std::vector<std::string> values;
    GetValues(parent, keyword, values, false);
    int appended = 0;
    for (const std::string& value : values) {
        // Each value is searched for again to get its handle, so children with equal values all
        // receive the handle of the first one. A failed search still adds an empty handle, which
        // keeps the handles in step with the values.
        DXDNODE handle;
        if (!FindChildByValue(parent, keyword, value.c_str(), &handle)) {
            handle = DXDNODE();
        }
        handles.push_back(handle);
        ++appended;
    }
    return appended;
}

int CDXDAccess::EnumChildNodesList(const DXDNODE* parent, const char* keyword, std::list<DXDNODE>& handles) {
    std::vector<DXDNODE> found;
    const int appended = EnumChildNodes(parent, keyword, found);
    for (const DXDNODE& handle : found) {
        if (handles.size() >= handles.max_size()) {
            throw std::length_error("list too long");
        }
        handles.push_back(handle);
    }
    return appended;
}

bool CDXDAccess::FindChildByValue(const DXDNODE* parent, const char* keyword, const char* value, DXDNODE* found) {
    return description_ && description_->FindChildByValue(parent, found, keyword, value) == S_OK;
}

bool CDXDAccess::FindChild(const DXDNODE* parent, const char* keyword, DWORD n, DXDNODE* found) {
    return description_ && description_->FindChild(parent, found, keyword, n) == S_OK;
}

bool CDXDAccess::GetNodeValue(const DXDNODE* node, std::string& value) {
    if (!description_) {
        return false;
    }
    const char* text = nullptr;
    DWORD size = 0;
    if (FAILED(description_->GetNodeValueEx(node, &text, &size))) {
        return false;
    }
    // A null node is reported as success without a text, so the caller gets an empty string and
    // true.
    value = text ? text : "";
    return true;
}

bool CDXDAccess::GetChildValue(const DXDNODE* parent, const char* keyword, DWORD n, std::string& value) {
    if (!description_) {
        return false;
    }
    const char* text = nullptr;
    DWORD size = 0;
    if (FAILED(description_->GetChildValue(parent, &text, &size, keyword, n))) {
        return false;
    }
    value = text ? text : "";
    return true;
}

// ---------------------------------------------------------------------------------------------
// CDataCache

CDataCache::~CDataCache() { Clear(); }

// The block handed out still belongs to the cache and is valid only until its key is stored with
// another block or the cache is cleared. Each output may be null when it is not wanted.
bool CDataCache::Lookup(const std::string& key, DWORD* kind, void** data, DWORD* size) {
    auto it = items_.find(key);
    if (it == items_.end()) {
        return false;
    }
    if (kind) {
        *kind = it->second.kind;
    }
    if (data) {
        *data = it->second.data;
    }
    if (size) {
        *size = it->second.size;
    }
    return true;
}

// The cache takes over the block and frees it later with FreeBlock, so it must come from the
// matching allocator and the caller must not free it. A null block is ignored and leaves an
// existing entry in place.
void CDataCache::Store(const std::string& key, DWORD kind, void* data, DWORD size) {
    if (!data) {
        return;
    }
    auto it = items_.find(key);
    if (it != items_.end()) {
        // Storing the same block again only updates its kind and size; freeing it here would leave
        // the entry pointing at released memory.
        if (it->second.data != data) {
            FreeBlock(it->second.data);
        }
        it->second = Item{kind, data, size};
        return;
    }
    items_.emplace(key, Item{kind, data, size});
}

void CDataCache::Clear() {
    // The map holds plain pointers, so emptying it alone would leak the blocks.
    for (auto& item : items_) {
        FreeBlock(item.second.data);
    }
    items_.clear();
}

}  // namespace Kwpf
