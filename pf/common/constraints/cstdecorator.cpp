// The forwarding constraint handler, the output-bin rule and the web-management tab handler.
#include "constraints/cstdecorator.h"

#include "constraints/cstaction.h"
#include "model/devicemodelmgr.h"
#include "model/settingrules.h"

namespace Kwpf {

// ---- Forwarding ----

bool CCstHandler_Override::GetConstrainedFeatures(ULONG_PTR context, DWORD context2, CCstFeaturesInfo& features) {
    // The plain forwards in this class call the base handler without a null test, so a base must
    // be set before they are used.
    return GetBaseHandler()->GetConstrainedFeatures(context, context2, features);
}

bool CCstHandler_Override::GetConstrainedOptions(ULONG_PTR context, DWORD context2, const std::string& feature,
                                                 CCstOptionsInfo& options) {
    return GetBaseHandler()->GetConstrainedOptions(context, context2, feature, options);
}

bool CCstHandler_Override::GetWhyConstrainedEx(ULONG_PTR context, DWORD context2, const std::string& feature,
                                               const std::string& value, CWhyCstInfo& why, bool clearPending) {
    return GetBaseHandler()->GetWhyConstrainedEx(context, context2, feature, value, why, clearPending);
}

bool CCstHandler_Override::GetWhyConstrainedTracingMacros(ULONG_PTR context, DWORD context2,
                                                          const std::string& feature, const std::string& value,
                                                          CWhyCstInfo& why) {
    return GetBaseHandler()->GetWhyConstrainedTracingMacros(context, context2, feature, value, why);
}

bool CCstHandler_Override::Resolve(ULONG_PTR context, DWORD context2, const std::string& feature,
                                   const std::string& value, CFinalSolutionsInfo& solutions) {
    // Not a plain forward: the base handler's resolve goes through ResolveWithLayoutRules, the
    // same entry that the constraint actions use.
    return ResolveWithLayoutRules(GetBaseHandler(), context, context2, feature, value, solutions);
}

void CCstHandler_Override::RefreshFeatureStates() { GetBaseHandler()->RefreshFeatureStates(); }

int CCstHandler_Override::GetFeatureState(const std::string& feature) {
    return GetBaseHandler()->GetFeatureState(feature);
}

bool CCstHandler_Override::EvaluateMacro(const std::string& expression, const std::string& feature,
                                         std::vector<std::string>& options) {
    return GetBaseHandler()->EvaluateMacro(expression, feature, options);
}

CConstraintAction* CCstHandler_Override::CreateAction(const std::string& feature, const std::string& value,
                                                      CWhyCstInfo& why) {
    // Asks this object, not the base directly. The call's result is not needed, as the action kind
    // is taken from what it left in why; the same why then supplies the message name and triggers
    // to Execute. The caller owns the returned action.
    GetWhyConstrained(0, 0, feature, value, why);
    return CConstraintAction::Create(why.GetActionKind());
}

CCstDMM* CCstHandler_Override::GetCstDMM() { return GetBaseHandler()->GetCstDMM(); }

bool CCstHandler_Override::IsResolvableAction(int kind) { return GetBaseHandler()->IsResolvableAction(kind); }

ICstHandler* CCstHandler_Override::GetBaseHandler() { return base_; }

// ---- Output-bin rule ----

namespace {

struct NamedCode {
    const char* name;
    uint8_t code;
};

// The codes are the case labels of the finisher switch in ChooseOutputBin, and they have gaps. A
// name added here with a new code lands in that switch's default, the centre tray, until it gets a
// case of its own.
constexpr NamedCode kFinishers[] = {
    {"None", 0},       {"Light", 1},  {"BFinisher", 2},  {"CFinisher", 3},   {"DFinisher", 4},
    {"CFinisherBooklet", 5}, {"DFinisherFold", 6}, {"SBFinisher", 7}, {"AFinisher", 10}, {"C3Finisher", 16},
};
constexpr uint8_t kOtherFinisher = 15;

// MailBin1 to MailBin10 must keep the consecutive codes 3 to 12, because ChooseOutputBin
// calculates the bin number from the code.
constexpr NamedCode kOutputMethods[] = {
    {"None", 0},      {"LargeStack", 1}, {"FaceUp", 2},    {"MailBin1", 3},  {"MailBin2", 4},
    {"MailBin3", 5},  {"MailBin4", 6},   {"MailBin5", 7},  {"MailBin6", 8},  {"MailBin7", 9},
    {"MailBin8", 10}, {"MailBin9", 11},  {"MailBin10", 12}, {"FaceDown", 13}, {"Top", 14},
    {"HCStack", 18},
};

// Exact, case-sensitive search. On a miss code is left untouched, so the caller has to supply the
// fallback.
template <size_t N>
bool FindCode(const NamedCode (&table)[N], const std::string& name, uint8_t& code) {
    for (const NamedCode& entry : table) {
        if (name == entry.name) {
            code = entry.code;
            return true;
        }
    }
    return false;
}

// Code 11 is a staple code too, but ApplyRuleF sends it to the booklet tray, so it must not count
// as a position here.
bool IsStaplePosition(uint8_t stapleCode) { return stapleCode != 0 && stapleCode != 11; }

// Stapling, or offset stacking without the offset catch tray, goes to the finisher tray.
void ApplyRuleL(const OutputBinState& s, std::string& bin) {
    // Writes bin only when a condition holds, so the caller must set its default tray first.
    if (IsStaplePosition(s.stapleCode)) {
        bin = "FinisherTray";
    } else if (s.offsetStacking && !s.offsetCatchTray) {
        bin = "FinisherTray";
    }
}

// Stapling, booklets and folds have trays of their own; true when one of them applied.
bool ApplyRuleF(const OutputBinState& s, std::string& bin) {
    // The order sets the priority: staple position, then booklet, then fold. A job with stapleCode
    // 1 and foldCode 2 goes to FinisherTray, not FoldTray.
    if (IsStaplePosition(s.stapleCode)) {
        bin = "FinisherTray";
    } else if (s.stapleCode == 11 || (s.pageLayout == 2 && s.bookletFoldAndStaple)) {
        bin = "BookletTray";
    } else if (s.foldCode == 2 || s.foldCode == 3) {
        bin = "FoldTray";
    } else if (s.foldCode == 4 || s.foldCode == 5) {
        bin = "BookletTray";
    } else {
        return false;
    }
    return true;
}

}  // namespace

std::string CCstHandler_OutputBin::Read(const std::string& feature, bool* readable) {
    std::string value;
    const bool ok = manager_ && manager_->GetOptionString(feature, value) == S_OK;
    if (!ok) {
        // Clears whatever a failed read may have left, so that callers can compare the result
        // without checking first. Those that must tell a failed read from a real value pass
        // readable.
        value.clear();
    }
    if (readable) {
        *readable = ok;
    }
    return value;
}

// An unreadable option arrives as an empty string, and the form of each test decides what that
// means. Tests with == give 0, but Stacker and OffsetStacking are tested with != and so become 1,
// and PageLayout falls through to 2.
void CCstHandler_OutputBin::ReadOutputState(OutputBinState& state) {
    if (!FindCode(kFinishers, Read("Finisher"), state.finisher)) {
        state.finisher = kOtherFinisher;
    }
    state.stacker = Read("Stacker") != "False" ? 1 : 0;
    uint8_t method = 0;
    // An unknown method becomes 0, the same as None, which leaves the choice to the finisher.
    state.outputMethod = FindCode(kOutputMethods, Read("OutputMethod"), method) ? method : 0;
    state.offsetCatchTray = Read("OffsetCatchTray") == "True" ? 1 : 0;
    state.offsetStacking = Read("OffsetStacking") != "None" ? 1 : 0;
    state.stapleCode = manager_ ? static_cast<uint8_t>(GetStaplePositionCode(manager_)) : 0;
    const std::string layout = Read("PageLayout");
    state.pageLayout = layout == "None" ? 0 : layout == "Poster" ? 1 : 2;
    state.bookletFoldAndStaple = Read("BookletFinishing") == "FoldAndStaple" ? 1 : 0;
    state.punchCode = manager_ ? static_cast<uint8_t>(GetPunchPositionCode(manager_)) : 0;
    state.foldCode = manager_ ? static_cast<uint8_t>(GetFoldCode(manager_)) : 0;
    state.innerOutputTray = Read("InnerOutputTray") == "True" ? 1 : 0;
    const bool interposer = (Read("AddFrontCover") == "On" && Read("FrontCoverTray") == "Interposer") ||
                            (Read("AddBackCover") == "On" && Read("BackCoverTray") == "Interposer") ||
                            (Read("InsertSeparators") == "On" && Read("SeparatorTray") == "Interposer") ||
                            Read("Separators") == "Tray8" || Read("SP_CNST_6868") == "True";
    state.interposerUsed = interposer ? 1 : 0;
    const std::string punch = Read("PunchHoleInMenu");
    state.coilPunch = punch == "CoilPunch" || punch == "CoilPunchTab" ? 1 : 0;
    state.perfectBinding = Read("EnablePerfectBinding") == "True" ? 1 : 0;
}

// Decides in three stages: a mailbox job first, then an explicit output method, and only with
// method 0 the finisher and its options. Each stage that settles the matter returns at once. The
// centre tray set at the start stands wherever no branch replaces it, and the result is 1 on every
// path.
int CCstHandler_OutputBin::ChooseOutputBin(const OutputBinState& s, std::string& bin) {
    bin = "CenterTray";
    bool readable = false;
    // Read must stand left of &&, because it is the call that sets readable.
    if (Read("JobType", &readable) == "SaveToMailBox" && readable) {
        switch (s.finisher) {
        case 2: case 3: case 5: case 7: case 16: bin = "CenterTrayALT"; break;
        case 10: bin = "FinisherTray"; break;
        default: break;
        }
        return 1;
    }
    switch (s.outputMethod) {
    case 0: break;
    case 1: bin = "FinisherTray"; return 1;
    case 2: bin = "SideTray"; return 1;
    case 13: bin = s.finisher == 0 && s.innerOutputTray ? "CenterTrayUpper" : "CenterTray"; return 1;
    case 14: bin = s.finisher != 0 ? "TopTray" : "CenterTray"; return 1;
    case 18: bin = "HCSTray"; return 1;
    default:
        if (s.outputMethod >= 3 && s.outputMethod <= 12) {
            // Code 3 (MailBin1) gives MainBin1 and code 12 (MailBin10) gives MainBin10.
            bin = "MainBin" + std::to_string(s.outputMethod - 2);
        }
        return 1;
    }
    switch (s.finisher) {
    case 0:
        if (s.stacker) {
            bin = s.perfectBinding ? "PerfectBindingTray" : "HCSTopTray";
        } else {
            bin = s.innerOutputTray ? "CenterTrayLower" : "CenterTray";
        }
        break;
    case 1: ApplyRuleL(s, bin); break;
    case 2:
        bin = "CenterTrayALT";
        ApplyRuleL(s, bin);
        break;
    case 3: case 5: case 16:
        // From here to the end of the case later steps overwrite earlier ones: default tray, then
        // punching, then folds 1 and 6 for finisher 16, and last ApplyRuleF. With finisher 16,
        // foldCode 1 and offset stacking the bin is FinisherTray, but a stapleCode of 11 turns it
        // into BookletTray.
        bin = manager_ && IsCenterTrayDefaultOutputBin(manager_) ? "CenterTrayALT" : "TopTray";
        if (s.punchCode != 0) {
            bin = s.offsetStacking ? "FinisherTray" : "TopTray";
        }
        if (s.finisher == 16 && (s.foldCode == 1 || s.foldCode == 6)) {
            bin = s.offsetStacking ? "FinisherTray" : "TopTray";
        }
        ApplyRuleF(s, bin);
        break;
    case 4: case 6:
        // Perfect binding leaves the case before stapling, folding or offset stacking is looked
        // at.
        if (s.perfectBinding) {
            bin = "PerfectBindingTray";
            break;
        }
        // The stacker's top tray needs all four conditions: a stacker, no punching except coil
        // punching, no fold of code 1 and no use of the interposer.
        bin = s.stacker && (s.punchCode == 0 || s.coilPunch) && s.foldCode != 1 && !s.interposerUsed ? "HCSTopTray"
                                                                                                      : "TopTray";
        // ApplyRuleF runs first and may set the bin; offset stacking counts only when it found
        // nothing. With foldCode 2 and offset stacking the bin stays FoldTray.
        if (!ApplyRuleF(s, bin) && s.offsetStacking) {
            bin = "FinisherTray";
        }
        break;
    case 7:
        bin = "CenterTrayALT";
        // Any punch or staple code, 11 included, goes straight to FinisherTray in the else branch;
        // booklets, folds and offset stacking matter only without them.
        if (s.punchCode == 0 && s.stapleCode == 0) {
            if (s.pageLayout == 2 && s.bookletFoldAndStaple) {
                bin = "FinisherTray";
            } else if (s.foldCode == 4 || s.foldCode == 5) {
                bin = "FinisherTray";
            } else if (s.offsetStacking) {
                std::string type;
                // With the offset catch tray present, offset stacking reaches FinisherTray only if
                // this attribute says so; without that tray the next test picks it anyway.
                if (manager_ && manager_->GetGlobalAttributeString("*SBFinisherType:", type) == S_OK &&
                    type == "USEFOROFFSET") {
                    bin = "FinisherTray";
                }
                if (!s.offsetCatchTray) {
                    bin = "FinisherTray";
                }
            }
        } else {
            bin = "FinisherTray";
        }
        break;
    case 10: {
        bool sideReadable = false;
        // Only a "False" that was really read ends the case here; an unreadable setting goes on to
        // the paper-size test.
        if (Read("SideOutputTray", &sideReadable) == "False" && sideReadable) {
            bin = "FinisherTray";
            break;
        }
        // Names the setting that holds the size of the sheet that comes out. With PCL and
        // FitToNewPage "On" it is OutputPaperSize; with ZRN and OutputPaperSize "SameAsPaperSize"
        // it is PaperSize. It stays empty for any other kind or after a failed read.
        std::string paperFeature;
        bool ok = false;
        const std::string pdl = Read("PDLKind", &ok);
        if (ok && pdl == "PCL") {
            const std::string fit = Read("FitToNewPage", &ok);
            if (ok) {
                paperFeature = fit == "On" ? "OutputPaperSize" : "PaperSize";
            }
        } else if (ok && pdl == "ZRN") {
            const std::string output = Read("OutputPaperSize", &ok);
            if (ok) {
                paperFeature = output == "SameAsPaperSize" ? "PaperSize" : "OutputPaperSize";
            }
        }
        std::vector<std::string> sizes;
        // The macro fills sizes with the paper sizes to compare. With no base handler, a failed
        // macro or an unreadable current size, the finisher tray is chosen.
        if (!GetBaseHandler() ||
            !GetBaseHandler()->EvaluateMacro("@CM_PaperSize_All_CanOutput_OutputBin_AFinisher", paperFeature,
                                             sizes)) {
            bin = "FinisherTray";
            break;
        }
        const std::string current = Read(paperFeature, &ok);
        if (!ok) {
            bin = "FinisherTray";
            break;
        }
        // The side tray is the answer unless the current size is found in the list.
        bin = "SideTray";
        for (const std::string& size : sizes) {
            if (size == current) {
                bin = "FinisherTray";
            }
        }
        break;
    }
    default: bin = "CenterTray"; break;
    }
    return 1;
}

// The arguments for feature and value are ignored: the bin follows from the settings the manager
// holds at the time of the call, so pending changes must be written first to count. A solution is
// added only when the bin differs from the current one, and an unreadable OutputBin counts as
// different. The result is always true.
bool CCstHandler_OutputBin::Resolve(ULONG_PTR, DWORD, const std::string&, const std::string&,
                                    CFinalSolutionsInfo& solutions) {
    OutputBinState state{};
    ReadOutputState(state);
    const std::string current = Read("OutputBin");
    std::string chosen;
    ChooseOutputBin(state, chosen);
    if (chosen != current) {
        solutions.AddSolution("OutputBin", chosen);
    }
    return true;
}

bool ResolveOutputBin(ICstHandler* handler, IDeviceModelMgr* manager, CFinalSolutionsInfo& solutions) {
    // The rule object lives for this one call. The handler becomes its base and is used only to
    // evaluate the paper-size macro of finisher 10, where a null one is allowed for.
    CCstHandler_OutputBin rule(handler, manager);
    return rule.Resolve(0, 0, std::string(), std::string(), solutions);
}

// ---- Web-management tab ----

int CCstHandler_Wendmere::GetFeatureState(const std::string& feature) {
    // RESDLL and PageRegion are hidden unconditionally, UseDocumentMonitor only while
    // documentMonitor_ is false.
    if (feature == "RESDLL" || feature == "PageRegion" || (feature == "UseDocumentMonitor" && !documentMonitor_)) {
        return CAK_HIDE;
    }
    // The class name in front is needed: an unqualified call would come back to this method
    // without end.
    return CCstHandler_Override::GetFeatureState(feature);
}

}  // namespace Kwpf
