/*
 * Keeps one special-pages list per registry key, with the operations that read, write, delete,
 * move, select and undo its rows. ParseBuffer turns the setting's byte block into elements_ and
 * Serialize turns elements_ back into a block; held_ keeps the last block and doubles as the
 * loaded mark. The deleting and moving methods first put the old list into backup_, which Undo can
 * move back once. The lock guards the registry and its lookups, not the work on a model.
 */
#include "specialpages/splistmodel.h"

#include <cstdlib>
#include <cstring>

#include "base/globals.h"
#include "model/cstresult.h"
#include "model/datamgr.h"
#include "specialpages/spconstraintmgr.h"

namespace Kwpf {

namespace {

// Any state but SP_SELECT_NONE counts as selected, not just the one Select writes.
bool IsSelected(const std::unique_ptr<CSPElement>& element) {
    return element && element->GetSelectState() != SP_SELECT_NONE;
}

void Select(const std::unique_ptr<CSPElement>& element) {
    if (element) element->SetSelectState(SP_SELECT_SELECTED);
}

bool IsCover(const CSPElement* element) {
    return element && (element->GetKind() == SP_KIND_FRONT_COVER || element->GetKind() == SP_KIND_BACK_COVER);
}

SpecialPagesRegistry*& RegistryPointer() {
    static SpecialPagesRegistry* registry = nullptr;
    return registry;
}

// Runs at process exit. The pointer is cleared before the models go, so RegistryPointer never
// leads to a half-destroyed registry; the models handed out by GetSpecialPagesList end here.
void TearDownRegistry() {
    CCriticalSection2& lock = SpecialPagesLock();
    EnterCriticalSection(&lock.m_cs);
    SpecialPagesRegistry* registry = RegistryPointer();
    RegistryPointer() = nullptr;
    if (registry) {
        for (auto& [key, model] : *registry) model.reset();
        registry->clear();
        delete registry;
    }
    LeaveCriticalSection(&lock.m_cs);
}

}  // namespace

// ---- registry ----

SpecialPagesRegistry* GetSpecialPagesRegistry() {
    CCriticalSection2& lock = SpecialPagesLock();
    EnterCriticalSection(&lock.m_cs);
    // Test, creation and atexit share one lock, so threads that ask at the same time get the same
    // registry and the handler is registered once for it.
    if (!RegistryPointer()) {
        RegistryPointer() = new SpecialPagesRegistry();
        std::atexit(TearDownRegistry);
    }
    SpecialPagesRegistry* registry = RegistryPointer();
    LeaveCriticalSection(&lock.m_cs);
    return registry;
}

// Creates the model on first use: operator[] adds an empty slot, which is then filled. The map
// keeps ownership, and adding other keys does not move the model, so the pointer holds until the
// registry is torn down.
CSP_ListViewDisplayInfo* GetSpecialPagesList(SpecialPagesRegistry* registry, const int32_t* key) {
    if (!registry || !key) return nullptr;
    CCriticalSection2& lock = SpecialPagesLock();
    EnterCriticalSection(&lock.m_cs);
    std::unique_ptr<CSP_ListViewDisplayInfo>& model = (*registry)[*key];
    if (!model) model = std::make_unique<CSP_ListViewDisplayInfo>();
    CSP_ListViewDisplayInfo* result = model.get();
    LeaveCriticalSection(&lock.m_cs);
    return result;
}

// ---- model ----

CSP_ListViewDisplayInfo::CSP_ListViewDisplayInfo() = default;
CSP_ListViewDisplayInfo::~CSP_ListViewDisplayInfo() = default;

SPLastOperation CSP_ListViewDisplayInfo::GetLastOperation() const { return lastOperation_; }
void CSP_ListViewDisplayInfo::SetLastOperation(const SPLastOperation* code) {
    if (code) lastOperation_ = *code;
}
SPDialogMode CSP_ListViewDisplayInfo::GetDialogMode() const { return dialogMode_; }
void CSP_ListViewDisplayInfo::SetDialogMode(const SPDialogMode* mode) {
    if (mode) dialogMode_ = *mode;
}

bool CSP_ListViewDisplayInfo::DeleteSelectedAndSync(IDataMgr* dataMgr) {
    const bool deleted = DeleteSelected();
    SyncCoverOptions(dataMgr);
    // Has to follow DeleteSelected, which may have put the selection on one cover of a pair.
    SelectCoverPartner();
    return deleted;
}

bool CSP_ListViewDisplayInfo::DeleteAllAndSync(IDataMgr* dataMgr) {
    // An unread list is fetched first so that its elements land in the backup; otherwise DeleteAll
    // would find nothing to delete.
    if (!held_) LoadFromSetting(dataMgr);
    const bool deleted = DeleteAll();
    SyncCoverOptions(dataMgr);
    return deleted;
}

// Makes the backup the current list and leaves the backup empty. It does not record itself: the
// caller has to store SP_OP_UNDO through SetLastOperation, or a second call would install the
// empty backup. Whether undo is blocked is asked in CanUndo, not here.
bool CSP_ListViewDisplayInfo::Undo(IDataMgr* dataMgr) {
    if (lastOperation_ == SP_OP_NONE || lastOperation_ == SP_OP_UNDO) return false;
    if (lastOperation_ == SP_OP_COVERS || lastOperation_ == SP_OP_INSERTS || lastOperation_ == SP_OP_EXCEPTIONS) {
        // Select the row where the addition took place: the partner of the element before the
        // first current element that the backup does not hold.
        for (auto& element : backup_) element->SetSelectState(SP_SELECT_NONE);
        CSPElement* previousPartner = nullptr;
        bool chosen = false;
        // With A, C in the backup and A, B, C in the list, A finds its partner and B finds none,
        // so the backup's A is selected. If the new row is the very first, there is no row before
        // it and the backup's first row is taken.
        for (size_t i = 0; i < elements_.size() && !chosen; ++i) {
            CSPElement* partner = nullptr;
            for (auto& old : backup_) {
                if (!old->Differs(elements_[i].get())) {
                    partner = old.get();
                    break;
                }
            }
            if (!partner) {
                CSPElement* target = i == 0 ? (backup_.empty() ? nullptr : backup_.front().get()) : previousPartner;
                if (target) target->SetSelectState(SP_SELECT_SELECTED);
                chosen = true;
            }
            previousPartner = partner;
        }
        if (!chosen && !backup_.empty()) backup_.front()->SetSelectState(SP_SELECT_SELECTED);
    }
    elements_ = std::move(backup_);
    backup_.clear();
    SelectCoverPartner();
    modified_ = true;
    SyncCoverOptions(dataMgr);
    return true;
}

bool CSP_ListViewDisplayInfo::MoveSelectedUp() {
    SnapshotToBackup();
    // Upward the loop must ascend: in a, B, C with B and C selected, B passes a, then C passes a,
    // giving B, C, a.
    for (size_t i = 1; i < elements_.size(); ++i) {
        // A block at the very top stays; every other selected row trades places with the row
        // above it, so a block of rows moves as a whole.
        if (IsSelected(elements_[i]) && !IsSelected(elements_[i - 1])) std::swap(elements_[i], elements_[i - 1]);
    }
    modified_ = true;
    return true;
}

bool CSP_ListViewDisplayInfo::MoveSelectedDown() {
    SnapshotToBackup();
    // Downward the loop must descend, or one selected row would be carried to the end in a single
    // call. The test compares before it decrements, so i runs from size - 1 to 1 and an empty list
    // is skipped.
    for (size_t i = elements_.size(); i-- > 1;) {
        if (IsSelected(elements_[i - 1]) && !IsSelected(elements_[i])) std::swap(elements_[i], elements_[i - 1]);
    }
    modified_ = true;
    return true;
}

bool CSP_ListViewDisplayInfo::CanEdit() const {
    int count = 0;
    return GetSelectionKind(&count) != SP_KIND_NONE_OR_MIXED;
}

bool CSP_ListViewDisplayInfo::CanMoveUp(IDataMgr* dataMgr) const {
    size_t first = 0;
    size_t last = 0;
    if (!SelectedSpan(first, last) || first == 0) return false;
    // The row above is checked along with the span, so rows trade places only within one page.
    // With rows 2 and 4 selected, rows 1 to 4 must all match, the unselected row 3 included.
    // MoveSelectedUp does not repeat this test.
    return AreInsertsOfOnePage(dataMgr, first, first - 1, last);
}

bool CSP_ListViewDisplayInfo::CanMoveDown(IDataMgr* dataMgr) const {
    size_t first = 0;
    size_t last = 0;
    if (!SelectedSpan(first, last) || last + 1 >= elements_.size()) return false;
    return AreInsertsOfOnePage(dataMgr, first, first, last + 1);
}

bool CSP_ListViewDisplayInfo::SelectedSpan(size_t& first, size_t& last) const {
    bool found = false;
    for (size_t i = 0; i < elements_.size(); ++i) {
        if (!IsSelected(elements_[i])) continue;
        if (!found) first = i;
        found = true;
        last = i;
    }
    return found;
}

bool CSP_ListViewDisplayInfo::AreInsertsOfOnePage(IDataMgr* dataMgr, size_t selected, size_t first,
                                                  size_t last) const {
    const std::u16string position = elements_[selected]->GetPositionText(dataMgr);
    for (size_t i = first; i <= last; ++i) {
        if (elements_[i]->GetKind() != SP_KIND_INSERT || elements_[i]->GetPositionText(dataMgr) != position) {
            return false;
        }
    }
    return true;
}

bool CSP_ListViewDisplayInfo::CanUndo(IDataMgr* dataMgr) const {
    return lastOperation_ != SP_OP_NONE && lastOperation_ != SP_OP_UNDO && !IsUndoBlocked(dataMgr);
}

bool CSP_ListViewDisplayInfo::CanDelete() const { return !IsNothingSelected(); }
bool CSP_ListViewDisplayInfo::CanDeleteAll() const { return !elements_.empty(); }
bool CSP_ListViewDisplayInfo::CanAddInsert() const { return CountKind(SP_KIND_INSERT) < kSPMaxInserts; }
bool CSP_ListViewDisplayInfo::CanAddException() const { return CountKind(SP_KIND_EXCEPTION) < kSPMaxExceptions; }

// The first selected row sets the kind, and later ones can only turn it into mixed. A front cover
// followed by a back cover stays SP_KIND_FRONT_COVER, while an insert with an exception is mixed.
// The count takes in all selected rows even then.
SPKind CSP_ListViewDisplayInfo::GetSelectionKind(int* count) const {
    int counted = 0;
    SPKind kind = SP_KIND_NONE_OR_MIXED;
    bool found = false;
    for (const auto& element : elements_) {
        if (!IsSelected(element)) continue;
        const SPKind own = element->GetKind();
        if (!found) {
            found = true;
            kind = own;
            counted = 1;
            continue;
        }
        ++counted;
        if ((kind == SP_KIND_FRONT_COVER || kind == SP_KIND_BACK_COVER) && !IsCover(element.get())) {
            kind = SP_KIND_NONE_OR_MIXED;
        } else if ((kind == SP_KIND_INSERT || kind == SP_KIND_EXCEPTION) && own != kind) {
            kind = SP_KIND_NONE_OR_MIXED;
        }
    }
    if (count) *count = counted;
    return kind;
}

bool CSP_ListViewDisplayInfo::RemoveFrontOnlyCover() {
    if (elements_.empty() || elements_.front()->GetKind() != SP_KIND_FRONT_COVER ||
        elements_.front()->GetCoverOptions() != "FrontOnly") {
        return false;
    }
    elements_.erase(elements_.begin());
    return true;
}

// Selects the other cover of a pair, so that DeleteSelected takes both. The back cover's option
// "Both" marks the pair, and the list order puts its covers at the two ends. In a list of one row,
// front and back are the same element and the kind tests fail.
void CSP_ListViewDisplayInfo::SelectCoverPartner() {
    if (elements_.empty()) return;
    const auto& back = elements_.back();
    const auto& front = elements_.front();
    if (back->GetKind() != SP_KIND_BACK_COVER || back->GetCoverOptions() != "Both" ||
        front->GetKind() != SP_KIND_FRONT_COVER) {
        return;
    }
    if (IsSelected(back)) {
        Select(front);
    } else if (IsSelected(front)) {
        Select(back);
    }
}

bool CSP_ListViewDisplayInfo::IsModified() const { return modified_; }

bool CSP_ListViewDisplayInfo::RefreshNumberInSequence(IDataMgr* dataMgr) {
    int number = 0;
    if (dataMgr) dataMgr->GetOptionInt("NumberInSequence", number);
    const bool changed = number != numberInSequence_;
    numberInSequence_ = number;
    return changed;
}

void CSP_ListViewDisplayInfo::SetModified(bool modified) { modified_ = modified; }
bool CSP_ListViewDisplayInfo::WasModified() const { return modified_; }

// Creating held_ also makes IsLoaded true. The returned bytes may be overwritten by the next
// Serialize or ParseBuffer and are freed by Clear.
const BYTE* CSP_ListViewDisplayInfo::Serialize(DWORD* size) {
    if (!held_) held_.reset(new BYTE[kSpecialPagesBlockSize]());
    // The writer stays inside the fixed block: a list the block cannot hold (never made by the
    // editing operations, whose limits match it) is written as the empty list.
    std::vector<BYTE> block;
    SerializeSpecialPages(elements_, maps_, block);
    std::memcpy(held_.get(), block.data(), kSpecialPagesBlockSize);
    if (size) *size = kSpecialPagesBlockSize;
    return held_.get();
}

bool CSP_ListViewDisplayInfo::LoadFromSetting(IDataMgr* dataMgr) {
    if (!dataMgr) return true;
    std::unique_ptr<BYTE[]> buffer(new BYTE[kSpecialPagesBlockSize]());
    DWORD size = kSpecialPagesBlockSize;
    // A failed read is passed on as size 0. A model without a block then gets an empty list and
    // counts as loaded; one with a block keeps its elements, since comparing 0 bytes finds no
    // difference.
    if (FAILED(dataMgr->GetOptionValue("SpecialPagesSummary", buffer.get(), &size))) size = 0;
    if (size > kSpecialPagesBlockSize) size = kSpecialPagesBlockSize;
    if (ParseBuffer(dataMgr, std::move(buffer), size)) {
        if (table_.count != 0) {
            Select(elements_.front());
            SyncCoverOptions(dataMgr);
            SelectCoverPartner();
            RefreshNumberInSequence(dataMgr);
        }
        modified_ = true;
    }
    return true;
}

bool CSP_ListViewDisplayInfo::ParseBuffer(IDataMgr* dataMgr, std::unique_ptr<BYTE[]> block, DWORD size) {
    if (size > kSpecialPagesBlockSize) size = kSpecialPagesBlockSize;
    // The maps are filled even when the block is the one already held: a list written before it
    // was ever read (an empty list stored by Defaults, say) holds the same zeros, and without the
    // maps every paper added afterwards would be written as option 0.
    maps_.Fill(dataMgr);
    // Compares with the last block read or written, not with the elements, so edits made since
    // then survive reading the same block again. When the result is false, neither the elements
    // nor the backup were touched.
    if (held_ && block && std::memcmp(held_.get(), block.get(), size) == 0) return false;
    if (!held_) held_.reset(new BYTE[kSpecialPagesBlockSize]());
    if (block && size) std::memcpy(held_.get(), block.get(), size);
    block.reset();
    backup_.clear();
    elements_.clear();
    // Four bytes or fewer hold no records; the table is then reset by hand so that nothing of an
    // earlier parse remains.
    if (size > 4) {
        table_.count = table_.Parse(held_.get(), size);
    } else {
        table_.records.clear();
        table_.cursor = 0;
        table_.count = 0;
    }
    if (table_.count != 0) {
        // The loop does not advance the table, so each reader has to move it past what it used. An
        // unknown kind or a failed read ends the loop, and the elements read up to then stay.
        for (const SPRecord* record = table_.Current(); record; record = table_.Current()) {
            bool read = false;
            if (record->kind == SP_KIND_FRONT_COVER || record->kind == SP_KIND_BACK_COVER) {
                read = ReadCoverRecord();
            } else if (record->kind == SP_KIND_INSERT) {
                read = ReadInsertRecord();
            } else if (record->kind == SP_KIND_EXCEPTION) {
                read = ReadExceptionRecord();
            }
            if (!read) break;
        }
    }
    return true;
}

std::string CSP_ListViewDisplayInfo::GetExceptionPagesText(const CSPElement* element) const {
    if (!element || element->GetKind() != SP_KIND_EXCEPTION) return std::string();
    // Pages 3 to 7 give "3-7", page 3 alone gives "3".
    std::string text = std::to_string(element->GetFirstPage());
    if (element->GetLastPage() != element->GetFirstPage()) text += '-' + std::to_string(element->GetLastPage());
    return text;
}

void CSP_ListViewDisplayInfo::Clear() {
    // Without a held block the next ParseBuffer rebuilds the list even from identical bytes. The
    // value maps, the record table, the focused row and the sequence number are kept.
    held_.reset();
    backup_.clear();
    elements_.clear();
    lastOperation_ = SP_OP_NONE;
    dialogMode_ = SP_DIALOG_NONE;
    modified_ = false;
}

// Selects a remaining row after deleting: the first survivor behind the focused row, or else the
// last row of the list. The backup is taken after the early return, so a call that deletes nothing
// keeps the former one.
bool CSP_ListViewDisplayInfo::DeleteSelected() {
    if (elements_.empty() || IsNothingSelected()) return false;
    SnapshotToBackup();
    int focus = focusedRow_;
    bool selectedByFocus = false;
    int position = 0;  // over the rows as they were before the deletion
    size_t i = 0;
    // Take rows A, B, C, D with B and C selected and the focus on row 1. Erasing B brings C to i =
    // 1, which is selected too, so focus becomes 2. Erasing C, the original row 2, brings D to i =
    // 1, and D gets the selection. position is needed because i stands still at each deletion.
    while (i < elements_.size()) {
        const int here = position++;
        if (IsSelected(elements_[i])) {
            elements_.erase(elements_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
        if (here != focus || selectedByFocus || i >= elements_.size()) continue;
        if (IsSelected(elements_[i])) {
            ++focus;  // that row goes too; the focus moves on with it
        } else {
            Select(elements_[i]);
            selectedByFocus = true;
            // Steps over the row just selected, which the next pass would otherwise delete;
            // position moves along to keep counting original rows.
            ++i;
            ++position;
        }
    }
    if (!selectedByFocus && !elements_.empty()) Select(elements_.back());
    modified_ = true;
    return true;
}

bool CSP_ListViewDisplayInfo::DeleteAll() {
    if (elements_.empty()) return false;
    // Moved, not cloned, as no row stays behind. An empty list returned earlier and left the
    // former backup in place.
    backup_ = std::move(elements_);
    elements_.clear();
    modified_ = true;
    return true;
}

void CSP_ListViewDisplayInfo::SyncCoverOptions(IDataMgr* dataMgr) {
    if (!dataMgr) return;
    if (!elements_.empty() && IsCover(elements_.front().get())) {
        dataMgr->SetOptionString("CoverOptions", elements_.front()->GetCoverOptions());
    } else {
        dataMgr->SetOptionString("CoverOptions", "None");
    }
}

bool CSP_ListViewDisplayInfo::ReadCoverRecord() { return Kwpf::ReadCoverRecord(table_, maps_, elements_); }
bool CSP_ListViewDisplayInfo::ReadInsertRecord() { return Kwpf::ReadInsertRecord(table_, maps_, elements_); }
bool CSP_ListViewDisplayInfo::ReadExceptionRecord() { return Kwpf::ReadExceptionRecord(table_, maps_, elements_); }

size_t CSP_ListViewDisplayInfo::WriteCoverRecord(BYTE* at, const CSPElement& cover) {
    return Kwpf::WriteCoverRecord(at, cover, maps_);
}
size_t CSP_ListViewDisplayInfo::WriteInsertRecord(BYTE* at, const CSPElement& insert) {
    return Kwpf::WriteInsertRecord(at, insert, maps_);
}
size_t CSP_ListViewDisplayInfo::WriteExceptionRecord(BYTE* at, const CSPElement& exception) {
    return Kwpf::WriteExceptionRecord(at, exception, maps_);
}

// Undo would bring the backup's elements back, so each is tested against the current settings: the
// dialog that adds its kind must not be dimmed and no constraint may apply. One blocked element
// blocks the whole undo. Without a data manager the dialog test is skipped.
bool CSP_ListViewDisplayInfo::IsUndoBlocked(IDataMgr* dataMgr) const {
    const CSPConstraintMgr& constraints = CSPConstraintMgr::GetInstance();
    for (const auto& element : backup_) {
        const char* dialog = nullptr;
        switch (element->GetKind()) {
            case SP_KIND_FRONT_COVER:
            case SP_KIND_BACK_COVER: dialog = "OpenAddCovers"; break;
            case SP_KIND_INSERT: dialog = "OpenAddInserts"; break;
            case SP_KIND_EXCEPTION: dialog = "OpenAddExceptions"; break;
            default: break;
        }
        if (dialog && dataMgr && dataMgr->GetFeatureState(dialog) == CAK_DIMOUT) return true;
        if (constraints.IsElementConstrained(dataMgr, element.get())) return true;
    }
    return false;
}

bool CSP_ListViewDisplayInfo::IsNothingSelected() const {
    for (const auto& element : elements_) {
        if (IsSelected(element)) return false;
    }
    return true;
}

// A deep copy, so later changes to elements_ do not reach it. It replaces the former backup and
// has to be taken before the change it is meant to revert.
void CSP_ListViewDisplayInfo::SnapshotToBackup() { backup_ = CloneList(elements_); }

bool CSP_ListViewDisplayInfo::IsMultiEdit() const {
    int count = 0;
    const SPKind kind = GetSelectionKind(&count);
    // A selected cover pair has a count of 2 but does not qualify.
    return dialogMode_ == SP_DIALOG_EDIT && (kind == SP_KIND_INSERT || kind == SP_KIND_EXCEPTION) && count > 1;
}

bool CSP_ListViewDisplayInfo::HasFrontCover() const {
    return !elements_.empty() && elements_.front()->GetKind() == SP_KIND_FRONT_COVER;
}

bool CSP_ListViewDisplayInfo::HasBackCover() const {
    return !elements_.empty() && elements_.back()->GetKind() == SP_KIND_BACK_COVER;
}

size_t CSP_ListViewDisplayInfo::CountKind(SPKind kind) const {
    size_t count = 0;
    for (const auto& element : elements_) {
        if (element->GetKind() == kind) ++count;
    }
    return count;
}

// Each entry has to be non-null, as Clone is called without a test.
CSP_ListViewDisplayInfo::SPList CSP_ListViewDisplayInfo::CloneList(const SPList& list) {
    SPList copy;
    copy.reserve(list.size());
    for (const auto& element : list) copy.emplace_back(element->Clone());
    return copy;
}

}  // namespace Kwpf
