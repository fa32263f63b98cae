// The special-page constraint evaluator: condenses the special-pages list (list 0 of the
// registry) into the "SP_CNST_" flags, settings of "True" or "False" that the description's
// constraint rules test like any other setting. Each flag says that at least one special page
// breaks one condition: paper that a punch, staple, fold, output method or other finishing
// cannot take, paper too small or too big, and so on.
//
// The paper of a page is tested against the description's capability lists (constraint macros
// "@CM_..." that yield the paper types or sizes a finishing accepts), a custom size against a
// size window macro. An evaluator lives for one evaluation: made, Evaluate once, dropped.
#pragma once
#include <windows.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Kwpf {

class IDataMgr;
class CSPElement;
struct DXDNODE;

// The window of a size macro, in micrometres: custom sizes inside it are accepted unless they
// also meet both terms.
struct SPSizeLimits {
    int32_t minWidth = 0;
    int32_t minLength = 0;
    int32_t maxWidth = 0;
    int32_t maxLength = 0;
    int32_t widthLimit = 0;   // 0 or less: no width term
    int32_t lengthLimit = 0;  // 0 or less: no length term
    std::string widthOperator;
    std::string lengthOperator;
};

struct SPCapabilityList {
    const char* name;
    const char* feature;  // whose option names the list holds
};

class CSPConstraintEvaluator {
public:
    // Every flag, in the order the reset writes them.
    static const std::array<const char*, 250>& FlagNames();
    // Every capability list with the feature it is evaluated for.
    static const std::array<SPCapabilityList, 52>& CapabilityLists();

    // Reads all capability lists.
    explicit CSPConstraintEvaluator(IDataMgr* dataMgr);
    CSPConstraintEvaluator(const CSPConstraintEvaluator&) = delete;
    CSPConstraintEvaluator& operator=(const CSPConstraintEvaluator&) = delete;
    ~CSPConstraintEvaluator();

    // Every flag "False", then the rules over every element of list 0.
    void Evaluate();
    void ResetFlags();

    bool IsInList(const std::string& list, const std::string& option) const;
    bool IsNotInList(const std::string& list, const std::string& option) const;

    // Shared tests of the rules.
    void FlagIfSizeNotInList(const CSPElement* element, const char* flag, const char* list);
    void FlagIfTypeNotInList(const CSPElement* element, const char* flag, const char* list);
    void FlagIfSizeInNeitherList(const CSPElement* element, const char* flag, const char* lef, const char* sef);
    void CheckSizeInList(const CSPElement* element, const char* flag, const char* list, const char* macro);
    void CheckCustomSize(const CSPElement* element, const char* flag, const char* macro);

    // The rules that take their flag and lists from the caller.
    void SPRule_SizeByOrientation(const CSPElement* element, const char* flag, const char* lef, const char* sef,
                                  const char* macro);
    void SPRule_InsertSizeByOrientation(const CSPElement* element, const char* flag, const char* lef,
                                        const char* sef, const char* macro);
    void SPRule_InsertSizeInList(const CSPElement* element, const char* flag, const char* list, const char* macro);
    void SPRule_InsertSizeInListOnly(const CSPElement* element, const char* flag, const char* list);
    void SPRule_InsertFoldSize(const CSPElement* element, const char* flag, const char* list);
    void SPRule_InsertFoldType(const CSPElement* element, const char* flag, const char* list);
    void SPRule_ExceptionFoldSize(const CSPElement* element, const char* flag, const char* list);
    void SPRule_ExceptionFoldType(const CSPElement* element, const char* flag, const char* list);
    void SPRule_CoverFoldSize(const CSPElement* element, const char* flag, const char* list);
    void SPRule_CoverFoldType(const CSPElement* element, const char* flag, const char* list);
    void SPRule_ExceptionSizeInList(const CSPElement* element, const char* flag, const char* list,
                                    const char* macro);
    void SPRule_ExceptionSizeInListOnly(const CSPElement* element, const char* flag, const char* list);
    void SPRule_CoverSizeInList(const CSPElement* element, const char* flag, const char* list, const char* macro);
    void SPRule_CoverSizeInListOnly(const CSPElement* element, const char* flag, const char* list);
    void SPRule_CoverSizeByOrientation(const CSPElement* element, const char* flag, const char* lef,
                                       const char* sef, const char* macro);
    void SPRule_CoverOutputMethodType(const CSPElement* element, const char* flag, const char* list);
    void SPRule_ExceptionOutputMethodType(const CSPElement* element, const char* flag, const char* list);
    void SPRule_InsertOutputMethodType(const CSPElement* element, const char* flag, const char* list);
    void SPRule_PrintedCoverTypeInList(const CSPElement* element, const char* flag, const char* list);
    void SPRule_ThinPaper(const CSPElement* element, const char* flag, const char* option);
    void SPRule_SizeCannotInvert(const CSPElement* element, const char* flag, const char* list, const char* macro);
    void SPRule_TypeInList(const CSPElement* element, const char* flag, const char* list);
    void SPRule_PrePrinted(const CSPElement* element, const char* flag, const char* list);

    // The rules of one element, in evaluation order.
    void RunElementRules(const CSPElement* element);
    // After the last element: the inserter flag over the whole list.
    void RunListRules();

    // Size window macros.
    void EvaluateSizeMacro(const std::string& macro, SPSizeLimits& limits);
    int ResolveMacroSwitches(const DXDNODE* node, DXDNODE* returnNode);
    void ParseSizeTerm(const std::string& term, SPSizeLimits& limits);
    int32_t ParseTermNumber(const std::string& term);
    bool CompareSizeTerm(const std::string& op, int32_t limit, int64_t value);

    const std::map<std::string, std::vector<std::string>>& GetLists() const { return lists_; }

    // One step of the per-element order (defined with the order itself).
    struct Step;

private:
    void RunStep(const Step& step, const CSPElement* element);
    bool ReadsFalse(const char* flag);
    void SetTrue(const char* flag);
    void SetTrueSilently(const char* flag);
    void ParseSizeValue(const std::string& value, SPSizeLimits& limits);

    IDataMgr* dataMgr_;
    std::map<std::string, std::vector<std::string>> lists_;
};

}  // namespace Kwpf
