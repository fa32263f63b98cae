// Condition targets: the part of a constraint condition after the feature keyword. A target
// either names options of its feature (combined into a list by its operator) or tests the
// feature's value. The texts that constraint macros return and test are targets too.
//
// Targets read the settings through the engine view, so a pending value counts as the feature's
// value except where a target names the committed value.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "constraints/expression.h"

namespace Kwpf {

class CCstDMM;
class CDXDAccess;
struct DXDNODE;

enum ConstraintTargetKind : int {
    CTK_NONE = 0,       // whole-feature condition, no target
    CTK_OPTION = 1,     // "." option list, macro or logic expression
    CTK_PREOPTION = 2,  // "&" the value before the change
    CTK_STRING = 3,     // "$" length of a text value
    CTK_VALUE = 4,      // "#" numeric value
    CTK_PAIRVALUE = 5,  // "^" dimensions of a paper size
    CTK_EVENT = 6,      // ":" event
};

enum TargetOperator : int {
    TOP_UNION = 0,         // "+"
    TOP_DIFFERENCE = 1,    // "-"
    TOP_INTERSECTION = 2,  // "*"
};

// The position of the first character of set that lies at parenthesis depth zero, counting
// from start; text.size() - 1 when there is none (0 for an empty text). The last character of
// the text is never examined.
size_t FindTopLevel(std::string_view text, size_t start, const char* set);
// Removes one level of parentheses that enclose the whole text.
std::string StripOuterParentheses(std::string_view text);
// Whether a target text that contains "?" is a logic expression.
bool IsLogicExpression(std::string_view text);

class CTarget {
public:
    // Builds the target for the text and parses it. Never rejects a text; the caller owns the
    // result.
    static CTarget* Create(const std::string& feature, std::string_view text, CDXDAccess* access, CCstDMM* view);

    CTarget(int kind, const std::string& feature, std::string_view text, CDXDAccess* access, CCstDMM* view);
    CTarget(const CTarget&) = delete;
    CTarget& operator=(const CTarget&) = delete;

    virtual ~CTarget();
    // Combines the target's options into list by its operator.
    virtual void ApplyTo(std::vector<std::string>& list);
    virtual bool MatchesText(const std::u16string& text);
    virtual bool Matches(const std::string& value) = 0;
    // The first switch of a macro target; false for every other target.
    virtual bool GetFirstSwitch(std::string& feature, std::string& value);
    // For an "OutputPaperSize" target: appends "SameAsPaperSize" when the list holds the current
    // paper size and not yet "SameAsPaperSize".
    virtual void AddSameAsPaperSize(std::vector<std::string>& list);
    virtual void Parse();
    virtual void ParseOperatorPrefix();
    virtual void StripMarker();
    virtual void ParseNegation();
    // The options the target names, negation applied.
    virtual void GetOptions(std::vector<std::string>& list);
    // The options the target names, negation not applied; true when they could be listed.
    virtual bool CollectOptions(std::vector<std::string>& list) = 0;

    int GetKind() const { return kind_; }
    const std::string& GetText() const { return text_; }
    const std::string& GetFeature() const { return feature_; }
    int GetOperator() const { return operator_; }
    bool IsNegated() const { return negated_; }

protected:
    std::string text_;
    int kind_;
    std::string feature_;
    CCstDMM* view_;
    CDXDAccess* access_;
    int operator_ = TOP_UNION;
    bool negated_ = false;
};

// A list of options (also an event: the event name is the option).
class CTarget_Option : public CTarget {
public:
    CTarget_Option(int kind, const std::string& feature, std::string_view text, CDXDAccess* access,
                   CCstDMM* view);

    bool Matches(const std::string& value) override;
    bool CollectOptions(std::vector<std::string>& list) override;
    // Appends what one word of the list stands for (DEFAULT, CURRENT, the paper-size words or
    // the word itself).
    virtual void AddOptionWord(std::string_view word, std::vector<std::string>& list);
    // The "PaperSize" options whose "FormPaperType" is formType (1 end-opening, 2 side-opening).
    virtual void AddPaperSizesOfFormType(long formType, std::vector<std::string>& list);

private:
    std::vector<std::string> OptionWords() const;

    // Whether every word is an option keyword (then plainOptions_ holds them), found at the
    // first question.
    enum class PlainWords { Unknown, Yes, No };
    PlainWords plainWords_ = PlainWords::Unknown;
    std::vector<std::string> plainOptions_;
};

// The feature's committed value, whatever value is being tested.
class CTarget_PreOption : public CTarget_Option {
public:
    CTarget_PreOption(const std::string& feature, std::string_view text, CDXDAccess* access, CCstDMM* view);

    bool Matches(const std::string& value) override;
};

// Operands joined by "+", "-" and "*" ("*" binds tighter).
class CTarget_Logic : public CTarget {
public:
    CTarget_Logic(const std::string& feature, std::string_view text, CDXDAccess* access, CCstDMM* view);

    bool Matches(const std::string& value) override;
    bool GetFirstSwitch(std::string& feature, std::string& value) override;
    void ParseNegation() override;
    bool CollectOptions(std::vector<std::string>& list) override;
    // New operand targets, which the caller deletes.
    virtual void SplitOperands(std::vector<CTarget*>& operands);

private:
    // The operands, split at the first question. They depend on the parsed text alone, which
    // is final before any question, and read the settings only when asked themselves.
    const std::vector<std::unique_ptr<CTarget>>& Operands();

    std::vector<std::unique_ptr<CTarget>> operands_;
    bool operandsSplit_ = false;
};

// "$": compares the length of a text value.
class CTarget_String : public CTarget {
public:
    CTarget_String(const std::string& feature, std::string_view text, CDXDAccess* access, CCstDMM* view);

    bool MatchesText(const std::u16string& text) override;
    bool Matches(const std::string& value) override;
    bool CollectOptions(std::vector<std::string>& list) override;
    // 1 ">", 2 ">=", 3 "<", 4 "<=", 5 anything else (always true).
    virtual int ParseOperator();
    virtual void ParseComparison();

    int GetCode() const { return code_; }
    uint32_t GetNumber() const { return number_; }

private:
    int code_ = 5;
    uint32_t number_ = 0;
};

// "#": compares a numeric value.
class CTarget_Value : public CTarget {
public:
    CTarget_Value(const std::string& feature, std::string_view text, CDXDAccess* access, CCstDMM* view);

    bool Matches(const std::string& value) override;
    bool CollectOptions(std::vector<std::string>& list) override;
    // 0 ">", 1 ">=", 2 "<", 3 "<=", 4 RANGE, 5 anything else (never true).
    virtual int ParseOperator();
    // Runs only while the code is 5 (not parsed).
    virtual void ParseComparison();
    virtual void ParseRange();

    int GetCode() const { return code_; }
    double GetLower() const { return lower_; }
    double GetUpper() const { return upper_; }

private:
    double lower_ = 0;
    double upper_ = 0;
    int code_ = 5;
};

// "^": compares the short and long edges of a paper size.
class CTarget_PairValue : public CTarget {
public:
    CTarget_PairValue(const std::string& feature, std::string_view text, CDXDAccess* access, CCstDMM* view);

    ~CTarget_PairValue() override;
    bool Matches(const std::string& value) override;
    bool CollectOptions(std::vector<std::string>& list) override;
    virtual void ParseComparison();
    // The comparison code (0 to 17, see the .cpp); also sets the expression flag.
    virtual int ParseOperator();
    virtual void ParseOneValue(double& value);
    virtual void ParseTwoValues(double& first, double& second);
    virtual void ParseFourValues(double& b1, double& b2, double& b3, double& b4);

    // One bound: a decimal number, or with the expression flag an arithmetic text in which
    // LONGEDGE(Feature) and SHORTEDGE(Feature) stand for that feature's current paper edges.
    double ParseNumber(const std::string& part);
    std::string SubstituteEdge(const std::string& text, const std::string& word);

    // The feature whose options carry the dimensions tested.
    const std::string& GetPaperFeature() const { return paperFeature_; }
    int GetCode() const { return code_; }
    bool IsExpression() const { return expression_; }
    double GetBound(int i) const { return bounds_[i]; }
    double GetRatio() const { return ratio_; }

private:
    // Short and long edge of an option of the paper feature; false when unreadable.
    bool ReadEdges(const std::string& feature, const std::string& option, double& shortEdge, double& longEdge);
    bool Test(double shortEdge, double longEdge) const;

    double bounds_[4] = {0, 0, 0, 0};
    double ratio_ = 0;
    int code_ = 17;
    bool expression_ = false;
    CExpression expr_;
    std::string paperFeature_;
};

// "@Name": a constraint macro of the description, evaluated on the current settings.
class CTarget_Macro : public CTarget {
public:
    CTarget_Macro(const std::string& feature, std::string_view text, CDXDAccess* access, CCstDMM* view);

    bool Matches(const std::string& value) override;
    bool GetFirstSwitch(std::string& feature, std::string& value) override;
    bool CollectOptions(std::vector<std::string>& list) override;
    // The options the macro yields for the current settings; false, list unchanged, when the
    // macro is missing or yields nothing.
    virtual bool EvaluateToOptions(std::vector<std::string>& list);
    virtual bool FindMacroNode(DXDNODE* node);
    // The "*Return:" node that a macro or case node yields for the current settings.
    virtual bool EvaluateMacroNode(const DXDNODE* node, DXDNODE* returnNode);
    virtual bool FindMatchingCase(const DXDNODE* switchNode, DXDNODE* caseNode);
    virtual bool GetSwitchValue(const DXDNODE* switchNode, std::string& feature, std::string& value);

    std::string GetMacroName() const;

    // Macros that lead back to themselves stop at this nesting of macro evaluations and then
    // yield nothing.
    static constexpr int kMaxNesting = 10;

private:
    // The target that the "*Return:" the macro yields for the current settings stands for;
    // null when the macro is missing. Evaluated under the caller's nesting guard.
    std::unique_ptr<CTarget> ResultTarget();
};

}  // namespace Kwpf
