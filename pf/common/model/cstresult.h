// The constraint engine's answers: small value records that the caller makes (as a rule on its
// stack) and the engine fills. A higher action kind is a stronger one.
#pragma once

#include <string>
#include <vector>

namespace Kwpf {

// The action of a rule, as the rule text names it. 1 to 4 make the engine follow the rule's
// solutions; 6, 9 and 10 refuse a change.
enum ConstraintActionKind : int {
    CAK_NORMAL = 0,
    CAK_SILENTCHANGE = 1,
    CAK_CHANGE = 2,
    CAK_SELECTIONCHANGE = 3,
    CAK_SELECTION = 4,
    CAK_MARKED = 5,
    CAK_NOTALLOW = 6,
    CAK_SHOW = 7,
    CAK_CHECKED = 8,
    CAK_DIMOUT = 9,
    CAK_HIDE = 10,
};

// One (feature, option) pair: the unit of a rule's solutions.
struct FeatureOptionPair {
    std::string feature;
    std::string option;
};

// A setting with the kind of the rule that named it (trigger, solution or macro switch).
struct CstKindRecord {
    std::string feature;
    std::string value;
    int kind = 0;
};

struct CstFeatureRecord {
    std::string feature;
    int kind = 0;
};

struct CstOptionRecord {
    std::string option;
    int kind = 0;
    std::string message;
};

// Which whole features the rules constrain now, at most one record per feature, in the order
// first added.
class CCstFeaturesInfo {
public:
    CCstFeaturesInfo() = default;
    virtual ~CCstFeaturesInfo() = default;
    virtual const std::vector<CstFeatureRecord>& GetList() const;
    // A listed feature only ever gains strength here; an unlisted one is appended.
    virtual void AddFeature(const std::string& feature, int kind);
    // Lays other over this: a weaker kind (below 6) never replaces a refusing or display kind
    // (6 or more); otherwise the other's kind wins, also when that lowers it. Features new to
    // this record are appended afterwards, in other's order.
    virtual void Merge(const CCstFeaturesInfo& other);
    virtual void Clear();

private:
    std::vector<CstFeatureRecord> list_;
};

// Which options of one feature the rules constrain now, at most one record per option, in the
// order first added.
class CCstOptionsInfo {
public:
    CCstOptionsInfo() = default;
    virtual ~CCstOptionsInfo() = default;
    virtual const std::vector<CstOptionRecord>& GetList() const;
    // A listed option takes kind and message only from a stronger kind; an unlisted one is
    // appended.
    virtual void AddOption(const std::string& option, int kind, const std::string& message);
    // As CCstFeaturesInfo::Merge; the message name travels with the kind.
    virtual void Merge(const CCstOptionsInfo& other);

private:
    std::vector<CstOptionRecord> list_;
};

// Why setting a feature to a value is constrained.
class CWhyCstInfo {
public:
    CWhyCstInfo() = default;
    virtual ~CWhyCstInfo() = default;
    // Empties the three lists and the message name and sets the kind back to NORMAL.
    virtual void Clear();
    virtual const std::vector<CstKindRecord>& GetTriggers() const;
    virtual const std::vector<CstKindRecord>& GetMacroSwitches() const;
    virtual const std::vector<CstKindRecord>& GetSolutions() const;
    virtual int GetActionKind() const;
    virtual const std::string& GetMessageName() const;
    virtual void SetActionKind(int kind);
    virtual void SetMessageName(const std::string& name);
    // Keeps the first trigger of a feature; later ones are ignored.
    virtual void AddTrigger(const std::string& feature, const std::string& value, int kind);
    // Always appends; duplicates stay.
    virtual void AddMacroSwitch(const std::string& feature, const std::string& value, int kind);
    virtual void AddSolution(const std::string& feature, const std::string& value, int kind);

private:
    int kind_ = CAK_NORMAL;
    std::vector<CstKindRecord> triggers_;
    std::vector<CstKindRecord> solutions_;
    std::string message_;
    std::vector<CstKindRecord> macroSwitches_;
};

// The outcome of a resolve: every (feature, value) the change brings about, in the order of
// first setting, and three flags for the caller.
class CFinalSolutionsInfo {
public:
    CFinalSolutionsInfo() = default;
    virtual ~CFinalSolutionsInfo() = default;
    // Records of (feature, value); their kind is always 0.
    virtual const std::vector<CstKindRecord>& GetSolutions() const;
    virtual bool HasSolution(const std::string& feature, const std::string& value) const;
    // A listed feature takes the new value in place; otherwise a record is appended.
    virtual void AddSolution(const std::string& feature, const std::string& value);
    // Removes every solution; the flags stay as they are.
    virtual void Clear();
    virtual void SetWarningRequired(bool on);
    virtual bool IsWarningRequired() const;
    virtual bool IsInstallableOptionWarning() const;
    virtual void SetInstallableOptionWarning(bool on);

private:
    std::vector<CstKindRecord> solutions_;
    bool warningRequired_ = false;
    bool installableOptionWarning_ = false;

public:
    // Set by the lock check when the solutions were replaced by another paper size; the lock
    // check and the actions read and write it directly.
    bool paperSizeAdjusted = false;
};

}  // namespace Kwpf
