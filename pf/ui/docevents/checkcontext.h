// What a start-of-job check that shows messages or dialogs works with, for the duration of the
// check: a data manager over the event object's settings with the description's layout and
// resources, the string libraries of the messages and the active window as their parent.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "description/layoutindex.h"
#include "description/resourceaccess.h"
#include "model/datamgr.h"
#include "model/mgradapters.h"

namespace Kwpf {

class CDeviceDescription_PlugIn;
class CDeviceModelMgr;

// The string libraries the message texts come from; empty when the layout names none.
std::u16string StringSection(IDataMgr* dataMgr);

// The description's layout, indexed when something first asks for more than its resource
// libraries. The checks of an ordinary job read settings and show nothing, and indexing the
// layout takes far longer than the rest of the start of a document; the libraries of the
// messages' strings come straight from the description.
class CLazyLayoutHandler : public ILayoutHandler {
public:
    CLazyLayoutHandler(CDeviceDescription_PlugIn* description, ICurrentOptionSource* settings)
        : description_(description), settings_(settings) {}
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

    // Whether the layout has been indexed (tests).
    bool IsIndexed() const { return layout_ != nullptr; }

private:
    ILayoutHandler& Layout();
    CRootInterpreter& Root();

    CDeviceDescription_PlugIn* description_;
    ICurrentOptionSource* settings_;
    std::unique_ptr<CLayoutHandler> layout_;
    std::unique_ptr<CDXDLayoutAccess> access_;
    std::unique_ptr<CRootInterpreter> root_;
};

class CCheckContext {
public:
    CCheckContext(CDeviceModelMgr& manager, CDeviceDescription_PlugIn* description);
    CCheckContext(const CCheckContext&) = delete;
    CCheckContext& operator=(const CCheckContext&) = delete;

    CDataMgr& Data() { return data_; }
    HWND Parent() const { return parent_; }
    // Read when first asked for: it needs the layout.
    const std::u16string& Section();
    const CLazyLayoutHandler& Layout() const { return layout_; }

    // Shows a numbered message of the plain kind once; its answer.
    template <class Message>
    int Show() {
        Message message(&data_, Section(), parent_);
        return message.Show();
    }

private:
    CMgrCurrentOptionSource options_;
    CLazyLayoutHandler layout_;
    std::unique_ptr<CResourceHandler> resources_;
    CDataMgr data_;
    HWND parent_;
    bool sectionRead_ = false;
    std::u16string section_;
};

}  // namespace Kwpf
