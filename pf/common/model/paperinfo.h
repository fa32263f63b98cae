// Paper geometry: the size, printable area and margins of one option of "PaperSize", and the
// zoom that fits the printable area of the document's paper onto that of the output paper.
// Every length is in micrometres, the unit of the options' "PaperDimension" and
// "ImageableArea".
#pragma once
#include <windows.h>

#include <string>

namespace Kwpf {

class IDeviceModelMgr;

// A snapshot of one paper's geometry, read once at creation. Callers make one per question,
// read the lengths directly and delete it.
class CPaperInfo {
public:
    // The geometry of `paper` ("SameAsPaperSize" stands for the current "PaperSize" option);
    // null only when memory runs out. The object is returned even when the geometry could not
    // be read: its lengths are then 0 and IsMeasured() is false.
    static CPaperInfo* Create(IDeviceModelMgr* manager, const std::string& paper);

    CPaperInfo(const CPaperInfo&) = delete;
    CPaperInfo& operator=(const CPaperInfo&) = delete;
    virtual ~CPaperInfo();

    IDeviceModelMgr* manager;  // not owned
    std::string paper;         // the option of "PaperSize" that was measured
    LONG paperWidth = 0;
    LONG paperLength = 0;
    LONG imageableWidth = 0;
    LONG imageableLength = 0;
    LONG leftMargin = 0;
    LONG bottomMargin = 0;
    LONG rightMargin = 0;
    LONG topMargin = 0;

    // Whether both the dimension and the printable area could be read.
    bool IsMeasured() const { return measured_; }

private:
    CPaperInfo(IDeviceModelMgr* owner, const std::string& option);
    bool ReadGeometry();

    bool measured_ = false;
};

// The percentage that fits the printable area of `paper` (the document's paper) onto the
// printable area of `outputPaper`, by the printer language, the margin settings, the margin
// shift and poster printing; 0 when either paper cannot be measured or a printable dimension of
// the document's paper is 0.
int ComputeFitZoomPercent(IDeviceModelMgr* manager, const std::string& paper, const std::string& outputPaper);

}  // namespace Kwpf
