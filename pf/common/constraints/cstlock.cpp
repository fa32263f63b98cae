// The check of resolved solutions against the settings an administrator locked in a customised
// driver, with its two ways out (a MultipleUp change that only collides with a locked
// ImageOrder, and a replacement paper size).
#include <algorithm>

#include "constraints/csthandler.h"
#include "model/customization.h"
#include "model/devicemodelmgr.h"

namespace Kwpf {

namespace {

// Null when the handler, its view or the manager is missing. The lock tests below read a null
// manager as nothing locked.
IDeviceModelMgr* ManagerOf(ICstHandler* handler) {
    CCstDMM* view = handler ? handler->GetCstDMM() : nullptr;
    return view ? view->GetDeviceModelMgr() : nullptr;
}

bool IsLocked(IDeviceModelMgr* manager, const std::string& feature) {
    return manager && CCustomizeInfo(manager).IsLocked(feature.c_str());
}

bool IsLockedTo(IDeviceModelMgr* manager, const std::string& feature, const std::string& option) {
    return manager && CCustomizeInfo(manager).IsLockedTo(feature.c_str(), option.c_str());
}

}  // namespace

// A failed resolve returns false before any lock is looked at. A false that comes from the lock
// check instead leaves warning flags, and possibly a replacement paper size, in final, so final
// matters to the caller even on failure.
bool ResolveWithLayoutRules(ICstHandler* handler, ULONG_PTR context, DWORD context2, const std::string& feature,
                            const std::string& option, CFinalSolutionsInfo& final) {
    if (!handler || !handler->Resolve(context, context2, feature, option, final)) return false;
    IDeviceModelMgr* manager = ManagerOf(handler);
    if (!manager || !manager->IsCustomizedDriver()) return true;
    return CheckSolutionsAgainstLocks(handler, context, context2, feature, final);
}

bool CheckSolutionsAgainstLocks(ICstHandler* handler, ULONG_PTR context, DWORD context2,
                                const std::string& feature, CFinalSolutionsInfo& final) {
    const std::vector<CstKindRecord>& solutions = final.GetSolutions();
    // An Orientation change that brings MarginShiftPosition along is accepted as it is, even when
    // one of its solutions moves a locked feature.
    if (feature == "Orientation" &&
        std::any_of(solutions.begin(), solutions.end(),
                    [](const CstKindRecord& r) { return r.feature == "MarginShiftPosition"; })) {
        return true;
    }
    // Works on a copy, so that final still holds the complete solution list if the change is
    // refused below.
    std::vector<CstKindRecord> working = solutions;
    std::vector<std::string> locked;
    RemoveLockedSolutions(handler, working, locked);
    if (locked.empty()) return true;

    if (feature == "MultipleUp" && std::find(locked.begin(), locked.end(), "ImageOrder") != locked.end() &&
        CanKeepLockedValues(handler, context, context2, locked, working)) {
        // Rewrites final without the locked records, so applying it leaves the locked features at
        // their present values while the rest of the change goes through.
        final.Clear();
        for (const CstKindRecord& r : working) final.AddSolution(r.feature, r.value);
        return true;
    }

    SetLockWarningFlags(handler, final, locked);
    if (feature != "PaperSize") {
        final.paperSizeAdjusted = false;
    } else {
        std::string replacement;
        // The refused size gives way to a single PaperSize solution. The function still returns
        // false, so paperSizeAdjusted is what tells this outcome from a plain refusal.
        if (FindReplacementPaperSize(handler, replacement) && !replacement.empty()) {
            final.Clear();
            final.AddSolution("PaperSize", replacement);
            final.paperSizeAdjusted = true;
        }
    }
    return false;
}

bool RemoveLockedSolutions(ICstHandler* handler, std::vector<CstKindRecord>& records,
                           std::vector<std::string>& locked) {
    locked.clear();
    IDeviceModelMgr* manager = ManagerOf(handler);
    bool removed = false;
    for (auto it = records.begin(); it != records.end();) {
        // A solution that agrees with the lock stays. With ImageOrder locked to A, the records
        // MultipleUp=4 and ImageOrder=B shrink to MultipleUp=4 and locked receives ImageOrder,
        // whereas ImageOrder=A would be kept.
        if (IsLocked(manager, it->feature) && !IsLockedTo(manager, it->feature, it->value)) {
            locked.push_back(it->feature);
            // erase returns the iterator of the following record, so this branch must not advance
            // it again.
            it = records.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    return removed;
}

void SetLockWarningFlags(ICstHandler* handler, CFinalSolutionsInfo& final, const std::vector<std::string>& locked) {
    final.SetWarningRequired(true);
    CCstDMM* view = handler ? handler->GetCstDMM() : nullptr;
    if (!view) return;
    for (const std::string& feature : locked) {
        std::vector<std::string> installable;
        view->EnumOptions("InstallableOptionList", installable, 0);
        // One locked feature that is also an installable option is enough to raise the second
        // warning, so the search ends there.
        if (std::find(installable.begin(), installable.end(), feature) != installable.end()) {
            final.SetInstallableOptionWarning(true);
            return;
        }
    }
}

bool IsOptionSelectable(ICstHandler* handler, ULONG_PTR context, DWORD context2, const std::string& feature,
                        const std::string& option) {
    if (!handler) return false;
    CCstOptionsInfo options;
    handler->GetConstrainedOptions(context, context2, feature, options);
    for (const CstOptionRecord& record : options.GetList()) {
        if (record.option == option) return handler->IsResolvableAction(record.kind);
    }
    // The constrained list names just the options some rule touches, so an option missing from it
    // is free to choose.
    return true;
}

// Tests the option itself and then each setting that triggers a rule against it. Pass clearPending
// as false when the view holds staged values that later tests still need, because true wipes them
// all.
bool IsChangeSelectable(ICstHandler* handler, ULONG_PTR context, DWORD context2, const std::string& feature,
                        const std::string& option, bool clearPending) {
    if (!IsOptionSelectable(handler, context, context2, feature, option)) return false;
    CWhyCstInfo why;
    handler->GetWhyConstrainedEx(context, context2, feature, option, why, clearPending);
    for (const CstKindRecord& trigger : why.GetTriggers()) {
        if (!IsOptionSelectable(handler, context, context2, trigger.feature, trigger.value)) return false;
    }
    return true;
}

bool CanKeepLockedValues(ICstHandler* handler, ULONG_PTR context, DWORD context2,
                         const std::vector<std::string>& locked, const std::vector<CstKindRecord>& remaining) {
    CCstDMM* view = handler ? handler->GetCstDMM() : nullptr;
    if (!view) return false;
    view->ClearPending();
    // Stages the whole remaining change before testing any part of it, so each setting is judged
    // together with the others and not against the old values.
    for (const CstKindRecord& r : remaining) view->SetPending(r.feature, r.value);

    bool result = true;
    for (const CstKindRecord& r : remaining) {
        if (!IsChangeSelectable(handler, context, context2, r.feature, r.value, false)) {
            // Leaves the loop instead of returning, so that the staged values are cleared at the
            // end.
            result = false;
            break;
        }
    }
    for (size_t i = 0; result && i < locked.size(); ++i) {
        std::string value;
        if (FAILED(view->GetOptionString(locked[i], value))) value.clear();
        CWhyCstInfo why;
        handler->GetWhyConstrainedEx(context, context2, locked[i], value, why, false);
        // Asks what each locked value would itself force. If ImageOrder=A calls for MultipleUp=1
        // while the change holds MultipleUp=4, the two cannot stand together. A solution for a
        // feature outside the change, or with the same value, is no collision.
        for (const CstKindRecord& solution : why.GetSolutions()) {
            const bool collides = std::any_of(remaining.begin(), remaining.end(), [&](const CstKindRecord& r) {
                return r.feature == solution.feature && r.value != solution.value;
            });
            if (collides) {
                result = false;
                break;
            }
        }
        if (result && !IsChangeSelectable(handler, context, context2, locked[i], value, false)) result = false;
    }
    // Staged values left in the view would colour the answers to later queries.
    view->ClearPending();
    return result;
}

bool FindReplacementPaperSize(ICstHandler* handler, std::string& paperSize) {
    paperSize.clear();
    IDeviceModelMgr* manager = ManagerOf(handler);
    if (!manager) return false;
    std::string current;
    manager->GetOptionString("PaperSize", current);
    // A current size that is still selectable needs no replacement, so the result is false with
    // paperSize empty.
    if (IsChangeSelectable(handler, 0, 0, "PaperSize", current, true)) return false;

    std::vector<std::string> defaults;
    // A manager was found through this handler's view, so neither pointer can be null here.
    CCstDMM* view = handler->GetCstDMM();
    // The first listed default wins if it can be selected; otherwise the first selectable size in
    // the model's list is taken.
    if (SUCCEEDED(view->GetFeatureAttributeList("PaperSize", "DefaultOption", defaults)) && !defaults.empty() &&
        IsChangeSelectable(handler, 0, 0, "PaperSize", defaults.front(), true)) {
        paperSize = defaults.front();
    } else {
        FindFirstSelectablePaperSize(handler, paperSize);
    }
    return !paperSize.empty();
}

// The order of the model's option list decides which size is found. When none qualifies, paperSize
// stays empty.
bool FindFirstSelectablePaperSize(ICstHandler* handler, std::string& paperSize) {
    paperSize.clear();
    IDeviceModelMgr* manager = ManagerOf(handler);
    if (!manager) return false;
    std::vector<std::string> sizes;
    manager->EnumOptions("PaperSize", sizes, 0);
    for (const std::string& size : sizes) {
        if (IsChangeSelectable(handler, 0, 0, "PaperSize", size, true)) {
            paperSize = size;
            return true;
        }
    }
    return false;
}

}  // namespace Kwpf
