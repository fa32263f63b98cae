// The layout of the user interface as the description gives it: an index of every tab, dialog,
// property sheet and page, menu, tree and control by name, the nesting below the DOCPROP and
// DEVPROP roots, and the interpreters that answer per-item questions (bound feature,
// resource numbers, attributes), resolving "*Switch:" blocks against the current settings.
#pragma once
#include <windows.h>

#include <cstddef>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "description/description.h"

namespace Kwpf {

// What the interpreters need of the device model manager: the current option keyword of a
// feature. The manager answers S_OK, or E_FAIL (and an empty option) for a feature it cannot
// read. The manager must outlive every handler that reads through it.
class ICurrentOptionSource {
public:
    virtual ~ICurrentOptionSource() = default;
    virtual HRESULT GetOptionString(const std::string& feature, std::string& option) = 0;
};

// One row of the layout keyword table.
struct LayoutKeywordRow {
    DWORD typeId;
    DWORD level;
    const char* keyword;
};

constexpr size_t kLayoutKeywordRowCount = 35;
// The table in its fixed order; row 0 ("Root") stands for the two hierarchy roots and is never
// matched against the description.
const LayoutKeywordRow* LayoutKeywordTable();

// Layout type ids that callers test for by number.
constexpr DWORD kLayoutTypeRoot = 0;
constexpr DWORD kLayoutTypeTab = 1;
constexpr DWORD kLayoutTypeDialog = 2;
constexpr DWORD kLayoutTypePropSheet = 3;
constexpr DWORD kLayoutTypePropPage = 4;
constexpr DWORD kLayoutTypeMenu = 26;
constexpr DWORD kLayoutTypeMenuItem = 27;
constexpr DWORD kLayoutTypeMenuSeparator = 28;
constexpr DWORD kLayoutTypeTree = 29;
constexpr DWORD kLayoutTypeNode = 30;

// One indexed layout item. Made only by the handler's index.
class CLayoutInfo {
public:
    CLayoutInfo(const DXDNODE& node, const CLayoutInfo* parent, const LayoutKeywordRow* row, std::string name);
    CLayoutInfo(const CLayoutInfo&) = delete;
    CLayoutInfo& operator=(const CLayoutInfo&) = delete;

    virtual ~CLayoutInfo() = default;
    virtual const LayoutKeywordRow* GetRow() const { return row_; }
    virtual const std::string& GetName() const { return name_; }

    const DXDNODE& GetNode() const { return node_; }
    const CLayoutInfo* GetParent() const { return parent_; }
    DWORD GetDepth() const { return depth_; }

private:
    DXDNODE node_;
    const CLayoutInfo* parent_;
    const LayoutKeywordRow* row_;
    std::string name_;
    DWORD depth_;
};

// One step of the nesting below a hierarchy root; items directly below a root have the parent
// name "Root".
struct LayoutTreeEntry {
    std::string name;
    std::string parentName;
};

// The description queries plus the two layout walks.
class CDXDLayoutAccess : public CDXDAccess {
public:
    using CDXDAccess::CDXDAccess;

    // The children of the node whose keyword is a layout keyword of the level (or, with
    // deeper, of a higher level number), grouped by table row; returns the number appended.
    virtual int EnumLayoutChildren(const DXDNODE* node, DWORD level, std::list<DXDNODE>& handles, bool deeper);
    // The names of those children: grouped by row, or with ordered in the file's order.
    virtual bool GetLayoutNames(const DXDNODE* node, DWORD level, std::list<std::string>& names, bool deeper,
                                bool ordered);
};

// Per-item work common to the three interpreters.
class CDXDInterpreter {
public:
    CDXDInterpreter(CDXDLayoutAccess* access, ICurrentOptionSource* settings)
        : access_(access), settings_(settings) {}
    CDXDInterpreter(const CDXDInterpreter&) = delete;
    CDXDInterpreter& operator=(const CDXDInterpreter&) = delete;

    virtual ~CDXDInterpreter() = default;
    // The names of the item's direct children that are controls, menus, trees or nodes.
    virtual bool EnumLayout(const CLayoutInfo* record, std::list<std::string>& names, bool ordered);
    // attribute: "Resource", "Title", "Name", "SubResource" or "FavoriteName"; any other
    // raises std::invalid_argument. The number is set to 0 first.
    virtual bool GetResource(const CLayoutInfo* record, const std::string& attribute, std::u16string& library,
                             DWORD& number);
    virtual bool GetFeature(const CLayoutInfo* record, std::string& feature);
    // Every feature the item may be bound to under any setting, sorted, without duplicates.
    virtual bool GetFeatures(const CLayoutInfo* record, std::vector<std::string>& features);
    virtual std::string GetAttribute(const std::string& keyword, const CLayoutInfo* record);
    virtual bool IsMine(const CLayoutInfo* record) const;
    virtual DWORD GetLevel(const CLayoutInfo* record) const;

    // The first value of the keyword below the entry, else from the selected branch of each
    // "*Switch:" in turn (recursively).
    bool GetKeywordValue(const DXDNODE& entry, const char* keyword, std::string& value);
    // Every value of the keyword below the entry, else from every branch of every switch.
    bool CollectKeywordValues(const DXDNODE& entry, const char* keyword, std::vector<std::string>& values);
    // The "*Case:" of the current option of the switch's feature, else its first "*Default:";
    // nothing when the current option cannot be read.
    bool SelectSwitchBranch(const DXDNODE& switchEntry, DXDNODE& branch);
    // "...RESDLL.<option>.<digits>": the option's library list and the number.
    bool ResolveResDllReference(const std::string& value, std::u16string& library, DWORD& number);

protected:
    CDXDLayoutAccess* access_;
    ICurrentOptionSource* settings_;
};

// The roots of the two property-sheet hierarchies and the description's resource libraries.
class CRootInterpreter : public CDXDInterpreter {
public:
    using CDXDInterpreter::CDXDInterpreter;

    bool IsMine(const CLayoutInfo* record) const override;
    virtual bool EnumResourceDlls(std::list<std::string>& names);
    // kind "String" or "Layout".
    virtual bool GetDefaultResourceDll(const std::string& kind, std::u16string& dllList);
    // root "DOCPROP" or "DEVPROP"; any other raises std::invalid_argument.
    virtual bool EnumTopLevels(const std::string& root, std::list<std::string>& names);
    virtual bool EnumTabs(const std::string& root, std::list<std::string>& names);
};

// Tabs, dialogs, property sheets and pages.
class CDlgInterpreter : public CDXDInterpreter {
public:
    using CDXDInterpreter::CDXDInterpreter;
    bool IsMine(const CLayoutInfo* record) const override;
};

// Menus, trees and controls.
class CCtrlInterpreter : public CDXDInterpreter {
public:
    using CDXDInterpreter::CDXDInterpreter;
    bool IsMine(const CLayoutInfo* record) const override;
};

class ILayoutHandler {
public:
    virtual ~ILayoutHandler() = default;
    virtual bool Init(CDeviceDescription_PlugIn* description, ICurrentOptionSource* settings) = 0;
    virtual bool EnumResourceDlls(std::list<std::string>& names) = 0;
    virtual bool GetDefaultResourceDll(const std::string& kind, std::u16string& dllList) = 0;
    virtual bool EnumTopLevels(const std::string& root, std::list<std::string>& names) = 0;
    virtual bool EnumTabs(const std::string& root, std::list<std::string>& names) = 0;
    virtual bool EnumLayoutUnique(const std::string& name, std::list<std::string>& names, bool unique) = 0;
    virtual bool EnumLayout(const std::string& name, std::list<std::string>& names, bool ordered) = 0;
    virtual bool GetResource(const std::string& name, const std::string& attribute, std::u16string& library,
                             DWORD& number) = 0;
    virtual bool GetFeature(const std::string& name, std::string& feature) = 0;
    virtual bool GetFeatures(const std::string& name, std::vector<std::string>& features) = 0;
    virtual DWORD GetLayoutTypeID(const std::string& name) = 0;
    virtual std::string GetLayoutAttrID(const std::string& keyword, const std::string& name) = 0;
    virtual DWORD GetLayoutLevel(const std::string& name) = 0;
};

// Names that are not in the index raise std::invalid_argument; see the interpreters for the
// other failures. Read-only after Init; used by one thread at a time.
class CLayoutHandler : public ILayoutHandler {
public:
    CLayoutHandler();
    CLayoutHandler(const CLayoutHandler&) = delete;
    CLayoutHandler& operator=(const CLayoutHandler&) = delete;

    ~CLayoutHandler() override;
    bool Init(CDeviceDescription_PlugIn* description, ICurrentOptionSource* settings) override;
    bool EnumResourceDlls(std::list<std::string>& names) override;
    bool GetDefaultResourceDll(const std::string& kind, std::u16string& dllList) override;
    bool EnumTopLevels(const std::string& root, std::list<std::string>& names) override;
    bool EnumTabs(const std::string& root, std::list<std::string>& names) override;
    bool EnumLayoutUnique(const std::string& name, std::list<std::string>& names, bool unique) override;
    bool EnumLayout(const std::string& name, std::list<std::string>& names, bool ordered) override;
    bool GetResource(const std::string& name, const std::string& attribute, std::u16string& library,
                     DWORD& number) override;
    bool GetFeature(const std::string& name, std::string& feature) override;
    bool GetFeatures(const std::string& name, std::vector<std::string>& features) override;
    DWORD GetLayoutTypeID(const std::string& name) override;
    std::string GetLayoutAttrID(const std::string& keyword, const std::string& name) override;
    DWORD GetLayoutLevel(const std::string& name) override;
    // Every item nested below the name in the hierarchies, depth first. A nesting that leads
    // back to an item already being expanded raises std::invalid_argument.
    virtual bool EnumLayoutDescendants(const std::string& name, std::list<std::string>& names);

    // The nesting below the roots, in discovery order (for diagnostics and tests).
    const std::vector<LayoutTreeEntry>& GetLayoutTree() const { return tree_; }

private:
    void BuildIndex();
    void IndexLevel(const DXDNODE* parent, const CLayoutInfo* parentRecord, DWORD level,
                    std::vector<CLayoutInfo*>& work);
    void FindRoots();
    size_t CollectTree(const DXDNODE& entry, const std::string& parentName);
    void AppendDescendants(const std::string& name, std::list<std::string>& names,
                           std::vector<std::string>& expanding);
    CDXDInterpreter* GetInterpreter(const std::string& name, const CLayoutInfo** record);

    std::unique_ptr<CDXDLayoutAccess> access_;
    std::unique_ptr<CRootInterpreter> root_;
    std::unique_ptr<CDlgInterpreter> dialogs_;
    std::unique_ptr<CCtrlInterpreter> controls_;
    std::map<std::string, const CLayoutInfo*> index_;
    // Every record made while indexing, also those whose name was taken earlier: their
    // children keep pointing at them.
    std::vector<std::unique_ptr<CLayoutInfo>> records_;
    std::vector<LayoutTreeEntry> tree_;
};

}  // namespace Kwpf
