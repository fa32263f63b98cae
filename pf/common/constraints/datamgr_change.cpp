// Option changes through the constraint engine: the handler that the calling control attached
// picks the action for the strongest rule the change fires, and the action carries it out.
// These members of the data manager (model/datamgr.h) live with the engine, whose actions and
// messages they use.
#include <memory>

#include "constraints/cstaction.h"
#include "constraints/csthandler.h"
#include "constraints/cstmessage.h"
#include "model/cstresult.h"
#include "model/datamgr.h"

namespace Kwpf {

namespace {

constexpr char kStringSectionKind[] = "String";

}  // namespace

bool CDataMgr::ChangeOption(const std::string& feature, const std::string& option, ICstHandler* handler,
                            CCstMessageCreator* creator) {
    if (!handler) return false;
    CWhyCstInfo why;
    // A handler that makes no action leaves the change undone.
    std::unique_ptr<CConstraintAction> action(handler->CreateAction(feature, option, why));
    if (!action) return false;
    return action->Execute(feature, option, GetDeviceModelMgr(), why, handler, creator);
}

bool CDataMgr::ChangeOptionSilently(const std::string& feature, const std::string& option, ICstHandler* handler) {
    if (!handler) return false;
    CWhyCstInfo why;
    std::unique_ptr<CConstraintAction> action(handler->CreateAction(feature, option, why));
    if (!action) return false;
    return action->ResolveAndApply(feature, option, GetDeviceModelMgr(), handler);
}

bool CDataMgr::ChangeOptionDefault(const std::string& feature, const std::string& option, ICstHandler* handler,
                                   HWND parent) {
    std::u16string section;
    GetResourceSection(kStringSectionKind, section);
    CCstMessageCreator creator(this, section, parent);
    return ChangeOption(feature, option, handler, &creator);
}

bool CDataMgr::ChangeOptionInt(const std::string& feature, int value, ICstHandler* handler,
                               CCstMessageCreator* creator) {
    return ChangeOption(feature, std::to_string(value), handler, creator);
}

bool CDataMgr::ChangeOptionIntDefault(const std::string& feature, int value, ICstHandler* handler, HWND parent) {
    std::u16string section;
    GetResourceSection(kStringSectionKind, section);
    CCstMessageCreator creator(this, section, parent);
    return ChangeOptionInt(feature, value, handler, &creator);
}

}  // namespace Kwpf
