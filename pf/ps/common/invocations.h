// The per-feature PostScript snippets that the procedure server holds, in its order.
#pragma once
#include "common/invocation.h"

namespace Kwpf {

class CNupRotation : public CInvocation {
public:
    void OnNewSheetEndPageSetup(std::string& out) override;
};

// Takes its place in the server's order; the interposer needs no PostScript of its own.
class CInterposer : public CInvocation {};

class CVerticalRotation : public CInvocation {
public:
    void OnEndProlog(std::string& out) override;
    void OnEndPageSetup(std::string& out) override;
    // "X Y" of the rotation origin, in points with five decimals.
    std::string FormatOrigin();
    static std::string FormatPoints5(LONG micrometres);
};

class CFitToPage : public CInvocation {
public:
    void OnEndProlog(std::string& out) override;
    void OnBeginSetup(std::string& out) override;
    void OnEndSetup(std::string& out) override;
    void OnBeginPageSetup(std::string& out) override;
    void OnEndPageSetup(std::string& out) override;

    bool IsActive();
    // Active and the output paper known: only then is FitToPageInit called, and the later
    // calls use what it stores.
    bool IsInitialised();
    // The FitToPageInit operands and call; false (nothing) when the output paper is unknown.
    bool FormatInitOperands(std::string& text);
    bool GetBookletSheetPaper(std::string& paper);
    std::string FormatPageSize() const;
    // Whether the paper's imageable area has its top and bottom measured from the top edge:
    // the papers of the core's own list ("FormType" 0); the custom size and the forms measure
    // from the bottom edge.
    bool IsMeasuredFromTop(const std::string& paper);

private:
    // Whether FitToPageInit was called, asked at both ends of every page: kept while the reads
    // of the server and the page's paper stay as they were when it was worked out.
    struct Initialised {
        bool kept = false;
        bool value = false;
        unsigned generation = 0;
        CDeviceModelMgrPS* manager = nullptr;
        short paperWidth = 0;
        short paperLength = 0;
    } initialised_;
    // The page-start text of the last paper.
    std::string pageText_;
    short pageTextWidth_ = 0;
    short pageTextLength_ = 0;
};

class CDisableFrameNup : public CInvocation {
public:
    void OnEndSetup(std::string& out) override;
};

class CImageShift : public CInvocation {
public:
    void OnEndSetup(std::string& out) override;
};

class CSignatureImageShift : public CInvocation {
public:
    void OnEndSetup(std::string& out) override;
};

class CPaperOrientation : public CInvocation {
public:
    void OnNewSheetBeginPageSetup(std::string& out) override;

private:
    // The text for each of the two values, made at its first sheet.
    std::string texts_[2];
};

class CSetImageShiftmmper10 : public CInvocation {
public:
    void OnNewSheetBeginPageSetup(std::string& out) override;
    static std::string MakeGuardedCall(const std::string& dictionary);

private:
    // The text of the last shifts (a job's sheets mostly share them).
    int shifts_[4] = {};
    std::string text_;
};

class CColorBalance : public CInvocation {
public:
    void OnBeginSetup(std::string& out) override;
};

class CStapleForAFinisher : public CInvocation {
public:
    void OnEndSetup(std::string& out) override;
};

class CExcelRotate : public CInvocation {
public:
    void OnEndSetup(std::string& out) override;
};

class CDeviceBookletFrame : public CInvocation {
public:
    void OnEndSetup(std::string& out) override;
};

class CSeparatorLocations : public CInvocation {
public:
    void OnEndSetup(std::string& out) override;
};

class CSignatureAutoFit : public CInvocation {
public:
    void OnEndProlog(std::string& out) override;
    void OnEndSetup(std::string& out) override;
};

class CWaterMark : public CInvocation {
public:
    void OnEndSetup(std::string& out) override;
    void OnEndPageSetup(std::string& out) override;
    void OnShowPage(std::string& out) override;
};

// A DEVMODE or description length in micrometres as whole points, rounded half up.
uint32_t ToPointsRounded(uint64_t micrometres);
std::string FormatPoints(uint64_t micrometres);

}  // namespace Kwpf
