// Which special pages use an option that the Add Covers, Add Inserts and Add Exceptions dialogs
// would no longer offer. Once per update the manager asks the constraint engine, as if all three
// dialogs were open, for the dimmed and hidden options of the special-page features; then it
// answers for any page whether one of its settings is among them. One per process.
#pragma once
#include <string>
#include <vector>

namespace Kwpf {

class IDataMgr;
class CSPElement;

class CSPConstraintMgr {
public:
    static CSPConstraintMgr& GetInstance();

    CSPConstraintMgr() = default;
    CSPConstraintMgr(const CSPConstraintMgr&) = delete;
    CSPConstraintMgr& operator=(const CSPConstraintMgr&) = delete;

    // Recomputes the lists; the three dialog-open settings end as they were.
    void Update(IDataMgr* dataMgr);

    virtual bool IsElementConstrained(IDataMgr* dataMgr, const CSPElement* element) const;  // 1
    virtual ~CSPConstraintMgr();                                                              // 2
    virtual void CollectCoverOptions(IDataMgr* dataMgr);                                      // 3
    virtual void CollectInsertOptions(IDataMgr* dataMgr);                                     // 4
    virtual void CollectExceptionOptions(IDataMgr* dataMgr);                                  // 5
    virtual void CollectPaperOptions(IDataMgr* dataMgr);                                      // 6
    virtual void CollectForbiddenOptions(IDataMgr* dataMgr, const std::string& feature,
                                         std::vector<std::string>& list);                     // 7

    const std::vector<std::string>& CoverOptions() const { return coverOptions_; }
    const std::vector<std::string>& CoverPrintingOptions() const { return coverPrintingOptions_; }
    const std::vector<std::string>& ExceptionDuplex() const { return exceptionDuplex_; }
    const std::vector<std::string>& PaperSizes() const { return paperSizes_; }
    const std::vector<std::string>& PaperTypes() const { return paperTypes_; }

private:
    std::vector<std::string> coverOptions_;
    std::vector<std::string> coverPrintingOptions_;
    std::vector<std::string> exceptionDuplex_;
    std::vector<std::string> paperSizes_;
    std::vector<std::string> paperTypes_;
};

}  // namespace Kwpf
