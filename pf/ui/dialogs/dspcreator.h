// The display factory: a layout name of the description becomes the display object of its class
// (a fixed table of names for the classes with behaviour of their own, else a plain display by
// the layout item's type).
#pragma once
#include <windows.h>

#include <string>


namespace Kwpf {

class CDspBase;
class CDspDlg;
class CDspPropPage;
class CSystemUIInfo;
class IDataMgr;
class CForm;

class CDspCreator {
public:
    CDspCreator() = default;
    virtual ~CDspCreator() = default;

    // New displays owned by the caller; null for a name no table or layout type gives a class.
    static CDspBase* CreateTab(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, int mayChange, const std::string& name);
    static CDspDlg* CreateDlg(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, int mayChange, const std::string& name);
    static CDspPropPage* CreatePropPage(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, int mayChange,
                                        const std::string& name);
};

}  // namespace Kwpf
