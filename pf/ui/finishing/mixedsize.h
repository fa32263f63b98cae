// The mixed-size printing dialog's texts: the partner paper of the current size, and the
// explanation that depends on the paper class and the orientation settings.
#pragma once
#include <string>

#include "controls/ctlchoice.h"
#include "model/settingrules.h"

namespace Kwpf {

class IDataMgr;

// Whether the current "PaperSize" is one of the options the macro yields for "PaperSize".
bool IsPaperSizeInMacro(IDataMgr* dataMgr, const std::string& macro);
// Whether the paper is one of the options the macro yields for "PaperSize".
bool IsPaperInMacro(IDataMgr* dataMgr, const std::string& macro, const std::string& paper);

// "Orientation" in the plug-in's own spelling (PluginOrientation); `fallback` (and *readable
// false) when it cannot be read.
std::string ReadPageOrientation(IDataMgr* dataMgr, const std::string& fallback, bool* readable = nullptr);

// Which explanation the settings call for: false for "MixSizeInfo_A", true for "MixSizeInfo_B".
bool ChooseMixSizeInfoB(IDataMgr* dataMgr);

class CStaticText_MixPageSize : public CStaticText {
public:
    CStaticText_MixPageSize(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                            const std::string& dialogName)
        : CStaticText(uiInfo, dataMgr, dialog, name, dialogName, 3) {}
    // The display name of the current paper's partner; empty without one.
    bool Refresh(CMsgInfo& msg) override;
    // The setting's name goes to the label beside the size, in the bold title font.
    int GetTitleId() override;
    void ApplyTitleFont() override;
};

class CStaticText_MixPageInfo : public CStaticText {
public:
    using CStaticText::CStaticText;
    bool Refresh(CMsgInfo& msg) override;

    virtual bool IsSmallPaper(const std::string& paper);
    virtual bool IsBigPaper(const std::string& paper);
    virtual bool IsOrientationValue(const std::string& text);
    virtual bool ShowInfoText(const std::u16string& text);
    virtual bool ShowForSmallPaper(const std::string& rotation);
    virtual bool ShowForBigPaper(const std::string& rotation);

private:
    bool ShowInfo(bool b);
};

}  // namespace Kwpf
