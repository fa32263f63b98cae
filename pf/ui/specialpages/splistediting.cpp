// The editing operations of the special-pages list: the Add Covers, Add Inserts and Add
// Exceptions dialogs turn their settings into elements here, keeping the list order.
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "model/datamgr.h"
#include "specialpages/splistmodel.h"
#include "specialpages/sppagelist.h"

namespace Kwpf {

namespace {

// A failed read yields an empty text even if the call had already written something to value.
// Callers compare the result with fixed option names, so a feature that cannot be read matches
// none of them.
std::string ReadText(IDataMgr* dataMgr, const char* feature) {
    std::string value;
    if (FAILED(dataMgr->GetOptionString(feature, value))) value.clear();
    return value;
}

// A failed read counts as 0, so the caller cannot tell a missing number from a real 0.
int ReadNumber(IDataMgr* dataMgr, const char* feature) {
    int value = 0;
    if (FAILED(dataMgr->GetOptionInt(feature, value))) value = 0;
    return value;
}

// The paper of a dialog: the first paper's features, or those of a back cover ("2nd").
struct SPPaper {
    std::string size, color, type, tray, units;
    int length = 0;
    int width = 0;
};

// The suffix is appended to each feature name except "Units": a back cover has its own size,
// colour, type, tray and custom measures, but shares the unit setting with the first paper.
SPPaper ReadPaper(IDataMgr* dataMgr, bool second) {
    const std::string suffix = second ? "2nd" : "";
    SPPaper paper;
    paper.size = ReadText(dataMgr, ("SPPaperSize" + suffix).c_str());
    paper.color = ReadText(dataMgr, ("SPPaperColor" + suffix).c_str());
    paper.type = ReadText(dataMgr, ("SPPaperType" + suffix).c_str());
    paper.tray = ReadText(dataMgr, ("SPTray8Inserter" + suffix).c_str());
    paper.units = ReadText(dataMgr, "Units");
    paper.length = ReadNumber(dataMgr, ("SPCustomPageLength" + suffix).c_str());
    paper.width = ReadNumber(dataMgr, ("SPCustomPageWidth" + suffix).c_str());
    return paper;
}

// A back cover takes its paper from the "2nd" features whatever CoverOptions says, so with
// "BackOnly" those features must hold the paper as well. The cover starts unselected.
std::unique_ptr<CSPElement> NewCover(IDataMgr* dataMgr, SPKind kind) {
    const bool back = kind == SP_KIND_BACK_COVER;
    const SPPaper paper = ReadPaper(dataMgr, back);
    return std::make_unique<CSP_CoverElement>(
        ReadText(dataMgr, "CoverOptions"), paper.size, paper.color, paper.type,
        ReadText(dataMgr, back ? "BackCoverPrintingOptions" : "CoverPrintingOptions"), paper.tray, paper.units,
        paper.length, paper.width, kind, SP_SELECT_NONE);
}

// Special pages other than covers are printed on the document's own printing options.
void ResetPrintingOptions(IDataMgr* dataMgr) {
    // A feature without a "DefaultOption" keeps its present setting. The add and edit operations
    // call this before their later checks, so the two options stay reset even when the operation
    // is then refused.
    for (const char* feature : {"CoverPrintingOptions", "BackCoverPrintingOptions"}) {
        std::vector<std::string> values;
        if (SUCCEEDED(dataMgr->GetFeatureAttributeList(feature, "DefaultOption", values)) && !values.empty()) {
            dataMgr->SetOptionString(feature, values.front());
        }
    }
}

// The highest page of a page-list feature: the first "*MaxValue:". False when the description
// gives none, so that no value is made up.
bool ReadHighestPage(IDataMgr* dataMgr, const char* feature, int32_t& highest) {
    std::vector<std::string> values;
    if (FAILED(dataMgr->GetFeatureAttributeList(feature, "*MaxValue:", values)) || values.empty()) return false;
    // strtoll stops at the largest or smallest 64-bit value instead of wrapping, and the clamp
    // brings that into 32 bits, so 99999999999 becomes 2147483647. Text that does not start with a
    // number gives 0. Negative values pass through here and are refused by the callers.
    const long long value = std::strtoll(values.front().c_str(), nullptr, 10);
    highest = static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
    return true;
}

// The ranges of a page list with the open ends made concrete.
std::vector<SPPageRange> PageRanges(const std::string& text, int32_t highest) {
    std::vector<SPPageRange> ranges;
    ParsePageRanges(text, ranges);
    // Only the open ends are replaced: with a highest page of 999, a range open after 5 becomes 5
    // to 999. A last page that was written out is not cut to the highest page, and a first page of
    // 0 stays 0, which AddInserts reads as "before the document".
    for (SPPageRange& range : ranges) {
        if (range.first == kSPOpenStart) range.first = 1;
        if (range.last == kSPOpenEnd) range.last = highest;
    }
    return ranges;
}

bool IsSelected(const std::unique_ptr<CSPElement>& element) { return element->GetSelectState() != SP_SELECT_NONE; }

// Only the exact text "Off" counts. For the "NoChange" features this means that one which cannot
// be read leaves the elements' own value in place.
bool IsOff(IDataMgr* dataMgr, const char* feature) { return ReadText(dataMgr, feature) == "Off"; }

}  // namespace

// ---- covers ----

int CSP_ListViewDisplayInfo::ApplyCoverOptions(IDataMgr* dataMgr) {
    if (!dataMgr) return SP_EDIT_DONE;
    LearnValueMaps(dataMgr);
    const std::string options = ReadText(dataMgr, "CoverOptions");
    if (options == "None") {
        RemoveCovers();
    } else if (options == "FrontOnly") {
        AddFrontCover(dataMgr);
    } else if (options == "BackOnly") {
        AddBackCover(dataMgr);
    } else {
        AddBothCovers(dataMgr);
    }
    return SP_EDIT_DONE;
}

bool CSP_ListViewDisplayInfo::RemoveCovers() {
    if (elements_.empty() || (!HasFrontCover() && !HasBackCover())) return false;
    // Taken only once a cover is known to be there, so that a call with nothing to remove leaves
    // the earlier undo state alone. A front cover can only be the first element and a back cover
    // only the last, which is why no search is needed.
    SnapshotToBackup();
    if (HasFrontCover()) elements_.erase(elements_.begin());
    if (HasBackCover()) elements_.pop_back();
    modified_ = true;
    return true;
}

int CSP_ListViewDisplayInfo::AddFrontCover(IDataMgr* dataMgr) { return AddSingleCover(dataMgr, SP_KIND_FRONT_COVER); }

int CSP_ListViewDisplayInfo::AddBackCover(IDataMgr* dataMgr) { return AddSingleCover(dataMgr, SP_KIND_BACK_COVER); }

// One cover replaces whatever covers the list holds; the same cover again changes nothing.
int CSP_ListViewDisplayInfo::AddSingleCover(IDataMgr* dataMgr, SPKind kind) {
    const bool frontCover = kind == SP_KIND_FRONT_COVER;
    // The option is tested here as well because AddFrontCover and AddBackCover can be called
    // without going through ApplyCoverOptions. When the setting asks for other covers, the list
    // and its backup stay untouched.
    if (ReadText(dataMgr, "CoverOptions") != (frontCover ? "FrontOnly" : "BackOnly")) {
        return SP_EDIT_NOTHING_TO_CHANGE;
    }
    std::unique_ptr<CSPElement> cover = NewCover(dataMgr, kind);
    const bool front = HasFrontCover();
    const bool back = HasBackCover();
    // An equal cover counts as "no change" only if the opposite cover is absent. With both covers
    // in the list, "FrontOnly" must still go on, because the back cover has to be removed.
    const bool onlyItsOwnKind = frontCover ? front && !back : back && !front;
    if (onlyItsOwnKind &&
        !cover->Differs(frontCover ? elements_.front().get() : elements_.back().get())) {
        return SP_EDIT_NOTHING_TO_CHANGE;
    }
    SnapshotToBackup();
    if (front) elements_.erase(elements_.begin());
    if (back) elements_.pop_back();
    if (frontCover) {
        // Without an earlier front cover the list may begin with "Before" inserts, which cannot
        // stay beside the new cover. They must go before the cover is put in. If a front cover was
        // there, it had already kept them out.
        if (!front) RemoveLeadingBeforeInserts();
        elements_.insert(elements_.begin(), std::move(cover));
    } else {
        elements_.push_back(std::move(cover));
    }
    modified_ = true;
    return SP_EDIT_DONE;
}

int CSP_ListViewDisplayInfo::AddBothCovers(IDataMgr* dataMgr) {
    const std::string options = ReadText(dataMgr, "CoverOptions");
    if (options != "Both" && options != "BothDifferent") return SP_EDIT_NOTHING_TO_CHANGE;
    std::unique_ptr<CSPElement> frontCover = NewCover(dataMgr, SP_KIND_FRONT_COVER);
    std::unique_ptr<CSPElement> backCover = NewCover(dataMgr, SP_KIND_BACK_COVER);
    const bool front = HasFrontCover();
    const bool back = HasBackCover();
    // Both covers must be present and equal for the call to change nothing. If just one differs,
    // both are replaced, so the list never keeps one old and one new cover.
    if (front && back && !frontCover->Differs(elements_.front().get()) &&
        !backCover->Differs(elements_.back().get())) {
        return SP_EDIT_NOTHING_TO_CHANGE;
    }
    SnapshotToBackup();
    if (!front && !elements_.empty()) RemoveLeadingBeforeInserts();
    if (front) elements_.erase(elements_.begin());
    if (back) elements_.pop_back();
    elements_.insert(elements_.begin(), std::move(frontCover));
    elements_.push_back(std::move(backCover));
    modified_ = true;
    return SP_EDIT_DONE;
}

// Works from the front and stops at the first element that is neither a front cover nor an insert
// for page 0; inserts after a page are kept. After an erase the index stays, because the next
// element has moved into that place. The caller takes the snapshot first.
void CSP_ListViewDisplayInfo::RemoveLeadingBeforeInserts() {
    size_t i = 0;
    while (i < elements_.size()) {
        const CSPElement& element = *elements_[i];
        if (element.GetKind() == SP_KIND_INSERT && element.GetInsertPage() == 0) {
            elements_.erase(elements_.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (element.GetKind() == SP_KIND_FRONT_COVER) {
            ++i;
        } else {
            break;
        }
    }
}

// ---- inserts ----

int CSP_ListViewDisplayInfo::AddInserts(IDataMgr* dataMgr) {
    if (!dataMgr) return SP_EDIT_TOO_MANY_INSERTS;
    LearnValueMaps(dataMgr);
    const int quantity = ReadNumber(dataMgr, "InsertQuantity");
    const SPPaper paper = ReadPaper(dataMgr, false);
    const std::string options = ReadText(dataMgr, "InsertOptions");
    const std::string pages = ReadText(dataMgr, "InsertPages");
    ResetPrintingOptions(dataMgr);
    // Each page gets an element of its own with the same paper and quantity; only the place and
    // the page differ. Page 0 marks an insert before the document, and the list code recognises it
    // by that number.
    auto newInsert = [&](const char* where, int page) {
        return std::make_unique<CSP_InsertElement>(where, paper.size, paper.color, paper.type, paper.tray, paper.units,
                                                   quantity, page, paper.length, paper.width, SP_SELECT_NONE);
    };
    const size_t present = CountKind(SP_KIND_INSERT);
    if (options == "Before") {
        // One more insert must fit the limit as any other would: the block has room for no more.
        if (present >= kSPMaxInserts) return SP_EDIT_TOO_MANY_INSERTS;
        SnapshotToBackup();
        AddInsertBefore(newInsert("Before", 0));
        modified_ = true;
        return SP_EDIT_DONE;
    }
    int32_t highest = 0;
    // The highest page is required even if the page list has no open end, so a description without
    // it refuses every insert that is not "Before".
    if (!ReadHighestPage(dataMgr, "InsertPages", highest) || highest < 0) return SP_EDIT_TOO_MANY_INSERTS;
    const std::vector<SPPageRange> ranges = PageRanges(pages, highest);
    // Counted in 64 bits, and a reversed range as none, so that no list of ranges can slip
    // more inserts past the limit than the block holds.
    long long total = static_cast<long long>(present);
    for (const SPPageRange& range : ranges) {
        // A range from 0 to 3 counts as 4, which matches what is built below: inserts after pages
        // 1, 2 and 3 and one "Before" insert for the 0.
        total += std::max(0LL, static_cast<long long>(range.last) - range.first + 1);
    }
    if (total > static_cast<long long>(kSPMaxInserts)) return SP_EDIT_TOO_MANY_INSERTS;
    SnapshotToBackup();
    size_t before = 0;
    for (const SPPageRange& range : ranges) {
        // The counter is 64 bits wide because a range may end at 2147483647, where stepping an int
        // past the last page would overflow. Starting at 1 or later leaves page 0 to the "Before"
        // count.
        for (long long page = std::max(range.first, 1); page <= range.last; ++page) {
            AddInsertAfterPage(newInsert("After", static_cast<int>(page)));
        }
        if (range.first == 0) ++before;
    }
    for (size_t i = 0; i < before; ++i) AddInsertBefore(newInsert("Before", 0));
    modified_ = true;
    return SP_EDIT_DONE;
}

// Places the insert in front of the first element that must follow it. With the list after 2,
// exception 3 to 5, after 7, an insert after page 4 lands before the 7, behind the exception that
// starts earlier. Inserts for the same page stay in the order they were added, since only a
// greater page stops the search.
void CSP_ListViewDisplayInfo::AddInsertAfterPage(std::unique_ptr<CSPElement> insert) {
    const int page = insert->GetInsertPage();
    auto at = std::find_if(elements_.begin(), elements_.end(), [page](const std::unique_ptr<CSPElement>& e) {
        return (e->GetKind() == SP_KIND_INSERT && e->GetInsertOptions() == "After" && e->GetInsertPage() > page) ||
               (e->GetKind() == SP_KIND_EXCEPTION && e->GetFirstPage() > page) || e->GetKind() == SP_KIND_BACK_COVER;
    });
    elements_.insert(at, std::move(insert));
}

// A new insert goes behind the page 0 inserts already leading the list, so they keep the order in
// which they were added. If the list starts with an exception or an insert after a page, it
// becomes the first element.
void CSP_ListViewDisplayInfo::AddInsertBefore(std::unique_ptr<CSPElement> insert) {
    if (elements_.empty()) {
        elements_.push_back(std::move(insert));
        return;
    }
    const SPKind first = elements_.front()->GetKind();
    if (first == SP_KIND_FRONT_COVER) return;  // a front cover and "Before" inserts never stand together
    auto at = elements_.begin();
    if (first == SP_KIND_INSERT) {
        while (at != elements_.end() && (*at)->GetKind() == SP_KIND_INSERT && (*at)->GetInsertPage() == 0) ++at;
    }
    elements_.insert(at, std::move(insert));
}

// Several selected inserts, or one whose page stays the same, are changed in place, which keeps
// the list order because no page moves. A single insert with a new page is rebuilt from the dialog
// by AddInserts instead, so the keep switches do not apply to it.
int CSP_ListViewDisplayInfo::EditInserts(IDataMgr* dataMgr) {
    if (!dataMgr) return SP_EDIT_WRONG_SELECTION;
    LearnValueMaps(dataMgr);
    const SPPaper paper = ReadPaper(dataMgr, false);
    const int quantity = ReadNumber(dataMgr, "InsertQuantity");
    const bool keepSize = !IsOff(dataMgr, "SPPaperSizeNoChange");
    const bool keepColor = !IsOff(dataMgr, "SPPaperColorNoChange");
    const bool keepType = !IsOff(dataMgr, "SPPaperTypeNoChange");
    ResetPrintingOptions(dataMgr);
    int count = 0;
    if (GetSelectionKind(&count) != SP_KIND_INSERT) return SP_EDIT_WRONG_SELECTION;
    if (count == 1) {
        auto selected = std::find_if(elements_.begin(), elements_.end(), IsSelected);
        if (IsInsertPageChanged(dataMgr, selected->get())) {
            // Another page: the insert is taken out and added again where the dialog says.
            return ReAddSelected(dataMgr, &CSP_ListViewDisplayInfo::AddInserts);
        }
    }
    SnapshotToBackup();
    for (auto& element : elements_) {
        if (!IsSelected(element)) continue;
        if (!keepSize) element->SetPaperSize(paper.size);
        if (!keepColor) element->SetPaperColor(paper.color);
        if (!keepType) element->SetPaperType(paper.type);
        // Quantity, tray and the custom measures have no keep switch here, so every selected
        // insert takes the dialog's values for them.
        element->SetQuantity(quantity);
        element->SetTray(paper.tray);
        element->SetCustomLength(paper.length);
        element->SetCustomWidth(paper.width);
    }
    modified_ = true;
    return SP_EDIT_DONE;
}

// Expects a selected element, since the erase has no case for finding none. The element leaves the
// list before the add runs, so it neither counts towards the limit nor competes with its own
// replacement. On failure the clones become the list, and pointers to the former elements are no
// longer valid.
int CSP_ListViewDisplayInfo::ReAddSelected(IDataMgr* dataMgr, int (CSP_ListViewDisplayInfo::*add)(IDataMgr*)) {
    SPList copy = CloneList(elements_);
    elements_.erase(std::find_if(elements_.begin(), elements_.end(), IsSelected));
    const int result = (this->*add)(dataMgr);
    if (result != SP_EDIT_DONE) {
        elements_ = std::move(copy);
        return result;
    }
    // An undo returns to the list before the edit.
    backup_ = std::move(copy);
    modified_ = true;
    return SP_EDIT_DONE;
}

// Only a page list of exactly one page equal to the insert's own counts as unchanged. For an
// insert after page 4, "4" gives false, while a span such as 4 to 5, several ranges or an empty
// list give true and lead to a new add.
bool CSP_ListViewDisplayInfo::IsInsertPageChanged(IDataMgr* dataMgr, const CSPElement* insert) {
    if (!dataMgr || !insert) return true;
    std::vector<SPPageRange> ranges;
    ParsePageRanges(ReadText(dataMgr, "InsertPages"), ranges);
    if (ranges.size() == 1 && ranges.front().first == ranges.front().last) {
        return insert->GetInsertPage() != ranges.front().first;
    }
    return true;
}

// ---- exceptions ----

int CSP_ListViewDisplayInfo::AddExceptions(IDataMgr* dataMgr) {
    if (!dataMgr) return SP_EDIT_TOO_MANY_INSERTS;
    LearnValueMaps(dataMgr);
    // The earlier undo state is set aside because the snapshot serves as the way back if the limit
    // is exceeded later. Each refusal has to return it to backup_.
    SPList keptBackup = std::move(backup_);
    SnapshotToBackup();
    const SPPaper paper = ReadPaper(dataMgr, false);
    const std::string duplex = ReadText(dataMgr, "ExceptionDuplex");
    const std::string pages = ReadText(dataMgr, "ExceptionPages");
    ResetPrintingOptions(dataMgr);
    // The model carries pages 0 to 0 and is compared with real exceptions by its settings text, so
    // that text must not depend on pages. Each range then gets a clone with its own pages.
    const CSP_ExceptionElement model(paper.size, paper.color, paper.type, paper.units, paper.length, paper.width,
                                     duplex, 0, 0, SP_SELECT_NONE);
    const std::u16string modelText = model.GetSettingsText(dataMgr);

    int32_t highest = 0;
    if (!ReadHighestPage(dataMgr, "ExceptionPages", highest) || highest < 0) {
        backup_ = std::move(keptBackup);
        return SP_EDIT_TOO_MANY_INSERTS;
    }
    SPList same;
    SPList others;
    TakeOutExceptions(dataMgr, modelText, same, others);
    for (const SPPageRange& range : PageRanges(pages, highest)) {
        std::unique_ptr<CSPElement> exception(model.Clone());
        exception->SetFirstPage(range.first);
        exception->SetLastPage(range.last);
        same.push_back(std::move(exception));
    }
    MergeSameSettingsExceptions(dataMgr, same);
    TrimOtherExceptions(others, same);
    // The limit is tested on the final number, as merging can lower it and splitting can raise it.
    // By now the exceptions have been moved out of elements_, so the list can only be restored
    // from the snapshot.
    if (same.size() > kSPMaxExceptions) {
        elements_ = std::move(backup_);
        backup_ = std::move(keptBackup);
        return SP_EDIT_TOO_MANY_EXCEPTIONS;
    }
    InsertExceptionsInOrder(same);
    modified_ = true;
    return SP_EDIT_DONE;
}

void CSP_ListViewDisplayInfo::TakeOutExceptions(IDataMgr* dataMgr, const std::u16string& settings, SPList& same,
                                                SPList& others) {
    for (auto it = elements_.begin(); it != elements_.end();) {
        if ((*it)->GetKind() != SP_KIND_EXCEPTION) {
            ++it;
            continue;
        }
        ((*it)->GetSettingsText(dataMgr) == settings ? same : others).push_back(std::move(*it));
        // The slot holds a null pointer after the move, so it is erased at once; nothing that
        // later walks the list may meet it.
        it = elements_.erase(it);
    }
}

// Expects exceptions that all share one settings text; otherwise it returns 2 and leaves the list
// unsorted and unmerged. On success the list is in page order, with no two ranges overlapping or
// touching, as TrimOtherExceptions needs.
int CSP_ListViewDisplayInfo::MergeSameSettingsExceptions(IDataMgr* dataMgr, SPList& same) {
    if (same.empty()) return 0;
    const std::u16string text = same.front()->GetSettingsText(dataMgr);
    for (const auto& element : same) {
        if (element->GetKind() != SP_KIND_EXCEPTION || element->GetSettingsText(dataMgr) != text) return 2;
    }
    std::stable_sort(same.begin(), same.end(), [](const auto& a, const auto& b) {
        return a->GetFirstPage() < b->GetFirstPage();
    });
    size_t kept = 0;
    for (size_t i = 1; i < same.size(); ++i) {
        CSPElement& current = *same[kept];
        const CSPElement& next = *same[i];
        // A range is kept apart only if at least one page lies between. From 1 to 3, 4 to 6 and 8
        // to 9, the second joins the first as 1 to 6, because 4 is not greater than 3 + 1, and 8
        // to 9 stays. A range inside the current one meets neither condition and is dropped. The
        // sum is 64-bit so that a last page of 2147483647 does not overflow.
        if (current.GetLastPage() < next.GetLastPage() &&
            static_cast<long long>(next.GetFirstPage()) > static_cast<long long>(current.GetLastPage()) + 1) {
            same[++kept] = std::move(same[i]);
        } else if (current.GetLastPage() < next.GetLastPage()) {
            current.SetLastPage(next.GetLastPage());
        }
    }
    same.resize(kept + 1);
    return 0;
}

// Cuts from the others every page a winner covers and adds what remains to winners, which ends up
// holding all exceptions in page order while others is left empty. Winners must come in sorted and
// without overlaps. The cursor never moves back, which works because the others are handled by
// rising first page.
void CSP_ListViewDisplayInfo::TrimOtherExceptions(SPList& others, SPList& winners) {
    // Handled in page order; a split puts its second part back to be handled next.
    std::stable_sort(others.begin(), others.end(), [](const auto& a, const auto& b) {
        return a->GetFirstPage() < b->GetFirstPage();
    });
    std::vector<std::unique_ptr<CSPElement>> pending;  // a stack: the next one to handle is last
    for (auto it = others.rbegin(); it != others.rend(); ++it) pending.push_back(std::move(*it));
    others.clear();
    size_t cursor = 0;
    while (!pending.empty()) {
        std::unique_ptr<CSPElement> t = std::move(pending.back());
        pending.pop_back();
        for (;;) {
            if (cursor >= winners.size()) {
                winners.push_back(std::move(t));
                break;
            }
            const CSPElement& s = *winners[cursor];
            const long long sFirst = s.GetFirstPage(), sLast = s.GetLastPage();
            const long long tFirst = t->GetFirstPage(), tLast = t->GetLastPage();
            if (sFirst <= tFirst && tLast <= sLast) {
                break;  // covered: t goes
            }
            // The winner lies inside t: with a winner of 5 to 6, t from 3 to 9 becomes 3 to 4, and
            // 7 to 9 goes on the stack. The cursor skips the inserted part and the winner, so the
            // rest is compared with the next winner.
            if (tFirst < sFirst && tLast > sLast) {
                std::unique_ptr<CSPElement> rest(t->Clone());
                rest->SetFirstPage(static_cast<int>(sLast + 1));
                pending.push_back(std::move(rest));
                t->SetLastPage(static_cast<int>(sFirst - 1));
                winners.insert(winners.begin() + static_cast<std::ptrdiff_t>(cursor), std::move(t));
                cursor += 2;
                break;
            }
            // Only the end of t is covered: 3 to 6 against a winner of 5 to 8 leaves 3 to 4. The
            // wider case above must be tested first, or the part behind the winner would be lost.
            if (tFirst < sFirst && tLast >= sFirst) {
                t->SetLastPage(static_cast<int>(sFirst - 1));
                winners.insert(winners.begin() + static_cast<std::ptrdiff_t>(cursor), std::move(t));
                ++cursor;  // still at s
                break;
            }
            if (tLast < sFirst) {
                winners.insert(winners.begin() + static_cast<std::ptrdiff_t>(cursor), std::move(t));
                ++cursor;  // still at s
                break;
            }
            if (sLast < tFirst) {
                ++cursor;
                continue;
            }
            // With a winner of 5 to 7, t from 6 to 9 shrinks to 8 to 9 and stays in the loop, as
            // the next winner may cover more of it. Adding 1 cannot overflow, because t reaches
            // beyond the winner's last page here.
            t->SetFirstPage(static_cast<int>(sLast + 1));  // s covers the start of t
            ++cursor;
        }
    }
}

// Merges exceptions in page order into the list in one pass, which is why they must arrive sorted.
// With inserts after 2 and 6, the exceptions 1 to 2, 3 to 5 and 8 to 9 land before the first,
// between the two and behind the second.
void CSP_ListViewDisplayInfo::InsertExceptionsInOrder(SPList& exceptions) {
    if (elements_.empty()) {
        elements_ = std::move(exceptions);
        exceptions.clear();
        return;
    }
    size_t cursor = 0;
    size_t next = 0;
    for (; next < exceptions.size(); ++next) {
        std::unique_ptr<CSPElement>& q = exceptions[next];
        bool placed = false;
        while (!placed) {
            if (cursor >= elements_.size()) break;
            const CSPElement& at = *elements_[cursor];
            const auto insertAt = [&](size_t index) {
                elements_.insert(elements_.begin() + static_cast<std::ptrdiff_t>(index), std::move(q));
                placed = true;
            };
            switch (at.GetKind()) {
                case SP_KIND_FRONT_COVER: ++cursor; break;
                case SP_KIND_BACK_COVER:
                    insertAt(cursor);
                    ++cursor;  // still at the back cover
                    break;
                case SP_KIND_INSERT:
                    // An exception that starts on the insert's own page goes before the insert,
                    // the same order AddInsertAfterPage produces.
                    if (at.GetInsertPage() < q->GetFirstPage()) {
                        ++cursor;
                    } else {
                        insertAt(cursor);
                        ++cursor;  // still at the insert
                    }
                    break;
                default: {
                    const bool lastOne = cursor + 1 >= elements_.size() ||
                                         elements_[cursor + 1]->GetKind() == SP_KIND_BACK_COVER;
                    if (lastOne) {
                        insertAt(cursor + 1);  // the cursor stays on the exception
                    } else {
                        ++cursor;
                    }
                    break;
                }
            }
        }
        // The cursor has passed the end, so no later exception can find a place either. This one
        // has not been moved yet, and the loop below appends it with the rest.
        if (!placed) break;
    }
    for (; next < exceptions.size(); ++next) elements_.push_back(std::move(exceptions[next]));
    exceptions.clear();
}

// One selected exception is taken out and added again with the dialog's pages. Several keep their
// own pages and change only their settings, after which they may equal each other or unselected
// exceptions and have to be merged again.
int CSP_ListViewDisplayInfo::EditExceptions(IDataMgr* dataMgr) {
    if (!dataMgr) return SP_EDIT_WRONG_SELECTION;
    LearnValueMaps(dataMgr);
    const SPPaper paper = ReadPaper(dataMgr, false);
    const std::string duplex = ReadText(dataMgr, "ExceptionDuplex");
    const bool keepSize = !IsOff(dataMgr, "SPPaperSizeNoChange");
    const bool keepColor = !IsOff(dataMgr, "SPPaperColorNoChange");
    const bool keepType = !IsOff(dataMgr, "SPPaperTypeNoChange");
    const bool keepDuplex = !IsOff(dataMgr, "ExceptionDuplexNoChange");
    ResetPrintingOptions(dataMgr);
    int count = 0;
    if (GetSelectionKind(&count) != SP_KIND_EXCEPTION) return SP_EDIT_WRONG_SELECTION;
    if (count == 1) {
        SnapshotToBackup();
        return ReAddSelected(dataMgr, &CSP_ListViewDisplayInfo::AddExceptions);
    }
    SnapshotToBackup();
    SPList edited;
    for (auto it = elements_.begin(); it != elements_.end();) {
        if ((*it)->GetKind() != SP_KIND_EXCEPTION || !IsSelected(*it)) {
            ++it;
            continue;
        }
        CSPElement& element = **it;
        if (!keepSize) element.SetPaperSize(paper.size);
        if (!keepColor) element.SetPaperColor(paper.color);
        if (!keepType) element.SetPaperType(paper.type);
        if (!keepDuplex) element.SetExceptionDuplex(duplex);
        element.SetCustomLength(paper.length);
        element.SetCustomWidth(paper.width);
        edited.push_back(std::move(*it));
        it = elements_.erase(it);
    }
    // Relies on the selection check above: with exceptions selected, edited has at least one
    // element.
    const std::u16string firstText = edited.front()->GetSettingsText(dataMgr);
    SPList same;
    SPList others;
    TakeOutExceptions(dataMgr, firstText, same, others);
    // Each round lets one edited exception win over all others, and others then holds the complete
    // result so far. If 1 to 2 and 3 to 4 get equal settings, the first round stores 1 to 2, and
    // the second finds it by its text and merges both into 1 to 4.
    for (auto& q : edited) {
        const std::u16string text = q->GetSettingsText(dataMgr);
        for (auto it = others.begin(); it != others.end();) {
            if ((*it)->GetSettingsText(dataMgr) == text) {
                same.push_back(std::move(*it));
                it = others.erase(it);
            } else {
                ++it;
            }
        }
        same.push_back(std::move(q));
        MergeSameSettingsExceptions(dataMgr, same);
        TrimOtherExceptions(others, same);
        for (auto& element : same) others.push_back(std::move(element));
        same.clear();
    }
    // InsertExceptionsInOrder never steps back, so the list handed to it has to be in page order.
    std::stable_sort(others.begin(), others.end(), [](const auto& a, const auto& b) {
        return a->GetFirstPage() < b->GetFirstPage();
    });
    InsertExceptionsInOrder(others);
    modified_ = true;
    return SP_EDIT_DONE;
}

}  // namespace Kwpf
