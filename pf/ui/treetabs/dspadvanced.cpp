// The Advanced tab and the Configuration tree tab.
#include "treetabs/dspadvanced.h"

#include "treetabs/advancedbuttons.h"

#include <algorithm>

#include "base/spoolinfo.h"
#include "base/strutil.h"
#include "bindings/docmon.h"
#include "constraints/cstdecorator.h"
#include "dialogs/featurehooks.h"
#include "fonts/fontsubst.h"
#include "model/datamgr.h"
#include "settings/dmemulation.h"
#include "uihost/uiinfo.h"

namespace Kwpf {

namespace {

constexpr ULONG_PTR kIconDocumentOption = 64066;
// Stored in UserItemID of the font rows. Selection, apply and restore use it to tell these rows
// from the feature items.
constexpr BYTE kFontItem = 'f';

// Accepts a null item and one without an option type, as the document option node is; both count
// as no push button.
bool IsPushButton(const OPTITEM* item) { return item && item->pOptType && item->pOptType->Type == TVOT_PUSHBUTTON; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// CDspAdvanced

CDspAdvanced::CDspAdvanced(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, const std::string& name, int mayChange)
    : CDspTreeTab(uiInfo, dataMgr, name, mayChange) {}

CDspAdvanced::~CDspAdvanced() = default;

// The constraint handler and the units text are prepared before the base setup, so they are in
// place for whatever it builds. The root is named afterwards. Without a data manager nothing is
// set up.
void CDspAdvanced::Setup() {
    if (!m_dataMgr) return;
    // The monitor is opened only to learn whether it can be, and closed again at once. A zero
    // handle means it is not available.
    DocMonHandle monitor = DocMonInitialize(0);
    const bool available = monitor != 0;
    if (monitor) DocMonUninitialize(monitor);
    m_webHandler = std::make_unique<CCstHandler_Wendmere>(m_dataMgr->GetCstHandler(), available);
    // The base gets a plain pointer while m_webHandler keeps ownership, so the handler must not be
    // replaced without setting the new one here too.
    SetCstHandler(m_webHandler.get());
    m_dataMgr->LoadString(8235, m_copiesUnits);
    CDspTreeTab::Setup();
    SetRootName(LayoutNameText(m_treeName));
}

// Builds the document option node by hand, with its own icon and no option type, and leaves the
// other nodes to the base. After the detail node it also appends the features returned by
// CollectUnplacedFeatures.
bool CDspAdvanced::AddNode(const std::string& node, bool force) {
    if (node == "ND_T007_DocumentOption") {
        OPTITEM item{};
        item.cbSize = sizeof(OPTITEM);
        DWORD level = 2;
        try {
            level = m_dataMgr->GetLayoutLevel(node);
        } catch (...) {
        }
        // The layout level is lowered by two, so 3 becomes 1. Levels below 2 give 0 instead of
        // wrapping round in the BYTE. When the lookup throws, level is still 2 and the item lands
        // at 0.
        item.Level = static_cast<BYTE>(level >= 2 ? level - 2 : 0);
        item.Flags = OPTIF_CALLBACK;
        TreeItemData* data = CreateItemData(node);
        item.UserData = reinterpret_cast<ULONG_PTR>(data);
        // The item only points at the title, so the item data has to live as long as the item.
        item.pName = const_cast<LPWSTR>(data->title.c_str());
        item.Sel = static_cast<LONG>(kIconDocumentOption);
        AddItem(item);
        std::list<std::string> children;
        try {
            m_dataMgr->EnumLayout(node, children, true);
        } catch (...) {
        }
        // The qualified call goes straight to the base, so the special cases of this override do
        // not apply to the children.
        for (const std::string& child : children) CDspTreeTab::AddNode(child, false);
        return true;
    }
    bool added = CDspTreeTab::AddNode(node, force);
    if (node == "ND_T007_Detail") {
        std::list<std::string> unplaced;
        CollectUnplacedFeatures(unplaced);
        AddFeatureItems(unplaced);
    }
    return added;
}

POPTTYPE CDspAdvanced::CreateUpDownOptType(const std::string& feature) {
    POPTTYPE type = CDspTreeTab::CreateUpDownOptType(feature);
    // The parameter points into m_copiesUnits and holds no copy. The string must stay unchanged
    // while the type is in use, which is why Setup loads it before building the tree.
    if (type && feature == "Copies") type->pOptParam[0].pData = const_cast<LPWSTR>(m_copiesUnits.c_str());
    return type;
}

LONG CDspAdvanced::OnItemSetFocus(PCPSUICBPARAM param) {
    // Emptied first, so that the caption of a push button focused earlier does not carry over to
    // an item that is none.
    m_buttonSubclass.SetText(u"");
    OPTITEM* item = param->pCurItem;
    TreeItemData* data = item ? DataOf(*item) : nullptr;
    if (IsPushButton(item) && data) {
        std::u16string text = data->title;
        // These features show the display name of ActSetup on their button instead of their own
        // title.
        if (data->feature == "OpenMargins" || data->feature == "OpenMarginShift" ||
            data->feature == "OpenVelmoraSettings") {
            m_dataMgr->GetFeatureDisplayNameW("ActSetup", text);
        }
        m_buttonSubclass.SetText(text);
        ButtonSubclassTarget target{&m_buttonSubclass, m_pageSubclass.get()};
        EnumChildWindows(param->hDlg, AttachButtonSubclassProc, reinterpret_cast<LPARAM>(&target));
        // Help needs nothing beyond the caption, so the base handling is skipped for it.
        if (data->feature == "Help") return CPSUICB_ACTION_NONE;
    }
    return CDspTreeTab::OnItemSetFocus(param);
}

// Maps an offset option to the dialog that asks for its details. An empty result means the option
// has no dialog, and both callers test for that.
std::string CDspAdvanced::OffsetDialog(const std::string& option) {
    if (option == "OffsetPerPage") return "DLG_D043_SpecifyPage";
    if (option == "OffsetPerCollate") return "DLG_D044_SpecifyCollate";
    return std::string();
}

LONG CDspAdvanced::OnSelChanged(PCPSUICBPARAM param) {
    // The base handles the change first; the options are read from the data manager only after
    // that.
    CDspTreeTab::OnSelChanged(param);
    TreeItemData* data = param->pCurItem ? DataOf(*param->pCurItem) : nullptr;
    if (data && data->feature == "OffsetStacking") {
        std::string value;
        m_dataMgr->GetOptionString("OffsetStacking", value);
        const std::string dialog = OffsetDialog(value);
        // Cancelling the dialog takes the selection back. OldSel is used as an index into the
        // enumerated options, so an OldSel of 1 sets the second one again. An index outside the
        // list changes nothing, but the items are updated either way.
        if (!dialog.empty() && OpenDialog(dialog, param->hDlg) == IDCANCEL) {
            std::vector<std::string> options;
            m_dataMgr->EnumOptions("OffsetStacking", options, 0);
            if (param->OldSel >= 0 && static_cast<size_t>(param->OldSel) < options.size()) {
                m_dataMgr->SetOptionString("OffsetStacking", options[static_cast<size_t>(param->OldSel)]);
            }
            UpdateItems();
        }
    } else if (data && data->feature == "PaperTraySelectionMethod") {
        std::string pdl;
        m_dataMgr->GetOptionString("PDLKind", pdl);
        if (pdl != "PS" && m_uiInfo) {
            m_uiInfo->SetHostWindow(param->hDlg);
            std::string source;
            std::string method;
            m_dataMgr->GetOptionString("DefaultSource", source);
            m_dataMgr->GetOptionString("PaperTraySelectionMethod", method);
            // InputBin goes to Auto only when all three conditions hold together: the open context
            // is 3, the source is FormSource and the method is Application. With PS as the page
            // description this branch is not reached.
            if (m_uiInfo->GetOpenContext(param->hDlg, nullptr) == 3 && source == "FormSource" &&
                method == "Application") {
                m_dataMgr->SetOptionString("InputBin", "Auto");
            }
        }
    }
    // The branches above can change options other than the one selected, so the whole set of items
    // is initialized again.
    return CPSUICB_ACTION_REINIT_ITEMS;
}

LONG CDspAdvanced::OnExtPush(PCPSUICBPARAM param) {
    TreeItemData* data = param->pCurItem ? DataOf(*param->pCurItem) : nullptr;
    if (data && data->feature == "OffsetStacking") {
        std::string value;
        m_dataMgr->GetOptionString("OffsetStacking", value);
        const std::string dialog = OffsetDialog(value);
        if (!dialog.empty() && OpenDialog(dialog, param->hDlg) == IDOK) {
            // Tells the property sheet that this page has changes, which enables its Apply button.
            // A cancelled dialog, or an option without one, falls through to the base handling
            // instead.
            SendMessageW(GetParent(param->hDlg), PSM_CHANGED, reinterpret_cast<WPARAM>(param->hDlg), 0);
            return CPSUICB_ACTION_NONE;
        }
    }
    return CDspTreeTab::OnExtPush(param);
}

LONG CDspAdvanced::OnSetActive(PCPSUICBPARAM param) {
    HWND page = param->hDlg;
    HWND tree = FindTreeView(page);
    if (tree) {
        SetupTreeView(tree);
        // Room below the tree for the row of buttons: 14 dialog units and a gap of 7.
        RECT units{0, 7, 0, 14};
        // Top and bottom are both scaled vertically, so one call converts gap and button height.
        // At 2 pixels a unit they become 14 and 28, and the tree leaves 42 pixels free.
        MapDialogRect(page, &units);
        PlaceTreeView(page, tree, units.bottom + units.top);
    }
    // The subclass is made at the first activation and kept. Later activations find it set, so
    // neither the buttons nor the Velmora check are repeated.
    if (!m_pageSubclass) {
        SetPageSubclass(CreatePageSubclass(page));
        CheckVelmoraOnActivate();
    }
    return UpdateItems() ? CPSUICB_ACTION_OPTIF_CHANGED : CPSUICB_ACTION_NONE;
}

// Turns a stored "On" to "Off" when the security watermark is not enabled for this printer and
// model. An option that cannot be read, or has another value, is left alone.
void CDspAdvanced::CheckVelmoraOnActivate() {
    std::string value;
    if (m_dataMgr->GetOptionString("Velmora", value) != S_OK || value != "On") return;
    if (!IsSecurityWatermarkEnabled(m_uiInfo ? m_uiInfo->GetPrinter() : nullptr, m_dataMgr->GetDeviceModelMgr())) {
        m_dataMgr->SetOptionString("Velmora", "Off");
    }
}

CTreeTabSubClass* CDspAdvanced::CreatePageSubclass(HWND page) {
    auto* subclass = new CAdvancedTabSubClass(m_uiInfo, m_dataMgr, m_name, page);
    // The buttons are made before the subclass is attached, so its map is complete when the first
    // message of the page arrives.
    subclass->CreateButtons();
    subclass->Attach(page);
    return subclass;
}

// ---------------------------------------------------------------------------------------------
// CDspAdvancedConfiguration

CDspAdvancedConfiguration::CDspAdvancedConfiguration(CSystemUIInfo* uiInfo, IDataMgr* dataMgr,
                                                     const std::string& name, int mayChange)
    : CDspTreeTab(uiInfo, dataMgr, name, mayChange) {}

CDspAdvancedConfiguration::~CDspAdvancedConfiguration() = default;

void CDspAdvancedConfiguration::Setup() {
    if (!m_dataMgr) return;
    // The cached texts and font lists are emptied first, so another setup reads them afresh.
    m_units.clear();
    m_deviceFonts.clear();
    m_trueTypeFonts.clear();
    HANDLE printer = m_uiInfo ? m_uiInfo->GetPrinter() : m_dataMgr->GetPrinterHandle();
    const std::u16string cfg = FindDependentFileByExtension(printer, u".cfg");
    DevmodeEmulationTable* table = cfg.empty() ? nullptr : LoadDevmodeEmulationTable(cfg);
    // The switch is True only when a .cfg file was found, its table could be loaded and its
    // present field is 1. The table is freed only after this value has been taken from it.
    m_dataMgr->SetOptionString("DevmodeEmulationDisplaySwitch", table && table->present == 1 ? "True" : "False");
    if (table) FreeDevmodeEmulationTable(table);
    // One units text can serve two features: string 35231 is stored for both JobTimeOut and
    // WaitTimeOut. A null entry fills the unused second place and is skipped.
    const struct {
        UINT id;
        const char* features[2];
    } kUnits[] = {{35230, {"UsedPSMemory", nullptr}},
                  {35231, {"JobTimeOut", "WaitTimeOut"}},
                  {35232, {"MinFontSizeAsOutline", "MaxFontSizeAsBitmap"}}};
    for (const auto& entry : kUnits) {
        std::u16string text;
        m_dataMgr->LoadString(entry.id, text);
        for (const char* feature : entry.features) {
            if (feature) m_units[feature] = text;
        }
    }
    // The font table has to be loaded before the base setup, because AddFontItems adds no rows
    // while m_fonts is null.
    m_fonts.reset(CreateFontSubstitute(m_dataMgr, printer));
    if (m_fonts) m_fonts->Load();
    CDspTreeTab::Setup();
    // The root's text is a format with the printer's name as its one argument.
    std::u16string format = LayoutNameText(m_treeName);
    std::u16string root;
    const std::u16string name = m_uiInfo ? m_uiInfo->GetPrinterName() : std::u16string();
    // The format is expanded by hand, so a stray percent sign is copied as it stands and cannot
    // ask for an argument that is not there. With the name "Office", "%s at 100%%" becomes "Office
    // at 100%".
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u's') {
            root += name;
            ++i;
        } else if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u'%') {
            root += u'%';
            ++i;
        } else {
            root += format[i];
        }
    }
    // A long printer name is cut so that the root text has at most 255 characters.
    if (root.size() > 255) root.resize(255);
    SetRootName(root);
}

CTreeTabSubClass* CDspAdvancedConfiguration::CreatePageSubclass(HWND page) {
    auto* subclass = new CAdvancedConfigurationTabSubClass(m_uiInfo, m_dataMgr, m_name, page);
    subclass->Attach(page);
    return subclass;
}

bool CDspAdvancedConfiguration::AddNode(const std::string& node, bool force) {
    bool added = CDspTreeTab::AddNode(node, force);
    if (node == "ND_T008_TrueTypeFontTable") {
        // The flag has to be set before the fonts are added, while the last item is still the one
        // the base added for this node. Afterwards back() would be a font row.
        if (!m_items.empty()) m_items.back().Flags |= OPTIF_COLLAPSE;
        AddFontItems();
    }
    return added;
}

void CDspAdvancedConfiguration::AddFontItems() {
    if (!m_fonts) return;
    // The list is read once and kept until the next setup clears it.
    if (m_trueTypeFonts.empty()) m_fonts->GetTrueTypeFonts(m_trueTypeFonts);
    DWORD level = 1;
    try {
        level = m_dataMgr->GetLayoutLevel("ND_T008_TrueTypeFontTable");
    } catch (...) {
    }
    for (const std::u16string& face : m_trueTypeFonts) {
        OPTITEM item{};
        item.cbSize = sizeof(OPTITEM);
        // The level is lowered by one here, so 3 becomes 2. A level of 0 stays 0, and a failed
        // lookup leaves 1 and gives 0.
        item.Level = static_cast<BYTE>(level >= 1 ? level - 1 : 0);
        item.Flags = OPTIF_CALLBACK;
        item.UserItemID = kFontItem;
        // pName needs a string that outlives this loop, so the face is copied into m_texts and the
        // item points at that copy.
        m_texts.push_back(face);
        item.pName = const_cast<LPWSTR>(m_texts.back().c_str());
        item.pOptType = CreateFontOptType(item);
        item.Sel = GetSubstituteIndex(face);
        AddItem(item);
    }
}

// Builds a combo box with one entry for each device font, in the order of m_deviceFonts. Returns
// null when there are no device fonts, and OnApplyNow skips rows without a type.
POPTTYPE CDspAdvancedConfiguration::CreateFontOptType(OPTITEM&) {
    if (m_deviceFonts.empty() && m_fonts) m_fonts->GetDeviceFonts(m_deviceFonts);
    if (m_deviceFonts.empty()) return nullptr;
    auto* type = new OPTTYPE{};
    type->cbSize = sizeof(OPTTYPE);
    type->Type = TVOT_COMBOBOX;
    type->Count = static_cast<WORD>(m_deviceFonts.size());
    type->pOptParam = new OPTPARAM[m_deviceFonts.size()]{};
    for (size_t i = 0; i < m_deviceFonts.size(); ++i) {
        type->pOptParam[i].cbSize = sizeof(OPTPARAM);
        // The entries point into m_deviceFonts, so that list must not change while a type made
        // here is in use.
        type->pOptParam[i].pData = const_cast<LPWSTR>(m_deviceFonts[i].c_str());
    }
    return type;
}

// Finds the position of the face's substitute among the device fonts, which is the row's selection
// in the combo box. With fonts A, B, C and substitute C the result is 2. A face without a
// substitute, or with one the printer does not have, gives 0, the first entry.
LONG CDspAdvancedConfiguration::GetSubstituteIndex(const std::u16string& face) {
    if (!m_fonts) return 0;
    std::u16string substitute;
    if (FAILED(m_fonts->GetSubstitution(face, substitute)) || substitute.empty()) return 0;
    std::vector<std::u16string> fonts;
    m_fonts->GetDeviceFonts(fonts);
    auto it = std::find(fonts.begin(), fonts.end(), substitute);
    return it == fonts.end() ? 0 : static_cast<LONG>(it - fonts.begin());
}

POPTTYPE CDspAdvancedConfiguration::CreateUpDownOptType(const std::string& feature) {
    POPTTYPE type = CDspTreeTab::CreateUpDownOptType(feature);
    auto it = m_units.find(feature);
    // The text stays in m_units and is only pointed at. Features without an entry there keep what
    // the base set.
    if (type && it != m_units.end()) type->pOptParam[0].pData = const_cast<LPWSTR>(it->second.c_str());
    return type;
}

DWORD CDspAdvancedConfiguration::GetRestrictedFlags(const std::string& feature, int kind, const OPTTYPE* type) {
    if (kind < 7 && !feature.empty()) {
        std::vector<std::string> dataType;
        m_dataMgr->GetFeatureAttributeList(feature, "*OEMDataType:", dataType);
        // Only the first value of the attribute counts. Features marked EXTERNAL get no
        // restricting flags; the rest, and kinds from 7 up, are decided by the base.
        if (!dataType.empty() && dataType.front() == "EXTERNAL") return 0;
    }
    return CDspTreeTab::GetRestrictedFlags(feature, kind, type);
}

LONG CDspAdvancedConfiguration::OnSelChanged(PCPSUICBPARAM param) {
    OPTITEM* item = param->pCurItem;
    if (!item) return CPSUICB_ACTION_NONE;
    TreeItemData* data = DataOf(*item);
    if (data && data->feature == "UsedPSMemory") {
        // The number itself is the option's value, so a Sel of 4096 is stored as "4096". The base
        // handling still follows.
        m_dataMgr->SetOptionString("UsedPSMemory", std::to_string(item->Sel));
    }
    if (item->UserItemID == kFontItem) {
        // A font row is only marked here. The substitution is written in OnApplyNow, which looks
        // for this flag, so a choice that is never applied leaves the font table as it was.
        item->Flags |= OPTIF_CHANGEONCE;
        return CPSUICB_ACTION_NONE;
    }
    return CDspTreeTab::OnSelChanged(param);
}

LONG CDspAdvancedConfiguration::OnApplyNow(PCPSUICBPARAM param) {
    if (m_fonts) {
        for (OPTITEM& item : m_items) {
            if (item.UserItemID != kFontItem || !(item.Flags & OPTIF_CHANGEONCE) || !item.pOptType) continue;
            // Sel is used as an index into the option parameters below, so a value outside the
            // list is skipped.
            if (item.Sel < 0 || item.Sel >= item.pOptType->Count) continue;
            m_fonts->SetSubstitution(item.pName, item.pOptType->pOptParam[item.Sel].pData);
        }
        // The table is saved once after all rows, even when none of them was marked.
        m_fonts->Save();
    }
    return CDspTreeTab::OnApplyNow(param);
}

bool CDspAdvancedConfiguration::RestoreDefaults() {
    bool fontsShown = false;
    if (m_fonts) {
        // The default table has to be built and loaded before the rows look up their substitutes,
        // or they would show the old ones again.
        m_fonts->BuildDefaultTable();
        m_fonts->Load();
        for (OPTITEM& item : m_items) {
            if (item.UserItemID != kFontItem) continue;
            item.Sel = GetSubstituteIndex(item.pName);
            // Marks the row as changed so that the tree shows the new selection.
            item.Flags |= OPTIF_CHANGED;
            fontsShown = true;
        }
    }
    // The font items show the default table as well, even when no setting changed.
    const bool settings = CDspTreeTab::RestoreDefaults();
    return settings || fontsShown;
}

LONG CDspAdvancedConfiguration::OnItemSetFocus(PCPSUICBPARAM param) {
    OPTITEM* item = param->pCurItem;
    // Headings and font rows without device fonts have no option type. They end here, before the
    // button text is touched.
    if (!item || !item->pOptType) return CPSUICB_ACTION_NONE;
    m_buttonSubclass.SetText(u"");
    TreeItemData* data = DataOf(*item);
    if (IsPushButton(item) && data) {
        std::u16string text = data->title;
        // The custom paper size button shows the display name of ActSetup; other push buttons show
        // their own title.
        if (data->feature == "OpenCustomPaperSize") m_dataMgr->GetFeatureDisplayNameW("ActSetup", text);
        m_buttonSubclass.SetText(text);
        ButtonSubclassTarget target{&m_buttonSubclass, m_pageSubclass.get()};
        EnumChildWindows(param->hDlg, AttachButtonSubclassProc, reinterpret_cast<LPARAM>(&target));
    }
    return CDspTreeTab::OnItemSetFocus(param);
}

}  // namespace Kwpf
