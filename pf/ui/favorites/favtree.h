// The tree of the saved-settings editor: the settings that the selected saved setting holds,
// laid out like the printing preferences (tabs, then the dialogs and pages they open, then one
// line per setting with its title and value). Lines whose value the saved setting stores carry
// a leading "*", and every node above such a line is expanded. The tree is read-only.
#pragma once
#include <windows.h>

#include <initializer_list>
#include <string>

#include "controls/ctllist.h"

namespace Kwpf {

class CFavoriteDataCache;
class CPreConfigInfo;
struct CtrlTableArgs;

// What is known of one layout item before it becomes a node.
struct FavoriteNodeRecord {
    int layoutType = 0;
    std::string name;
    std::string feature;  // empty when the item is bound to none
    std::string dialog;   // the dialog or menu the item opens, or the page of a property sheet
};

class CNodeItem_Favorite : public CNodeItem {
public:
    CNodeItem_Favorite(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                       HWND treeWindow, CFavoriteDataCache* cache);
    ~CNodeItem_Favorite() override;

    void InsertInto(HTREEITEM parent) override;
    void CreateChildren() override;
    // The node's own line.
    void GetNodeText(std::u16string& text) override;
    virtual bool IsMarked();
    virtual void SetMarked(bool marked);
    virtual void CollectChildItems(std::vector<FavoriteNodeRecord>& records);

    // Whether a saved setting keeps the feature at all.
    bool IsSavedFeature(const std::string& feature);
    using CCtrlBase::GetFeatureTitle;
    // The "*FavoriteName:" string of the node, else the feature's display name; false when
    // neither exists.
    bool GetFeatureTitle(const std::string& feature, std::u16string& title);
    bool IsEncryptedFeature(const std::string& feature);

protected:
    // The node's feature; empty when it has none.
    std::string NodeFeature();
    // A layout string of the node ("FavoriteName", "Name", ...); false when it has none.
    bool LayoutString(const std::string& attribute, std::u16string& text);
    // t(x): through the title variants, without accelerators.
    std::u16string Titled(const std::u16string& text);
    // The plain text of a group: its "*FavoriteName:" string, else its "*rcNameID:" string.
    void PlainText(std::u16string& text);
    // A line whose value differs from the stored default starts with the mark, and the node is
    // marked; `text` is then the mark alone.
    void MarkIf(bool changed, std::u16string& text);
    // The children of a setting shown in parts (colour, font): one node per part, in this order.
    void CreatePartChildren(std::initializer_list<int> parts);
    // The line of such a setting's parent: its display name through the title variants (empty
    // when it has none).
    void PartParentText(const std::string& feature, std::u16string& text);

    CFavoriteDataCache* m_cache;
    bool m_marked = false;
    CPreConfigInfo* m_preConfig = nullptr;
};

// Decides which layout items become nodes and of which kind.
class CFavNodeCreator {
public:
    CFavNodeCreator(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, CFavoriteDataCache* cache)
        : m_uiInfo(uiInfo), m_dataMgr(dataMgr), m_cache(cache) {}
    virtual ~CFavNodeCreator() = default;
    // The filter, then the known kinds, then the generic ones; null when the record gives no node.
    virtual CNodeItem_Favorite* CreateNode(HWND dialog, const FavoriteNodeRecord& record, HWND treeWindow,
                                           const void* value);
    virtual CNodeItem_Favorite* CreateKnownNode(HWND dialog, const FavoriteNodeRecord& record, HWND treeWindow,
                                                const void* value);
    virtual CNodeItem_Favorite* CreateGenericNode(HWND dialog, const FavoriteNodeRecord& record, HWND treeWindow,
                                                  const void* value);

private:
    bool IsExcluded(const FavoriteNodeRecord& record);

    CSystemUIInfo* m_uiInfo;
    IDataMgr* m_dataMgr;
    CFavoriteDataCache* m_cache;
};

class CTreeView_Favorite : public CTreeView {
public:
    CTreeView_Favorite(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                       CFavoriteDataCache* cache)
        : CTreeView(uiInfo, dataMgr, dialog, name), m_cache(cache) {}
    ~CTreeView_Favorite() override;

    void OnInitDialog(CMsgInfo& msg) override;
    bool Refresh(CMsgInfo& msg) override;
    int CheckChanges() override;
    const std::u16string& GetTitleText() override;
    void CreateChildren() override;

    // The rebuild for the selected entry, also for tests and the bench.
    void Rebuild();

private:
    CFavoriteDataCache* m_cache;
    // The stored name of the entry the tree shows; empty until the first build.
    std::u16string m_shownName;
    // The entry the tree shows: an imported copy has the stored name of the entry it came from
    // but values of its own.
    const void* m_shownEntry = nullptr;
};

CCtrlBase* MakeFavoriteTreeView(const CtrlTableArgs& args);

}  // namespace Kwpf
