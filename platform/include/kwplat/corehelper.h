// Control interface of the stand-in printer-driver cores: the driver host and the tests play the
// core, create its helper object over a PPD (PostScript core) or a GPD (Unidrv core) and hand it
// to the plug-in. Nothing in the plug-ins calls these.
//
// The core's own part of a DEVMODE follows the public part (dmSize bytes) and holds the current
// option of every feature. Its size is a WORD inside the part: at byte 114 for the PostScript
// core, at byte 8 for the Unidrv core. A helper reads and writes options in the DEVMODE it is
// given; a null DEVMODE with size 0 means the core's current DEVMODE (the one passed at creation,
// or one the helper keeps itself when none was passed).
//
// What the helpers hand out (lists, option keywords, attribute data) stays owned by the helper
// until it is released; only the text of the free-text feature "%CustomPageSize" (PostScript:
// "width height widthoffset heightoffset direction", points) is replaced by the next GetOption
// of that feature. SetOptions changes all pairs or none; conflicts are resolved only when bit 0
// (SETOPTIONS_FLAG_RESOLVE_CONFLICT, TRUE) of the resolve argument is set, and then the pairs
// asked for win: every other feature in conflict moves to its default or its first option that
// conflicts with nothing.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace KwPlat {

// Sizes of the cores' own DEVMODE parts (what the cores put into dmDriverExtra).
constexpr WORD kPSCoreDevmodeExtra = 1024;
constexpr WORD kUniCoreDevmodeExtra = 256;
// Where each core keeps the size of its part, counted from the start of the part.
constexpr unsigned kPSCoreSizeOffset = 114;
constexpr unsigned kUniCoreSizeOffset = 8;

// Creates the PostScript core's helper over a PPD file (a Windows path on the stand-in machine),
// read with the PPD reader of libcups. The current DEVMODE, when given, must have room for the
// core's part (dmDriverExtra at least kPSCoreDevmodeExtra); a part without the core's signature
// is filled with the PPD's defaults. The helper keeps the DEVMODE pointer (not owned), so the
// caller keeps it alive while the helper lives. The new object has one reference.
// Results: S_OK; E_POINTER for a null output; E_INVALIDARG for a null path or a current DEVMODE
// without room; HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) when the file is missing; E_FAIL when
// the file is not a PPD that can be read.
HRESULT CreatePSCoreHelper(const std::u16string& ppdWindowsPath, DEVMODEW* currentDevmode,
                           IPrintCoreHelperPS** helper);
// Why the last CreatePSCoreHelper of this thread refused its file: the PPD reader's reason and
// line ("Missing PPD-Adobe-4.x header on line 1") or the core's own reason; empty after a
// success.
std::string GetLastPPDRefusal();

// A PPD as libcups itself lists it, for comparing the core with the printing system: each UI
// option (groups and sub-groups in file order) with its choices and its default as the file
// writes it. False, with libcups' reason and line, when libcups refuses the file.
struct PPDListing {
    struct Option {
        std::string keyword;
        std::vector<std::string> choices;
        std::string defaultChoice;   // as the file writes it ("Unknown" included)
        std::string markedChoice;    // the choice libcups marks by default; empty when none
    };
    std::vector<Option> options;
};
bool ListPPDWithLibcups(const std::string& hostPath, PPDListing& listing, std::string& refusal);

// The same for the Unidrv core over a GPD file.
HRESULT CreateUniCoreHelper(const std::u16string& gpdWindowsPath, DEVMODEW* currentDevmode,
                            IPrintCoreHelperUni** helper);

// Fills a DEVMODE buffer as the core makes its default: the public part (dmSize 220,
// DM_SPECVERSION, the device name, paper, orientation, resolution and duplex of the file's
// defaults) followed by the core's part with every feature at its default (dmDriverExtra is the
// core's part size). cbBuffer must be at least 220 + the core's part size; false otherwise or
// for an object that is not a stand-in core helper.
bool InitCoreDevmode(IPrintCoreHelper* helper, DEVMODEW* devmode, DWORD cbBuffer,
                     const std::u16string& deviceName = u"");

// The core's validation of a DEVMODE whose public fields an application set: the paper
// (dmFormName, else dmPaperSize), dmDuplex, dmCollate and dmOrientation choose the core's
// options that stand for them (PostScript core: PageSize, Duplex, Collate, %Orientation), with
// the core's conflict resolution. A field the file has no option for is left as it is. False
// for a DEVMODE without the core's part or an object that is not a stand-in core helper.
bool ApplyCorePublicFields(IPrintCoreHelper* helper, DEVMODEW* devmode, DWORD cbSize);

// Test controls. Each answers false for an object that is not a stand-in core helper.
// Makes the pair (feature1 option1, feature2 option2) a conflict, as a constraint of the file
// would.
bool AddCoreConstraint(IPrintCoreHelper* helper, const std::string& feature1, const std::string& option1,
                       const std::string& feature2, const std::string& option2);
// Makes SetOptions refuse the pair (feature, option) with the given result; nothing is written.
bool RefuseCoreOption(IPrintCoreHelper* helper, const std::string& feature, const std::string& option,
                      HRESULT result = E_FAIL);
// Makes every GetOption and SetOptions fail with the given result (S_OK ends it), as a core that
// has broken down would.
bool SetCoreFailure(IPrintCoreHelper* helper, HRESULT result);
// Removes every added constraint, refusal and failure.
void ResetCoreControls(IPrintCoreHelper* helper);

// Paper data of a GPD paper-size option, in the GPD's master units (Unidrv core only).
struct GpdPaperInfo {
    LONG masterUnitsX = 0, masterUnitsY = 0;    // *MasterUnits: PAIR(x, y)
    LONG pageWidth = 0, pageHeight = 0;         // *PageDimensions: PAIR(w, h)
    LONG printableWidth = 0, printableHeight = 0;  // *PrintableArea: PAIR(w, h)
    LONG originX = 0, originY = 0;              // *PrintableOrigin: PAIR(x, y)
    LONG dmPaperSize = 0;                       // *dmPaperSize: or the Windows paper number of a standard name
};
// False for an unknown option or an object that is not the Unidrv stand-in.
bool GetGpdPaperInfo(IPrintCoreHelperUni* helper, const std::string& paperOption, GpdPaperInfo& info);

// The paper a job prints on, as the Unidrv core reads a DEVMODE it has validated
// (ApplyCorePublicFields): the size of its paper option, or for the custom size the size the
// public fields give (dmPaperWidth and dmPaperLength); tenths of a millimetre. False for a
// DEVMODE without the core's part, a paper without a size or an object that is not the Unidrv
// stand-in.
bool GetUniJobPaper(IPrintCoreHelperUni* helper, const DEVMODEW* devmode, DWORD size, LONG& width, LONG& length);

}  // namespace KwPlat
