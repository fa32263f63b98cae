// Constraint actions.
#include "constraints/cstaction.h"

#include <memory>

#include "constraints/csthandler.h"
#include "constraints/cstmessage.h"
#include "constraints/cstmessages.h"
#include "model/devicemodelmgr.h"
#include "model/settingrules.h"

namespace Kwpf {

// Never returns null: an unknown kind falls to the NoSolution action, which refuses the change.
// Two kinds share the Normal class, and GetKind still tells them apart because the object keeps
// the number it was made with.
CConstraintAction* CConstraintAction::Create(int kind) {
    switch (kind) {
    case CAK_NORMAL:
    case CAK_MARKED: return new CConstraintAction_Normal(kind);
    case CAK_SILENTCHANGE: return new CConstraintAction_SilentChange(kind);
    case CAK_CHANGE: return new CConstraintAction_Change(kind);
    case CAK_SELECTIONCHANGE: return new CConstraintAction_SelectionChange(kind);
    case CAK_SELECTION: return new CConstraintAction_Selection(kind);
    case CAK_NOTALLOW: return new CConstraintAction_NotAllow(kind);
    default: return new CConstraintAction_NoSolution(kind);
    }
}

CConstraintAction::~CConstraintAction() = default;

// A missing handler counts as a failed resolve and leaves solutions as it was. Callers must look
// at solutions after a failure too, since it can carry a paper-size adjustment or a warning
// request.
bool CConstraintAction::ResolveStep(const std::string& feature, const std::string& value, ICstHandler* handler,
                                    CFinalSolutionsInfo& solutions) {
    return handler && ResolveWithLayoutRules(handler, 0, 0, feature, value, solutions);
}

// Serves the kinds that resolve rules; Normal, NotAllow and NoSolution override it. After a failed
// resolve a paper-size adjustment is still written, yet the result stays false because the
// requested change itself was not carried out.
bool CConstraintAction::ResolveAndApply(const std::string& feature, const std::string& value,
                                        IDeviceModelMgr* manager, ICstHandler* handler) {
    CFinalSolutionsInfo solutions;
    if (ResolveStep(feature, value, handler, solutions)) {
        return ApplySolutions(manager, solutions.GetSolutions());
    }
    if (solutions.paperSizeAdjusted) {
        ApplySolutions(manager, solutions.GetSolutions());
    }
    return false;
}

bool CConstraintAction::ApplySolutions(IDeviceModelMgr* manager, const std::vector<CstKindRecord>& solutions) {
    // Without a manager nothing is written, but the result is still true, so true here does not
    // prove that a value was stored.
    if (!manager) {
        return true;
    }
    // A copy: a write may change the list that the caller holds.
    const std::vector<CstKindRecord> records = solutions;
    // The order of the records matters: when a feature occurs twice, its later value is written
    // last.
    for (const CstKindRecord& record : records) {
        manager->SetOptionString(record.feature, record.value);
    }
    return true;
}

void CConstraintAction::ShowResolveWarning(const CFinalSolutionsInfo& solutions, CCstMessageCreator* creator) {
    if (!solutions.IsWarningRequired() || !creator) {
        return;
    }
    // The unique_ptr takes over the message that the creator returns and deletes it after Show. A
    // creator that returns null just means no warning is shown.
    std::unique_ptr<CCstMessage> message(
        creator->CreateByName(solutions.IsInstallableOptionWarning() ? "WARNING_115" : "WARNING_113"));
    if (message) {
        message->Show();
    }
}

// The shared ending of SilentChange, Change and Selection when ResolveStep fails; they return its
// false directly. The adjustment is written before the warning, so it is already in place when the
// message appears.
bool CConstraintAction::FailureTail(IDeviceModelMgr* manager, CFinalSolutionsInfo& solutions,
                                    CCstMessageCreator* creator) {
    if (solutions.paperSizeAdjusted) {
        ApplySolutions(manager, solutions.GetSolutions());
    }
    ShowResolveWarning(solutions, creator);
    return false;
}

// ---- Normal ----

bool CConstraintAction_Normal::Execute(const std::string& feature, const std::string& value, IDeviceModelMgr* manager,
                                       CWhyCstInfo&, ICstHandler* handler, CCstMessageCreator*) {
    // This virtual call reaches the class's own override below, so the value is written without
    // asking the handler for a resolve.
    return ResolveAndApply(feature, value, manager, handler);
}

bool CConstraintAction_Normal::ResolveAndApply(const std::string& feature, const std::string& value,
                                               IDeviceModelMgr* manager, ICstHandler*) {
    // Only S_OK counts as written; another success code such as S_FALSE gives false, and so does a
    // missing manager.
    return manager && manager->SetOptionString(feature, value) == S_OK;
}

// ---- SilentChange ----

bool CConstraintAction_SilentChange::Execute(const std::string& feature, const std::string& value,
                                             IDeviceModelMgr* manager, CWhyCstInfo&, ICstHandler* handler,
                                             CCstMessageCreator* creator) {
    CFinalSolutionsInfo solutions;
    if (!ResolveStep(feature, value, handler, solutions)) {
        return FailureTail(manager, solutions, creator);
    }
    return ApplySolutions(manager, solutions.GetSolutions());
}

// ---- Change ----

bool CConstraintAction_Change::Execute(const std::string& feature, const std::string& value,
                                       IDeviceModelMgr* manager, CWhyCstInfo& why, ICstHandler* handler,
                                       CCstMessageCreator* creator) {
    CFinalSolutionsInfo solutions;
    if (!ResolveStep(feature, value, handler, solutions)) {
        return FailureTail(manager, solutions, creator);
    }
    // The message here only informs: the answer of ConfirmConstraintChange is not used, and the
    // solutions are written whether or not a message could be made. Switching the warning display
    // off therefore removes the message but not the change.
    if (creator && manager && IsWarningDisplayOn(manager)) {
        std::unique_ptr<CCstMessage> message(creator->CreateByType(CAK_CHANGE, why.GetMessageName()));
        if (message) {
            message->ConfirmConstraintChange(feature, value, solutions.GetSolutions());
        }
    }
    return ApplySolutions(manager, solutions.GetSolutions());
}

// ---- SelectionChange ----

// A resolve that fails without asking for a warning still goes on to the question and writes
// what the resolve gathered; only a failure with the warning flag stops here.
bool CConstraintAction_SelectionChange::Execute(const std::string& feature, const std::string& value,
                                                IDeviceModelMgr* manager, CWhyCstInfo& why, ICstHandler* handler,
                                                CCstMessageCreator* creator) {
    CFinalSolutionsInfo solutions;
    if (!ResolveStep(feature, value, handler, solutions)) {
        // This write comes before the question, so refusing the question later does not take the
        // adjustment back.
        if (solutions.paperSizeAdjusted) {
            ApplySolutions(manager, solutions.GetSolutions());
        }
        if (solutions.IsWarningRequired()) {
            ShowResolveWarning(solutions, creator);
            return false;
        }
    }
    // With no creator, no manager or the warning display off, the question is skipped and the
    // solutions are applied as if the user had agreed.
    if (creator && manager && IsWarningDisplayOn(manager)) {
        std::unique_ptr<CCstMessage> message(creator->CreateByType(CAK_SELECTIONCHANGE, why.GetMessageName()));
        // The cast gives null both for a missing message and for one of another class, so one test
        // below covers both. The pointer is only borrowed; message still owns the object.
        auto* question = dynamic_cast<CCstMessage_08*>(message.get());
        // A creator whose question is no selection question cannot ask it: nothing is written.
        if (!question ||
            !question->AskSelection(feature, value, why.GetTriggers(), solutions.GetSolutions())) {
            return false;
        }
    }
    return ApplySolutions(manager, solutions.GetSolutions());
}

// ---- Selection ----

bool CConstraintAction_Selection::Execute(const std::string& feature, const std::string& value,
                                          IDeviceModelMgr* manager, CWhyCstInfo& why, ICstHandler* handler,
                                          CCstMessageCreator* creator) {
    CFinalSolutionsInfo solutions;
    if (!ResolveStep(feature, value, handler, solutions)) {
        return FailureTail(manager, solutions, creator);
    }
    // Unlike Change and SelectionChange, this kind does not consult IsWarningDisplayOn, so the
    // question comes up even when warnings are off. If the creator returns no message, the change
    // goes ahead unasked; a refusal leaves before anything is written.
    if (creator) {
        std::unique_ptr<CCstMessage> message(creator->CreateByType(CAK_SELECTION, why.GetMessageName()));
        if (message && !message->ConfirmConstraintChange(feature, value, solutions.GetSolutions())) {
            return false;
        }
    }
    return ApplySolutions(manager, solutions.GetSolutions());
}

// ---- NotAllow ----

bool CConstraintAction_NotAllow::Execute(const std::string& feature, const std::string& value, IDeviceModelMgr*,
                                         CWhyCstInfo& why, ICstHandler*, CCstMessageCreator* creator) {
    // The message receives the triggers from why, not solutions, because this kind resolves
    // nothing. Its answer is ignored: whatever the user picks, the change is refused and no
    // setting is written.
    if (creator) {
        std::unique_ptr<CCstMessage> message(creator->CreateByType(CAK_NOTALLOW, why.GetMessageName()));
        if (message) {
            message->ConfirmConstraintChange(feature, value, why.GetTriggers());
        }
    }
    return false;
}

bool CConstraintAction_NotAllow::ResolveAndApply(const std::string&, const std::string&, IDeviceModelMgr*,
                                                 ICstHandler*) {
    // Overrides the base version so that the silent path refuses as well, instead of resolving and
    // writing.
    return false;
}

// ---- NoSolution ----

bool CConstraintAction_NoSolution::Execute(const std::string&, const std::string&, IDeviceModelMgr*, CWhyCstInfo&,
                                           ICstHandler*, CCstMessageCreator*) {
    return false;
}

bool CConstraintAction_NoSolution::ResolveAndApply(const std::string&, const std::string&, IDeviceModelMgr*,
                                                   ICstHandler*) {
    return false;
}

}  // namespace Kwpf
