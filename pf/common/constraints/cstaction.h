// Constraint actions: one requested change of a setting carried out by the strongest action
// kind of the rules it fires. Written directly, resolved and written silently, written after
// the list of consequences was shown, written after the user agreed, or refused.
#pragma once
#include <string>

#include "model/cstresult.h"

namespace Kwpf {

class CCstMessageCreator;
class ICstHandler;
class IDeviceModelMgr;

class CConstraintAction {
public:
    // The action of a kind: 0 and 5 Normal, 1 SilentChange, 2 Change, 3 SelectionChange,
    // 4 Selection, 6 NotAllow, any other NoSolution. The caller deletes it.
    static CConstraintAction* Create(int kind);

    explicit CConstraintAction(int kind) : kind_(kind) {}
    CConstraintAction(const CConstraintAction&) = delete;
    CConstraintAction& operator=(const CConstraintAction&) = delete;
    virtual ~CConstraintAction();
    // Carries the change out with the messages its kind asks for; true when it was written.
    virtual bool Execute(const std::string& feature, const std::string& value, IDeviceModelMgr* manager,
                         CWhyCstInfo& why, ICstHandler* handler, CCstMessageCreator* creator) = 0;
    // The same without any message.
    virtual bool ResolveAndApply(const std::string& feature, const std::string& value, IDeviceModelMgr* manager,
                                 ICstHandler* handler);
    // Writes every solution in order; a write the manager refuses is skipped. Always true.
    virtual bool ApplySolutions(IDeviceModelMgr* manager, const std::vector<CstKindRecord>& solutions);

    int GetKind() const { return kind_; }

protected:
    // Resolves the change (with the lock check of a customised driver) into solutions.
    bool ResolveStep(const std::string& feature, const std::string& value, ICstHandler* handler,
                     CFinalSolutionsInfo& solutions);
    // After a failed resolve: writes a paper-size adjustment and shows the resolve warning that
    // the solutions ask for. False.
    bool FailureTail(IDeviceModelMgr* manager, CFinalSolutionsInfo& solutions, CCstMessageCreator* creator);
    // Shows the resolve warning of the solutions' flags, when they ask for one.
    void ShowResolveWarning(const CFinalSolutionsInfo& solutions, CCstMessageCreator* creator);

private:
    int kind_;
};

class CConstraintAction_Normal : public CConstraintAction {
public:
    using CConstraintAction::CConstraintAction;
    bool Execute(const std::string& feature, const std::string& value, IDeviceModelMgr* manager, CWhyCstInfo& why,
                 ICstHandler* handler, CCstMessageCreator* creator) override;
    // Writes the requested value; no rule is resolved.
    bool ResolveAndApply(const std::string& feature, const std::string& value, IDeviceModelMgr* manager,
                         ICstHandler* handler) override;
};

class CConstraintAction_SilentChange : public CConstraintAction {
public:
    using CConstraintAction::CConstraintAction;
    bool Execute(const std::string& feature, const std::string& value, IDeviceModelMgr* manager, CWhyCstInfo& why,
                 ICstHandler* handler, CCstMessageCreator* creator) override;
};

class CConstraintAction_Change : public CConstraintAction {
public:
    using CConstraintAction::CConstraintAction;
    bool Execute(const std::string& feature, const std::string& value, IDeviceModelMgr* manager, CWhyCstInfo& why,
                 ICstHandler* handler, CCstMessageCreator* creator) override;
};

class CConstraintAction_SelectionChange : public CConstraintAction {
public:
    using CConstraintAction::CConstraintAction;
    bool Execute(const std::string& feature, const std::string& value, IDeviceModelMgr* manager, CWhyCstInfo& why,
                 ICstHandler* handler, CCstMessageCreator* creator) override;
};

class CConstraintAction_Selection : public CConstraintAction {
public:
    using CConstraintAction::CConstraintAction;
    bool Execute(const std::string& feature, const std::string& value, IDeviceModelMgr* manager, CWhyCstInfo& why,
                 ICstHandler* handler, CCstMessageCreator* creator) override;
};

class CConstraintAction_NotAllow : public CConstraintAction {
public:
    using CConstraintAction::CConstraintAction;
    // Shows the settings that forbid the change; always false.
    bool Execute(const std::string& feature, const std::string& value, IDeviceModelMgr* manager, CWhyCstInfo& why,
                 ICstHandler* handler, CCstMessageCreator* creator) override;
    bool ResolveAndApply(const std::string& feature, const std::string& value, IDeviceModelMgr* manager,
                         ICstHandler* handler) override;
};

class CConstraintAction_NoSolution : public CConstraintAction {
public:
    using CConstraintAction::CConstraintAction;
    bool Execute(const std::string& feature, const std::string& value, IDeviceModelMgr* manager, CWhyCstInfo& why,
                 ICstHandler* handler, CCstMessageCreator* creator) override;
    bool ResolveAndApply(const std::string& feature, const std::string& value, IDeviceModelMgr* manager,
                         ICstHandler* handler) override;
};

}  // namespace Kwpf
