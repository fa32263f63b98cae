// The target factory, the common parsing and the option, committed-value and logic targets.
#include "constraints/csttarget.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string_view>

#include "base/strutil.h"
#include "constraints/cstview.h"

namespace Kwpf {

namespace {

constexpr const char* kPaperSize = "PaperSize";
constexpr const char* kOutputPaperSize = "OutputPaperSize";
constexpr const char* kSameAsPaperSize = "SameAsPaperSize";
constexpr const char* kSpecifySize = "SpecifySize";
constexpr const char* kFactoryDefault = "*FactoryDefault:";

// Option-group masks of the paper-size feature that the option words ask for.
constexpr DWORD kMaskFormTypedSizes = 10;
constexpr DWORD kMaskUserSizes = 28;

bool Contains(const std::vector<std::string>& list, std::string_view item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Rule for texts without "?": any "+", "-" or "*" after the first non-blank character that is
// not the sign of a number makes the text a logic expression.
bool HasLogicOperator(std::string_view text) {
    size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) {
        return false;
    }
    for (size_t i = start + 1; i < text.size(); ++i) {
        char c = text[i];
        if (c != '-' && c != '+' && c != '*') {
            continue;
        }
        if (i + 1 < text.size() && IsDigit(text[i + 1])) {
            continue;
        }
        return true;
    }
    return false;
}

// The factory without the logic rules: a macro, or the target the marker names.
CTarget* CreatePlainTarget(const std::string& feature, std::string_view text, CDXDAccess* access, CCstDMM* view) {
    if (text.find('@') != std::string_view::npos) {
        return new CTarget_Macro(feature, text, access, view);
    }
    size_t pos = text.find_first_not_of("-+* ");
    char marker = pos == std::string_view::npos ? '\0' : text[pos];
    switch (marker) {
    case '#':
        return new CTarget_Value(feature, text, access, view);
    case '^':
        return new CTarget_PairValue(feature, text, access, view);
    case '$':
        return new CTarget_String(feature, text, access, view);
    case ':':
        return new CTarget_Option(CTK_EVENT, feature, text, access, view);
    case '&':
        return new CTarget_PreOption(feature, text, access, view);
    default:
        return new CTarget_Option(CTK_OPTION, feature, text, access, view);
    }
}

// Calls visit(word) for each word of an option text: the non-empty items of its "LIST(a,b,...)"
// (from the "(" after LIST to each following "," or ")"), or without LIST the text itself, even
// empty.
template <class Visit>
void ForEachOptionWord(std::string_view text, Visit visit) {
    const size_t listPos = text.find("LIST");
    if (listPos == std::string_view::npos) {
        visit(text);
        return;
    }
    const size_t open = text.find('(', listPos);
    if (open == std::string_view::npos) {
        return;
    }
    size_t begin = open + 1;
    while (begin <= text.size()) {
        size_t end = begin;
        while (end < text.size() && text[end] != ',' && text[end] != ')') {
            ++end;
        }
        const std::string_view item = text.substr(begin, end - begin);
        if (!item.empty()) {
            visit(item);
        }
        if (end == text.size() || text[end] == ')') {
            return;
        }
        begin = end + 1;
    }
}

// Appends each option that the list does not hold yet, in order; an option appended counts as
// held for the ones after it. Options are moved, not copied.
void AppendNewOptions(std::vector<std::string>& list, std::vector<std::string>& options) {
    constexpr size_t kShortLists = 32;
    if (list.size() + options.size() <= kShortLists) {
        // Each option is compared with the list only, so a moved one is never read again.
        for (auto& option : options) {
            if (!Contains(list, option)) {
                list.push_back(std::move(option));
            }
        }
        return;
    }
    // Long lists (a macro's list of every paper type) through an open-addressed table of
    // positions in the list, at most half full, instead of a search of the list per option.
    size_t slots = 64;
    while (slots < 2 * (list.size() + options.size())) {
        slots *= 2;
    }
    constexpr uint32_t kEmpty = UINT32_MAX;
    std::vector<uint32_t> table(slots, kEmpty);
    const std::hash<std::string_view> hash;
    // The slot of the text, or the empty slot where it would go.
    auto find = [&](std::string_view text) {
        size_t slot = hash(text) & (slots - 1);
        while (table[slot] != kEmpty && list[table[slot]] != text) {
            slot = (slot + 1) & (slots - 1);
        }
        return slot;
    };
    for (size_t i = 0; i < list.size(); ++i) {
        const size_t slot = find(list[i]);
        if (table[slot] == kEmpty) {
            table[slot] = static_cast<uint32_t>(i);
        }
    }
    for (auto& option : options) {
        const size_t slot = find(option);
        if (table[slot] == kEmpty) {
            table[slot] = static_cast<uint32_t>(list.size());
            list.push_back(std::move(option));
        }
    }
}

// FindTopLevel with the characters looked for given by a test.
template <class IsWanted>
size_t FindTopLevelWhere(std::string_view text, size_t start, IsWanted isWanted) {
    if (text.empty()) {
        return 0;
    }
    const size_t last = text.size() - 1;
    int depth = 0;
    for (size_t i = start; i < last; ++i) {
        const char c = text[i];
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        }
        if (depth == 0 && isWanted(c)) {
            return i;
        }
    }
    return last;
}

// Whether one pair of parentheses encloses the whole text.
bool IsEnclosed(std::string_view text) {
    return text.size() >= 2 && text.front() == '(' && text.back() == ')' &&
           FindTopLevelWhere(text, 0, [](char c) { return c == ')'; }) == text.size() - 1;
}

}  // namespace

size_t FindTopLevel(std::string_view text, size_t start, const char* set) {
    return FindTopLevelWhere(text, start, [set](char c) { return std::strchr(set, c) != nullptr && c != '\0'; });
}

std::string StripOuterParentheses(std::string_view text) {
    return std::string(IsEnclosed(text) ? text.substr(1, text.size() - 2) : text);
}

bool IsLogicExpression(std::string_view text) {
    if (!text.empty() && std::strchr("+-*!", text.front()) != nullptr) {
        text.remove_prefix(1);
    }
    if (IsEnclosed(text)) {
        text = text.substr(1, text.size() - 2);
    }
    if (text.size() < 2) {
        return false;
    }
    const size_t notFound = text.size() - 1;
    return FindTopLevelWhere(text, 1, [](char c) { return c == '+' || c == '-'; }) != notFound ||
           FindTopLevelWhere(text, 1, [](char c) { return c == '*'; }) != notFound;
}

CTarget* CTarget::Create(const std::string& feature, std::string_view text, CDXDAccess* access, CCstDMM* view) {
    bool logic = text.find('?') != std::string_view::npos ? IsLogicExpression(text) : HasLogicOperator(text);
    CTarget* target = logic ? new CTarget_Logic(feature, text, access, view)
                            : CreatePlainTarget(feature, text, access, view);
    target->Parse();
    return target;
}

CTarget::CTarget(int kind, const std::string& feature, std::string_view text, CDXDAccess* access, CCstDMM* view)
    : text_(text), kind_(kind), feature_(feature), view_(view), access_(access) {}

CTarget::~CTarget() = default;

void CTarget::ApplyTo(std::vector<std::string>& list) {
    std::vector<std::string> options;
    GetOptions(options);
    switch (operator_) {
    case TOP_DIFFERENCE:
        for (const auto& option : options) {
            auto it = std::find(list.begin(), list.end(), option);
            if (it != list.end()) {
                list.erase(it);
            }
        }
        break;
    case TOP_INTERSECTION:
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const std::string& entry) { return !Contains(options, entry); }),
                   list.end());
        break;
    default:
        AppendNewOptions(list, options);
        break;
    }
}

bool CTarget::MatchesText(const std::u16string&) { return false; }

bool CTarget::GetFirstSwitch(std::string&, std::string&) { return false; }

void CTarget::AddSameAsPaperSize(std::vector<std::string>& list) {
    if (feature_ != kOutputPaperSize || Contains(list, kSameAsPaperSize)) {
        return;
    }
    std::string paperSize;
    if (view_->GetOptionString(kPaperSize, paperSize) != S_OK) {
        return;
    }
    if (Contains(list, paperSize)) {
        list.emplace_back(kSameAsPaperSize);
    }
}

void CTarget::Parse() {
    ParseOperatorPrefix();
    StripMarker();
    ParseNegation();
    if (IsEnclosed(text_)) {
        text_.pop_back();
        text_.erase(0, 1);
    }
}

void CTarget::ParseOperatorPrefix() {
    operator_ = TOP_UNION;
    if (text_.empty()) {
        return;
    }
    switch (text_.front()) {
    case '*':
        operator_ = TOP_INTERSECTION;
        break;
    case '+':
        operator_ = TOP_UNION;
        break;
    case '-':
        operator_ = TOP_DIFFERENCE;
        break;
    default:
        return;
    }
    text_.erase(0, 1);
}

void CTarget::StripMarker() {
    if (!text_.empty() && std::strchr(".#^$:&", text_.front()) != nullptr) {
        text_.erase(0, 1);
    }
}

void CTarget::ParseNegation() {
    if (!text_.empty() && text_.front() == '!') {
        negated_ = true;
        text_.erase(0, 1);
    }
}

void CTarget::GetOptions(std::vector<std::string>& list) {
    if (!negated_) {
        CollectOptions(list);
        return;
    }
    std::vector<std::string> all;
    if (view_->EnumOptions(feature_, all, 0) != S_OK) {
        all.clear();
    }
    std::vector<std::string> own;
    CollectOptions(own);
    for (auto& option : all) {
        if (!Contains(own, option)) {
            list.push_back(std::move(option));
        }
    }
}

// ---- option target ----

CTarget_Option::CTarget_Option(int kind, const std::string& feature, std::string_view text, CDXDAccess* access,
                               CCstDMM* view)
    : CTarget(kind, feature, text, access, view) {}

namespace {

// The option words that stand for settings or for groups of paper sizes (AddOptionWord); every
// other word is an option keyword itself.
constexpr std::string_view kSettingWords[] = {
    "DEFAULT",           "CURRENT",         "DEFAULT_PAPERSIZE",    "CURRENT_PAPERSIZE", "CURRENT_OUTPUTPAPERSIZE",
    "USER_PAPERSIZE",    "ENDOPENING_PAPERSIZE", "SIDEOPENING_PAPERSIZE",
};

bool IsSettingWord(std::string_view word) {
    return std::any_of(std::begin(kSettingWords), std::end(kSettingWords),
                       [word](std::string_view w) { return word == w; });
}

}  // namespace

// The words of the target's text: the items of its LIST, or the text as one word.
std::vector<std::string> CTarget_Option::OptionWords() const {
    std::vector<std::string> words;
    ForEachOptionWord(text_, [&words](std::string_view word) { words.emplace_back(word); });
    return words;
}

bool CTarget_Option::Matches(const std::string& value) {
    // A resolve asks this of every rule on the changed feature. A target whose words are all
    // option keywords stands for the same options whatever the settings, so they are read from
    // its text once; a setting word, or the output paper size's "same as paper size", asks the
    // view each time. The text is final once the target is parsed, before any question.
    if (plainWords_ == PlainWords::Unknown) {
        plainOptions_ = OptionWords();
        const bool plain = feature_ != kOutputPaperSize &&
                           std::none_of(plainOptions_.begin(), plainOptions_.end(),
                                        [](const std::string& word) { return IsSettingWord(word); });
        plainWords_ = plain ? PlainWords::Yes : PlainWords::No;
        if (!plain) plainOptions_.clear();
    }
    if (plainWords_ == PlainWords::Yes) return Contains(plainOptions_, value) != negated_;
    std::vector<std::string> options;
    CollectOptions(options);
    return Contains(options, value) != negated_;
}

bool CTarget_Option::CollectOptions(std::vector<std::string>& list) {
    ForEachOptionWord(text_, [this, &list](std::string_view word) { AddOptionWord(word, list); });
    AddSameAsPaperSize(list);
    return true;
}

void CTarget_Option::AddOptionWord(std::string_view word, std::vector<std::string>& list) {
    if (!IsSettingWord(word)) {
        list.emplace_back(word);
        return;
    }
    std::vector<std::string> values;
    std::string value;
    if (word == "DEFAULT") {
        if (view_->GetFeatureAttributeList(feature_, kFactoryDefault, values) == S_OK && !values.empty()) {
            list.push_back(values.front());
        }
    } else if (word == "CURRENT") {
        if (view_->GetCommittedOptionString(feature_, value) == S_OK) {
            list.push_back(value);
        }
    } else if (word == "DEFAULT_PAPERSIZE") {
        if (view_->GetFeatureAttributeList(kPaperSize, kFactoryDefault, values) == S_OK && !values.empty()) {
            list.push_back(values.front());
        }
    } else if (word == "CURRENT_PAPERSIZE") {
        if (view_->GetCommittedOptionString(kPaperSize, value) == S_OK) {
            list.push_back(value);
        }
    } else if (word == "CURRENT_OUTPUTPAPERSIZE") {
        if (view_->GetCommittedOptionString(kOutputPaperSize, value) == S_OK) {
            list.push_back(value);
        }
    } else if (word == "USER_PAPERSIZE") {
        if (view_->EnumOptions(kPaperSize, values, kMaskUserSizes) == S_OK) {
            list.insert(list.end(), values.begin(), values.end());
        }
    } else if (word == "ENDOPENING_PAPERSIZE") {
        AddPaperSizesOfFormType(1, list);
    } else if (word == "SIDEOPENING_PAPERSIZE") {
        AddPaperSizesOfFormType(2, list);
    }
}

void CTarget_Option::AddPaperSizesOfFormType(long formType, std::vector<std::string>& list) {
    std::vector<std::string> sizes;
    if (view_->EnumOptions(kPaperSize, sizes, kMaskFormTypedSizes) != S_OK) {
        return;
    }
    for (const auto& size : sizes) {
        std::vector<std::string> type;
        if (view_->GetOptionAttributeList(kPaperSize, size, "FormPaperType", type) == S_OK && !type.empty() &&
            StringToLongA(type.front()) == formType) {
            list.push_back(size);
        }
    }
    // The custom size counts only while it is the selected size.
    auto custom = std::find(list.begin(), list.end(), kSpecifySize);
    if (custom != list.end()) {
        std::string current;
        if (view_->GetOptionString(kPaperSize, current) == S_OK && current != kSpecifySize) {
            list.erase(custom);
        }
    }
}

// ---- committed-value target ----

CTarget_PreOption::CTarget_PreOption(const std::string& feature, std::string_view text, CDXDAccess* access,
                                     CCstDMM* view)
    : CTarget_Option(CTK_PREOPTION, feature, text, access, view) {}

bool CTarget_PreOption::Matches(const std::string&) {
    std::string committed;
    if (view_->GetCommittedOptionString(feature_, committed) != S_OK) {
        committed.clear();
    }
    return CTarget_Option::Matches(committed);
}

// ---- logic target ----

CTarget_Logic::CTarget_Logic(const std::string& feature, std::string_view text, CDXDAccess* access,
                             CCstDMM* view)
    : CTarget(CTK_OPTION, feature, text, access, view) {}

void CTarget_Logic::ParseNegation() {
    if (text_.size() < 2 || text_.front() != '!') {
        return;
    }
    size_t open = text_.find_first_not_of(" \t", 1);
    if (open == std::string::npos || text_[open] != '(' || text_.back() != ')') {
        return;
    }
    if (FindTopLevel(text_, open, ")") == text_.size() - 1) {
        negated_ = true;
        text_.erase(0, 1);
    }
}

void CTarget_Logic::SplitOperands(std::vector<CTarget*>& operands) {
    const char* ops = "+-";
    const size_t notFound = text_.empty() ? 0 : text_.size() - 1;
    size_t first = FindTopLevel(text_, 0, ops);
    if (first == notFound) {
        ops = "*";
        first = FindTopLevel(text_, 0, ops);
    }
    if (text_.empty() || first == notFound) {
        // The factory took the text for an expression but no operator stands at depth zero
        // (all of them inside parentheses, or only a trailing one). Building it through the
        // factory again would make the same expression for ever: take it as one plain target.
        CTarget* plain = CreatePlainTarget(feature_, text_, access_, view_);
        plain->Parse();
        operands.push_back(plain);
        return;
    }
    const std::string_view text = text_;
    std::vector<std::string_view> texts;
    texts.push_back(text.substr(0, first));
    size_t begin = first;
    while (begin < text.size()) {
        size_t next = FindTopLevel(text, begin + 1, ops);
        if (next == notFound) {
            next = text.size();
        }
        texts.push_back(text.substr(begin, next - begin));
        begin = next;
    }
    for (const std::string_view operand : texts) {
        if (!operand.empty()) {
            operands.push_back(CTarget::Create(feature_, operand, access_, view_));
        }
    }
}

const std::vector<std::unique_ptr<CTarget>>& CTarget_Logic::Operands() {
    if (!operandsSplit_) {
        operandsSplit_ = true;
        std::vector<CTarget*> operands;
        SplitOperands(operands);
        operands_.reserve(operands.size());
        for (CTarget* operand : operands) {
            operands_.emplace_back(operand);
        }
    }
    return operands_;
}

bool CTarget_Logic::CollectOptions(std::vector<std::string>& list) {
    for (const auto& operand : Operands()) {
        operand->ApplyTo(list);
    }
    AddSameAsPaperSize(list);
    return true;
}

bool CTarget_Logic::Matches(const std::string& value) {
    bool result = false;
    for (const auto& operand : Operands()) {
        bool match = operand->Matches(value);
        switch (operand->GetOperator()) {
        case TOP_DIFFERENCE:
            if (match) {
                result = false;
            }
            break;
        case TOP_INTERSECTION:
            result = result && match;
            break;
        default:
            if (match) {
                result = true;
            }
            break;
        }
    }
    return result != negated_;
}

bool CTarget_Logic::GetFirstSwitch(std::string& feature, std::string& value) {
    for (const auto& operand : Operands()) {
        if (operand->GetFirstSwitch(feature, value)) {
            return true;
        }
    }
    return false;
}

}  // namespace Kwpf
