// The preview picture of the page layout: how the pages of the job lie on the sheet for N-up
// printing, booklets and posters. The description does not name these pictures; the control
// composes a key from the layout settings each time it is drawn and looks it up in its own
// tables of bitmap ids.
#pragma once
#include <array>
#include <map>
#include <string>

#include "controls/ctlbitmap.h"

namespace Kwpf {

class CBitmapCtrl_NupBooklet : public CBitmapCtrl {
public:
    CBitmapCtrl_NupBooklet(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name);
    ~CBitmapCtrl_NupBooklet() override;

    // 0 when the settings have no picture.
    int GetBitmapId() override;
    // Every refresh of the dialog redraws the preview.
    bool NeedsRedraw(int mask, bool valueChanged) override;

private:
    void FillTables();
    // A setting's value; false when it cannot be read (it then equals no value).
    bool Read(const char* name, std::string& value);
    bool Is(const char* name, const char* value);
    std::string ColourPart();
    std::string RotationPart();
    std::string NupKey();
    std::string BookletKey();
    std::string PosterKey();
    // The booklet picture with several pages on each half sheet; 0 when there is none.
    int BookletPagesId();

    std::map<std::string, int> m_pageLayoutMap;
    std::map<std::string, int> m_posterMap;
    // [pages per sheet 4][image order 4][orientation 2][booklet finishing 3][outlines 2]
    std::array<int, 192> m_bookletPages{};
};

}  // namespace Kwpf
