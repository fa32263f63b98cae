// The mixed-size printing dialog's partner and explanation texts.
#include "finishing/mixedsize.h"

#include <algorithm>
#include <vector>

#include "base/strutil.h"
#include "controls/settingvalue.h"
#include "finishing/mixedpartner.h"
#include "model/datamgr.h"

namespace Kwpf {

namespace {

// The choice of explanation for a paper class: with the rotation turning pages ("Portrait" or
// "Landscape") the first text goes with the orientation pair P, otherwise the second.
bool ChooseByOrientation(IDataMgr* dataMgr, const std::string& rotation, const char* orientation,
                         const char* mixOrientation) {
    // An unreadable orientation comes back as an empty string, which equals neither name, so the
    // pair does not match and p is false.
    const bool p = ReadPageOrientation(dataMgr, std::string()) == orientation &&
                   ReadSetting(dataMgr, "MixPageOrientation") == mixOrientation;
    const bool turning = rotation == "Portrait" || rotation == "Landscape";
    // True picks "MixSizeInfo_B". A small portrait sheet mixed with landscape ones has p true:
    // rotation "Off" gives B, "Portrait" gives A. "All" is not counted as turning here, so it
    // gives B as well.
    return turning ? !p : p;
}

}  // namespace

std::string ReadPageOrientation(IDataMgr* dataMgr, const std::string& fallback, bool* readable) {
    std::string value;
    const bool ok = dataMgr && dataMgr->GetOptionString("Orientation", value) == S_OK;
    if (readable) *readable = ok;
    // Only a value that was read goes through PluginOrientation; the fallback is returned as it
    // stands, so callers must pass it in the plug-in's spelling.
    return ok ? PluginOrientation(value) : fallback;
}

bool IsPaperInMacro(IDataMgr* dataMgr, const std::string& macro, const std::string& paper) {
    if (!dataMgr || paper.empty()) return false;
    std::vector<std::string> options;
    // A macro that cannot be evaluated counts as not holding the paper, so a paper can be neither
    // small nor big.
    if (!dataMgr->EvaluateMacro(macro, "PaperSize", options)) return false;
    return std::find(options.begin(), options.end(), paper) != options.end();
}

bool IsPaperSizeInMacro(IDataMgr* dataMgr, const std::string& macro) {
    return IsPaperInMacro(dataMgr, macro, ReadSetting(dataMgr, "PaperSize"));
}

// Takes the same decisions in the same order as CStaticText_MixPageInfo::Refresh; a change to one
// has to be made in the other, or this answer and the text shown will differ.
bool ChooseMixSizeInfoB(IDataMgr* dataMgr) {
    const std::string paper = ReadSetting(dataMgr, "PaperSize");
    const std::string rotation = ReadSetting(dataMgr, "ImageRotation");
    if (ReadSetting(dataMgr, "EnableMixSizePrint") == "False") return false;
    // With this pattern and fit-to-orientation on, the rotation alone decides; paper class and
    // orientations are not looked at.
    if (ReadSetting(dataMgr, "pfsst_MixSizeSettingPattern") == "Second" && ReadSetting(dataMgr, "FitToOrientation") == "On") {
        return rotation != "Off";
    }
    // Small is tested before big, so a paper that both macros yield is treated as small. One in
    // neither list gets text A.
    if (!IsPaperInMacro(dataMgr, "@CM_PaperSize_Small", paper)) {
        if (IsPaperInMacro(dataMgr, "@CM_PaperSize_Big", paper)) {
            return ChooseByOrientation(dataMgr, rotation, "Landscape", "Portrait");
        }
        return false;
    }
    return ChooseByOrientation(dataMgr, rotation, "Portrait", "Landscape");
}

// Names CCtrlBase outright, so whatever CStaticText does for the title is bypassed; ApplyTitleFont
// does the same.
int CStaticText_MixPageSize::GetTitleId() { return CCtrlBase::GetTitleId(); }
void CStaticText_MixPageSize::ApplyTitleFont() { CCtrlBase::ApplyTitleFont(); }

bool CStaticText_MixPageSize::Refresh(CMsgInfo&) {
    CheckChanges();
    UpdateTitle();
    std::string partner;
    std::u16string text;
    if (GetMixedSizePartner(ReadSetting(m_dataMgr, "PaperSize"), partner)) {
        // A partner the printer has no paper of (Letter's Tabloid on a printer without it) still
        // has a name the user knows: its own.
        if (!m_dataMgr->GetOptionDisplayNameW("PaperSize", partner, text)) text = Utf8ToWString(partner);
    }
    // A size without a partner leaves the text empty.
    SetWindowTextW(m_hWnd, text.c_str());
    UpdateDisplay();
    return true;
}

bool CStaticText_MixPageInfo::IsSmallPaper(const std::string& paper) {
    return IsPaperInMacro(m_dataMgr, "@CM_PaperSize_Small", paper);
}

bool CStaticText_MixPageInfo::IsBigPaper(const std::string& paper) {
    return IsPaperInMacro(m_dataMgr, "@CM_PaperSize_Big", paper);
}

bool CStaticText_MixPageInfo::IsOrientationValue(const std::string& text) {
    return text == "Portrait" || text == "Landscape";
}

bool CStaticText_MixPageInfo::ShowInfoText(const std::u16string& text) {
    SetWindowTextW(m_hWnd, text.c_str());
    UpdateDisplay();
    return true;
}

bool CStaticText_MixPageInfo::ShowInfo(bool b) {
    std::u16string text;
    // The text is cleared after a failed lookup, so the control goes blank and keeps no earlier
    // explanation.
    if (!m_dataMgr->GetFeatureDisplayNameW(b ? "MixSizeInfo_B" : "MixSizeInfo_A", text)) text.clear();
    return ShowInfoText(text);
}

bool CStaticText_MixPageInfo::ShowForSmallPaper(const std::string& rotation) {
    return ShowInfo(ChooseByOrientation(m_dataMgr, rotation, "Portrait", "Landscape"));
}

bool CStaticText_MixPageInfo::ShowForBigPaper(const std::string& rotation) {
    return ShowInfo(ChooseByOrientation(m_dataMgr, rotation, "Landscape", "Portrait"));
}

// Settings are read afresh on each refresh. The class tests and the two ShowFor methods are
// virtual, so a derived class can change one step and keep this order of decisions.
bool CStaticText_MixPageInfo::Refresh(CMsgInfo&) {
    CheckChanges();
    const std::string paper = ReadSetting(m_dataMgr, "PaperSize");
    const std::string rotation = ReadSetting(m_dataMgr, "ImageRotation");
    if (ReadSetting(m_dataMgr, "EnableMixSizePrint") == "False") return ShowInfo(false);
    if (ReadSetting(m_dataMgr, "pfsst_MixSizeSettingPattern") == "Second" && ReadSetting(m_dataMgr, "FitToOrientation") == "On") {
        return ShowInfo(rotation != "Off");
    }
    if (!IsSmallPaper(paper)) {
        if (IsBigPaper(paper)) return ShowForBigPaper(rotation);
        return ShowInfo(false);
    }
    return ShowForSmallPaper(rotation);
}

}  // namespace Kwpf
