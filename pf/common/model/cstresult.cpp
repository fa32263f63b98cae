/*
 * Keeps the engine's answers as plain lists that are searched by name from the front. Adding a
 * feature or option that is already listed can only raise its kind, while a merge may also lower
 * it, within the limit set by MergeKeepsExisting. The why-record mostly just collects, and the
 * final solutions hold one value per feature, the latest. The getters return references to the
 * live lists, so later additions show through them and may invalidate iterators.
 */
#include "model/cstresult.h"

#include <algorithm>

namespace Kwpf {

namespace {

// A refusing or display kind is not taken back by a weaker, changing one.
bool MergeKeepsExisting(int existing, int incoming) {
    // An existing 9 survives an incoming 2, but an existing 4 gives way to 1, and an existing 10
    // gives way to 6 because both are refusing or display kinds.
    return incoming < CAK_NOTALLOW && existing >= CAK_NOTALLOW;
}

// The key is a pointer to the string member to compare. The result points into the vector, so it
// must not be used after a record has been appended.
template <class Record, class Key>
Record* FindRecord(std::vector<Record>& list, Key key, const std::string& name) {
    auto it = std::find_if(list.begin(), list.end(), [&](const Record& r) { return r.*key == name; });
    return it == list.end() ? nullptr : &*it;
}

}  // namespace

// ---- CCstFeaturesInfo ----

const std::vector<CstFeatureRecord>& CCstFeaturesInfo::GetList() const { return list_; }

void CCstFeaturesInfo::AddFeature(const std::string& feature, int kind) {
    if (CstFeatureRecord* r = FindRecord(list_, &CstFeatureRecord::feature, feature)) {
        if (kind > r->kind) r->kind = kind;
        return;
    }
    list_.push_back({feature, kind});
}

// New records wait in a separate list, so the lookups see only what was here before the merge.
// They cannot repeat one another, because the other object also holds one record per feature.
void CCstFeaturesInfo::Merge(const CCstFeaturesInfo& other) {
    std::vector<CstFeatureRecord> added;
    for (const CstFeatureRecord& r : other.list_) {
        if (CstFeatureRecord* mine = FindRecord(list_, &CstFeatureRecord::feature, r.feature)) {
            if (!MergeKeepsExisting(mine->kind, r.kind)) mine->kind = r.kind;
        } else {
            added.push_back(r);
        }
    }
    list_.insert(list_.end(), added.begin(), added.end());
}

void CCstFeaturesInfo::Clear() { list_.clear(); }

// ---- CCstOptionsInfo ----

const std::vector<CstOptionRecord>& CCstOptionsInfo::GetList() const { return list_; }

// Kind and message change together, so the message belongs to the strongest kind seen. Between
// equal kinds the first message stays: after 6 and then 9, a second 9 changes nothing.
void CCstOptionsInfo::AddOption(const std::string& option, int kind, const std::string& message) {
    if (CstOptionRecord* r = FindRecord(list_, &CstOptionRecord::option, option)) {
        if (r->kind < kind) {
            r->kind = kind;
            r->message = message;
        }
        return;
    }
    list_.push_back({option, kind, message});
}

void CCstOptionsInfo::Merge(const CCstOptionsInfo& other) {
    std::vector<CstOptionRecord> added;
    for (const CstOptionRecord& r : other.list_) {
        if (CstOptionRecord* mine = FindRecord(list_, &CstOptionRecord::option, r.option)) {
            // Unlike AddOption, an equal kind replaces the record here, so the other side's
            // message wins a tie.
            if (!MergeKeepsExisting(mine->kind, r.kind)) {
                mine->kind = r.kind;
                mine->message = r.message;
            }
        } else {
            added.push_back(r);
        }
    }
    list_.insert(list_.end(), added.begin(), added.end());
}

// ---- CWhyCstInfo ----

void CWhyCstInfo::Clear() {
    kind_ = CAK_NORMAL;
    triggers_.clear();
    solutions_.clear();
    message_.clear();
    macroSwitches_.clear();
}

const std::vector<CstKindRecord>& CWhyCstInfo::GetTriggers() const { return triggers_; }
const std::vector<CstKindRecord>& CWhyCstInfo::GetMacroSwitches() const { return macroSwitches_; }
const std::vector<CstKindRecord>& CWhyCstInfo::GetSolutions() const { return solutions_; }
int CWhyCstInfo::GetActionKind() const { return kind_; }
const std::string& CWhyCstInfo::GetMessageName() const { return message_; }
void CWhyCstInfo::SetActionKind(int kind) { kind_ = kind; }
void CWhyCstInfo::SetMessageName(const std::string& name) { message_ = name; }

void CWhyCstInfo::AddTrigger(const std::string& feature, const std::string& value, int kind) {
    // The kind plays no part: a later trigger of the same feature is dropped even when its kind is
    // stronger.
    if (FindRecord(triggers_, &CstKindRecord::feature, feature)) return;
    triggers_.push_back({feature, value, kind});
}

void CWhyCstInfo::AddMacroSwitch(const std::string& feature, const std::string& value, int kind) {
    macroSwitches_.push_back({feature, value, kind});
}

void CWhyCstInfo::AddSolution(const std::string& feature, const std::string& value, int kind) {
    // No lookup is made, so one feature can stand here several times with different values, which
    // CFinalSolutionsInfo::AddSolution does not allow.
    solutions_.push_back({feature, value, kind});
}

// ---- CFinalSolutionsInfo ----

const std::vector<CstKindRecord>& CFinalSolutionsInfo::GetSolutions() const { return solutions_; }

// Only the latest value of a feature matches: once "A" was set to "x" and then to "y", asking for
// "A" with "x" gives false.
bool CFinalSolutionsInfo::HasSolution(const std::string& feature, const std::string& value) const {
    return std::any_of(solutions_.begin(), solutions_.end(),
                       [&](const CstKindRecord& r) { return r.feature == feature && r.value == value; });
}

void CFinalSolutionsInfo::AddSolution(const std::string& feature, const std::string& value) {
    if (CstKindRecord* r = FindRecord(solutions_, &CstKindRecord::feature, feature)) {
        // Overwriting in place keeps the feature at the position of its first setting, so the
        // order of the list does not change.
        r->value = value;
        return;
    }
    solutions_.push_back({feature, value, 0});
}

void CFinalSolutionsInfo::Clear() { solutions_.clear(); }
void CFinalSolutionsInfo::SetWarningRequired(bool on) { warningRequired_ = on; }
bool CFinalSolutionsInfo::IsWarningRequired() const { return warningRequired_; }
bool CFinalSolutionsInfo::IsInstallableOptionWarning() const { return installableOptionWarning_; }
void CFinalSolutionsInfo::SetInstallableOptionWarning(bool on) { installableOptionWarning_ = on; }

}  // namespace Kwpf
