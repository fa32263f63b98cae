/*
 * Decides whether a page enlarged by the application zoom suits the chosen grid of output sheets,
 * and shows a warning when it does not. CollectValues must run first: it takes a snapshot of the
 * settings with the pending change laid over it, and Evaluate and CheckAndWarn work from that
 * snapshot. Evaluate compares lengths multiplied by 100, so that the zoom percentage stays a whole
 * number. When "PDLKind" is not "ZRN", nothing is collected and the answer is kFits.
 */
#include "paper/posterchecker.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "constraints/cstmessages.h"
#include "model/datamgr.h"
#include "model/paperinfo.h"

namespace Kwpf {

namespace {

const char* const kRecordNames[] = {"PaperSize", "OutputPaperSize", "ApplicationZoom",
                                    "SpecifyZoomValue", "PageLayout", "PosterMode"};

// The grid number of "*DdmMap:": decimal, or hexadecimal after "0x".
bool ParseGrid(const std::string& text, long& grid) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    // The size must exceed 2 so that something follows the prefix. "0x0203" and "515" give the
    // same grid: 2 sheets across and 3 down.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    grid = std::strtol(text.c_str() + (hex ? 2 : 0), &end, hex ? 16 : 10);
    return end && end != text.c_str() + (hex ? 2 : 0);
}

}  // namespace

CCstPosterChecker::CCstPosterChecker(IDataMgr* dataMgr, HWND parent) : dataMgr_(dataMgr), parent_(parent) {}

CCstPosterChecker::~CCstPosterChecker() = default;

bool CCstPosterChecker::IsZrn() {
    std::string kind;
    return dataMgr_ && SUCCEEDED(dataMgr_->GetOptionString("PDLKind", kind)) && kind == "ZRN";
}

bool CCstPosterChecker::CollectValues(const std::string& feature, const std::string& value) {
    if (!IsZrn()) {
        return true;
    }
    // The list is rebuilt on each call because CheckAndWarn removes entries from it; it only
    // points into records_, which keep their values.
    list_.clear();
    for (int i = 0; i < kRecordCount; ++i) {
        records_[i].name = kRecordNames[i];
        records_[i].value.clear();
        list_.push_back(&records_[i]);
    }
    opening_ = feature == "DocProp" && value == "OPEN";
    for (Record* record : list_) {
        if (record->name == feature) {
            record->value = value;
        } else if (FAILED(dataMgr_->GetOptionString(record->name, record->value))) {
            return false;
        }
    }
    return true;
}

std::string CCstPosterChecker::FindValue(const std::string& name) {
    for (const Record& record : records_) {
        if (record.name == name) {
            return record.value;
        }
    }
    return std::string();
}

bool CCstPosterChecker::GetPaperDimension(const std::string& paper, LONG* width, LONG* length) {
    IDeviceModelMgr* manager = dataMgr_ ? dataMgr_->GetDeviceModelMgr() : nullptr;
    if (!manager || paper.empty()) {
        return false;
    }
    std::unique_ptr<CPaperInfo> info(CPaperInfo::Create(manager, paper));
    if (!info || info->paperWidth <= 0 || info->paperLength <= 0) {
        return false;
    }
    *width = info->paperWidth;
    *length = info->paperLength;
    return true;
}

int CCstPosterChecker::Evaluate() {
    if (!IsZrn()) {
        return kFits;
    }
    std::vector<std::string> map;
    long grid = 0;
    // The grid is read before the poster test, so an unreadable grid gives kUnknown even without a
    // poster layout.
    if (FAILED(dataMgr_->GetOptionAttributeList("PosterMode", FindValue("PosterMode"), "*DdmMap:", map)) ||
        map.empty() || !ParseGrid(map.front(), grid)) {
        return kUnknown;
    }
    const int64_t across = (grid >> 8) & 0xFF;
    const int64_t down = grid & 0xFF;
    if (FindValue("PageLayout") != "Poster" || FindValue("ApplicationZoom") != "On") {
        return kFits;
    }
    const std::string paper = FindValue("PaperSize");
    std::string output = FindValue("OutputPaperSize");
    if (output == "SameAsPaperSize") {
        output = paper;
    }
    const int64_t zoom = std::strtol(FindValue("SpecifyZoomValue").c_str(), nullptr, 10);

    LONG w = 0;
    LONG l = 0;
    if (!GetPaperDimension(paper, &w, &l)) {
        return kUnknown;
    }
    LONG wo = w;
    LONG lo = l;
    if (output != paper && !GetPaperDimension(output, &wo, &lo)) {
        return kUnknown;
    }
    // Computed in 64 bits: large sheets or grids must not overflow the comparison.
    const bool twoSheets = grid == 0x0102;
    // Grid 0x0102 is measured with the sheets turned: one output length across and two output
    // widths down. An A4 page at 141 % on A4 sheets leaves x = 29700000 - 29610000 = 90000 and y =
    // 42000000 - 41877000 = 123000, so it fits.
    const int64_t x = twoSheets ? 100 * int64_t{lo} - zoom * w : 100 * across * wo - zoom * w;
    const int64_t y = twoSheets ? 200 * int64_t{wo} - zoom * l : 100 * down * lo - zoom * l;
    int result = (x < 0 || y < 0) ? kTooLarge : kFits;
    if (twoSheets) {
        // At 70 % the same page leaves y = 21210000, more than one sheet's 21000000, so one of the
        // two sheets would stay empty.
        if (y > 100 * int64_t{wo}) {
            result = kGridTooLarge;
        }
    } else if (x >= 100 * int64_t{wo} && y >= 100 * int64_t{lo}) {
        // Both remainders must reach a full sheet: A4 on grid 0x0202 leaves exactly one sheet each
        // way at 100 %, but less than one at 101 %.
        result = kGridTooLarge;
    }
    return result;
}

void CCstPosterChecker::CheckAndWarn(const std::string& feature, const std::string& value) {
    const int result = Evaluate();
    if (result != kTooLarge && result != kGridTooLarge) {
        return;
    }
    std::u16string section;
    dataMgr_->GetResourceSection("String", section);
    // The settings sent with the warning leave out the page layout and the changed feature.
    list_.remove_if([&feature](const Record* record) {
        return record->name == "PageLayout" || record->name == feature;
    });
    std::vector<CstKindRecord> pairs;
    for (const Record* record : list_) {
        pairs.push_back({record->name, record->value, 0});
    }
    if (result == kTooLarge) {
        if (opening_) {
            CCstMessage_34(dataMgr_, section, parent_, dataMgr_, section, parent_).ShowFor(pairs);
        } else {
            CCstMessage_25(dataMgr_, section, parent_).ShowFor(4129, 4132, feature, value, pairs);
        }
    } else if (opening_) {
        CCstMessage_35(dataMgr_, section, parent_, dataMgr_, section, parent_).ShowFor(pairs);
    } else {
        CCstMessage_26(dataMgr_, section, parent_, dataMgr_, section, parent_).ShowFor(feature, value, pairs);
    }
}

}  // namespace Kwpf
