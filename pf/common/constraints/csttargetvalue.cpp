// The targets that test a value instead of naming options: "$" text length, "#" number and
// "^" paper dimensions.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "constraints/csttarget.h"
#include "constraints/cstview.h"

namespace Kwpf {

namespace {

// A decimal number with fraction at the start of the text (blanks and a sign allowed); 0 when
// the text holds none. Independent of the C locale.
double ReadDecimal(const std::string& text) {
    // Only the start of the text has to be numeric, since from_chars stops at the first character
    // that doesn't fit: "12.5mm" gives 12.5, and "1e3" gives 1 because the fixed format takes no
    // exponent.
    size_t pos = text.find_first_not_of(" \t");
    if (pos == std::string::npos) {
        return 0;
    }
    bool negative = false;
    // The sign is taken off by hand because from_chars accepts no leading "+". A blank between the
    // sign and the digits ends the reading, and the result is 0.
    if (text[pos] == '+' || text[pos] == '-') {
        negative = text[pos] == '-';
        ++pos;
    }
    double value = 0;
    const char* begin = text.data() + pos;
    auto result = std::from_chars(begin, text.data() + text.size(), value, std::chars_format::fixed);
    // The finite check is needed because from_chars also reads words such as "inf", which would
    // otherwise become a bound that swallows every comparison.
    if (result.ec != std::errc() || !std::isfinite(value)) {
        return 0;
    }
    return negative ? -value : value;
}

// The text behind the leading run of ">", "<" and "=".
std::string AfterComparison(const std::string& text) {
    size_t pos = text.find_first_not_of("<=>");
    return pos == std::string::npos ? std::string() : text.substr(pos);
}

// Tells whether the text begins with c followed by "=": for c = '>' the text ">=5" gives true,
// while ">5" and a lone ">" give false.
bool IsNotLessThan(const std::string& text, char c) { return text.size() >= 2 && text[0] == c && text[1] == '='; }

constexpr const char* kPaperDimension = "PaperDimension";

// Cuts toward zero to a multiple of 100, so 215950 becomes 215900. This has to agree with the
// integer rounding in SubstituteEdge, or an edge would no longer equal itself.
double TruncateToHundreds(double value) { return std::trunc(value / 100.0) * 100.0; }

}  // namespace

// ---- "$" text length ----

CTarget_String::CTarget_String(const std::string& feature, std::string_view text, CDXDAccess* access,
                               CCstDMM* view)
    : CTarget(CTK_STRING, feature, text, access, view) {}

// The comparison sign must be the first character, so any marker has to be gone from text_ before
// this runs.
int CTarget_String::ParseOperator() {
    if (text_.empty()) {
        return 5;
    }
    if (text_[0] == '>') {
        return IsNotLessThan(text_, '>') ? 2 : 1;
    }
    if (text_[0] == '<') {
        return IsNotLessThan(text_, '<') ? 4 : 3;
    }
    return 5;
}

// For ">=12" the code becomes 2 and the number 12. strtoul skips leading blanks, stops at the
// first non-digit and gives 0 when there are no digits, so a bare ">" means "not empty".
void CTarget_String::ParseComparison() {
    code_ = ParseOperator();
    if (code_ >= 1 && code_ <= 4) {
        number_ = static_cast<uint32_t>(std::strtoul(AfterComparison(text_).c_str(), nullptr, 10));
    }
}

// Parses anew at each call, so it doesn't depend on an earlier parse. The length counts UTF-16
// units, which means a character stored as a surrogate pair counts as two.
bool CTarget_String::MatchesText(const std::u16string& text) {
    ParseComparison();
    const uint64_t length = text.size();
    switch (code_) {
    case 1:
        return length > number_;
    case 2:
        return length >= number_;
    case 3:
        return length < number_;
    case 4:
        return length <= number_;
    default:
        return true;
    }
}

// An option name carries no text length to compare; the length test itself runs through
// MatchesText.
bool CTarget_String::Matches(const std::string&) { return false; }

// Reports success but adds nothing, because a length test names no options.
bool CTarget_String::CollectOptions(std::vector<std::string>&) { return true; }

// ---- "#" number ----

CTarget_Value::CTarget_Value(const std::string& feature, std::string_view text, CDXDAccess* access,
                             CCstDMM* view)
    : CTarget(CTK_VALUE, feature, text, access, view) {}

// A leading sign wins over the word RANGE, which is searched for only when the text starts with
// neither ">" nor "<".
int CTarget_Value::ParseOperator() {
    if (!text_.empty() && text_[0] == '>') {
        return IsNotLessThan(text_, '>') ? 1 : 0;
    }
    if (!text_.empty() && text_[0] == '<') {
        return IsNotLessThan(text_, '<') ? 3 : 2;
    }
    return text_.find("RANGE") != std::string::npos ? 4 : 5;
}

void CTarget_Value::ParseComparison() {
    // A parsed comparison is kept for later calls, as its bounds are plain numbers that don't
    // depend on the settings. A text that yields code 5 is looked at again each time, with the
    // same outcome.
    if (code_ != 5) {
        return;
    }
    code_ = ParseOperator();
    if (code_ <= 3) {
        lower_ = ReadDecimal(AfterComparison(text_));
    } else if (code_ == 4) {
        ParseRange();
    }
}

// "RANGE(1,99)" sets lower_ to 1 and upper_ to 99, and both ends belong to the range. Without "("
// both bounds keep their initial 0, and without a comma only lower_ is read.
void CTarget_Value::ParseRange() {
    size_t open = text_.find('(');
    if (open == std::string::npos) {
        return;
    }
    size_t comma = text_.find(',', open + 1);
    if (comma == std::string::npos) {
        lower_ = ReadDecimal(text_.substr(open + 1));
        return;
    }
    lower_ = ReadDecimal(text_.substr(open + 1, comma - open - 1));
    size_t close = text_.find(')', comma + 1);
    // When the closing parenthesis is missing, the upper bound is read from the rest of the text.
    upper_ = ReadDecimal(text_.substr(comma + 1, close == std::string::npos ? std::string::npos : close - comma - 1));
}

// A value that isn't a number is read as 0, so it satisfies "<5" just as "0" does.
bool CTarget_Value::Matches(const std::string& value) {
    const double x = ReadDecimal(value);
    ParseComparison();
    bool result = false;
    switch (code_) {
    case 0:
        result = x > lower_;
        break;
    case 1:
        result = x >= lower_;
        break;
    case 2:
        result = x < lower_;
        break;
    case 3:
        result = x <= lower_;
        break;
    case 4:
        result = lower_ <= x && x <= upper_;
        break;
    default:
        result = false;
        break;
    }
    // Comparing with negated_ flips the result for a negated target: 7 against ">5" is true, and
    // false once negated.
    return result != negated_;
}

bool CTarget_Value::CollectOptions(std::vector<std::string>&) { return true; }

// ---- "^" paper dimensions ----
//
// Codes: 0/1 both edges above (at least) B1/B2, 2/3 both below (at most), 4/5 short edge above
// (at least) B1, 6/7 short edge below (at most) B1, 8/9 long edge above (at least) B2, 10/11
// long edge below (at most) B2, 12 both edges within RANGE(B1,B2,B3,B4), 13/14 long/short above
// (at least) R, 15/16 long/short below (at most) R, 17 never.

CTarget_PairValue::CTarget_PairValue(const std::string& feature, std::string_view text, CDXDAccess* access,
                                     CCstDMM* view)
    : CTarget(CTK_PAIRVALUE, feature, text, access, view) {
    // These features are measured by the dimensions of their own options; a target on any other
    // feature is measured by those of "PaperSize".
    if (feature == "OutputPaperSize" || feature == "FinishingSize" || feature == "BodyPaperSize" ||
        feature == "CoverPaperSize") {
        paperFeature_ = feature;
    } else {
        paperFeature_ = "PaperSize";
    }
}

CTarget_PairValue::~CTarget_PairValue() = default;

int CTarget_PairValue::ParseOperator() {
    // A "?" directly behind the keyword marks bounds that are arithmetic texts. The flag is set
    // here, before any bound is read, because ParseNumber chooses its way of reading by it.
    expression_ = text_.find("RANGE?") != std::string::npos || text_.find("WIDTH?") != std::string::npos ||
                  text_.find("LENGTH?") != std::string::npos || text_.find("RATIO?") != std::string::npos;
    const char first = text_.empty() ? '\0' : text_[0];
    if (first == '>' || first == '<') {
        // Each "or equal" code is one above its strict partner, so ">=WIDTH(...)" gives 4 + 1 = 5
        // and "<RATIO(...)" gives 15 + 0 = 15.
        const int orEqual = IsNotLessThan(text_, first) ? 1 : 0;
        const bool above = first == '>';
        if (text_.find("WIDTH") != std::string::npos) {
            return (above ? 4 : 6) + orEqual;
        }
        if (text_.find("LENGTH") != std::string::npos) {
            return (above ? 8 : 10) + orEqual;
        }
        if (text_.find("RATIO") != std::string::npos) {
            return (above ? 13 : 15) + orEqual;
        }
        // With a sign but no keyword, the comparison applies to both edges and takes two bounds.
        return (above ? 0 : 2) + orEqual;
    }
    return text_.find("RANGE") != std::string::npos ? 12 : 17;
}

void CTarget_PairValue::ParseComparison() {
    // A bound that names the current paper edges depends on the settings, so it is worked out
    // anew at every test; plain numbers are read once.
    if (code_ != 17 && !expression_) {
        return;
    }
    // The code must be stored before the bounds are read, because SubstituteEdge looks at code_ to
    // decide whether the current edges are cut to hundreds.
    code_ = ParseOperator();
    if (code_ <= 3) {
        ParseTwoValues(bounds_[0], bounds_[1]);
    } else if (code_ <= 7) {
        ParseOneValue(bounds_[0]);
    } else if (code_ <= 11) {
        // The bound of a long-edge test goes into the second slot, where Test expects it for codes
        // 8 to 11.
        ParseOneValue(bounds_[1]);
    } else if (code_ == 12) {
        ParseFourValues(bounds_[0], bounds_[1], bounds_[2], bounds_[3]);
    } else if (code_ <= 16) {
        ParseOneValue(ratio_);
    }
}

void CTarget_PairValue::ParseOneValue(double& value) {
    size_t open = text_.find('(');
    // Searching for the last ")" keeps inner parentheses in the bound: from
    // ">=WIDTH?(LONGEDGE(PaperSize)-100)" the part "LONGEDGE(PaperSize)-100" is taken. A text
    // without a proper pair leaves the value as it was.
    size_t close = text_.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close <= open) {
        return;
    }
    value = ParseNumber(text_.substr(open + 1, close - open - 1));
}

void CTarget_PairValue::ParseTwoValues(double& first, double& second) {
    size_t open = text_.find('(');
    size_t close = text_.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close <= open) {
        return;
    }
    size_t comma = text_.find(',', open + 1);
    // Both bounds stay unchanged unless a comma lies inside the parentheses, so a half-written
    // pair never sets just one of them.
    if (comma == std::string::npos || comma > close) {
        return;
    }
    first = ParseNumber(text_.substr(open + 1, comma - open - 1));
    second = ParseNumber(text_.substr(comma + 1, close - comma - 1));
}

void CTarget_PairValue::ParseFourValues(double& b1, double& b2, double& b3, double& b4) {
    size_t open = text_.find('(');
    size_t close = text_.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close <= open) {
        return;
    }
    size_t cuts[3];
    size_t from = open + 1;
    // All three commas are located before any bound is written, so the four bounds are set
    // together or not at all.
    for (size_t& cut : cuts) {
        cut = text_.find(',', from);
        if (cut == std::string::npos || cut > close) {
            return;
        }
        from = cut + 1;
    }
    b1 = ParseNumber(text_.substr(open + 1, cuts[0] - open - 1));
    b2 = ParseNumber(text_.substr(cuts[0] + 1, cuts[1] - cuts[0] - 1));
    b3 = ParseNumber(text_.substr(cuts[1] + 1, cuts[2] - cuts[1] - 1));
    b4 = ParseNumber(text_.substr(cuts[2] + 1, close - cuts[2] - 1));
}

double CTarget_PairValue::ParseNumber(const std::string& part) {
    if (!expression_) {
        return ReadDecimal(part);
    }
    // Edge names have to become numbers before the text reaches the expression parser. expr_ is
    // shared by all bounds of the target, so its text and index are set anew for each one.
    std::string text = SubstituteEdge(part, "LONGEDGE");
    text = SubstituteEdge(text, "SHORTEDGE");
    expr_.text_ = text;
    expr_.index_ = 0;
    return expr_.ParseSum();
}

std::string CTarget_PairValue::SubstituteEdge(const std::string& text, const std::string& word) {
    std::string result = text;
    // Each pass replaces one occurrence and searches again from the start. The inserted text is
    // only a number, so it can't bring the word back, and the loop ends when none is left.
    for (size_t pos = result.find(word); pos != std::string::npos; pos = result.find(word)) {
        size_t nameStart = result.find_first_not_of(" \t(", pos + word.size());
        if (nameStart == std::string::npos) {
            break;
        }
        size_t close = result.find(')', nameStart);
        if (close == std::string::npos) {
            break;
        }
        const std::string feature = result.substr(nameStart, close - nameStart);
        std::string option;
        double shortEdge = 0;
        double longEdge = 0;
        // GetOptionString prefers a pending value, so the edges are those of the setting being
        // tried. A failure must leave the loop, since the same occurrence would be found again
        // forever.
        if (view_->GetOptionString(feature, option) != S_OK || !ReadEdges(feature, option, shortEdge, longEdge)) {
            break;
        }
        long long edge = static_cast<long long>(word == "LONGEDGE" ? longEdge : shortEdge);
        // Width, length and range tests compare in whole hundreds. Matches and CollectOptions cut
        // the tested edges the same way, so a paper of 215950 meets a bound from that same paper
        // as 215900 on both sides.
        if (code_ >= 4 && code_ <= 12) {
            edge = edge / 100 * 100;
        }
        // The replacement covers the word, its parentheses and the feature name, so
        // "LONGEDGE(PaperSize)-100" with an edge of 297000 becomes "297000-100".
        result.replace(pos, close - pos + 1, std::to_string(edge));
    }
    return result;
}

bool CTarget_PairValue::ReadEdges(const std::string& feature, const std::string& option, double& shortEdge,
                                  double& longEdge) {
    std::vector<std::string> dims;
    if (view_->GetOptionAttributeList(feature, option, kPaperDimension, dims) != S_OK || dims.size() < 2) {
        return false;
    }
    double a = ReadDecimal(dims[0]);
    double b = ReadDecimal(dims[1]);
    // The edges are sorted by length, so the order in the attribute doesn't matter: 297000 and
    // 210000 give 210000 as the short edge either way.
    shortEdge = a < b ? a : b;
    longEdge = a < b ? b : a;
    return true;
}

// Expects ParseComparison to have run and leaves negation to the caller.
bool CTarget_PairValue::Test(double s, double l) const {
    const double* b = bounds_;
    switch (code_) {
    case 0:
        return s > b[0] && l > b[1];
    case 1:
        return s >= b[0] && l >= b[1];
    case 2:
        return s < b[0] && l < b[1];
    case 3:
        return s <= b[0] && l <= b[1];
    case 4:
        return s > b[0];
    case 5:
        return s >= b[0];
    case 6:
        return s < b[0];
    case 7:
        return s <= b[0];
    case 8:
        return l > b[1];
    case 9:
        return l >= b[1];
    case 10:
        return l < b[1];
    case 11:
        return l <= b[1];
    case 12:
        // The bounds come as short minimum, long minimum, short maximum, long maximum:
        // RANGE(1000,2000,3000,4000) accepts a short edge of 1000 to 3000 with a long edge of 2000
        // to 4000.
        return b[0] <= s && s <= b[2] && b[1] <= l && l <= b[3];
    case 13:
        return l / s > ratio_;
    case 14:
        return l / s >= ratio_;
    case 15:
        return l / s < ratio_;
    case 16:
        return l / s <= ratio_;
    default:
        return false;
    }
}

bool CTarget_PairValue::Matches(const std::string& value) {
    double shortEdge = 0;
    double longEdge = 0;
    // An option without readable dimensions doesn't match even a negated target, because this
    // return comes before the negation.
    if (!ReadEdges(paperFeature_, value, shortEdge, longEdge)) {
        return false;
    }
    // Must run before expression_ is tested, since parsing is what sets that flag.
    ParseComparison();
    if (expression_) {
        shortEdge = std::trunc(shortEdge);
        longEdge = std::trunc(longEdge);
        if (code_ >= 4 && code_ <= 12) {
            shortEdge = TruncateToHundreds(shortEdge);
            longEdge = TruncateToHundreds(longEdge);
        }
    }
    return Test(shortEdge, longEdge) != negated_;
}

bool CTarget_PairValue::CollectOptions(std::vector<std::string>& list) {
    ParseComparison();
    std::vector<std::string> sizes;
    if (view_->EnumOptions("PaperSize", sizes, 0) != S_OK) {
        return false;
    }
    for (const auto& size : sizes) {
        double shortEdge = 0;
        double longEdge = 0;
        // A size without two dimensions is left out and doesn't end the listing.
        if (!ReadEdges(paperFeature_, size, shortEdge, longEdge)) {
            continue;
        }
        if (expression_) {
            shortEdge = std::trunc(shortEdge);
            longEdge = std::trunc(longEdge);
            if (code_ >= 4 && code_ <= 12) {
                shortEdge = TruncateToHundreds(shortEdge);
                longEdge = TruncateToHundreds(longEdge);
            }
        }
        // Negation is deliberately not applied here, as GetOptions is the method that returns the
        // negated list.
        if (Test(shortEdge, longEdge)) {
            list.push_back(size);
        }
    }
    // Comes after the loop because it looks for the current paper size among the options already
    // collected.
    AddSameAsPaperSize(list);
    return true;
}

}  // namespace Kwpf
