// The constraint rules of the device description in memory: one "*Constraint:" entry
// (CConstraint) and one named group of entries (CConstraintsArray).
//
// An entry's text has the form LIST(condition,action,solutions,message name). An array is a
// conjunction: each entry is a condition for the others and, unless its action is NORMAL, also a
// rule acting on its own condition feature, but only while every other entry holds.
#pragma once
#include <windows.h>

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/cstresult.h"  // ConstraintActionKind, FeatureOptionPair and the result records

namespace Kwpf {

class CCstDMM;
class CDXDAccess;
class CTarget;
struct DXDNODE;

class CConstraint {
public:
    // Neither the view nor the access is owned; both outlive the entry.
    CConstraint(CCstDMM* view, CDXDAccess* access);
    CConstraint(const CConstraint&) = delete;
    CConstraint& operator=(const CConstraint&) = delete;

    virtual ~CConstraint();
    virtual int GetActionKind() const;
    // 0 for a whole-feature condition, else the kind of the target (ConstraintTargetKind).
    virtual int GetTargetKind() const;
    virtual const std::string& GetFeature() const;
    // Only for a text-length condition ("$"): whether the text satisfies it.
    virtual bool IsTextConstrained(const std::string& feature, const std::u16string& text);
    virtual bool IsOptionConstrained(const std::string& feature, const std::string& option);
    // The options the target names, added to options with the entry's kind and message name.
    virtual void CollectConstrainedOptions(CCstOptionsInfo& options);
    // Adds the condition feature's value (pending first; empty when unreadable) as a trigger.
    virtual void AddTriggerTo(CWhyCstInfo& why);
    // Raises the kind (never for MARKED), sets the message name and adds the solutions.
    virtual void AddWhyInfoTo(CWhyCstInfo& why);
    // Copies the switches recorded by constraint macros during a tracing query; false when
    // there are none.
    virtual bool AddMacroSwitchesTo(CWhyCstInfo& why);
    // Reads the node's value and parses it.
    virtual bool Load(const DXDNODE* node);

    // Parses one entry text. Never rejects it: what cannot be understood leaves the entry
    // without effect (false is returned then). The text is not kept.
    bool Parse(std::string_view text);
    // Cuts the text into its four parts; false when it has fewer than three.
    static bool SplitEntry(const std::string& text, std::string& condition, std::string& action,
                           std::string& solutions, std::string& message);
    // False, with the kind left as it is, for a word outside the action table.
    bool ParseAction(std::string_view word, int& kind);
    // Appends one solution "Feature.Value"; false when a DEFAULT, CURRENT or DEFAULT_PAPERSIZE
    // value cannot be resolved (nothing is appended then).
    bool AddSolution(std::string_view item);

    const std::vector<std::unique_ptr<FeatureOptionPair>>& GetSolutions() const { return solutions_; }
    const std::string& GetMessageName() const { return message_; }
    const CTarget* GetTarget() const { return target_.get(); }
    bool IsNotSameAsPaperSize() const { return notSameAsPaperSize_; }

    // The condition feature that stands for "OutputPaperSize" with "SameAsPaperSize" excluded.
    static constexpr const char* kNotSameAsPaperSize = "OutputPaperSize_NotSameAsPaperSize";

private:
    CCstDMM* view_;
    CDXDAccess* access_;
    int actionKind_ = CAK_NORMAL;
    int targetKind_ = 0;
    std::string feature_;
    std::unique_ptr<CTarget> target_;
    std::vector<std::unique_ptr<FeatureOptionPair>> solutions_;
    std::string message_;
    bool notSameAsPaperSize_ = false;
};

class CConstraintsArray {
public:
    // A new array over the node's "*Constraint:" children; the caller owns it.
    static CConstraintsArray* Create(CDXDAccess* access, CCstDMM* view, const DXDNODE* node);
    // Create for each node, in order, appended to out (the caller owns them).
    static void CreateEach(CDXDAccess* access, CCstDMM* view, const std::vector<DXDNODE>& nodes,
                           std::vector<CConstraintsArray*>& out);

    CConstraintsArray(CDXDAccess* access, CCstDMM* view);
    CConstraintsArray(const CConstraintsArray&) = delete;
    CConstraintsArray& operator=(const CConstraintsArray&) = delete;

    virtual ~CConstraintsArray();
    // The two context values are passed through by the handler and not used here.
    virtual bool CollectFeatures(ULONG_PTR context, DWORD context2, CCstFeaturesInfo& features);
    virtual bool CollectOptions(ULONG_PTR context, DWORD context2, const std::string& feature,
                                CCstOptionsInfo& options);
    virtual bool Evaluate(ULONG_PTR context, DWORD context2, const std::string& feature, const std::string& option,
                          CWhyCstInfo& why);
    virtual bool Load(const DXDNODE* node);
    // Whether every other entry of the array (whole-feature and event entries excepted) holds
    // for the current settings, pending values first.
    virtual bool AreOtherConditionsMet(const CConstraint* entry);
    virtual bool AddMacroSwitchesTo(CWhyCstInfo& why);

    const std::vector<std::unique_ptr<CConstraint>>& GetEntries() const { return entries_; }

private:
    // Appends an entry for each node, parsed from its text.
    void LoadEntries(const std::vector<DXDNODE>& children);
    // Whether the entry holds as a condition of another: true also for whole-feature and event
    // entries, and for a feature that the model does not have.
    bool HoldsAsCondition(CConstraint& other);
    // AreOtherConditionsMet for the entry at that position, testing each other entry at most
    // once over the calls that share the two masks (bit i: entry i tested, entry i held).
    bool AreOtherConditionsMetOnce(size_t entry, uint64_t& tested, uint64_t& held);

    CDXDAccess* access_;
    CCstDMM* view_;
    std::vector<std::unique_ptr<CConstraint>> entries_;
};

// The children of parent with the keyword, in description order, each as a look-up of its value
// by FindChildByValue answers it: a value met before stands for the first node that carries it.
// One pass over the description's keyword index instead of a value list and one look-up a child.
void EnumRuleNodes(CDXDAccess* access, const DXDNODE* parent, const char* keyword, std::vector<DXDNODE>& nodes);

// The node's value as CDXDAccess::GetNodeValue reads it, but where the description keeps it
// instead of a copy; false when it cannot be read.
bool ReadNodeText(CDXDAccess* access, const DXDNODE* node, std::string_view& text);

}  // namespace Kwpf
