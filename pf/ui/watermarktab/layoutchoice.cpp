// The page-layout and image-order choices of the layout tab.
#include "watermarktab/layoutchoice.h"

#include <new>
#include <vector>

#include "controls/tooltip.h"
#include "model/datamgr.h"

namespace Kwpf {

namespace {

constexpr UINT kTwoUpRegularCaption = 13423;
constexpr UINT kTwoUpConverseCaption = 13424;

std::string Read(IDataMgr* dataMgr, const char* feature) {
    std::string value;
    if (dataMgr) dataMgr->GetOptionString(feature, value);
    return value;
}

// Binds an image-order list (plain or with icons) with its two 2-up captions.
template <class Box>
bool InitializeImageOrder(Box& box, IDataMgr* dataMgr, CToolTip* toolTip) {
    if (box.IsBound()) return true;
    std::u16string regular, converse;
    if (dataMgr) {
        dataMgr->LoadString(kTwoUpRegularCaption, regular);
        dataMgr->LoadString(kTwoUpConverseCaption, converse);
    }
    box.SetDspInfo(new (std::nothrow) CDspInfo_ImageOrder(dataMgr, regular, converse));
    box.SetToolTip(toolTip);
    if (box.IsFeatureSupported()) return true;
    box.UpdateDisplay();
    return false;
}

}  // namespace

bool CDspInfo_PageLayout::SetFeature(const std::string& feature) {
    if (!CDspInfo::SetFeature(feature)) return false;
    ClearOptions();
    std::vector<std::string> options;
    m_dataMgr->EnumOptions(feature, options, 0);
    // The booklet is switched on and off by a setting of its own, never by these buttons.
    for (const std::string& option : options) {
        if (option == "Booklet") continue;
        std::u16string title;
        m_dataMgr->GetOptionDisplayNameW(feature, option, title);
        m_options.push_back(Option{option, title, kStateNormal});
    }
    return true;
}

bool CDspInfo_PageLayout::WriteValue() {
    const std::string current = Read(m_dataMgr, m_featureName.c_str());
    if (Read(m_dataMgr, "BookletLayout") == "On") {
        if (current != "Booklet") m_dataMgr->SetOptionString(m_featureName, "Booklet");
        return true;
    }
    const std::string wanted = GetOptionName(m_currentIndex);
    if (wanted == current) return false;
    m_dataMgr->SetOptionString(m_featureName, wanted);
    return true;
}

std::u16string CDspInfo_ImageOrder::GetOptionTitle(unsigned index) {
    if (Read(m_dataMgr, "MultipleUp") == "2Up") {
        const std::string option = GetOptionName(index);
        if (option == "Regular_Horz") return m_regular;
        if (option == "Converse_Horz") return m_converse;
    }
    return CDspInfo_Select::GetOptionTitle(index);
}

bool CRadioButtons_PageLayout::Initialize(CToolTip* toolTip) {
    if (IsBound()) return true;
    SetDspInfo(new (std::nothrow) CDspInfo_PageLayout(m_dataMgr, nullptr));
    // The base registers each button with the tooltip and hides them for an unknown feature.
    CRadioButtons::Initialize(toolTip);
    if (IsFeatureSupported()) return true;
    UpdateDisplay();
    return false;
}

bool CComboBox_ImageOrder::Initialize(CToolTip* toolTip) { return InitializeImageOrder(*this, m_dataMgr, toolTip); }

bool CIconicComboBox_ImageOrder::Initialize(CToolTip* toolTip) {
    return InitializeImageOrder(*this, m_dataMgr, toolTip);
}

}  // namespace Kwpf
