// The saved-settings tree: which layout items become lines, how a group is named and marked,
// and the rebuild that puts the selected entry's values into the current settings while the
// lines are made.
#include "favorites/favtree.h"

#include <algorithm>
#include <list>
#include <new>
#include <vector>

#include "base/strutil.h"
#include "base/winversion.h"
#include "bindings/docmon.h"
#include "controls/ctrtables.h"
#include "controls/dspinfo.h"
#include "controls/layoutread.h"
#include "description/layoutindex.h"
#include "description/preconfig.h"
#include "dialogs/uicommands.h"
#include "favorites/favnodes.h"
#include "favorites/favoritecache.h"
#include "model/datamgr.h"

namespace Kwpf {

namespace {

// Turns the selected saved entry into tree nodes and puts them in the window. Rebuild writes the
// entry's values into the data manager's current settings, which the whole build then reads as if
// they were live. The tree makes one record for each tab, and a node makes records from its own
// layout. CFavNodeCreator filters both kinds and picks the node class, and Adopt keeps the nodes
// that initialize. InsertInto then fills the window and carries marks from child to parent. The
// order is fixed: back up, write values, create, insert, restore.
bool IsFrameType(int type) {
    return type == kLayoutTypeTab || type == kLayoutTypeDialog || type == kLayoutTypePropSheet ||
           type == kLayoutTypePropPage || type == kLayoutTypeMenu || type == kLayoutTypeTree || type == kLayoutTypeNode;
}

// Both ends of the range count. CollectChildItems drops these items even when they have a feature
// or open a dialog.
bool IsPictureType(int type) { return type >= 20 && type <= 23; }

// Leaves value untouched when it returns false, so a caller's initial string stands as the answer
// for a missing attribute; CreateGenericNode relies on this. Further values in the list are
// ignored.
bool FirstAttribute(IDataMgr* dataMgr, const std::string& feature, const char* attribute, std::string& value) {
    std::vector<std::string> values;
    if (feature.empty() || FAILED(dataMgr->GetFeatureAttributeList(feature, attribute, values)) || values.empty()) {
        return false;
    }
    value = values.front();
    return true;
}

// Keeps a node whose Initialize accepts it; deletes any other.
void Adopt(std::vector<CNodeItem*>& children, CNodeItem_Favorite* node) {
    // Null is an ordinary result here: the creator returns it for excluded records and for failed
    // allocations.
    if (!node) return;
    if (node->Initialize(nullptr)) {
        children.push_back(node);
    } else {
        delete node;
    }
}

}  // namespace

// ---- Node ---------------------------------------------------------------------------------------

CNodeItem_Favorite::CNodeItem_Favorite(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog,
                                       const std::string& name, HWND treeWindow, CFavoriteDataCache* cache)
    : CNodeItem(uiInfo, dataMgr, dialog, name, treeWindow), m_cache(cache) {}

// The pre-configuration object is made on demand by CollectChildItems and belongs to the node. The
// cache is shared with the tree and is not freed here.
CNodeItem_Favorite::~CNodeItem_Favorite() { delete m_preConfig; }

bool CNodeItem_Favorite::IsMarked() { return m_marked; }
void CNodeItem_Favorite::SetMarked(bool marked) { m_marked = marked; }

std::string CNodeItem_Favorite::NodeFeature() {
    std::string feature;
    if (m_name.empty() || !m_dataMgr || !ReadLayout([&] { return m_dataMgr->GetFeature(m_name, feature); })) {
        // A failed read may have left something in the string, so it is emptied: callers take
        // empty to mean that the node has no feature.
        feature.clear();
    }
    return feature;
}

// Works in two steps: the layout gives a list of libraries and a string id, then the string is
// loaded from those libraries. Either step can fail, and both failures look the same to the
// caller.
bool CNodeItem_Favorite::LayoutString(const std::string& attribute, std::u16string& text) {
    if (m_name.empty() || !m_dataMgr) return false;
    std::u16string libraries;
    DWORD id = 0;
    if (!ReadLayout([&] { return m_dataMgr->GetResource(m_name, attribute, libraries, id); })) return false;
    return m_dataMgr->LoadStringFromDlls(libraries, static_cast<UINT>(id), text);
}

// The variant is chosen first, so accelerators are stripped only from the text that will be shown.
std::u16string CNodeItem_Favorite::Titled(const std::u16string& text) {
    return StripAccelerators(SelectTitleVariant(text));
}

// The text is cleared first, so a node with neither string gets an empty line rather than the
// caller's old text. "Name" is read only if "FavoriteName" fails.
void CNodeItem_Favorite::PlainText(std::u16string& text) {
    text.clear();
    std::u16string name;
    if (LayoutString("FavoriteName", name) || LayoutString("Name", name)) text = Titled(name);
}

void CNodeItem_Favorite::GetNodeText(std::u16string& text) { PlainText(text); }

// The title comes back raw; unlike PlainText, this does not pass it through Titled. The node's own
// string wins even when the feature is empty.
bool CNodeItem_Favorite::GetFeatureTitle(const std::string& feature, std::u16string& title) {
    if (LayoutString("FavoriteName", title)) return true;
    return !feature.empty() && m_dataMgr->GetFeatureDisplayNameW(feature, title);
}

bool CNodeItem_Favorite::IsEncryptedFeature(const std::string& feature) {
    std::string security;
    return FirstAttribute(m_dataMgr, feature, "*Security:", security) && security == "Encrypt";
}

bool CNodeItem_Favorite::IsSavedFeature(const std::string& feature) {
    // These four count as saved whatever their attributes say, so they must be tested before the
    // attribute lookups.
    if (feature == "SeparatorLocations" || feature == "MixPageSize" || feature == "Booklet" ||
        feature == "WarningDisplaying") {
        return true;
    }
    std::string value;
    // The mere presence of a keyword map is enough; its value is not looked at. A feature with a
    // map and "*OEMDataType:" TEMPORARY is therefore still saved, because the map is tested first.
    if (FirstAttribute(m_dataMgr, feature, "*GPDKeywordMap:", value) ||
        FirstAttribute(m_dataMgr, feature, "*PPDKeywordMap:", value)) {
        return true;
    }
    // With no keyword map, the data type decides. A feature with none of the three attributes is
    // not saved.
    if (FirstAttribute(m_dataMgr, feature, "*OEMDataType:", value)) return value != "NODATA" && value != "TEMPORARY";
    return false;
}

// Works in two passes: the first reads and filters the layout items into found, the second removes
// duplicates and appends to records. Filtering first matters, because a dropped item must not
// claim a feature or dialog that a later, valid item also has.
void CNodeItem_Favorite::CollectChildItems(std::vector<FavoriteNodeRecord>& records) {
    if (m_name.empty() || !m_dataMgr) return;
    int ownType = 0;
    ReadLayout([&] {
        ownType = static_cast<int>(m_dataMgr->GetLayoutTypeID(m_name));
        return true;
    });
    // On a property sheet the enumerated items are the pages themselves, so each item's name
    // serves as its dialog and no "*Action:" is read.
    const bool sheet = ownType == static_cast<int>(kLayoutTypePropSheet);
    std::list<std::string> names;
    if (!ReadLayout([&] { return m_dataMgr->EnumLayout(m_name, names, !sheet); })) return;
    std::vector<FavoriteNodeRecord> found;
    for (const std::string& name : names) {
        FavoriteNodeRecord record;
        record.name = name;
        ReadLayout([&] {
            record.layoutType = static_cast<int>(m_dataMgr->GetLayoutTypeID(name));
            return true;
        });
        if (!ReadLayout([&] { return m_dataMgr->GetFeature(name, record.feature); })) record.feature.clear();
        if (sheet) {
            record.dialog = name;
        } else if (!record.feature.empty()) {
            std::vector<std::string> action;
            // The target is the second value, hence the size test. The pair "OpenMenu",
            // "MN_SelectWatermark" gives the dialog "MN_SelectWatermark"; other actions leave it
            // empty.
            if (SUCCEEDED(m_dataMgr->GetFeatureAttributeList(record.feature, "*Action:", action)) &&
                action.size() > 1 && (action[0] == "OpenDialog" || action[0] == "OpenMenu")) {
                record.dialog = action[1];
            }
        }
        if (IsPictureType(record.layoutType)) continue;
        // Only a setting that opens nothing can be dropped here. An item without a feature stays
        // as a group, and one that opens a dialog stays even if its own feature is not saved,
        // since the dialog may hold settings that are.
        if (!record.feature.empty() && record.dialog.empty() && !IsSavedFeature(record.feature)) continue;
        found.push_back(record);
    }
    // One line per setting and one group per dialog: the first item in layout order wins.
    std::vector<std::string> seenFeatures, seenDialogs;
    bool scalingSeen = false;
    for (const FavoriteNodeRecord& record : found) {
        // Frame items skip the duplicate test and also do not enter the seen lists, so they never
        // hide a later item.
        if (!IsFrameType(record.layoutType)) {
            const bool featureSeen = !record.feature.empty() && std::find(seenFeatures.begin(), seenFeatures.end(),
                                                                          record.feature) != seenFeatures.end();
            const bool dialogSeen = !record.dialog.empty() &&
                                    std::find(seenDialogs.begin(), seenDialogs.end(), record.dialog) != seenDialogs.end();
            // One match is enough to drop a record, and a dropped record adds nothing to the
            // lists. Given items (F, D), (F, E) and (none, E), the second goes because F was seen,
            // but the third stays because E was never recorded.
            if (featureSeen || dialogSeen) continue;
            if (!record.feature.empty()) seenFeatures.push_back(record.feature);
            if (!record.dialog.empty()) seenDialogs.push_back(record.dialog);
        }
        if (!scalingSeen && record.feature == "IndependentScaling") {
            scalingSeen = true;
            // The pre-configuration file is read only by a node that has such an item: reading
            // it for every node would make a large tree slow to build.
            if (!m_preConfig && m_dataMgr) m_preConfig = new (std::nothrow) CPreConfigInfo(m_dataMgr->GetPrinterHandle());
            // By now the feature is in seenFeatures if the item is not a frame, so hiding it does
            // not let a later non-frame item with the same feature take its place.
            if (!IsPreConfigDisplayShown(m_preConfig, record.feature)) continue;
        }
        records.push_back(record);
    }
}

void CNodeItem_Favorite::CreateChildren() {
    std::vector<FavoriteNodeRecord> records;
    CollectChildItems(records);
    CFavNodeCreator creator(m_uiInfo, m_dataMgr, m_cache);
    for (const FavoriteNodeRecord& record : records) {
        // The null value asks for the whole setting, not for one part or page of it.
        Adopt(m_children, creator.CreateNode(m_hDlg, record, m_treeWindow, nullptr));
    }
}

void CNodeItem_Favorite::InsertInto(HTREEITEM parent) {
    // The base call must come first: the item handle and the children's marks are read after it.
    CNodeItem::InsertInto(parent);
    bool childMarked = false;
    for (CNodeItem* child : m_children) {
        // The child list holds the base type, and only favorite nodes carry a mark; others are
        // passed over.
        auto* node = dynamic_cast<CNodeItem_Favorite*>(child);
        if (node && node->IsMarked()) childMarked = true;
    }
    if (childMarked) {
        // Expanding works only on an item that already has children in the window. Marking this
        // node as well lets its parent do the same, so one marked line opens the whole path above
        // it. The mark is only ever set here, because a rebuild starts with new nodes.
        SendMessageW(m_treeWindow, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(m_treeItem));
        SetMarked(true);
    }
}

// ---- Node creator -------------------------------------------------------------------------------

bool CFavNodeCreator::IsExcluded(const FavoriteNodeRecord& r) {
    if (r.dialog == "DLG_D018_SaveSetting" || r.dialog == "DLG_D019_LoadSetting" || r.dialog == "DLG_D048_EditSetting" ||
        r.dialog == "DLG_D058_SaveSetting" || r.name == "CMB_T003_SelectFavoriteName" || r.name == "TXT_T016_OutputBin") {
        return true;
    }
    // The watermark name comes from the current settings, so the entry's values must have been
    // written before nodes are created.
    if (r.dialog == "MN_SelectWatermark" || r.name == "ND_T014_OpenEditWatermark") {
        std::string watermark;
        if (FAILED(m_dataMgr->GetOptionString("wmName", watermark)) || watermark.empty()) return true;
    }
    if (r.name == "ND_T007_UseDocumentMonitor_Favorite" && r.feature == "UseDocumentMonitor") {
        // The client is opened only to find out whether it can be, and is released at once.
        DocMonHandle client = DocMonInitialize(0);
        if (!client) return true;
        DocMonUninitialize(client);
    }
    if (r.name == "ND_T007_CheckBufferSize_Favorite" && r.feature == "CheckBufferSize" && IsWindowsVistaOrLater()) {
        return true;
    }
    return r.name == "LST_T017_DualColorHue" || r.name == "RBN_T017_DualColorMode" ||
           r.name == "CMB_T011_DualColorHue" || r.name == "RBN_T011_DualColorMode";
}

// The order matters: the filter overrules both factories, and a known kind overrules the generic
// choice. A null from CreateKnownNode is not an error but passes the record on.
CNodeItem_Favorite* CFavNodeCreator::CreateNode(HWND dialog, const FavoriteNodeRecord& record, HWND treeWindow,
                                                const void* value) {
    if (!m_dataMgr || IsExcluded(record)) return nullptr;
    if (CNodeItem_Favorite* node = CreateKnownNode(dialog, record, treeWindow, value)) return node;
    return CreateGenericNode(dialog, record, treeWindow, value);
}

CNodeItem_Favorite* CFavNodeCreator::CreateKnownNode(HWND dialog, const FavoriteNodeRecord& r, HWND tree,
                                                     const void* value) {
    const std::string& f = r.feature;
    const std::string& n = r.name;
    // The argument is a typed null pointer that is never dereferenced; it only tells the lambda
    // which class to create. That class must take the common six constructor arguments.
    auto make = [&](auto* tag) -> CNodeItem_Favorite* {
        using Kind = std::remove_pointer_t<decltype(tag)>;
        return new (std::nothrow) Kind(m_uiInfo, m_dataMgr, dialog, n, tree, m_cache);
    };
    auto any = [](const std::string& text, std::initializer_list<const char*> list) {
        return std::any_of(list.begin(), list.end(), [&](const char* item) { return text == item; });
    };
    const int part = value ? *static_cast<const int*>(value) : 0;
    // Colour and font nodes show one part of a setting, chosen by the number behind value. A null
    // value gives part 0, which is what CreateChildren gets.
    if (f == "wmColor") return new (std::nothrow) CNodeItem_Favorite_Color(m_uiInfo, m_dataMgr, dialog, n, tree, m_cache, part);
    if (f == "wmLogfont") return new (std::nothrow) CNodeItem_Favorite_Font(m_uiInfo, m_dataMgr, dialog, n, tree, m_cache, part);
    if (f == "DelayedPrintTime") return make(static_cast<CNodeItem_Favorite_DelayedPrintTime*>(nullptr));
    if (f == "SeparatorLocations") return make(static_cast<CNodeItem_Favorite_SeparatorLocations*>(nullptr));
    if (f == "OutputPaperSize") return make(static_cast<CNodeItem_Favorite_PickOne*>(nullptr));
    // This must be settled here, since the generic factory would make a plain group of any record
    // with a dialog. Tabs arrive with only a dialog set, so they can match too.
    if (r.dialog == "TAB_T010_SpecialPages" || r.dialog == "DLG_D045_SpecialPages") {
        // The group is named by the dialog; a page's line carries the page.
        return new (std::nothrow) CNodeItem_Favorite_SpecialPages(m_uiInfo, m_dataMgr, dialog, r.dialog, tree, m_cache,
                                                                  static_cast<const CSPElement*>(value));
    }
    if (f == "MixPageSize") return make(static_cast<CNodeItem_Favorite_MixPageSize*>(nullptr));
    // Matches "MarginsEntry1_PaperSize" to "MarginsEntry6_PaperSize": 12 characters, one digit at
    // index 12, then 10 characters from index 13, 23 in all. The length is tested first, so the
    // index is in range. A digit of 7 falls through to the later tests.
    if (f.size() == 23 && f.compare(0, 12, "MarginsEntry") == 0 && f.compare(13, 10, "_PaperSize") == 0 &&
        f[12] >= '1' && f[12] <= '6') {
        return make(static_cast<CNodeItem_Favorite_MarginsEntry*>(nullptr));
    }
    if (n == "ND_D071_Margins_PaperSize") return make(static_cast<CNodeItem_Favorite_MarginsEntryOtherSize*>(nullptr));
    if (any(f, {"ProfileInputImage", "ProfileMonitor"})) return make(static_cast<CNodeItem_Favorite_ProfileName*>(nullptr));
    if (f == "ImageOrder") return make(static_cast<CNodeItem_Favorite_ImageOrder*>(nullptr));
    if (f == "HFFont") return make(static_cast<CNodeItem_Favorite_HFFont*>(nullptr));
    // Naming these features here makes them lists without asking for their "*InputType:".
    if (any(f, {"BodyPaperSize", "FinishingSize", "CoverPaperSize"})) return make(static_cast<CNodeItem_Favorite_PickOne*>(nullptr));
    if (any(f, {"LowDensity_Black", "LowDensity_Cyan", "LowDensity_Magenta", "LowDensity_Yellow", "MiddleDensity_Black",
                "MiddleDensity_Cyan", "MiddleDensity_Magenta", "MiddleDensity_Yellow", "HighDensity_Black",
                "HighDensity_Cyan", "HighDensity_Magenta", "HighDensity_Yellow"})) {
        return make(static_cast<CNodeItem_Favorite_Density*>(nullptr));
    }
    if (any(f, {"FinishingSizeLength", "FinishingSizeWidth"})) {
        return make(static_cast<CNodeItem_Favorite_Number_FinishingSizeLengthAndWidth*>(nullptr));
    }
    // From here on the layout item's name decides, not its feature, so renaming such an item in
    // the layout changes its node class.
    if (any(n, {"ND_D010_StapleInMenu", "ND_D010_SECOND_StapleInMenu"})) {
        return make(static_cast<CNodeItem_Favorite_StapleInMenu_AtMixedSizeSettings*>(nullptr));
    }
    if (any(n, {"ND_D010_PunchHoleInMenu", "ND_D010_SECOND_PunchHoleInMenu"})) {
        return make(static_cast<CNodeItem_Favorite_PunchHoleInMenu_AtMixedSizeSettings*>(nullptr));
    }
    if (any(n, {"RBN_D013_HolePunch", "RBN_D012_2Staple", "RBN_D011_1Staple", "RBN_D033_4Staple"})) {
        return make(static_cast<CNodeItem_Favorite_PunchHolePositionAndStaplePosition*>(nullptr));
    }
    return nullptr;
}

CNodeItem_Favorite* CFavNodeCreator::CreateGenericNode(HWND dialog, const FavoriteNodeRecord& r, HWND tree,
                                                       const void*) {
    // A dialog outranks the item's feature: the item becomes a group, not a value line. The group
    // takes the name in the dialog's "*FavoriteID:", else the dialog's own, and its texts and
    // children are then read under that name.
    if (!r.dialog.empty()) {
        std::string target;
        ReadLayout([&] {
            target = m_dataMgr->GetLayoutAttrID("*FavoriteID:", r.dialog);
            return true;
        });
        if (target.empty()) target = r.dialog;
        return new (std::nothrow) CNodeItem_Favorite(m_uiInfo, m_dataMgr, dialog, target, tree, m_cache);
    }
    if (r.feature.empty()) return new (std::nothrow) CNodeItem_Favorite(m_uiInfo, m_dataMgr, dialog, r.name, tree, m_cache);
    std::string input;
    FirstAttribute(m_dataMgr, r.feature, "*InputType:", input);
    if (input == "Integer") return new (std::nothrow) CNodeItem_Favorite_Number(m_uiInfo, m_dataMgr, dialog, r.name, tree, m_cache);
    if (input == "PickOne") return new (std::nothrow) CNodeItem_Favorite_PickOne(m_uiInfo, m_dataMgr, dialog, r.name, tree, m_cache);
    // Also the fallback for a feature without "*InputType:", as input is then still empty.
    return new (std::nothrow) CNodeItem_Favorite_Text(m_uiInfo, m_dataMgr, dialog, r.name, tree, m_cache);
}

// ---- Tree ---------------------------------------------------------------------------------------

CTreeView_Favorite::~CTreeView_Favorite() = default;

void CTreeView_Favorite::OnInitDialog(CMsgInfo& msg) {
    UpdateTitle();
    Refresh(msg);
}

// Has a side effect: it records the new selection before returning 1, so the caller must rebuild
// then, as the next call will return 0. With nothing selected the name is empty, and it returns 1
// each time.
int CTreeView_Favorite::CheckChanges() {
    std::u16string name;
    const void* entry = nullptr;
    if (m_cache) {
        auto& entries = m_cache->GetEntries();
        // Covers an empty list and a selection past the end: with two entries, index 2 leaves the
        // name empty and the entry null. The entry pointer is only compared later, never followed.
        if (m_cache->GetSelection() < entries.size()) {
            entry = entries[m_cache->GetSelection()];
            name = entries[m_cache->GetSelection()]->storedName;
        }
    }
    // Another entry is rebuilt for even when it shares the stored name (an imported copy beside
    // the entry it was exported from); a rename or a move keeps the entry and the tree.
    if (!m_shownName.empty() && name == m_shownName && entry == m_shownEntry) return 0;
    m_shownName = name;
    m_shownEntry = entry;
    return 1;
}

bool CTreeView_Favorite::Refresh(CMsgInfo&) {
    if (CheckChanges() != 0) Rebuild();
    return false;
}

void CTreeView_Favorite::Rebuild() {
    // Returns before the backup is taken, so there is nothing to restore on this path.
    if (!m_dataMgr || !m_cache) return;
    // The backup must be complete before the first SetOptionW below, or the entry's values would
    // leak into the user's own settings.
    CUICmd_SettingsBackup backup(m_dataMgr);
    backup.Execute();
    for (const std::string& feature : m_cache->GetStore().GetSharedState()) {
        std::u16string value;
        bool usedDefault = false;
        // A feature that cannot be read from the entry keeps its current value during the build.
        // Whether the value was a default makes no difference here.
        if (m_cache->ReadValue(feature, value, usedDefault)) m_dataMgr->SetOptionW(feature, value);
    }
    DeleteChildren();
    // Deleting the root item empties the whole window, so the new nodes do not land beside the old
    // lines.
    SendMessageW(m_treeWindow, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    CreateChildren();
    if (m_children.empty()) ShowByState(kStateHidden, nullptr);
    // Insertion stays ahead of the restore, so anything it reads from the settings is still the
    // entry's.
    for (CNodeItem* child : m_children) child->InsertInto(TVI_ROOT);
    const LRESULT root = SendMessageW(m_treeWindow, TVM_GETNEXTITEM, TVGN_ROOT, 0);
    // Expanding marked branches can scroll the window; this brings the first line back to the top
    // without changing the selection.
    if (root) SendMessageW(m_treeWindow, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, root);
    // The current settings are the sheet's again, whatever the build did.
    backup.Restore();
}

const std::u16string& CTreeView_Favorite::GetTitleText() {
    std::u16string libraries;
    DWORD id = 0;
    std::u16string title;
    if (m_dataMgr && ReadLayout([&] { return m_dataMgr->GetResource(m_name, "Name", libraries, id); })) {
        m_dataMgr->LoadStringFromDlls(libraries, static_cast<UINT>(id), title);
    }
    title = SelectTitleVariant(title);
    std::u16string suffix;
    if (m_titleSuffixId != 0 && m_dataMgr && m_dataMgr->LoadString(static_cast<UINT>(m_titleSuffixId), suffix)) {
        // The suffix is added after the variant is chosen, so it is not taken for part of the
        // variant text. If the title string is missing, the suffix stands alone.
        title += suffix;
    }
    // The result is returned by reference, so it has to live in the control and not in the local
    // string.
    SetText(title);
    return GetText();
}

void CTreeView_Favorite::CreateChildren() {
    std::list<std::string> tabs;
    if (!m_dataMgr || !ReadLayout([&] { return m_dataMgr->EnumTabs("DOCPROP", tabs); })) return;
    CFavNodeCreator creator(m_uiInfo, m_dataMgr, m_cache);
    for (const std::string& tab : tabs) {
        FavoriteNodeRecord record;
        record.layoutType = static_cast<int>(kLayoutTypeTab);
        // Only the dialog is filled in. With name and feature empty, the creator's feature and
        // name tests cannot match, and the tab becomes a special-pages node or a plain group.
        record.dialog = tab;
        Adopt(m_children, creator.CreateNode(m_hDlg, record, m_treeWindow, nullptr));
    }
}

CCtrlBase* MakeFavoriteTreeView(const CtrlTableArgs& a) {
    auto* cache = static_cast<CFavoriteDataCache*>(a.attachedData);
    // The tree cannot work without a cache, so no control is made. The tree keeps the pointer
    // without owning it, so the cache must outlive the tree.
    if (!cache) return nullptr;
    return new (std::nothrow) CTreeView_Favorite(a.uiInfo, a.dataMgr, a.dialog, a.name, cache);
}

}  // namespace Kwpf
