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

class CCheckContext {
public:
    CCheckContext(CDeviceModelMgr& manager, CDeviceDescription_PlugIn* description);
    CCheckContext(const CCheckContext&) = delete;
    CCheckContext& operator=(const CCheckContext&) = delete;

    CDataMgr& Data() { return data_; }
    HWND Parent() const { return parent_; }
    const std::u16string& Section() const { return section_; }

    // Shows a numbered message of the plain kind once; its answer.
    template <class Message>
    int Show() {
        Message message(&data_, section_, parent_);
        return message.Show();
    }

private:
    CMgrCurrentOptionSource options_;
    CLayoutHandler layout_;
    std::unique_ptr<CResourceHandler> resources_;
    CDataMgr data_;
    HWND parent_;
    std::u16string section_;
};

}  // namespace Kwpf
