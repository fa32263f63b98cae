// The tree tab: OPTITEMs from the layout's tree, the library's callbacks, refresh and defaults.
#include "treetabs/dsptreetab.h"

#include <cstdlib>

#include "base/localetext.h"
#include "base/strutil.h"
#include "base/winversion.h"
#include "constraints/csthandler.h"
#include "model/cstresult.h"
#include "controls/menu.h"
#include "dialogs/dspcreator.h"
#include "dialogs/dspdlg.h"
#include "dialogs/uicommands.h"
#include "model/customization.h"
#include "model/datamgr.h"
#include "model/settingrules.h"
#include "uihost/plugmodule.h"
#include "uihost/uiinfo.h"

namespace Kwpf {

namespace {

// FindTreeLayout looks for the tree type among a tab's children, AddNode turns only the node type
// into an item unless forced, and CreateItemData takes a first child of the sub-node type as the
// extension of its parent's item.
constexpr DWORD kLayoutTree = 29;
constexpr DWORD kLayoutNode = 30;
constexpr DWORD kLayoutSubNode = 31;
constexpr ULONG_PTR kIconHeader = 64077;
constexpr ULONG_PTR kIconOption = 64072;
constexpr ULONG_PTR kIconNotAllow = 64002;
constexpr UINT kIconMarked = 28709;  // of the "Layout" resource library

// Turns an exception from the data manager into false, so that none escapes into the property
// sheet library that called us. Variables the lambda captures keep whatever they held when it
// threw, so callers give them a usable value first; a lambda that merely fetches a value returns
// true just to satisfy the bool result.
template <typename F>
bool Try(F f) {
    try {
        return f();
    } catch (...) {
        return false;
    }
}

// The match is exact and case-sensitive. UpdateItems treats any other value, an empty one
// included, as an unchecked box.
bool IsOnValue(const std::string& value) { return value == "On" || value == "True"; }

}  // namespace

// Without a data manager the tab gets no constraint handler here and Setup returns at once,
// leaving the item list empty. SetCstHandler can put another handler in place later.
CDspTreeTab::CDspTreeTab(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, const std::string& name, int mayChange)
    : CDspBase(uiInfo, dataMgr, name, mayChange) {
    if (dataMgr) m_cstHandler = dataMgr->GetCstHandler();
}

CDspTreeTab::~CDspTreeTab() {
    // The button subclass may sit on every button of the page: each one still alive gets its own
    // procedure back, so that none keeps calling into this tab once it is gone.
    if (m_pageSubclass && m_pageSubclass->GetWindow()) {
        // EnumChildWindows also visits nested children, so buttons deeper in the page are reached.
        // The lambda captures nothing, as a Win32 callback requires, and gets the subclass through
        // the LPARAM instead.
        EnumChildWindows(
            m_pageSubclass->GetWindow(),
            [](HWND child, LPARAM subclass) -> BOOL {
                reinterpret_cast<CButtonSubClass*>(subclass)->DetachFrom(child);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&m_buttonSubclass));
    }
    // This comes after the enumeration above, which still needs the page window from the subclass.
    if (m_pageSubclass) m_pageSubclass->Detach();
    m_pageSubclass.reset();
    m_treeViewSubclass.Detach();
    m_buttonSubclass.Detach();
    for (OPTITEM& item : m_items) FreeItem(item);
    m_items.clear();
}

// Releases what AddNode or AddFeatureItems hung on an item and clears those pointers. Names and
// option texts are not freed here: they point into the TreeItemData or into m_texts. Once the data
// is deleted, pName points at nothing valid, so the item must not be shown again.
void CDspTreeTab::FreeItem(OPTITEM& item) {
    if (item.pOptType) {
        delete[] item.pOptType->pOptParam;
        delete item.pOptType;
        item.pOptType = nullptr;
    }
    // pExtPush and pExtChkBox share one union member in OPTITEM, so this flag is the sole record
    // of which type was allocated. Whoever sets pExtPush must set the flag with it, or the wrong
    // type is deleted here. Deleting a null extension does nothing.
    if (item.Flags & OPTIF_EXT_IS_EXTPUSH) {
        delete item.pExtPush;
    } else {
        delete item.pExtChkBox;
    }
    item.pExtChkBox = nullptr;
    delete DataOf(item);
    item.UserData = 0;
}

// Looks up the "Name" resource of a layout item, which gives the libraries and a string id, then
// loads that string. If the lookup fails or throws, the text stays empty and callers use it as it
// is.
std::u16string CDspTreeTab::LayoutNameText(const std::string& item) {
    std::u16string text;
    Try([&] {
        std::u16string libraries;
        DWORD id = 0;
        return m_dataMgr->GetResource(item, "Name", libraries, id) &&
               m_dataMgr->LoadStringFromDlls(libraries, static_cast<UINT>(id), text);
    });
    return text;
}

// ---- Building ---------------------------------------------------------------------------------

void CDspTreeTab::Setup() {
    // The order matters: FindTreeLayout sets m_treeName, which the root name and BuildTree use,
    // and the settings are loaded before BuildTree because it ends in UpdateItems, which reads the
    // current values into the items.
    if (!m_dataMgr) return;
    FindTreeLayout();
    m_tabTitle = LayoutNameText(m_name);
    m_callerName.clear();
    m_rootName = LayoutNameText(m_treeName);
    m_dataMgr->LoadSettings(m_dataMgr->GetPrinterHandle(), 0, false, true);
    BuildTree();
}

// Takes the first child of the tab that is a tree. A child whose type lookup throws keeps type 0
// and is passed over. On failure m_treeName is left as it was, so a name given earlier through
// SetTreeName still counts.
bool CDspTreeTab::FindTreeLayout() {
    std::list<std::string> children;
    if (!Try([&] { return m_dataMgr->EnumLayout(m_name, children, false); })) return false;
    for (const std::string& child : children) {
        DWORD type = 0;
        Try([&] {
            type = m_dataMgr->GetLayoutTypeID(child);
            return true;
        });
        if (type == kLayoutTree) {
            m_treeName = child;
            return true;
        }
    }
    return false;
}

// Items are added in layout order, and the states and selections are filled in once at the end,
// when the whole list exists. An empty tree name leaves the tab without items.
void CDspTreeTab::BuildTree() {
    if (m_treeName.empty()) return;
    std::list<std::string> children;
    Try([&] { return m_dataMgr->EnumLayout(m_treeName, children, true); });
    for (const std::string& child : children) AddNode(child, false);
    UpdateItems();
}

// Allocates the record behind an item's UserData; FreeItem deletes it. A node with a feature takes
// its title and options from that feature, and a node without one becomes a heading titled by its
// own layout name.
TreeItemData* CDspTreeTab::CreateItemData(const std::string& node) {
    auto* data = new TreeItemData;
    std::string feature;
    if (Try([&] { return m_dataMgr->GetFeature(node, feature); }) && !feature.empty()) {
        data->feature = feature;
        std::u16string title;
        m_dataMgr->GetFeatureDisplayNameW(feature, title);
        data->title = SelectTextVariant(node, StripAccelerators(title));
        m_dataMgr->EnumOptions(feature, data->options, 0);
        std::list<std::string> children;
        Try([&] { return m_dataMgr->EnumLayout(node, children, false); });
        // Only the first child is examined for an extension. A sub-node placed further down in the
        // layout is not picked up here.
        if (!children.empty()) {
            DWORD type = 0;
            Try([&] {
                type = m_dataMgr->GetLayoutTypeID(children.front());
                return true;
            });
            std::string sub;
            if (type == kLayoutSubNode && Try([&] { return m_dataMgr->GetFeature(children.front(), sub); })) {
                data->subFeature = sub;
                m_dataMgr->GetFeatureDisplayNameW(sub, data->subTitle);
            }
        }
    } else {
        data->title = LayoutNameText(node);
    }
    return data;
}

// Adds the node and then, depth first, its children. A false result means the node was left out
// together with its whole subtree, because it is not of the node type and not forced, or because
// its feature is not in the known list.
bool CDspTreeTab::AddNode(const std::string& node, bool force) {
    DWORD type = 0;
    Try([&] {
        type = m_dataMgr->GetLayoutTypeID(node);
        return true;
    });
    if (!force && type != kLayoutNode) return false;
    OPTITEM item{};
    item.cbSize = sizeof(OPTITEM);
    DWORD level = 0;
    Try([&] {
        level = m_dataMgr->GetLayoutLevel(node);
        return true;
    });
    // Layout levels count from the tab downwards while item levels start at 0 for the top of the
    // tree: a node at layout level 2 gets 0, one at level 3 gets 1. Levels 0 and 1 are held at 0
    // so that the subtraction cannot wrap.
    item.Level = static_cast<BYTE>(level >= 2 ? level - 2 : 0);
    item.Flags = OPTIF_CALLBACK;
    TreeItemData* data = CreateItemData(node);
    // The data lives on the heap, so pName, which points into its title, stays valid when the
    // OPTITEM is copied into m_items or when that vector grows. The title must not be changed
    // while the item is in use.
    item.UserData = reinterpret_cast<ULONG_PTR>(data);
    item.pName = const_cast<LPWSTR>(data->title.c_str());
    bool childForce = force;
    if (data->feature.empty()) {
        // An item without an option type is a heading, and the library reads Sel as the icon to
        // show beside it.
        item.Sel = static_cast<LONG>(kIconHeader);
    } else {
        std::list<std::string> all;
        m_dataMgr->EnumFeaturesList(all);
        // An empty feature list counts as "everything is known", so a description that lists
        // nothing does not empty the tree. With a non-empty list, a feature missing from it drops
        // the node.
        bool known = all.empty();
        for (const std::string& f : all) known = known || f == data->feature;
        if (!known) {
            delete data;
            return false;
        }
        // This can be null when the input type is none of the three that CreateOptType handles.
        // The item is still added, but OnSelChanged and SyncItemSelection then pass it by.
        item.pOptType = CreateOptType(data->feature);
        if (!data->subFeature.empty()) {
            // A sub-feature with an action becomes a button beside the item, and one without
            // becomes a check box. If the main feature is locked, no button is made; instead
            // childForce lets the children through, so the sub-node, which AddNode would otherwise
            // refuse for its type, gets an item of its own.
            std::vector<std::string> action;
            m_dataMgr->GetFeatureAttributeList(data->subFeature, "*Action:", action);
            if (!action.empty()) {
                CCustomizeInfo customize(m_dataMgr->GetDeviceModelMgr());
                if (customize.IsLocked(data->feature.c_str())) {
                    childForce = true;
                } else {
                    item.pExtPush = CreateExtPush(*data);
                    item.Flags |= OPTIF_EXT_IS_EXTPUSH;
                }
            } else {
                item.pExtChkBox = CreateExtCheckBox(*data);
            }
        }
    }
    // The parent goes in before its children because the library builds the hierarchy from the
    // order of the items and their Level.
    AddItem(item);
    std::list<std::string> children;
    Try([&] { return m_dataMgr->EnumLayout(node, children, true); });
    // The result is ignored on purpose: a child that is refused does not keep its siblings out.
    for (const std::string& child : children) AddNode(child, childForce);
    return true;
}

// Picks the builder by the feature's input type and returns a block that the item owns and
// FreeItem releases. The up-down builder is virtual, so a derived tab can supply its own, for
// instance with a units text.
POPTTYPE CDspTreeTab::CreateOptType(const std::string& feature) {
    switch (m_dataMgr->GetFeatureInputTypeOf(feature)) {
    case TVOT_UDARROW: return CreateUpDownOptType(feature);
    case TVOT_COMBOBOX: return CreateListOptType(feature);
    case TVOT_PUSHBUTTON: return CreatePushButtonOptType(feature);
    default: return nullptr;
    }
}

// Entry i of the parameters belongs to option i. OnSelChanged relies on this when it uses Sel as
// an index into data->options, which is enumerated with the same arguments, and SyncItemSelection
// when it writes GetOptionIndexOf into Sel. Sorting or filtering here alone would make the list
// select the wrong option. A feature without options gets no control.
POPTTYPE CDspTreeTab::CreateListOptType(const std::string& feature) {
    std::vector<std::string> options;
    m_dataMgr->EnumOptions(feature, options, 0);
    if (options.empty()) return nullptr;
    auto* type = new OPTTYPE{};
    type->cbSize = sizeof(OPTTYPE);
    type->Type = TVOT_COMBOBOX;
    type->Count = static_cast<WORD>(options.size());
    type->pOptParam = new OPTPARAM[options.size()]{};
    for (size_t i = 0; i < options.size(); ++i) {
        std::u16string name;
        if (!m_dataMgr->GetOptionDisplayNameW(feature, options[i], name)) name = Utf8ToWString(options[i]);
        // pData points at the stored string, not at the local one, so entries of m_texts must
        // neither move nor be dropped while the items exist.
        m_texts.push_back(name);
        type->pOptParam[i].cbSize = sizeof(OPTPARAM);
        type->pOptParam[i].pData = const_cast<LPWSTR>(m_texts.back().c_str());
        type->pOptParam[i].IconID = kIconOption;
    }
    return type;
}

// For an up-down control the library reads the lower limit from IconID and the upper one from
// lParam of the second parameter. With "*MinValue:" 1 and "*MaxValue:" 999 these become 1 and 999.
// A missing or non-numeric attribute gives 0. The first parameter is the place for the units text,
// left null here.
POPTTYPE CDspTreeTab::CreateUpDownOptType(const std::string& feature) {
    auto* type = new OPTTYPE{};
    type->cbSize = sizeof(OPTTYPE);
    type->Type = TVOT_UDARROW;
    type->Count = 2;
    type->pOptParam = new OPTPARAM[2]{};
    type->pOptParam[0].cbSize = sizeof(OPTPARAM);
    type->pOptParam[1].cbSize = sizeof(OPTPARAM);
    std::vector<std::string> low;
    std::vector<std::string> high;
    m_dataMgr->GetFeatureAttributeList(feature, "*MinValue:", low);
    m_dataMgr->GetFeatureAttributeList(feature, "*MaxValue:", high);
    type->pOptParam[1].IconID = static_cast<ULONG_PTR>(low.empty() ? 0 : std::strtol(low.front().c_str(), nullptr, 10));
    type->pOptParam[1].lParam = high.empty() ? 0 : std::strtol(high.front().c_str(), nullptr, 10);
    return type;
}

// The button carries the same callback as the sheet, so a press reaches OnPushButton, which finds
// the feature through the item's UserData. The feature name is therefore not needed here.
POPTTYPE CDspTreeTab::CreatePushButtonOptType(const std::string&) {
    auto* type = new OPTTYPE{};
    type->cbSize = sizeof(OPTTYPE);
    type->Type = TVOT_PUSHBUTTON;
    type->Count = 1;
    type->pOptParam = new OPTPARAM[1]{};
    type->pOptParam[0].cbSize = sizeof(OPTPARAM);
    type->pOptParam[0].Style = 1;
    type->pOptParam[0].pData = reinterpret_cast<LPWSTR>(&CDspTreeTab::CompstuiCallback);
    return type;
}

// The titles point into the item's TreeItemData, so the data must outlive the box; FreeItem keeps
// to this by deleting the extension first. The separator has no such owner and is stored in
// m_texts.
PEXTCHKBOX CDspTreeTab::CreateExtCheckBox(const TreeItemData& data) {
    auto* box = new EXTCHKBOX{};
    box->cbSize = sizeof(EXTCHKBOX);
    box->pTitle = const_cast<LPWSTR>(data.subTitle.c_str());
    box->pCheckedName = const_cast<LPWSTR>(data.subTitle.c_str());
    std::u16string separator;
    m_dataMgr->LoadString(64710, separator);
    m_texts.push_back(separator);
    box->pSeparator = const_cast<LPWSTR>(m_texts.back().c_str());
    return box;
}

// The title is borrowed from the TreeItemData as in CreateExtCheckBox. The caller must also set
// OPTIF_EXT_IS_EXTPUSH on the item.
PEXTPUSH CDspTreeTab::CreateExtPush(const TreeItemData& data) {
    auto* push = new EXTPUSH{};
    push->cbSize = sizeof(EXTPUSH);
    push->pTitle = const_cast<LPWSTR>(data.subTitle.c_str());
    return push;
}

// Walks the layout below the item depth first and appends each feature it meets, so one placed
// twice appears twice. A failed enumeration simply ends that branch. There is no guard against
// cycles: the layout must be a real tree.
void CDspTreeTab::CollectLayoutFeatures(const std::string& item, std::list<std::string>& features) {
    std::list<std::string> children;
    Try([&] { return m_dataMgr->EnumLayout(item, children, false); });
    for (const std::string& child : children) {
        std::string feature;
        if (Try([&] { return m_dataMgr->GetFeature(child, feature); }) && !feature.empty()) features.push_back(feature);
        CollectLayoutFeatures(child, features);
    }
}

// Whether the sheet keeps what a person chooses for the feature: a store that keeps values holds
// it (the private DEVMODE, the document-properties file, the printer's data), or the core keeps it
// (a keyword map). A feature kept nowhere, or only while a sheet is open ("TEMPORARY": the sheet's
// own state, the working values of its dialogs; "NODATA"), is no setting: offered in the list, a
// choice would be shown and then lost. The printing preferences keep no printer-wide setting
// (printer data), which the printer properties keep.
bool CDspTreeTab::IsKeptBySheet(const std::string& feature, int kind) {
    // A keyword map settles the matter before the store is looked at, so a mapped feature counts
    // as kept whatever its "*OEMDataType:" says.
    std::vector<std::string> store, coreMap;
    if (m_dataMgr->GetFeatureAttributeList(feature, "*PPDKeywordMap:", coreMap) == S_OK ||
        m_dataMgr->GetFeatureAttributeList(feature, "*GPDKeywordMap:", coreMap) == S_OK) {
        return true;
    }
    if (m_dataMgr->GetFeatureAttributeList(feature, "*OEMDataType:", store) != S_OK || store.empty()) return false;
    const std::string& where = store.front();
    if (where == "PRINTERDATA" || where == "EXTERNAL_PRINTERDATA") return kind != 1;
    // Store names not listed here count as not kept. A new kind of store has to be added here
    // before its features can appear in the list.
    return where == "OEMDM_MUST" || where == "OEMDM" || where == "EXTERNAL";
}

// Gathers the features placed anywhere under the sheet's top levels, then goes through all
// features and keeps those that are not placed, belong to this kind of sheet and are kept by it.
// Without a uiInfo the kind is taken as 1, the "DOCPROP" one.
void CDspTreeTab::CollectUnplacedFeatures(std::list<std::string>& features) {
    const int kind = m_uiInfo ? m_uiInfo->GetSheetKind() : 1;
    std::list<std::string> tops;
    Try([&] { return m_dataMgr->EnumTopLevels(kind == 1 ? "DOCPROP" : "DEVPROP", tops); });
    std::list<std::string> placed;
    for (const std::string& top : tops) CollectLayoutFeatures(top, placed);
    std::list<std::string> all;
    m_dataMgr->EnumFeaturesList(all);
    for (const std::string& feature : all) {
        bool isPlaced = false;
        for (const std::string& p : placed) isPlaced = isPlaced || p == feature;
        if (isPlaced || m_dataMgr->GetFeatureTypeOf(feature) != static_cast<DWORD>(kind)) continue;
        if (!IsKeptBySheet(feature, kind)) continue;
        features.push_back(feature);
    }
}

// Adds features that have no layout node of their own, which is why the level comes from a fixed
// node. One is subtracted where AddNode subtracts two, so the items sit one step below that node:
// if its layout level is 2, its own item is at 0 and these are at 1. If the lookup throws, they go
// in at level 0.
void CDspTreeTab::AddFeatureItems(const std::list<std::string>& features) {
    DWORD level = 1;
    Try([&] {
        level = m_dataMgr->GetLayoutLevel("ND_T007_Detail");
        return true;
    });
    for (const std::string& feature : features) {
        // Only settings a person can read and set: one the description gives no name is the
        // driver's own (it would read "unknown"); one without a choice of options or a number to
        // give has nothing to set.
        std::u16string name;
        if (!m_dataMgr->GetFeatureDisplayNameW(feature, name) || name.empty() || name == u"unknown") continue;
        // The type is made before anything else is allocated, so a feature without a usable
        // control can be skipped with nothing to release.
        POPTTYPE type = CreateOptType(feature);
        if (!type) continue;
        OPTITEM item{};
        item.cbSize = sizeof(OPTITEM);
        item.Level = static_cast<BYTE>(level >= 1 ? level - 1 : 0);
        item.Flags = OPTIF_CALLBACK;
        auto* data = new TreeItemData;
        data->feature = feature;
        // Its display name; of a name with variants for the controls that show it, the first.
        data->title = SelectTextVariant(std::string(), name);
        m_dataMgr->EnumOptions(feature, data->options, 0);
        item.UserData = reinterpret_cast<ULONG_PTR>(data);
        item.pName = const_cast<LPWSTR>(data->title.c_str());
        item.pOptType = type;
        AddItem(item);
    }
}

// The OPTITEM is copied, but what it points to is not: from here on the list owns those blocks,
// and the destructor frees them. The vector may reallocate, so references from GetItems do not
// outlast a further AddItem.
void CDspTreeTab::AddItem(const OPTITEM& item) { m_items.push_back(item); }
std::vector<OPTITEM>& CDspTreeTab::GetItems() { return m_items; }
const std::string& CDspTreeTab::GetTreeName() { return m_treeName; }
void CDspTreeTab::SetTreeName(const std::string& name) { m_treeName = name; }
void CDspTreeTab::SetRootName(const std::u16string& name) { m_rootName = name; }
void CDspTreeTab::SetCstHandler(ICstHandler* handler) { m_cstHandler = handler; }
CButtonSubClass* CDspTreeTab::GetButtonSubclass() { return &m_buttonSubclass; }
CTreeTabSubClass* CDspTreeTab::GetPageSubclass() { return m_pageSubclass.get(); }
CTreeViewSubClass* CDspTreeTab::GetTreeViewSubclass() { return &m_treeViewSubclass; }
// Takes ownership of the subclass; the one held before is deleted.
void CDspTreeTab::SetPageSubclass(CTreeTabSubClass* subclass) { m_pageSubclass.reset(subclass); }

// ---- The page -----------------------------------------------------------------------------------

int CDspTreeTab::Create() {
    // The sheet and page structures are members, so the pointers handed to the library remain
    // valid after this call for as long as the tab exists. Setup has to run first, since the
    // title, the root name and the items are read here.
    m_sheet = COMPROPSHEETUI{};
    m_sheet.cbSize = sizeof(COMPROPSHEETUI);
    m_sheet.Flags = CPSUIF_UPDATE_PERMISSION | CPSUIF_ABOUT_CALLBACK;
    m_sheet.hInstCaller = GetPlugInModule();
    m_sheet.pCallerName = const_cast<LPWSTR>(m_callerName.c_str());
    // CompstuiCallback casts this value straight back to CDspTreeTab*, so it must be set from a
    // pointer of that exact type, as it is here.
    m_sheet.UserData = reinterpret_cast<ULONG_PTR>(this);
    m_sheet.pfnCallBack = &CDspTreeTab::CompstuiCallback;
    // The library works directly on the vector's storage. Adding an item after this point could
    // move the storage and leave the library with a stale pointer.
    m_sheet.pOptItem = m_items.empty() ? nullptr : m_items.data();
    m_sheet.cOptItem = static_cast<WORD>(m_items.size());
    m_page = DLGPAGE{};
    m_page.cbSize = sizeof(DLGPAGE);
    m_page.pTabName = const_cast<LPWSTR>(m_tabTitle.c_str());
    m_page.DlgTemplateID = DLG_PAGE_TREEVIEW;
    m_sheet.pDlgPage = &m_page;
    m_sheet.cDlgPage = 1;
    m_sheet.IconID = 64062;
    m_sheet.pOptItemName = const_cast<LPWSTR>(m_rootName.c_str());
    m_sheet.CallerVersion = 0x100;
    m_sheet.OptItemVersion = 0x100;
    // The handle stays 0 when there is no sheet to add the page to.
    LONG_PTR handle = 0;
    if (m_uiInfo && m_uiInfo->HasParam() && m_uiInfo->GetComPropSheetCallback()) {
        LONG pages = 0;
        handle = m_uiInfo->GetComPropSheetCallback()(m_uiInfo->GetComPropSheet(), CPSFUNC_ADD_PCOMPROPSHEETUIW,
                                                      reinterpret_cast<LPARAM>(&m_sheet),
                                                      reinterpret_cast<LPARAM>(&pages));
    }
    // The full-width handle is kept for OnApplyNow, which names the page by it; the return value
    // is cut down to an int.
    SetPageHandle(handle);
    return static_cast<int>(handle);
}

// Stretches the tree over the page, repeating its left and top margins on the right and bottom and
// leaving bottomReserve free below. With a client area of 400 by 300, a tree at (7, 7) and a
// reserve of 30, it becomes 386 wide and 300 - 14 - 30 = 256 high. On a page without a border the
// position does not change, so repeated calls give the same result.
void CDspTreeTab::PlaceTreeView(HWND page, HWND tree, int bottomReserve) {
    RECT r{};
    RECT p{};
    RECT c{};
    GetWindowRect(tree, &r);
    GetWindowRect(page, &p);
    GetClientRect(page, &c);
    const int x = r.left - p.left;
    const int y = r.top - p.top;
    MoveWindow(tree, x, y, c.right - 2 * x, c.bottom - 2 * y - bottomReserve, TRUE);
}

// Searches the direct children only and returns null when no tree view is among them, which
// OnSetActive checks for.
HWND CDspTreeTab::FindTreeView(HWND page) {
    for (HWND child = GetWindow(page, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        WCHAR name[64] = {};
        GetClassNameW(child, name, 64);
        if (std::u16string(name) == u"SysTreeView32") return child;
    }
    return nullptr;
}

// The library calls a plain function, so the tab is recovered from UserData. Everything after this
// goes through virtual handlers that derived tabs can replace.
LONG CALLBACK CDspTreeTab::CompstuiCallback(PCPSUICBPARAM param) {
    auto* tab = param ? reinterpret_cast<CDspTreeTab*>(param->UserData) : nullptr;
    return tab ? tab->OnCompstuiCallback(param) : 0;
}

LONG CDspTreeTab::OnCompstuiCallback(PCPSUICBPARAM param) {
    switch (param->Reason) {
    case CPSUICB_REASON_SEL_CHANGED: return OnSelChanged(param);
    case CPSUICB_REASON_PUSHBUTTON: return OnPushButton(param);
    case CPSUICB_REASON_ECB_CHANGED: return OnEcbChanged(param);
    case CPSUICB_REASON_EXTPUSH: return OnExtPush(param);
    case CPSUICB_REASON_APPLYNOW: return OnApplyNow(param);
    case CPSUICB_REASON_OPTITEM_SETFOCUS: return OnItemSetFocus(param);
    case CPSUICB_REASON_SETACTIVE:
        InitializeOnOpen(true, FindTreeView(param->hDlg));
        return OnSetActive(param);
    default: return CPSUICB_ACTION_NONE;
    }
}

// Runs on each activation: the page subclass is created just the first time, while the tree view
// is set up and placed again. The result tells the library whether it has to redraw items flagged
// OPTIF_CHANGED.
LONG CDspTreeTab::OnSetActive(PCPSUICBPARAM param) {
    HWND page = param->hDlg;
    if (!m_pageSubclass) SetPageSubclass(CreatePageSubclass(page));
    HWND tree = FindTreeView(page);
    if (tree) {
        SetupTreeView(tree);
        PlaceTreeView(page, tree, 0);
    }
    return UpdateItems() ? CPSUICB_ACTION_OPTIF_CHANGED : CPSUICB_ACTION_NONE;
}

void CDspTreeTab::SetupTreeView(HWND tree) {
    std::u16string help;
    if (m_uiInfo) m_uiInfo->GetHelpFilePath(help);
    std::string topic;
    Try([&] {
        topic = m_dataMgr->GetLayoutAttrID("*HelpTopic:", m_name);
        return true;
    });
    auto* menu = new CContextMenu(m_uiInfo, m_dataMgr, tree, "MN_AdvancedContextMenu", 1, topic);
    menu->Build();
    // HTML Help addresses a topic as file::topic, so "a.chm" and "b.htm" give "a.chm::b.htm".
    // Without a topic the path remains the plain file.
    if (!topic.empty()) help += u"::" + Utf8ToWString(topic);
    // Help path and menu are handed over before Attach, so the subclass has both from the first
    // message it receives.
    m_treeViewSubclass.SetHelpPath(help);
    m_treeViewSubclass.SetContextMenu(menu);
    m_treeViewSubclass.Attach(tree);
}

// ---- Callbacks ------------------------------------------------------------------------------

std::string CDspTreeTab::DialogOfAction(const std::vector<std::string>& action) {
    // An action is a list whose first word is the verb and whose second is the dialog's name.
    // Other verbs, or a missing name, give an empty string, which callers read as "no dialog".
    if (action.size() >= 2 && action[0] == "OpenDialog") return action[1];
    return std::string();
}

// Creates the dialog, runs it through its command and destroys it on return. The result is 0 if
// the dialog could not be created, which callers comparing with IDOK treat like a cancel. Two
// dialogs have command classes of their own; the rest share the general one.
INT_PTR CDspTreeTab::OpenDialog(const std::string& dialog, HWND parent) {
    std::unique_ptr<CDspDlg> display(CDspCreator::CreateDlg(m_uiInfo, m_dataMgr, m_mayChange, dialog));
    if (!display) return 0;
    display->SetParentWindow(parent);
    if (dialog == "DLG_D027_EMailJobConfirmation") {
        CUICmd_OpenDlg_EmailJobConfirmation command(display.get(), m_dataMgr);
        return static_cast<INT_PTR>(command.Execute());
    }
    if (dialog == "DLG_D075_EnterURL") {
        CUICmd_OpenDlg_SpecifyURL command(display.get(), m_dataMgr);
        return static_cast<INT_PTR>(command.Execute());
    }
    CUICmd_OpenDlg command(display.get(), m_dataMgr);
    return static_cast<INT_PTR>(command.Execute());
}

// Turns the new selection into an option value, asks the data manager to apply it, and then brings
// the item in line with what is really stored. Headings, items without a control and selections
// outside the option list are ignored.
LONG CDspTreeTab::OnSelChanged(PCPSUICBPARAM param) {
    OPTITEM* item = param->pCurItem;
    TreeItemData* data = item ? DataOf(*item) : nullptr;
    if (!data || data->feature.empty() || !item->pOptType) return CPSUICB_ACTION_NONE;
    std::string value;
    // An up-down item holds the number itself, so Sel 12 becomes "12"; in a list Sel is an index,
    // so Sel 2 becomes the third option.
    if (item->pOptType->Type == TVOT_UDARROW) {
        value = std::to_string(item->Sel);
    } else if (item->Sel >= 0 && static_cast<size_t>(item->Sel) < data->options.size()) {
        value = data->options[static_cast<size_t>(item->Sel)];
    } else {
        return CPSUICB_ACTION_NONE;
    }
    bool applied = m_dataMgr->ChangeOptionDefault(data->feature, value, m_cstHandler, param->hDlg);
    if (applied) {
        std::vector<std::string> action;
        m_dataMgr->GetOptionAttributeList(data->feature, value, "*Action:", action);
        const std::string dialog = DialogOfAction(action);
        // The dialog opens after the value has been applied, and the refresh follows it, so that
        // values changed inside the dialog show up as well. Cancelling the dialog does not undo
        // the option.
        if (!dialog.empty()) OpenDialog(dialog, param->hDlg);
        UpdateItems();
    }
    // If the change was refused, the store still has the old value. With option 1 stored and 3
    // picked, Sel goes back to 1 here, and the library must redraw even though nothing was
    // applied.
    bool reverted = SyncItemSelection(*item);
    return (applied || reverted) ? CPSUICB_ACTION_OPTIF_CHANGED : CPSUICB_ACTION_NONE;
}

// Copies the stored value into Sel and returns true just when the two differed. A failed read
// leaves the selection alone, and push buttons have no value to show.
bool CDspTreeTab::SyncItemSelection(OPTITEM& item) {
    TreeItemData* data = DataOf(item);
    if (!data || data->feature.empty() || !item.pOptType) return false;
    LONG current = item.Sel;
    if (item.pOptType->Type == TVOT_UDARROW) {
        int value = 0;
        if (m_dataMgr->GetOptionInt(data->feature, value) != S_OK) return false;
        current = value;
    } else if (item.pOptType->Type == TVOT_COMBOBOX) {
        std::string option;
        if (m_dataMgr->GetOptionString(data->feature, option) != S_OK) return false;
        current = static_cast<LONG>(m_dataMgr->GetOptionIndexOf(data->feature, option));
    } else {
        return false;
    }
    if (current == item.Sel) return false;
    item.Sel = current;
    item.Flags |= OPTIF_CHANGED;
    return true;
}

LONG CDspTreeTab::OnEcbChanged(PCPSUICBPARAM param) {
    OPTITEM* item = param->pCurItem;
    TreeItemData* data = item ? DataOf(*item) : nullptr;
    if (!data || data->subFeature.empty()) return CPSUICB_ACTION_NONE;
    // The library has already toggled the flag when this is called, so it gives the new state, not
    // the old one.
    const bool checked = (item->Flags & OPTIF_ECB_CHECKED) != 0;
    std::list<std::string> options;
    m_dataMgr->EnumOptionsList(data->subFeature, options, 0);
    std::string chosen;
    for (const std::string& option : options) {
        if (checked ? IsOnValue(option) : (option == "Off" || option == "False")) chosen = option;
    }
    // A sub-feature without an option of the wanted spelling ends here too, with nothing written.
    if (chosen.empty() || m_dataMgr->SetOptionString(data->subFeature, chosen) != S_OK) return CPSUICB_ACTION_NONE;
    UpdateItems();
    return CPSUICB_ACTION_OPTIF_CHANGED;
}

LONG CDspTreeTab::OnExtPush(PCPSUICBPARAM param) {
    OPTITEM* item = param->pCurItem;
    TreeItemData* data = item ? DataOf(*item) : nullptr;
    if (!data || data->subFeature.empty()) return CPSUICB_ACTION_NONE;
    std::vector<std::string> action;
    m_dataMgr->GetFeatureAttributeList(data->subFeature, "*Action:", action);
    const std::string dialog = DialogOfAction(action);
    if (!dialog.empty() && OpenDialog(dialog, param->hDlg) == IDOK) {
        // The sheet does not learn by itself that a dialog changed a setting; this message marks
        // the page as changed, which enables Apply.
        SendMessageW(GetParent(param->hDlg), PSM_CHANGED, reinterpret_cast<WPARAM>(param->hDlg), 0);
    }
    return CPSUICB_ACTION_NONE;
}

LONG CDspTreeTab::OnPushButton(PCPSUICBPARAM param) {
    OPTITEM* item = param->pCurItem;
    TreeItemData* data = item ? DataOf(*item) : nullptr;
    if (!data) return CPSUICB_ACTION_NONE;
    // "Help" and "Defaults" are handled by name before the action lookup, so an action given for
    // them in the description has no effect here.
    if (data->feature == "Help") {
        std::u16string help;
        std::string topic;
        Try([&] {
            topic = m_dataMgr->GetLayoutAttrID("*HelpTopic:", m_name);
            return true;
        });
        if (m_uiInfo && m_uiInfo->GetHelpFilePath(help) && !topic.empty()) {
            help += u"::" + Utf8ToWString(topic);
            HtmlHelpW(GetDesktopWindow(), help.c_str(), HH_DISPLAY_TOPIC, 0);
        }
        return CPSUICB_ACTION_NONE;
    }
    if (data->feature == "Defaults") return RestoreDefaults() ? CPSUICB_ACTION_OPTIF_CHANGED : CPSUICB_ACTION_NONE;
    std::vector<std::string> action;
    m_dataMgr->GetFeatureAttributeList(data->feature, "*Action:", action);
    const std::string dialog = DialogOfAction(action);
    if (dialog.empty() || OpenDialog(dialog, param->hDlg) != IDOK) return CPSUICB_ACTION_NONE;
    HWND sheet = GetParent(param->hDlg);
    // If items changed, the message is posted, so the sheet handles it after this callback has
    // returned. Otherwise there is nothing to redraw and it is sent at once. Both ways the page is
    // marked as changed, because the dialog was confirmed with OK.
    if (UpdateItems()) {
        PostMessageW(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(param->hDlg), 0);
        return CPSUICB_ACTION_OPTIF_CHANGED;
    }
    SendMessageW(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(param->hDlg), 0);
    return CPSUICB_ACTION_NONE;
}

LONG CDspTreeTab::OnItemSetFocus(PCPSUICBPARAM param) {
    OPTITEM* item = param->pCurItem;
    TreeItemData* data = item ? DataOf(*item) : nullptr;
    if (!data || !item->pOptType || item->pOptType->Type != TVOT_PUSHBUTTON) return CPSUICB_ACTION_NONE;
    // These two buttons keep their text without the suffix. For the others a suffix that cannot be
    // loaded leaves the text as it was.
    if (data->feature == "OpenVersions" || data->feature == "Defaults") return CPSUICB_ACTION_NONE;
    std::u16string suffix;
    if (m_dataMgr->LoadString(4, suffix)) m_buttonSubclass.SetText(m_buttonSubclass.GetText() + suffix);
    return CPSUICB_ACTION_NONE;
}

LONG CDspTreeTab::OnApplyNow(PCPSUICBPARAM) {
    // Without permission to change settings nothing is reported to the sheet and nothing is
    // applied.
    if (!m_uiInfo || !m_uiInfo->CanChangeSettings()) return CPSUICB_ACTION_NONE;
    if (m_uiInfo->HasParam()) {
        PFNCOMPROPSHEET callback = m_uiInfo->GetComPropSheetCallback();
        // Reports CPSUI_OK as the result for this page. If there is no callback or it answers -1,
        // the sheet is told not to apply and stays open. Without sheet parameters there is nobody
        // to report to, and the step is skipped.
        if (!callback || callback(m_uiInfo->GetComPropSheet(), CPSFUNC_SET_RESULT,
                                  static_cast<LPARAM>(GetPageHandle()), CPSUI_OK) == -1) {
            return CPSUICB_ACTION_NO_APPLY_EXIT;
        }
    }
    UpdateItems();
    return CPSUICB_ACTION_ITEMS_APPLIED;
}

// ---- Refresh ----------------------------------------------------------------------------------

bool CDspTreeTab::UpdateItems() {
    // The states must be recomputed first, because the loop below reads them one feature at a time
    // through GetFeatureState.
    if (m_cstHandler) m_cstHandler->RefreshFeatureStates();
    bool changed = false;
    for (OPTITEM& item : m_items) {
        // The call stands on the left of || so that it runs for each item. Written the other way
        // round, the first change would short-circuit the updates of the items after it.
        changed = UpdateItemState(item) || changed;
        TreeItemData* data = DataOf(item);
        if (!data) continue;
        changed = SyncItemSelection(item) || changed;
        // pExtChkBox shares its storage with pExtPush, so items with an extension button pass
        // through here as well and get their disabled or hidden state from UpdateExtensionState.
        if (item.pExtChkBox && !data->subFeature.empty()) {
            std::string value;
            m_dataMgr->GetOptionString(data->subFeature, value);
            const bool on = IsOnValue(value);
            if (on && !(item.Flags & OPTIF_ECB_CHECKED)) {
                item.Flags |= OPTIF_ECB_CHECKED | OPTIF_CHANGED;
                changed = true;
            } else if (!on && (item.Flags & OPTIF_ECB_CHECKED)) {
                item.Flags = (item.Flags & ~static_cast<DWORD>(OPTIF_ECB_CHECKED)) | OPTIF_CHANGED;
                changed = true;
            }
            changed = UpdateExtensionState(item) || changed;
        }
    }
    return changed;
}

// Applies the constraint state to the item's flags: 9 disables, 10 hides, 0 lifts both, and other
// values leave the flags alone. Headings, and tabs without a handler, count as 0. The result
// reports a difference in the disabled and hidden flags only, not in option marks.
bool CDspTreeTab::UpdateItemState(OPTITEM& item) {
    const DWORD before = item.Flags & (OPTIF_DISABLED | OPTIF_HIDE);
    TreeItemData* data = DataOf(item);
    int kind = 0;
    if (data && !data->feature.empty() && m_cstHandler) kind = m_cstHandler->GetFeatureState(data->feature);
    DWORD flags = item.Flags;
    if (data) {
        if (kind == 9 && !(flags & OPTIF_DISABLED)) flags |= OPTIF_DISABLED | OPTIF_CHANGED;
        if (kind == 10 && !(flags & OPTIF_HIDE)) flags |= OPTIF_HIDE | OPTIF_CHANGED;
        if (kind == 0 && (flags & (OPTIF_DISABLED | OPTIF_HIDE))) {
            flags = (flags & ~static_cast<DWORD>(OPTIF_DISABLED | OPTIF_HIDE)) | OPTIF_CHANGED;
        }
        if (item.pOptType && item.pOptType->Type == TVOT_COMBOBOX && !data->feature.empty()) {
            // UpdateOptionMarks works on the item itself, so the flags are written back before the
            // call and read again after it. Lists are flagged as changed on each refresh, since
            // option icons may differ even when the item's own flags do not.
            item.Flags = flags;
            UpdateOptionMarks(item);
            flags = item.Flags | OPTIF_CHANGED;
        }
    }
    // This has to follow the state handling above. In a read-only sheet state 0 first clears
    // OPTIF_DISABLED and this sets it again; as the comparison with the earlier flags comes last,
    // such an item is not reported as changed.
    if (m_uiInfo && !m_uiInfo->CanChangeSettings() && item.pOptType) {
        flags |= GetRestrictedFlags(data ? data->feature : std::string(), kind, item.pOptType);
    }
    item.Flags = flags;
    return (item.Flags & (OPTIF_DISABLED | OPTIF_HIDE)) != before;
}

// Gives the flags to add when settings may not be changed. States from 8 up add nothing. Help and
// buttons that open a dialog stay usable, so their content can still be viewed; other controls are
// disabled, including "Defaults" unless its action opens a dialog.
DWORD CDspTreeTab::GetRestrictedFlags(const std::string& feature, int kind, const OPTTYPE* type) {
    if (kind >= 8) return 0;
    if (!type || type->Type != TVOT_PUSHBUTTON || feature.empty()) return OPTIF_DISABLED;
    if (feature == "Help") return 0;
    std::vector<std::string> action;
    m_dataMgr->GetFeatureAttributeList(feature, "*Action:", action);
    if (!action.empty() && action[0] == "OpenDialog") return 0;
    return OPTIF_DISABLED;
}

// Does for the extension what UpdateItemState does for the item, with the same state numbers. True
// means that the state was one of the three handled here, so it can be returned even when the
// flags already had that value.
bool CDspTreeTab::UpdateExtensionState(OPTITEM& item) {
    TreeItemData* data = DataOf(item);
    if (!data || data->subFeature.empty() || !m_cstHandler) return false;
    const int kind = m_cstHandler->GetFeatureState(data->subFeature);
    if (kind == 9) {
        item.Flags |= OPTIF_EXT_DISABLED | OPTIF_CHANGED;
    } else if (kind == 10) {
        item.Flags |= OPTIF_EXT_HIDE | OPTIF_CHANGED;
    } else if (kind == 0) {
        item.Flags = (item.Flags & ~static_cast<DWORD>(OPTIF_EXT_DISABLED | OPTIF_EXT_HIDE)) | OPTIF_CHANGED;
    } else {
        return false;
    }
    return true;
}

// Rebuilds the icon and flags of each list entry from the constraint records, matching them by
// option name. If several records name the same option, the last one decides the flags, because
// each match clears them first.
void CDspTreeTab::UpdateOptionMarks(OPTITEM& item) {
    TreeItemData* data = DataOf(item);
    if (!data || !item.pOptType || !m_cstHandler) return;
    CCstOptionsInfo constrained;
    m_cstHandler->GetConstrainedOptions(0, 0, data->feature, constrained);
    for (WORD i = 0; i < item.pOptType->Count; ++i) {
        OPTPARAM& option = item.pOptType->pOptParam[i];
        option.IconID = kIconOption;
        bool marked = false;
        for (const CstOptionRecord& record : constrained.GetList()) {
            if (i >= data->options.size() || record.option != data->options[i]) continue;
            // Clearing drops an icon-handle flag left from an earlier refresh; otherwise a plain
            // icon number set below would be read as a handle.
            option.Flags = 0;
            switch (record.kind) {
            case 2:
            case 3:
                // With warnings switched off the option stays unmarked and is treated below like
                // an unconstrained one.
                if (IsWarningDisplayOn(m_dataMgr->GetDeviceModelMgr())) {
                    SetWarningIcon(option);
                    marked = true;
                }
                break;
            case 4: SetWarningIcon(option); marked = true; break;
            case 5:
                option.Flags |= OPTPF_ICONID_AS_HICON;
                option.IconID = LoadLayoutIcon(kIconMarked);
                marked = true;
                break;
            case 6: option.IconID = kIconNotAllow; marked = true; break;
            case 9: option.Flags |= OPTPF_DISABLED; marked = true; break;
            case 10: option.Flags |= OPTPF_HIDE; marked = true; break;
            default: break;
            }
        }
        // Clears the low four bits, which include the hidden, disabled and icon-handle flags, so a
        // mark from an earlier refresh does not linger once its constraint is gone. The icon was
        // already reset at the top of the loop.
        if (!marked) option.Flags &= 0xF0;
    }
}

ULONG_PTR CDspTreeTab::LoadLayoutIcon(UINT id) {
    std::u16string libraries;
    if (!m_dataMgr->GetResourceSection("Layout", libraries)) return 0;
    HMODULE module = m_dataMgr->FindResourceModule(libraries, id, MAKEINTRESOURCEW(14));
    // LR_SHARED leaves ownership with the system: the handle must not be destroyed, and repeated
    // refreshes do not pile up icons.
    return reinterpret_cast<ULONG_PTR>(
        LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_ICON, 0, 0, LR_SHARED | LR_DEFAULTSIZE));
}

void CDspTreeTab::SetWarningIcon(OPTPARAM& param) {
    // Marked as an icon handle, the option never keeps the library's icon number.
    param.Flags |= OPTPF_ICONID_AS_HICON;
    param.IconID = LoadLayoutIcon(IsWindowsVersionOrLater(6, 0) ? 7018 : 7019);
}

// Resets the features shown in this tab and their sub-features, not those of other tabs. A feature
// without a known default keeps its value. The items are refreshed once at the end, and the result
// says whether any of them has to be redrawn.
bool CDspTreeTab::RestoreDefaults() {
    for (OPTITEM& item : m_items) {
        TreeItemData* data = DataOf(item);
        if (!data || data->feature.empty()) continue;
        std::vector<std::string> defaults;
        if (m_dataMgr->GetFeatureAttributeList(data->feature, "DefaultOption", defaults) == S_OK && !defaults.empty()) {
            m_dataMgr->SetOptionString(data->feature, defaults.front());
        }
        if (!data->subFeature.empty()) {
            // The vector still holds the main feature's default and is emptied, so that this value
            // cannot end up in the sub-feature.
            defaults.clear();
            if (m_dataMgr->GetFeatureAttributeList(data->subFeature, "DefaultOption", defaults) == S_OK &&
                !defaults.empty()) {
                m_dataMgr->SetOptionString(data->subFeature, defaults.front());
            }
        }
    }
    return UpdateItems();
}

}  // namespace Kwpf
