/*
 * Indexes a device description's layout items by name and answers questions about them.
 * CLayoutHandler::Init must run first: it creates the access object, the interpreters that point
 * to it, then the records and the nesting tree. A per-item question looks up the record by name,
 * picks the interpreter that claims its row, and reads the description again at the record's node.
 * Feature and attribute lookups may go through switch blocks, which ask the option source for the
 * current setting. The tree is kept apart from the index: it links names below the hierarchy roots
 * and serves the descendant listings.
 */
#include "description/layoutindex.h"

#include <algorithm>
#include <stdexcept>

#include "base/strutil.h"
#include "description/resourceaccess.h"

namespace Kwpf {

namespace {

// The rows of one level are walked in this order wherever the layout is indexed or listed.
constexpr LayoutKeywordRow kLayoutKeywords[kLayoutKeywordRowCount] = {
    {0, 0, "Root"},
    {1, 1, "*Tab:"},
    {2, 1, "*Dialog:"},
    {3, 1, "*PropSheet:"},
    {4, 1, "*PropPage:"},
    {26, 1, "*Menu:"},
    {29, 1, "*Tree:"},
    {26, 2, "*Menu:"},
    {27, 2, "*MenuItem:"},
    {28, 2, "*MenuSeparator:"},
    {29, 2, "*Tree:"},
    {30, 2, "*Node:"},
    {15, 2, "*RadioButtons:"},
    {16, 2, "*RadioButtonsWithGroup:"},
    {6, 2, "*StaticTextWithGroup:"},
    {5, 3, "*StaticText:"},
    {7, 3, "*StaticTextTitle:"},
    {8, 3, "*StaticTextDescription:"},
    {9, 3, "*ComboBox:"},
    {10, 3, "*IconicComboBox:"},
    {11, 3, "*ListBox:"},
    {12, 3, "*EditBox:"},
    {13, 3, "*EditComboBox:"},
    {14, 3, "*PushButton:"},
    {17, 3, "*RadioButton:"},
    {18, 3, "*CheckBox:"},
    {19, 3, "*SpinEditBox:"},
    {20, 3, "*Bitmap:"},
    {21, 3, "*ClickBitmap:"},
    {22, 3, "*Icon:"},
    {23, 3, "*ClickIcon:"},
    {24, 3, "*DateTime:"},
    {25, 3, "*Slider:"},
    {31, 3, "*SubNode:"},
    {32, 3, "*StaticControl:"},
};

const char kRootParentName[] = "Root";
// FindRoots walks these in order, so DOCPROP items come before DEVPROP items in the tree. A root
// added here must also be added to IsHierarchyRoot, or the enumeration calls will reject it.
const char* const kHierarchyRoots[] = {"DOCPROP", "DEVPROP"};

bool IsHierarchyRoot(const std::string& root) { return root == "DOCPROP" || root == "DEVPROP"; }

// Without deeper the level must match exactly; with it, higher level numbers match too. Level 2
// with deeper takes the rows of levels 2 and 3, while level 1 without it takes just the tab,
// dialog, sheet, page, menu and tree rows.
bool RowSelected(const LayoutKeywordRow& row, DWORD level, bool deeper) {
    return row.level == level || (deeper && row.level > level);
}

// The sort has to come first because unique drops only neighbouring duplicates. The whole list is
// treated, including names the caller had in it before the call.
void SortUnique(std::list<std::string>& names) {
    names.sort();
    names.unique();
}

}  // namespace

const LayoutKeywordRow* LayoutKeywordTable() { return kLayoutKeywords; }

// Depth counts real nesting and is independent of the row's level: an edit box directly in a
// top-level dialog has depth 2, although its row has level 3.
CLayoutInfo::CLayoutInfo(const DXDNODE& node, const CLayoutInfo* parent, const LayoutKeywordRow* row,
                         std::string name)
    : node_(node), parent_(parent), row_(row), name_(std::move(name)), depth_(parent ? parent->GetDepth() + 1 : 1) {}

// ---------------------------------------------------------------------------------------------
// CDXDLayoutAccess

int CDXDLayoutAccess::EnumLayoutChildren(const DXDNODE* node, DWORD level, std::list<DXDNODE>& handles,
                                         bool deeper) {
    int appended = 0;
    for (const LayoutKeywordRow& row : kLayoutKeywords) {
        // The level 0 test keeps the "Root" row out even if a caller asks for level 0 or for level
        // 0 and deeper.
        if (row.level == 0 || !RowSelected(row, level, deeper)) {
            continue;
        }
        appended += EnumChildNodesList(node, row.keyword, handles);
    }
    return appended;
}

bool CDXDLayoutAccess::GetLayoutNames(const DXDNODE* node, DWORD level, std::list<std::string>& names, bool deeper,
                                      bool ordered) {
    std::list<std::string> byRow;
    for (const LayoutKeywordRow& row : kLayoutKeywords) {
        if (row.level == 0 || !RowSelected(row, level, deeper)) {
            continue;
        }
        GetValuesList(node, row.keyword, byRow, false);
    }
    // The two orders differ when the file mixes keywords. With an edit box E written before a menu
    // M, the row walk yields M, E because the menu row comes earlier in the table; the ordered
    // form yields E, M.
    if (!ordered) {
        // Splicing moves the collected names behind whatever the caller's list already holds.
        names.splice(names.end(), byRow);
        return true;
    }
    // File order: every keyword's values, kept when they name a layout item of these rows.
    std::list<std::string> all;
    GetValuesList(node, "*", all, true);
    for (const std::string& value : all) {
        if (std::find(byRow.begin(), byRow.end(), value) != byRow.end()) {
            names.push_back(value);
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// CDXDInterpreter

bool CDXDInterpreter::EnumLayout(const CLayoutInfo* record, std::list<std::string>& names, bool ordered) {
    // A dialog's own sheet holds pages, which are items of the first level: its items are they.
    if (record->GetRow()->typeId == kLayoutTypePropSheet) {
        return access_->GetLayoutNames(&record->GetNode(), 1, names, false, ordered);
    }
    // Level 2 with deeper covers groups, menus, trees, nodes and plain controls. Menus and trees
    // have rows at both level 1 and level 2, so they are found here as well as at the top of the
    // description.
    return access_->GetLayoutNames(&record->GetNode(), 2, names, true, ordered);
}

bool CDXDInterpreter::GetResource(const CLayoutInfo* record, const std::string& attribute, std::u16string& library,
                                  DWORD& number) {
    // Cleared before the attribute is checked, so the number is 0 after every false return and
    // also when the attribute is rejected.
    number = 0;
    const char* keyword = nullptr;
    if (attribute == "Resource") {
        keyword = "*Resource:";
    } else if (attribute == "Title") {
        keyword = "*Title:";
    } else if (attribute == "Name") {
        keyword = "*rcNameID:";
    } else if (attribute == "SubResource") {
        keyword = "*SubResource:";
    } else if (attribute == "FavoriteName") {
        keyword = "*FavoriteName:";
    } else {
        throw std::invalid_argument("CDXDInterpreter::GetResource");
    }
    // Resource numbers are fixed per item: switch branches are not consulted here.
    std::string value;
    if (!access_->GetChildValue(&record->GetNode(), keyword, 0, value)) {
        return false;
    }
    return ResolveResDllReference(value, library, number);
}

// Gives the feature bound under the current settings, whereas GetFeatures ignores the settings and
// gathers the candidates from every branch. On false the caller's string is unchanged.
bool CDXDInterpreter::GetFeature(const CLayoutInfo* record, std::string& feature) {
    return GetKeywordValue(record->GetNode(), "*Feature:", feature);
}

// Values are appended and then the whole vector is sorted, so entries the caller passed in are
// sorted and merged too. The result is true even when the item has no feature.
bool CDXDInterpreter::GetFeatures(const CLayoutInfo* record, std::vector<std::string>& features) {
    CollectKeywordValues(record->GetNode(), "*Feature:", features);
    std::sort(features.begin(), features.end());
    features.erase(std::unique(features.begin(), features.end()), features.end());
    return true;
}

// The keyword is passed on as given, so callers supply the full spelling with star and colon, such
// as "*Feature:". An empty result can mean either a missing keyword or an empty value.
std::string CDXDInterpreter::GetAttribute(const std::string& keyword, const CLayoutInfo* record) {
    std::string value;
    if (!GetKeywordValue(record->GetNode(), keyword.c_str(), value)) {
        return std::string();
    }
    return value;
}

// The base class claims no record; each derived interpreter overrides this to say which rows it
// serves.
bool CDXDInterpreter::IsMine(const CLayoutInfo*) const { return false; }

DWORD CDXDInterpreter::GetLevel(const CLayoutInfo* record) const { return record->GetDepth(); }

bool CDXDInterpreter::GetKeywordValue(const DXDNODE& entry, const char* keyword, std::string& value) {
    // Read into a local so that a failed lookup cannot disturb the caller's value.
    std::string found;
    if (access_->GetChildValue(&entry, keyword, 0, found)) {
        value = found;
        return true;
    }
    std::vector<DXDNODE> switches;
    access_->EnumChildNodes(&entry, "*Switch:", switches);
    for (const DXDNODE& switchEntry : switches) {
        DXDNODE branch;
        // The branch is searched with this same method, so switches inside the branch are followed
        // too. If the chosen branch lacks the keyword, the next switch is tried.
        if (SelectSwitchBranch(switchEntry, branch) && GetKeywordValue(branch, keyword, value)) {
            return true;
        }
    }
    return false;
}

bool CDXDInterpreter::CollectKeywordValues(const DXDNODE& entry, const char* keyword,
                                           std::vector<std::string>& values) {
    // The recursion shares one vector, so a direct hit is recognised by growth and not by the
    // vector being non-empty. With 2 values left from an earlier branch and none found here, the
    // size stays 2 and the switches below are still searched.
    const size_t before = values.size();
    access_->GetValues(&entry, keyword, values, false);
    if (values.size() > before) {
        return true;  // direct values hide the switch branches
    }
    std::vector<DXDNODE> switches;
    access_->EnumChildNodes(&entry, "*Switch:", switches);
    for (const DXDNODE& switchEntry : switches) {
        std::vector<DXDNODE> branches;
        // Cases and defaults go into one list because the current option plays no part here. This
        // works without a settings source and lists what any setting could select.
        access_->EnumChildNodes(&switchEntry, "*Case:", branches);
        access_->EnumChildNodes(&switchEntry, "*Default:", branches);
        for (const DXDNODE& branch : branches) {
            CollectKeywordValues(branch, keyword, values);
        }
    }
    return values.size() > before;
}

// The switch's own value names the feature to ask about. For a switch on Duplex with current
// option None, the case with value None is taken, and the default only if there is no such case.
// Without a settings source no branch is selected. The branch is meaningful only when the result
// is true.
bool CDXDInterpreter::SelectSwitchBranch(const DXDNODE& switchEntry, DXDNODE& branch) {
    std::string feature;
    if (settings_ == nullptr || !access_->GetNodeValue(&switchEntry, feature)) {
        return false;
    }
    std::string option;
    if (settings_->GetOptionString(feature, option) != S_OK) {
        return false;  // an unreadable setting selects no branch, not even the default
    }
    if (access_->FindChildByValue(&switchEntry, "*Case:", option.c_str(), &branch)) {
        return true;
    }
    return access_->FindChild(&switchEntry, "*Default:", 0, &branch);
}

// For "x.RESDLL.Main.1205" the marker is found at 2, the option starts at 2 + 7 = 9 and the next
// dot is at 13, which gives option "Main" and number text "1205". Text before the marker is
// ignored.
bool CDXDInterpreter::ResolveResDllReference(const std::string& value, std::u16string& library, DWORD& number) {
    static const std::string kMarker = "RESDLL.";
    const size_t marker = value.find(kMarker);
    if (marker == std::string::npos) {
        return false;
    }
    const size_t optionStart = marker + kMarker.size();
    const size_t dot = value.find('.', optionStart);
    if (dot == std::string::npos) {
        return false;
    }
    const std::string option = value.substr(optionStart, dot - optionStart);
    const std::string numberText = value.substr(dot + 1);

    DXDNODE feature;
    DXDNODE optionEntry;
    // The order matters: the option is looked up below the feature node that the first call fills
    // in.
    if (!access_->FindChildByValue(nullptr, "*Feature:", "RESDLL", &feature) ||
        !access_->FindChildByValue(&feature, "*Option:", option.c_str(), &optionEntry)) {
        return false;
    }
    std::string name;
    // An option without a name leaves the library as the caller had it, and the number is still
    // resolved. The library is set before the digits are parsed, so callers should go by the
    // return value and not by a changed library.
    if (access_->GetChildValue(&optionEntry, "*Name:", 0, name)) {
        library = Utf8ToWString(name);
    }
    // Parsed into a local so that digits that cannot be read leave the number alone; for
    // GetResource that means it stays 0.
    uint32_t parsed = 0;
    if (!ParseUnsignedDecimalA(numberText.c_str(), &parsed)) {
        return false;
    }
    number = parsed;
    return true;
}

// ---------------------------------------------------------------------------------------------
// The three interpreters

bool CRootInterpreter::IsMine(const CLayoutInfo* record) const { return record->GetRow()->typeId == kLayoutTypeRoot; }

// Returns false only when the description has no RESDLL feature. Options without a name are
// skipped, and libraries shared by several options are listed once.
bool CRootInterpreter::EnumResourceDlls(std::list<std::string>& names) {
    DXDNODE feature;
    if (!access_->FindChildByValue(nullptr, "*Feature:", "RESDLL", &feature)) {
        return false;
    }
    std::vector<std::string> options;
    access_->GetValues(&feature, "*Option:", options, false);
    for (const std::string& option : options) {
        DXDNODE entry;
        std::string name;
        if (access_->FindChildByValue(&feature, "*Option:", option.c_str(), &entry) &&
            access_->GetChildValue(&entry, "*Name:", 0, name)) {
            names.push_back(name);
        }
    }
    SortUnique(names);
    return true;
}

bool CRootInterpreter::GetDefaultResourceDll(const std::string& kind, std::u16string& dllList) {
    return GetDefaultResourceDllNameCached(*access_, kind, dllList);
}

// Flattens the first-level items at every depth of one hierarchy into a sorted list without
// duplicates. An unknown root name raises, while a known root that the description lacks returns
// false.
bool CRootInterpreter::EnumTopLevels(const std::string& root, std::list<std::string>& names) {
    if (!IsHierarchyRoot(root)) {
        throw std::invalid_argument("CRootInterpreter::EnumTopLevels");
    }
    DXDNODE hierarchy;
    if (!access_->FindChildByValue(nullptr, "*LayoutHierarchy:", root.c_str(), &hierarchy)) {
        return false;
    }
    std::list<DXDNODE> work;
    access_->EnumLayoutChildren(&hierarchy, 1, work, false);
    // The list grows at its end while it is walked; list iterators stay valid.
    for (auto it = work.begin(); it != work.end(); ++it) {
        const DXDNODE node = *it;
        // Children join the end of the same list, so this loop reaches them later and no recursion
        // is needed.
        access_->EnumLayoutChildren(&node, 1, work, false);
        std::string value;
        access_->GetNodeValue(&node, value);
        names.push_back(value);
    }
    SortUnique(names);
    return true;
}

// Unlike EnumTopLevels, this lists just the tabs directly below the root and neither sorts them
// nor removes duplicates.
bool CRootInterpreter::EnumTabs(const std::string& root, std::list<std::string>& names) {
    if (!IsHierarchyRoot(root)) {
        throw std::invalid_argument("CRootInterpreter::EnumTabs");
    }
    DXDNODE hierarchy;
    if (!access_->FindChildByValue(nullptr, "*LayoutHierarchy:", root.c_str(), &hierarchy)) {
        return false;
    }
    access_->GetValuesList(&hierarchy, "*Tab:", names, false);
    return true;
}

bool CDlgInterpreter::IsMine(const CLayoutInfo* record) const {
    const DWORD type = record->GetRow()->typeId;
    // Relies on the ids of tab, dialog, property sheet and property page being consecutive, 1 to
    // 4. First-level menus (26) and trees (29) fall outside and go to the control interpreter.
    return type >= kLayoutTypeTab && type <= kLayoutTypePropPage;
}

bool CCtrlInterpreter::IsMine(const CLayoutInfo* record) const {
    const LayoutKeywordRow* row = record->GetRow();
    // The type tests are needed for menus and trees at the top of the description, whose rows have
    // level 1; the level tests cover everything else.
    return row->typeId == kLayoutTypeMenu || row->typeId == kLayoutTypeTree || row->level == 2 || row->level == 3;
}

// ---------------------------------------------------------------------------------------------
// CLayoutHandler

CLayoutHandler::CLayoutHandler() = default;

CLayoutHandler::~CLayoutHandler() = default;

// The access object comes first because the interpreters keep a raw pointer to it and both build
// steps read through it. Before this call the index is empty, so lookups by name raise, while the
// calls that go straight to the root interpreter return false.
bool CLayoutHandler::Init(CDeviceDescription_PlugIn* description, ICurrentOptionSource* settings) {
    access_ = std::make_unique<CDXDLayoutAccess>(description);
    root_ = std::make_unique<CRootInterpreter>(access_.get(), settings);
    dialogs_ = std::make_unique<CDlgInterpreter>(access_.get(), settings);
    controls_ = std::make_unique<CCtrlInterpreter>(access_.get(), settings);
    BuildIndex();
    FindRoots();
    return true;
}

void CLayoutHandler::IndexLevel(const DXDNODE* parent, const CLayoutInfo* parentRecord, DWORD level,
                                std::vector<CLayoutInfo*>& work) {
    for (const LayoutKeywordRow& row : kLayoutKeywords) {
        // The match is exact, so a menu gets its level 1 row at the top of the description and its
        // level 2 row below another item.
        if (row.level != level) {
            continue;
        }
        std::vector<DXDNODE> handles;
        access_->EnumChildNodes(parent, row.keyword, handles);
        for (const DXDNODE& handle : handles) {
            std::string name;
            access_->GetNodeValue(&handle, name);
            // Each record is allocated on its own, so its address survives growth of the vector.
            // Parent pointers, the work list and the index all depend on that.
            records_.push_back(std::make_unique<CLayoutInfo>(handle, parentRecord, &row, std::move(name)));
            work.push_back(records_.back().get());
        }
    }
}

void CLayoutHandler::BuildIndex() {
    std::vector<CLayoutInfo*> work;
    IndexLevel(nullptr, nullptr, 1, work);
    // Both walks include the records appended while walking, so nested menus, trees, nodes and
    // groups are reached.
    for (size_t i = 0; i < work.size(); ++i) {
        const DXDNODE node = work[i]->GetNode();
        IndexLevel(&node, work[i], 2, work);
    }
    // Runs after the first walk has finished, so that controls inside menus, trees and groups
    // found there are reached as well.
    for (size_t i = 0; i < work.size(); ++i) {
        const DXDNODE node = work[i]->GetNode();
        IndexLevel(&node, work[i], 3, work);
    }
    // The list holds first-level records, then second-level, then third-level ones. A dialog
    // therefore takes precedence over a control with the same name.
    for (CLayoutInfo* record : work) {
        index_.emplace(record->GetName(), record);  // the first record of a name wins
    }
}

void CLayoutHandler::FindRoots() {
    // A tree that is already filled is kept, since another walk would append each entry again and
    // repeat names in the descendant listings.
    if (!tree_.empty()) {
        return;
    }
    for (const char* root : kHierarchyRoots) {
        DXDNODE hierarchy;
        if (access_->FindChildByValue(nullptr, "*LayoutHierarchy:", root, &hierarchy)) {
            CollectTree(hierarchy, kRootParentName);
        }
    }
}

// Adds each child before its own descendants and returns how many entries were added. For a child
// A holding B and C the tree gains A under the parent, then B and C under A, and the result is 1 +
// 2 = 3.
size_t CLayoutHandler::CollectTree(const DXDNODE& entry, const std::string& parentName) {
    std::list<DXDNODE> children;
    access_->EnumLayoutChildren(&entry, 1, children, false);
    size_t appended = 0;
    for (const DXDNODE& child : children) {
        std::string name;
        access_->GetNodeValue(&child, name);
        tree_.push_back(LayoutTreeEntry{name, parentName});
        appended += 1 + CollectTree(child, name);
    }
    return appended;
}

CDXDInterpreter* CLayoutHandler::GetInterpreter(const std::string& name, const CLayoutInfo** record) {
    auto found = index_.find(name);
    if (found == index_.end()) {
        throw std::invalid_argument("CLayoutHandler::GetInterpreter()");
    }
    *record = found->second;
    // The claims do not overlap for indexed records, so the order here does not affect the choice.
    // Records are made for levels 1 to 3, which the dialog and control interpreters cover between
    // them; a new first-level row type must be added to one of their IsMine tests or its items
    // will raise below.
    CDXDInterpreter* const interpreters[] = {root_.get(), dialogs_.get(), controls_.get()};
    for (CDXDInterpreter* interpreter : interpreters) {
        if (interpreter->IsMine(found->second)) {
            return interpreter;
        }
    }
    throw std::invalid_argument("CLayoutHandler::GetInterpreter()");
}

bool CLayoutHandler::EnumResourceDlls(std::list<std::string>& names) {
    return root_ && root_->EnumResourceDlls(names);
}

bool CLayoutHandler::GetDefaultResourceDll(const std::string& kind, std::u16string& dllList) {
    return root_ && root_->GetDefaultResourceDll(kind, dllList);
}

bool CLayoutHandler::EnumTopLevels(const std::string& root, std::list<std::string>& names) {
    if (!root_) {
        return false;
    }
    return root_->EnumTopLevels(root, names);
}

bool CLayoutHandler::EnumTabs(const std::string& root, std::list<std::string>& names) {
    if (!root_) {
        return false;
    }
    return root_->EnumTabs(root, names);
}

// Reads the tree and not the index, so a name with nothing below it adds no names and still gives
// true, even if it is unknown. Passing "Root" lists both hierarchies. Without unique the
// depth-first order and repeated names are kept.
bool CLayoutHandler::EnumLayoutUnique(const std::string& name, std::list<std::string>& names, bool unique) {
    EnumLayoutDescendants(name, names);
    if (unique) {
        SortUnique(names);
    }
    return true;
}

bool CLayoutHandler::EnumLayout(const std::string& name, std::list<std::string>& names, bool ordered) {
    const CLayoutInfo* record = nullptr;
    CDXDInterpreter* interpreter = GetInterpreter(name, &record);
    return interpreter->EnumLayout(record, names, ordered);
}

// An unknown item name or attribute raises; false means that the item has no such entry or that
// its reference could not be resolved.
bool CLayoutHandler::GetResource(const std::string& name, const std::string& attribute, std::u16string& library,
                                 DWORD& number) {
    const CLayoutInfo* record = nullptr;
    CDXDInterpreter* interpreter = GetInterpreter(name, &record);
    return interpreter->GetResource(record, attribute, library, number);
}

bool CLayoutHandler::GetFeature(const std::string& name, std::string& feature) {
    const CLayoutInfo* record = nullptr;
    CDXDInterpreter* interpreter = GetInterpreter(name, &record);
    return interpreter->GetFeature(record, feature);
}

bool CLayoutHandler::GetFeatures(const std::string& name, std::vector<std::string>& features) {
    const CLayoutInfo* record = nullptr;
    CDXDInterpreter* interpreter = GetInterpreter(name, &record);
    return interpreter->GetFeatures(record, features);
}

// Answered from the index alone, since the type id is stored in the record's row and no
// interpreter is needed.
DWORD CLayoutHandler::GetLayoutTypeID(const std::string& name) {
    auto found = index_.find(name);
    if (found == index_.end()) {
        throw std::invalid_argument("CLayoutHandler::GetLayoutTypeID()");
    }
    return found->second->GetRow()->typeId;
}

std::string CLayoutHandler::GetLayoutAttrID(const std::string& keyword, const std::string& name) {
    const CLayoutInfo* record = nullptr;
    CDXDInterpreter* interpreter = GetInterpreter(name, &record);
    return interpreter->GetAttribute(keyword, record);
}

// This is the nesting depth, 1 for an item at the top of the description, and not the level column
// of the keyword table.
DWORD CLayoutHandler::GetLayoutLevel(const std::string& name) {
    const CLayoutInfo* record = nullptr;
    CDXDInterpreter* interpreter = GetInterpreter(name, &record);
    return interpreter->GetLevel(record);
}

bool CLayoutHandler::EnumLayoutDescendants(const std::string& name, std::list<std::string>& names) {
    std::vector<std::string> expanding;
    AppendDescendants(name, names, expanding);
    return true;
}

// The expanding list is the current path, not a set of visited names: a name may recur under
// different parents, and only a return to a name on the path raises. With B below A and A below B,
// expanding A appends B, then A, and then raises, leaving both names in the list.
void CLayoutHandler::AppendDescendants(const std::string& name, std::list<std::string>& names,
                                       std::vector<std::string>& expanding) {
    // A hierarchy that leads back to a name being expanded (an item nested below an item of
    // its own name, or a longer loop) would repeat without end.
    if (std::find(expanding.begin(), expanding.end(), name) != expanding.end()) {
        throw std::invalid_argument("CLayoutHandler::EnumLayoutDescendants: layout item \"" + name +
                                    "\" is nested below itself");
    }
    expanding.push_back(name);
    for (const LayoutTreeEntry& entry : tree_) {
        // Links are matched by name, so entries from both hierarchies combine. If X holds Y under
        // each root, the tree has two Y entries with parent X, and expanding X lists Y twice.
        if (entry.parentName == name) {
            names.push_back(entry.name);
            AppendDescendants(entry.name, names, expanding);
        }
    }
    // Taken off the path again so that a sibling branch may contain the same name.
    expanding.pop_back();
}

}  // namespace Kwpf
