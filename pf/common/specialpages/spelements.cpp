/*
 * Models the special sheets of a print job as covers, inserted sheets and page exceptions behind
 * one base type, and turns them into display text. The base stores paper, custom size, kind and
 * selection state, and answers neutrally for properties a kind lacks, so callers can query an
 * element without casting it. The position, kind and settings texts are assembled on request from
 * names supplied by the IDataMgr passed in, which may be null; nothing is cached, so a setter
 * takes effect in the next text. Differs compares two elements through those same base getters,
 * and Clone copies an element with its concrete kind kept. The free functions at the end format
 * tab numbers and custom sizes for the shared paper text.
 */
#include "specialpages/spelements.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "model/datamgr.h"

namespace Kwpf {

namespace {

// Widens byte by byte without decoding, so the input must be 7-bit ASCII. It is used here for
// formatted numbers and the fixed unit names; display names come from the data manager as UTF-16
// already.
std::u16string Ascii(const std::string& text) { return std::u16string(text.begin(), text.end()); }

std::u16string Decimal(int value) { return Ascii(std::to_string(value)); }

// The call's result is not examined: whatever it left in name is returned, and without a data
// manager that is the empty text. Callers append it as it is.
std::u16string OptionName(IDataMgr* dataMgr, const std::string& feature, const std::string& option) {
    std::u16string name;
    if (dataMgr) {
        dataMgr->GetOptionDisplayNameW(feature, option, name);
    }
    return name;
}

std::u16string FeatureName(IDataMgr* dataMgr, const std::string& feature) {
    std::u16string name;
    if (dataMgr) {
        dataMgr->GetFeatureDisplayNameW(feature, name);
    }
    return name;
}

std::u16string String(IDataMgr* dataMgr, UINT id) {
    std::u16string text;
    if (dataMgr) {
        dataMgr->LoadString(id, text);
    }
    return text;
}

// The inserter's short form replaces the paper texts of a sheet that comes from the inserter,
// unless the inserter is hidden.
bool FromVisibleInserter(IDataMgr* dataMgr, const std::string& tray) {
    constexpr int kStateHidden = 10;
    // The null test has to come before the state query. Without a data manager the answer is
    // false, so the settings texts fall back to the paper description.
    return tray == "On" && dataMgr && dataMgr->GetFeatureState("SPTray8Inserter") != kStateHidden;
}

}  // namespace

// ---- base ----

CSPElement::CSPElement(std::string paperSize, std::string paperColor, std::string paperType, std::string units,
                       int customLength, int customWidth, SPKind kind, int selectState)
    : paperSize_(std::move(paperSize)),
      paperColor_(std::move(paperColor)),
      paperType_(std::move(paperType)),
      units_(std::move(units)),
      customLength_(customLength),
      customWidth_(customWidth),
      kind_(kind),
      selectState_(selectState) {}

CSPElement::~CSPElement() = default;
SPKind CSPElement::GetKind() const { return kind_; }
// Empty text stands for "this kind has no such property". Differs reads the other element through
// these getters, so a default must stay a plain value and not become an error.
std::string CSPElement::GetCoverOptions() const { return std::string(); }
std::string CSPElement::GetPaperSize() const { return paperSize_; }
std::string CSPElement::GetPaperColor() const { return paperColor_; }
std::string CSPElement::GetPaperType() const { return paperType_; }
std::string CSPElement::GetPrintingOptions() const { return std::string(); }
std::string CSPElement::GetInsertOptions() const { return std::string(); }
std::string CSPElement::GetExceptionDuplex() const { return std::string(); }
std::string CSPElement::GetTray() const { return std::string(); }
int CSPElement::GetCustomLength() const { return customLength_; }
int CSPElement::GetCustomWidth() const { return customWidth_; }
std::string CSPElement::GetUnits() const { return units_; }
// -1 marks a number the kind does not have. It cannot be confused with a real page, since pages
// count from 1 and an insert's position text treats values below 1 as the place before the pages.
int CSPElement::GetQuantity() const { return -1; }
int CSPElement::GetInsertPage() const { return -1; }
int CSPElement::GetFirstPage() const { return -1; }
int CSPElement::GetLastPage() const { return -1; }
std::u16string CSPElement::GetPositionText(IDataMgr*) const { return std::u16string(); }
std::u16string CSPElement::GetKindText(IDataMgr*) const { return std::u16string(); }
std::u16string CSPElement::GetSettingsText(IDataMgr*) const { return std::u16string(); }
int CSPElement::GetSelectState() const { return selectState_; }
void CSPElement::SetSelectState(int state) { selectState_ = state; }
// Setters for properties the base does not store drop the value silently, so the matching getter
// still gives its default afterwards. A kind that has the property overrides both.
void CSPElement::SetFirstPage(int) {}
void CSPElement::SetLastPage(int) {}
void CSPElement::SetInsertPage(int) {}
void CSPElement::SetQuantity(int) {}
// Changes the size name alone. The custom length and width keep their values and reach the paper
// text only while the name is "SpecifySize".
void CSPElement::SetPaperSize(const std::string& size) { paperSize_ = size; }
void CSPElement::SetPaperColor(const std::string& color) { paperColor_ = color; }
void CSPElement::SetPaperType(const std::string& type) { paperType_ = type; }
void CSPElement::SetExceptionDuplex(const std::string&) {}
void CSPElement::SetPrintingOptions(const std::string&) {}
void CSPElement::SetInsertOptions(const std::string&) {}
void CSPElement::SetTray(const std::string&) {}
void CSPElement::SetCustomLength(int length) { customLength_ = length; }
void CSPElement::SetCustomWidth(int width) { customWidth_ = width; }
void CSPElement::Reserved() {}
// With no comparison of its own, the base reports a difference for whatever it is given, even
// itself. A new kind must override this, or its elements will look changed at every comparison.
bool CSPElement::Differs(const CSPElement*) const { return true; }

// Joins size, colour and type with ", ". The separators are added unconditionally, so a name that
// comes back empty still leaves its place visible and the order of the three parts stays fixed.
std::u16string CSPElement::PaperText(IDataMgr* dataMgr) const {
    std::u16string text;
    // "SpecifySize" is the one size described by the element's own numbers; the others have a
    // display name. An unknown unit makes the size part empty.
    if (paperSize_ == "SpecifySize") {
        text += FormatCustomSize(customWidth_, customLength_, units_, dataMgr);
    } else {
        text += OptionName(dataMgr, "SPPaperSize", paperSize_);
    }
    text += u", ";
    // The test is for "Custom" anywhere in the option name, so numbered or suffixed variants match
    // too. The loaded word goes in front of the option's display name and does not replace it.
    if (paperColor_.find("Custom") != std::string::npos) {
        text += String(dataMgr, IDS_SP_CUSTOM_COLOR);
    }
    text += OptionName(dataMgr, "SPPaperColor", paperColor_);
    text += u", ";
    if (paperType_.find("Custom") != std::string::npos) {
        text += String(dataMgr, IDS_SP_CUSTOM_TYPE);
    }
    text += OptionName(dataMgr, "SPPaperType", paperType_);
    // Appended without a separator because it belongs to the type name; it is empty for types that
    // are not tabs.
    text += GetTabSuffix(paperType_, dataMgr);
    return text;
}

// ---- cover ----

CSP_CoverElement::CSP_CoverElement(std::string coverOptions, std::string paperSize, std::string paperColor,
                                   std::string paperType, std::string printingOptions, std::string tray,
                                   std::string units, int customLength, int customWidth, SPKind kind,
                                   int selectState)
    : CSPElement(std::move(paperSize), std::move(paperColor), std::move(paperType), std::move(units), customLength,
                 customWidth, kind, selectState),
      coverOptions_(std::move(coverOptions)),
      printingOptions_(std::move(printingOptions)),
      tray_(std::move(tray)) {}

CSP_CoverElement::~CSP_CoverElement() = default;
std::string CSP_CoverElement::GetCoverOptions() const { return coverOptions_; }
std::string CSP_CoverElement::GetPrintingOptions() const { return printingOptions_; }
std::string CSP_CoverElement::GetTray() const { return tray_; }
void CSP_CoverElement::SetPrintingOptions(const std::string& options) { printingOptions_ = options; }
void CSP_CoverElement::SetTray(const std::string& tray) { tray_ = tray; }
void CSP_CoverElement::SetCoverOptions(const std::string& options) { coverOptions_ = options; }

std::u16string CSP_CoverElement::GetPositionText(IDataMgr* dataMgr) const {
    // Every kind other than the front cover gets the back cover's text. The constructor takes the
    // kind unchecked, so it must be given one of the two cover kinds.
    return String(dataMgr, kind_ == SP_KIND_FRONT_COVER ? IDS_SP_FRONT_COVER_POSITION : IDS_SP_BACK_COVER_POSITION);
}

std::u16string CSP_CoverElement::GetKindText(IDataMgr* dataMgr) const { return String(dataMgr, IDS_SP_COVER_KIND); }

std::u16string CSP_CoverElement::GetSettingsText(IDataMgr* dataMgr) const {
    // A back cover's options are named as the front cover's features name them.
    std::u16string text = OptionName(dataMgr, "CoverPrintingOptions", printingOptions_) + u"; ";
    // A sheet from the inserter shows the inserter's name after the printing options, and size,
    // colour and type are left out altogether.
    if (FromVisibleInserter(dataMgr, tray_)) {
        return text + FeatureName(dataMgr, "SPTray8Inserter");
    }
    return text + PaperText(dataMgr);
}

bool CSP_CoverElement::Differs(const CSPElement* other) const {
    // Null or another kind counts as different. A front and a back cover therefore differ even
    // with equal settings, although they share this class.
    if (!other || other->GetKind() != kind_) return true;
    // Stored values are compared, not their meaning: the custom length and width count even when a
    // named size is set, and equal sizes in different units differ. The selection state is left
    // out, so selecting an element does not make it look changed.
    return other->GetCoverOptions() != coverOptions_ || other->GetPaperSize() != paperSize_ ||
           other->GetPaperColor() != paperColor_ || other->GetPaperType() != paperType_ ||
           other->GetPrintingOptions() != printingOptions_ || other->GetTray() != tray_ ||
           other->GetUnits() != units_ || other->GetCustomLength() != customLength_ ||
           other->GetCustomWidth() != customWidth_;
}

// The caller owns the new object. The copy includes the selection state, and the original does not
// differ from it until one of them is modified.
CSPElement* CSP_CoverElement::Clone() const { return new CSP_CoverElement(*this); }

// ---- insert ----

CSP_InsertElement::CSP_InsertElement(std::string insertOptions, std::string paperSize, std::string paperColor,
                                     std::string paperType, std::string tray, std::string units, int quantity,
                                     int page, int customLength, int customWidth, int selectState)
    : CSPElement(std::move(paperSize), std::move(paperColor), std::move(paperType), std::move(units), customLength,
                 customWidth, SP_KIND_INSERT, selectState),
      insertOptions_(std::move(insertOptions)),
      tray_(std::move(tray)),
      quantity_(quantity),
      page_(page) {}

CSP_InsertElement::~CSP_InsertElement() = default;
std::string CSP_InsertElement::GetInsertOptions() const { return insertOptions_; }
std::string CSP_InsertElement::GetTray() const { return tray_; }
int CSP_InsertElement::GetQuantity() const { return quantity_; }
int CSP_InsertElement::GetInsertPage() const { return page_; }
// An insert has one page, kept in page_, which also serves as its first page. Code that orders or
// searches elements by first page can thus handle inserts and exceptions alike.
int CSP_InsertElement::GetFirstPage() const { return page_; }
void CSP_InsertElement::SetInsertPage(int page) { page_ = page; }
void CSP_InsertElement::SetQuantity(int quantity) { quantity_ = quantity; }
void CSP_InsertElement::SetInsertOptions(const std::string& options) { insertOptions_ = options; }
void CSP_InsertElement::SetTray(const std::string& tray) { tray_ = tray; }

std::u16string CSP_InsertElement::GetPositionText(IDataMgr* dataMgr) const {
    // Page 5 gives "5"; 0 or a negative page gives the display name of the "Before" option instead
    // of a number.
    if (page_ >= 1) {
        return Decimal(page_);
    }
    return OptionName(dataMgr, "InsertOptions", "Before");
}

std::u16string CSP_InsertElement::GetKindText(IDataMgr* dataMgr) const { return String(dataMgr, IDS_SP_INSERT_KIND); }

std::u16string CSP_InsertElement::GetSettingsText(IDataMgr* dataMgr) const {
    // The number of sheets comes first and is shown even when the inserter's name replaces the
    // paper texts. A quantity of 3 gives the loaded label, "3" and "; ", then the paper or the
    // inserter.
    std::u16string text = String(dataMgr, IDS_SP_INSERT_SHEETS) + Decimal(quantity_) + u"; ";
    if (FromVisibleInserter(dataMgr, tray_)) {
        return text + FeatureName(dataMgr, "SPTray8Inserter");
    }
    return text + PaperText(dataMgr);
}

bool CSP_InsertElement::Differs(const CSPElement* other) const {
    if (!other || other->GetKind() != kind_) return true;
    // insertOptions_ appears in none of the insert's texts, so two inserts that read the same can
    // still differ here.
    return other->GetInsertOptions() != insertOptions_ || other->GetPaperSize() != paperSize_ ||
           other->GetPaperColor() != paperColor_ || other->GetPaperType() != paperType_ ||
           other->GetTray() != tray_ || other->GetUnits() != units_ || other->GetQuantity() != quantity_ ||
           other->GetInsertPage() != page_ || other->GetCustomLength() != customLength_ ||
           other->GetCustomWidth() != customWidth_;
}

CSPElement* CSP_InsertElement::Clone() const { return new CSP_InsertElement(*this); }

// ---- exception ----

CSP_ExceptionElement::CSP_ExceptionElement(std::string paperSize, std::string paperColor, std::string paperType,
                                           std::string units, int customLength, int customWidth,
                                           std::string duplex, int firstPage, int lastPage, int selectState)
    : CSPElement(std::move(paperSize), std::move(paperColor), std::move(paperType), std::move(units), customLength,
                 customWidth, SP_KIND_EXCEPTION, selectState),
      duplex_(std::move(duplex)),
      firstPage_(firstPage),
      lastPage_(lastPage) {}

CSP_ExceptionElement::~CSP_ExceptionElement() = default;
std::string CSP_ExceptionElement::GetExceptionDuplex() const { return duplex_; }
int CSP_ExceptionElement::GetFirstPage() const { return firstPage_; }
int CSP_ExceptionElement::GetLastPage() const { return lastPage_; }
// The page setters neither check nor swap the bounds, so the first page can temporarily lie beyond
// the last while both are being changed.
void CSP_ExceptionElement::SetFirstPage(int page) { firstPage_ = page; }
void CSP_ExceptionElement::SetLastPage(int page) { lastPage_ = page; }
void CSP_ExceptionElement::SetExceptionDuplex(const std::string& duplex) { duplex_ = duplex; }

std::u16string CSP_ExceptionElement::GetPositionText(IDataMgr*) const {
    std::u16string text = Decimal(firstPage_);
    // Pages 3 and 7 give "3-7". Equal pages, or a last page below the first, give the first page
    // alone: 5 and 5 give "5".
    if (firstPage_ < lastPage_) {
        text += u'-' + Decimal(lastPage_);
    }
    return text;
}

std::u16string CSP_ExceptionElement::GetKindText(IDataMgr* dataMgr) const {
    return String(dataMgr, IDS_SP_EXCEPTION_KIND);
}

std::u16string CSP_ExceptionElement::GetSettingsText(IDataMgr* dataMgr) const {
    std::u16string text = PaperText(dataMgr);
    // "None" means the exception does not change duplex, so nothing is said about it. Any other
    // value is put before the paper text, followed by "; ".
    if (duplex_ != "None") {
        text = OptionName(dataMgr, "ExceptionDuplex", duplex_) + u"; " + text;
    }
    return text;
}

bool CSP_ExceptionElement::Differs(const CSPElement* other) const {
    if (!other || other->GetKind() != kind_) return true;
    return other->GetPaperSize() != paperSize_ || other->GetPaperColor() != paperColor_ ||
           other->GetPaperType() != paperType_ || other->GetExceptionDuplex() != duplex_ ||
           other->GetUnits() != units_ || other->GetFirstPage() != firstPage_ ||
           other->GetLastPage() != lastPage_ || other->GetCustomLength() != customLength_ ||
           other->GetCustomWidth() != customWidth_;
}

CSPElement* CSP_ExceptionElement::Clone() const { return new CSP_ExceptionElement(*this); }

// ---- texts ----

std::u16string GetTabSuffix(const std::string& paperType, IDataMgr* dataMgr) {
    static const char* const kTabTypes[] = {"Tab1", "Tab2", "Tab3", "Tab4", "Tab1Exception", "Tab2Exception"};
    for (const char* tab : kTabTypes) {
        // Whole names are compared, so the exception variants need entries of their own; "Tab1"
        // does not cover "Tab1Exception".
        if (paperType == tab) {
            int number = 0;
            if (dataMgr) {
                dataMgr->GetOptionInt("NumberInSequence", number);
            }
            // The brackets are display names from the data manager as well, so their form can vary
            // with what it supplies. The number is the current "NumberInSequence" option, not the
            // digit in the type name.
            return FeatureName(dataMgr, "Parentheses_Left") + Decimal(number) +
                   FeatureName(dataMgr, "Parentheses_Right");
        }
    }
    return std::u16string();
}

std::u16string FormatCustomSize(int width, int length, const std::string& units, IDataMgr* dataMgr) {
    std::u16string comma;
    if (dataMgr) {
        dataMgr->GetOptionW("DecimalComma", comma);
    }
    // Rounded in integer arithmetic as the printer's panel shows the sizes; 64 bits so that no
    // stored value can overflow on the way.
    auto withSign = [](int v, long long magnitude) { return v < 0 ? -magnitude : magnitude; };
    auto format = [&](int v, std::u16string& out) -> bool {
        char buffer[256];
        // The value is widened before its sign is removed, because the smallest int has no
        // positive counterpart in int. Working on the magnitude makes negative values round like
        // positive ones.
        const long long a = std::llabs(static_cast<long long>(v));
        if (units == "Millimeter") {
            // Sizes are held in tenths of a millimetre, so one decimal shows them exactly: 2100
            // gives "210.0".
            std::snprintf(buffer, sizeof(buffer), "%.1f", static_cast<double>(v) / 10.0);
        } else if (units == "Inches") {
            // 254 tenths of a millimetre make an inch, so the inner division gives thousandths of
            // an inch; adding 5 and dividing by 10 rounds to hundredths. 2100 becomes 8267, then
            // 827, shown as "8.27".
            const long long n = withSign(v, (a * 1000 / 254 + 5) / 10);
            std::snprintf(buffer, sizeof(buffer), "%.2f", static_cast<double>(n) / 100.0);
        } else if (units == "Point") {
            // Goes through whole thousandths of an inch to tenths of a point, 72 points to the
            // inch, then rounds to whole points. 2100 becomes 8267, then 5952, then 595. Merging
            // the divisions would drop the intermediate truncation and could change a result.
            const long long n = withSign(v, ((a * 1000 / 254) * 72 / 100 + 5) / 10);
            std::snprintf(buffer, sizeof(buffer), "%.0f", static_cast<double>(n));
        } else {
            // An unknown unit fails here, which makes the whole function return an empty text. The
            // choice of unit name below can therefore treat whatever is left as points.
            return false;
        }
        out = Ascii(buffer);
        return true;
    };
    const char* unit = units == "Millimeter" ? "mm" : units == "Inches" ? "Inches" : "Points";
    std::u16string widthText;
    std::u16string lengthText;
    if (!format(width, widthText) || !format(length, lengthText)) {
        return std::u16string();
    }
    // The width's point must be replaced before the texts are joined, since the later search from
    // the end finds only one point. Points have no decimals, so neither replacement happens for
    // them.
    const size_t firstDot = widthText.find(u'.');
    if (firstDot != std::u16string::npos) {
        widthText.replace(firstDot, 1, comma);
    }
    std::u16string text = widthText + u" x " + lengthText + u" " + Ascii(unit);
    // The unit names contain no point, so the last one found belongs to the length. With a comma
    // as separator, 2100 by 2970 in millimetres ends as "210,0 x 297,0 mm".
    const size_t lastDot = text.rfind(u'.');
    if (lastDot != std::u16string::npos) {
        text.replace(lastDot, 1, comma);
    }
    return text;
}

}  // namespace Kwpf
