// The poster check: after a change that can alter a poster, tests whether the document page,
// enlarged by the application zoom, still fits the chosen grid of output sheets, and warns when
// it is too large or when the grid is larger than needed. The warnings only inform; the change
// stands. A checker lives for one check.
#pragma once
#include <windows.h>

#include <list>
#include <string>

namespace Kwpf {

class IDataMgr;

class CCstPosterChecker {
public:
    // Answers of Evaluate.
    static constexpr int kFits = 1;        // no poster, no application zoom, or the page fits
    static constexpr int kUnknown = 2;     // the grid or a paper size cannot be measured
    static constexpr int kTooLarge = 3;    // the enlarged page is larger than the poster
    static constexpr int kGridTooLarge = 4;  // a whole row and column of sheets would stay empty

    // parent is the owner of the warnings and may be null.
    CCstPosterChecker(IDataMgr* dataMgr, HWND parent);
    CCstPosterChecker(const CCstPosterChecker&) = delete;
    CCstPosterChecker& operator=(const CCstPosterChecker&) = delete;
    virtual ~CCstPosterChecker();

    // Only when "PDLKind" is "ZRN": collects the current values of "PaperSize",
    // "OutputPaperSize", "ApplicationZoom", "SpecifyZoomValue", "PageLayout" and "PosterMode",
    // the given feature taking the given value. The feature "DocProp" with "OPEN" marks the
    // opening of the document properties. False only when a value cannot be read.
    virtual bool CollectValues(const std::string& feature, const std::string& value);
    // One of the answers above, from the collected values.
    virtual int Evaluate();
    // Evaluates and shows the poster warning that the answer calls for.
    virtual void CheckAndWarn(const std::string& feature, const std::string& value);
    // The collected value of that setting, or an empty text.
    virtual std::string FindValue(const std::string& name);
    // Width and length (micrometres) of a paper-size option; false when it has none.
    virtual bool GetPaperDimension(const std::string& paper, LONG* width, LONG* length);

    bool IsOpening() const { return opening_; }

private:
    struct Record {
        std::string name;
        std::string value;
    };
    static constexpr int kRecordCount = 6;

    bool IsZrn();

    IDataMgr* dataMgr_;
    HWND parent_;
    Record records_[kRecordCount];
    std::list<Record*> list_;
    bool opening_ = false;
};

}  // namespace Kwpf
