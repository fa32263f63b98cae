// Parsing and evaluation of the constraint entries and arrays of the device description.
#include "constraints/cstrule.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

#include "constraints/csttarget.h"
#include "constraints/cstview.h"
#include "description/description.h"

namespace Kwpf {

namespace {

// Attribute keywords are looked up with their leading star and trailing colon, so both belong to
// the constant.
constexpr const char* kFactoryDefault = "*FactoryDefault:";
constexpr const char* kPaperSize = "PaperSize";
constexpr const char* kOutputPaperSize = "OutputPaperSize";

// The word is a view, which is enough because the table below is built from string literals that
// live as long as the program.
struct ActionWord {
    std::string_view word;
    int kind;
};

// Words are matched whole and case-sensitively. DIMOUTNOTALLOW is absent on purpose: its kind
// depends on a policy of the device, and ParseAction decides it before it searches here.
// AddWhyInfoTo compares kinds with "<", so the numeric order of the CAK values matters.
constexpr ActionWord kActionWords[] = {
    {"NORMAL", CAK_NORMAL},       {"SILENTCHANGE", CAK_SILENTCHANGE},
    {"CHANGE", CAK_CHANGE},       {"SELECTIONCHANGE", CAK_SELECTIONCHANGE},
    {"SELECTION", CAK_SELECTION}, {"MARKED", CAK_MARKED},
    {"NOTALLOW", CAK_NOTALLOW},   {"SHOW", CAK_SHOW},
    {"CHECKED", CAK_CHECKED},     {"DIMOUT", CAK_DIMOUT},
    {"HIDE", CAK_HIDE},
};

// The position of the first character of a condition that starts its target (one of
// ".#^$:&"), or npos.
size_t FindConditionMarker(std::string_view condition) {
    // The first marker wins, whatever follows it: "Duplex.None" gives 6, so the feature is
    // "Duplex" and the target text ".None". A feature name can therefore contain none of these
    // characters.
    for (size_t i = 0; i < condition.size(); ++i) {
        switch (condition[i]) {
        case '.': case '#': case '^': case '$': case ':': case '&': return i;
        default: break;
        }
    }
    return std::string_view::npos;
}

// The bytes of a word that are zero, each marked by its high bit.
constexpr uint64_t ZeroBytes(uint64_t word) {
    // Adding 0x7F to the low seven bits sets the high bit of a byte unless those bits are zero,
    // and the sum is at most 0xFE, so no carry reaches the next byte. A byte 0x00 ends as 0x80, a
    // byte 0x80 as 0x00. The result is exact, and the caller relies on that by not checking the
    // character again.
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
    return ~(((word & kLow7) + kLow7) | word | kLow7);
}

// Calls visit(position) for each "(", ")" and "," in [start, end), in order, until it returns
// false. The parts of an entry are short and the delimiters few, so eight characters are looked
// at together where the byte order allows it.
template <class Visit>
void ForEachDelimiter(std::string_view text, size_t start, size_t end, Visit visit) {
    size_t i = start;
    // In little-endian order the lowest byte of the word is the first character, so scanning bits
    // upwards visits positions in text order. Other byte orders use just the plain loop below.
    if constexpr (std::endian::native == std::endian::little) {
        constexpr uint64_t kEach = 0x0101010101010101ULL;
        // Only whole groups of eight inside the range are loaded, so nothing at or past end is
        // read; memcpy allows any alignment.
        for (; i + sizeof(uint64_t) <= end; i += sizeof(uint64_t)) {
            uint64_t word;
            std::memcpy(&word, text.data() + i, sizeof(word));
            // "(" and ")" differ in the lowest bit only.
            uint64_t found = ZeroBytes((word & (kEach * 0xFE)) ^ (kEach * '(')) | ZeroBytes(word ^ (kEach * ','));
            // Each round clears the lowest set bit. A comma in the third byte sets bit 23, and 23
            // / 8 gives 2, its offset from i.
            for (; found != 0; found &= found - 1) {
                if (!visit(i + static_cast<size_t>(std::countr_zero(found)) / 8)) {
                    return;
                }
            }
        }
    }
    // Handles what is left over, at most seven characters after the word loop, with the same visit
    // and stop rules.
    for (; i < end; ++i) {
        const char c = text[i];
        if ((c == '(' || c == ')' || c == ',') && !visit(i)) {
            return;
        }
    }
}

// The four parts of an entry text, as views into it; a part the text does not reach is empty.
struct EntryParts {
    std::string_view condition;
    std::string_view action;
    std::string_view solutions;
    std::string_view message;
};

// SplitEntry without copies: the parts stay views into the text. The parts are cut at the
// first three commas at parenthesis depth zero, found in one pass.
bool SplitEntryParts(std::string_view text, EntryParts& parts) {
    // Clears what the caller's structure held before, so a text that breaks off early cannot leave
    // parts of another entry behind.
    parts = EntryParts{};
    // Anything before the first parenthesis is ignored. At least one character must follow it, so
    // that end is never below begin: "()" passes with an empty condition, "(" alone fails.
    const size_t open = text.find('(');
    if (open == std::string_view::npos || text.size() < open + 2) {
        return false;
    }
    // The last part ends before the last character (the closing parenthesis).
    const size_t end = text.size() - 1;
    const size_t begin = open + 1;
    // Room for three cuts is enough because the visitor returns false as soon as the third is
    // stored, which ends the scan before a fourth write.
    size_t cuts[3];
    size_t found = 0;
    int depth = 0;
    // Depth keeps the commas of a nested list from cutting. In
    // "(Duplex.None,NOTALLOW,LIST(Staple.Off,Punch.Off),Msg)" the comma after "Staple.Off" is at
    // depth 1 and skipped, so the solutions part is "LIST(Staple.Off,Punch.Off)" and the message
    // "Msg".
    ForEachDelimiter(text, begin, end, [&](size_t i) {
        const char c = text[i];
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (depth == 0) {
            cuts[found++] = i;
        }
        return found < 3;
    });
    // Without a comma the whole inside is the condition. It is still filled in although the result
    // is false, because Parse uses the parts found even in an incomplete entry.
    if (found == 0) {
        parts.condition = text.substr(begin, end - begin);
        return false;
    }
    parts.condition = text.substr(begin, cuts[0] - begin);
    if (found == 1) {
        parts.action = text.substr(cuts[0] + 1, end - cuts[0] - 1);
        return false;
    }
    parts.action = text.substr(cuts[0] + 1, cuts[1] - cuts[0] - 1);
    // The message is optional: two commas already make a complete entry, with an empty message.
    if (found == 2) {
        parts.solutions = text.substr(cuts[1] + 1, end - cuts[1] - 1);
        return true;
    }
    parts.solutions = text.substr(cuts[1] + 1, cuts[2] - cuts[1] - 1);
    // The message runs to the end of the entry, so further commas belong to it and do not cut.
    parts.message = text.substr(cuts[2] + 1, end - cuts[2] - 1);
    return true;
}

// Writes value only on success; on failure or an empty list the caller's string keeps its content.
// Of several factory defaults the first counts.
bool ReadFirstFactoryDefault(CCstDMM* view, const std::string& feature, std::string& value) {
    std::vector<std::string> values;
    if (view->GetFeatureAttributeList(feature, kFactoryDefault, values) != S_OK || values.empty()) {
        return false;
    }
    value = values.front();
    return true;
}

}  // namespace

// ---- one entry ----

CConstraint::CConstraint(CCstDMM* view, CDXDAccess* access) : view_(view), access_(access) {}

// Defined here, where csttarget.h is included, so that target_ is destroyed with the target class
// fully known.
CConstraint::~CConstraint() = default;

int CConstraint::GetActionKind() const { return actionKind_; }

int CConstraint::GetTargetKind() const { return targetKind_; }

// For an entry written with the kNotSameAsPaperSize name this returns "OutputPaperSize", the
// feature it really tests, not the name in the text. The reference is valid as long as the entry
// lives.
const std::string& CConstraint::GetFeature() const { return feature_; }

bool CConstraint::Load(const DXDNODE* node) {
    // The text is parsed where the description keeps it: the entry holds only what it makes
    // of it.
    std::string_view text;
    // If the text cannot be read, Parse does not run and the entry keeps its initial state. If
    // Parse itself returns false, the parts it understood are kept.
    return ReadNodeText(access_, node, text) && Parse(text);
}

bool CConstraint::SplitEntry(const std::string& text, std::string& condition, std::string& action,
                             std::string& solutions, std::string& message) {
    // The copying form of SplitEntryParts. All four strings are overwritten even when the result
    // is false, so a missing part comes back empty.
    EntryParts parts;
    const bool complete = SplitEntryParts(text, parts);
    condition.assign(parts.condition);
    action.assign(parts.action);
    solutions.assign(parts.solutions);
    message.assign(parts.message);
    return complete;
}

bool CConstraint::ParseAction(std::string_view word, int& kind) {
    if (word == "DIMOUTNOTALLOW") {
        // Created on the first call and then reused, so the string is not built again for each
        // entry.
        static const std::string kPolicy = "*DimoutNotAllowPolicy:";
        std::string policy;
        // Falls back to dimming out in each doubtful case: no view, no such attribute, or a value
        // other than exactly "NOTALLOW".
        bool notAllow = view_ != nullptr && view_->GetGlobalAttributeString(kPolicy, policy) == S_OK &&
                        policy == "NOTALLOW";
        kind = notAllow ? CAK_NOTALLOW : CAK_DIMOUT;
        return true;
    }
    // When no word matches, kind is left untouched, so the caller's initial kind stays in force.
    for (const auto& entry : kActionWords) {
        if (word == entry.word) {
            kind = entry.kind;
            return true;
        }
    }
    return false;
}

bool CConstraint::AddSolution(std::string_view item) {
    // Splits at the first dot: "PaperSize.A4" gives feature "PaperSize" and option "A4". An item
    // without a dot is stored as both feature and option.
    auto pair = std::make_unique<FeatureOptionPair>();
    const size_t dot = item.find('.');
    if (dot == std::string_view::npos) {
        pair->feature.assign(item);
        pair->option.assign(item);
    } else {
        pair->feature.assign(item.substr(0, dot));
        pair->option.assign(item.substr(dot + 1));
    }
    // These keywords are resolved once, while the entry is parsed, and the stored option is the
    // value found then. CURRENT_PAPERSIZE, CURRENT_OUTPUTPAPERSIZE and options starting with "@"
    // are stored as written and resolved anew in AddWhyInfoTo. If a value cannot be read, the pair
    // is dropped and the result is false.
    if (pair->option == "DEFAULT") {
        if (!ReadFirstFactoryDefault(view_, pair->feature, pair->option)) {
            return false;
        }
    } else if (pair->option == "CURRENT") {
        std::string value;
        if (view_->GetCommittedOptionString(pair->feature, value) != S_OK) {
            return false;
        }
        pair->option = value;
    } else if (pair->option == "DEFAULT_PAPERSIZE") {
        // Reads the default of PaperSize, whatever feature the pair names, so another feature can
        // be set to the default paper size.
        if (!ReadFirstFactoryDefault(view_, kPaperSize, pair->option)) {
            return false;
        }
    }
    solutions_.push_back(std::move(pair));
    return true;
}

// Works through condition, action, solutions and message in turn and does not stop at a bad part.
// The result tells whether all of it was understood, but the members are filled as far as
// possible, since even a partly read entry may gate others.
bool CConstraint::Parse(std::string_view text) {
    EntryParts parts;
    const bool complete = SplitEntryParts(text, parts);

    // Condition: the feature, then the target from its marker on.
    const std::string_view condition = parts.condition;
    const size_t marker = FindConditionMarker(condition);
    // Without a marker the position is npos, and substr then yields the whole condition as the
    // feature.
    const std::string_view feature = condition.substr(0, marker);
    // This name stands for a test on OutputPaperSize. The flag makes IsOptionConstrained and
    // CollectConstrainedOptions leave out the option "SameAsPaperSize".
    if (feature == kNotSameAsPaperSize) {
        feature_ = kOutputPaperSize;
        notSameAsPaperSize_ = true;
    } else {
        feature_.assign(feature);
    }
    if (marker != std::string_view::npos) {
        // The marker is passed along as the first character of the target text. It must follow the
        // assignment of feature_, which Create receives.
        target_.reset(CTarget::Create(feature_, condition.substr(marker), access_, view_));
        targetKind_ = target_->GetKind();
    } else {
        targetKind_ = CTK_NONE;
    }

    // An entry without an action part, or with a word outside the action table, keeps kind
    // NORMAL: it still gates the other entries of its array but never acts by itself.
    const std::string_view action = parts.action;
    bool actionKnown = false;
    if (action == "NORMAL") {
        actionKind_ = CAK_NORMAL;
        actionKnown = true;
    } else if (!action.empty()) {
        actionKnown = ParseAction(action, actionKind_);
    }

    bool solutionsResolved = true;
    const std::string_view solutions = parts.solutions;
    // "NONE" adds no solution and counts as resolved, so an entry without consequences still
    // parses as complete.
    if (complete && solutions != "NONE") {
        const size_t list = solutions.find("LIST");
        if (list == std::string_view::npos) {
            solutionsResolved = AddSolution(solutions);
        } else {
            size_t begin = solutions.find('(', list);
            // At the top of each round begin stands on a delimiter and is moved past it. For
            // "LIST(PaperSize.A4,Duplex.None)" it goes from 4 to 5, end stops at the comma at 17,
            // and the next round reads from 18 up to the parenthesis at 29. If no parenthesis
            // follows "LIST", the loop does not run and nothing is added.
            while (begin != std::string_view::npos && begin < solutions.size()) {
                ++begin;
                size_t end = begin;
                while (end < solutions.size() && solutions[end] != ',' && solutions[end] != ')') {
                    ++end;
                }
                // AddSolution stands on the left of "&&" so that it runs for each item: one
                // unresolved item makes the result false but does not keep the later ones out.
                solutionsResolved = AddSolution(solutions.substr(begin, end - begin)) && solutionsResolved;
                if (end == solutions.size() || solutions[end] == ')') {
                    break;
                }
                begin = end;
            }
        }
    }
    message_.assign(parts.message);
    return complete && actionKnown && solutionsResolved;
}

bool CConstraint::IsOptionConstrained(const std::string& feature, const std::string& option) {
    if (feature != feature_ || targetKind_ == CTK_NONE || !target_) {
        return false;
    }
    // An output size that follows the paper size cannot differ from it, so this option is exempt
    // before the target is asked. CollectConstrainedOptions makes the same exception; keep the two
    // in step.
    if (notSameAsPaperSize_ && option == "SameAsPaperSize") {
        return false;
    }
    return target_->Matches(option);
}

bool CConstraint::IsTextConstrained(const std::string& feature, const std::u16string& text) {
    // Only string targets compare free text; entries of other kinds answer false here and are
    // tested by option in IsOptionConstrained.
    return feature == feature_ && targetKind_ == CTK_STRING && target_ && target_->MatchesText(text);
}

void CConstraint::CollectConstrainedOptions(CCstOptionsInfo& options) {
    if (!target_) {
        return;
    }
    std::vector<std::string> list;
    // The target lists the options it covers, and each is reported with this entry's action and
    // message. The conditions of the other entries are not tested here; CollectOptions does that
    // before it calls.
    target_->ApplyTo(list);
    for (const auto& option : list) {
        if (notSameAsPaperSize_ && option == "SameAsPaperSize") {
            continue;
        }
        options.AddOption(option, actionKind_, message_);
    }
}

void CConstraint::AddTriggerTo(CWhyCstInfo& why) {
    std::string value;
    // A value that cannot be read does not suppress the trigger: it is added with an empty value,
    // so the feature still appears among the reasons.
    if (view_->GetOptionString(feature_, value) != S_OK) {
        value.clear();
    }
    why.AddTrigger(feature_, value, actionKind_);
}

void CConstraint::AddWhyInfoTo(CWhyCstInfo& why) {
    // Over several entries the highest action kind wins, and a later lower one does not reduce it.
    // MARKED never raises the kind, though the message and solutions of such an entry are still
    // passed on.
    if (actionKind_ != CAK_MARKED && why.GetActionKind() < actionKind_) {
        why.SetActionKind(actionKind_);
    }
    why.SetMessageName(message_);
    for (const auto& solution : solutions_) {
        std::string value;
        // Resolved at query time against the present settings, so the solution follows the paper
        // size of the moment. If it cannot be read, just this solution is skipped.
        if (solution->option == "CURRENT_PAPERSIZE" || solution->option == "CURRENT_OUTPUTPAPERSIZE") {
            const char* source = solution->option == "CURRENT_PAPERSIZE" ? kPaperSize : kOutputPaperSize;
            if (view_->GetOptionString(source, value) != S_OK) {
                continue;
            }
        } else if (!solution->option.empty() && solution->option.front() == '@') {
            // The option is evaluated as a macro, and the first option it yields becomes the
            // solution. If the target is not a macro, the evaluation fails or the result is empty,
            // the solution is left out. The target is temporary and freed at the end of the block.
            std::unique_ptr<CTarget> target(CTarget::Create(solution->feature, solution->option, access_, view_));
            auto* macro = dynamic_cast<CTarget_Macro*>(target.get());
            std::vector<std::string> options;
            if (macro == nullptr || !macro->EvaluateToOptions(options) || options.empty()) {
                continue;
            }
            value = options.front();
        } else {
            value = solution->option;
        }
        why.AddSolution(solution->feature, value, actionKind_);
    }
}

bool CConstraint::AddMacroSwitchesTo(CWhyCstInfo& why) {
    // The map is optional: without one, or with an empty one, nothing is added and the result is
    // false. Otherwise each recorded switch is passed on under this entry's action kind.
    CMacroSwitchMap* map = view_->GetMacroSwitchMap();
    if (map == nullptr || map->GetMap().empty()) {
        return false;
    }
    for (const auto& [feature, value] : map->GetMap()) {
        why.AddMacroSwitch(feature, value, actionKind_);
    }
    return true;
}

// Appends the children with the keyword to nodes, then replaces each child whose text equals an
// earlier one by that earlier node. Count and order stay as found, so repeated rules are still
// listed but share one node.
void EnumRuleNodes(CDXDAccess* access, const DXDNODE* parent, const char* keyword, std::vector<DXDNODE>& nodes) {
    CDeviceDescription_PlugIn* description = access ? access->GetDescription() : nullptr;
    if (!description || !keyword) {
        return;
    }
    // Only nodes appended by this call are compared; what the caller already had in the list stays
    // untouched.
    const size_t first = nodes.size();
    description->FindChildren(parent, keyword, nodes);
    const size_t count = nodes.size() - first;
    if (count < 2) {
        return;
    }
    // A string_view must not be made from a null pointer, so a null value is read as an empty
    // text.
    auto valueOf = [description](const DXDNODE& node) {
        const char* value = description->GetNodeValue(&node);
        return std::string_view(value ? value : "");
    };
    // Most lists are a few entries long: a look back costs less than a table.
    constexpr size_t kLookBackLength = 16;
    if (count <= kLookBackLength) {
        // The views fit in a fixed array on the stack, so this path needs no heap memory. The
        // inner loop runs from the front, so a match is the earliest node with that text.
        std::string_view values[kLookBackLength];
        for (size_t i = 0; i < count; ++i) {
            values[i] = valueOf(nodes[first + i]);
            for (size_t j = 0; j < i; ++j) {
                if (values[j] == values[i]) {
                    nodes[first + i] = nodes[first + j];
                    break;
                }
            }
        }
        return;
    }
    // An open-addressed table of positions in the list, at most half full: each value is
    // hashed once and no table entry is allocated on its own.
    std::vector<std::string_view> values(count);
    // The size stays a power of two so that "& (slots - 1)" can replace a division. For 33
    // entries, 32 and 64 are below 66, so it becomes 128. At most half of the slots are ever used,
    // so a free one exists and each search below ends.
    size_t slots = 32;
    while (slots < 2 * count) {
        slots *= 2;
    }
    constexpr uint32_t kEmpty = UINT32_MAX;
    std::vector<uint32_t> table(slots, kEmpty);
    const std::hash<std::string_view> hash;
    for (size_t i = 0; i < count; ++i) {
        values[i] = valueOf(nodes[first + i]);
        // Linear probing: on a collision the search moves to the next slot and wraps at the end.
        // Equal hashes prove nothing, so the texts are compared before a node is replaced.
        for (size_t slot = hash(values[i]) & (slots - 1);; slot = (slot + 1) & (slots - 1)) {
            const uint32_t seen = table[slot];
            if (seen == kEmpty) {
                table[slot] = static_cast<uint32_t>(i);
                break;
            }
            if (values[seen] == values[i]) {
                nodes[first + i] = nodes[first + seen];
                break;
            }
        }
    }
}

// The text is a view into the description's own memory and must not outlive it. On failure it is
// left unchanged.
bool ReadNodeText(CDXDAccess* access, const DXDNODE* node, std::string_view& text) {
    CDeviceDescription_PlugIn* description = access != nullptr ? access->GetDescription() : nullptr;
    if (description == nullptr) {
        return false;
    }
    // The text of the node itself, as EnumRuleNodes reads it: the image never changes, so this
    // needs none of the description's locking.
    const char* value = description->GetNodeValue(node);
    if (value != nullptr) {
        text = value;
        return true;
    }
    // Second attempt for a node whose value the direct call does not give. Success with a null
    // value counts as an empty text, not as a failure.
    DWORD size = 0;
    if (FAILED(description->GetNodeValueEx(node, &value, &size))) {
        return false;
    }
    text = value != nullptr ? std::string_view(value) : std::string_view();
    return true;
}

// ---- one array ----

CConstraintsArray* CConstraintsArray::Create(CDXDAccess* access, CCstDMM* view, const DXDNODE* node) {
    // The caller owns the returned array. The result of Load is not passed on: without access the
    // caller gets an empty array, not null.
    auto* array = new CConstraintsArray(access, view);
    array->Load(node);
    return array;
}

void CConstraintsArray::CreateEach(CDXDAccess* access, CCstDMM* view, const std::vector<DXDNODE>& nodes,
                                   std::vector<CConstraintsArray*>& out) {
    // What Create does for each node, with one list of entry nodes for them all.
    std::vector<DXDNODE> children;
    // With the room reserved first, push_back below cannot reallocate and so cannot throw after
    // release() has given up ownership of an array.
    out.reserve(out.size() + nodes.size());
    for (const DXDNODE& node : nodes) {
        // One array is appended per node, in the same order, even when access is null and it stays
        // empty. The caller owns the pointers.
        auto array = std::make_unique<CConstraintsArray>(access, view);
        if (access != nullptr) {
            // EnumRuleNodes appends, so without this the entries of one array would also be loaded
            // into the next.
            children.clear();
            EnumRuleNodes(access, &node, "*Constraint:", children);
            array->LoadEntries(children);
        }
        out.push_back(array.release());
    }
}

CConstraintsArray::CConstraintsArray(CDXDAccess* access, CCstDMM* view) : access_(access), view_(view) {}

CConstraintsArray::~CConstraintsArray() = default;

// False means just that there is no access to the description; entries that could not be parsed
// are not reported.
bool CConstraintsArray::Load(const DXDNODE* node) {
    if (access_ == nullptr) {
        return false;
    }
    std::vector<DXDNODE> children;
    EnumRuleNodes(access_, node, "*Constraint:", children);
    LoadEntries(children);
    return true;
}

void CConstraintsArray::LoadEntries(const std::vector<DXDNODE>& children) {
    entries_.reserve(entries_.size() + children.size());
    for (const DXDNODE& child : children) {
        auto entry = std::make_unique<CConstraint>(view_, access_);
        // The result is ignored on purpose: an entry that is not fully understood stays in the
        // array, because its condition still gates the others.
        entry->Load(&child);
        entries_.push_back(std::move(entry));
    }
}

// Entries without a target and event entries do not test a setting, so they hold at once and never
// block the array.
bool CConstraintsArray::HoldsAsCondition(CConstraint& other) {
    const int kind = other.GetTargetKind();
    if (kind == CTK_NONE || kind == CTK_EVENT) {
        return true;
    }
    const std::string& feature = other.GetFeature();
    if (kind == CTK_STRING) {
        std::u16string text;
        if (view_->GetOptionW(feature, text) != S_OK) {
            // An unreadable value counts as met only if the device does not have the feature at
            // all. If it has the feature, the condition fails and the array does not act.
            return !view_->HasFeature(feature);
        }
        return other.IsTextConstrained(feature, text);
    }
    std::string value;
    if (view_->GetOptionString(feature, value) != S_OK) {
        return !view_->HasFeature(feature);
    }
    return other.IsOptionConstrained(feature, value);
}

// All entries but the given one must hold; the first that fails ends the search. With a single
// entry there is nothing to test and the result is true.
bool CConstraintsArray::AreOtherConditionsMet(const CConstraint* entry) {
    for (const auto& other : entries_) {
        if (other.get() != entry && !HoldsAsCondition(*other)) {
            return false;
        }
    }
    return true;
}

// Bit i of tested says entry i was evaluated, bit i of held that it was met. If entry 0 fails for
// the first acting entry, tested is 1 and held 0, and the next acting entry is refused without a
// new test. Both must start at 0 and are good only while the settings do not change.
bool CConstraintsArray::AreOtherConditionsMetOnce(size_t entry, uint64_t& tested, uint64_t& held) {
    // The masks have 64 bits, so longer arrays go without them and test each condition anew.
    if (entries_.size() > 64) {
        return AreOtherConditionsMet(entries_[entry].get());
    }
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (i == entry) {
            continue;
        }
        // The 1 must be 64 bits wide; shifting a plain int would be undefined from position 32 on.
        const uint64_t bit = uint64_t{1} << i;
        if (!(tested & bit)) {
            tested |= bit;
            if (HoldsAsCondition(*entries_[i])) {
                held |= bit;
            }
        }
        if (!(held & bit)) {
            return false;
        }
    }
    return true;
}

bool CConstraintsArray::CollectFeatures(ULONG_PTR, DWORD, CCstFeaturesInfo& features) {
    for (const auto& entry : entries_) {
        // An entry without a target speaks of the whole feature, not of single options, so it is
        // reported here and skipped by CollectOptions and Evaluate.
        if (entry->GetTargetKind() == CTK_NONE && AreOtherConditionsMet(entry.get())) {
            features.AddFeature(entry->GetFeature(), entry->GetActionKind());
        }
    }
    return true;
}

bool CConstraintsArray::CollectOptions(ULONG_PTR, DWORD, const std::string& feature, CCstOptionsInfo& options) {
    for (const auto& entry : entries_) {
        const int kind = entry->GetTargetKind();
        // The cheap checks come first: entries that do not act, have no options or name another
        // feature are passed over before the conditions, which read settings from the view, are
        // tested.
        if (entry->GetActionKind() == CAK_NORMAL || kind == CTK_NONE || kind == CTK_EVENT ||
            entry->GetFeature() != feature) {
            continue;
        }
        if (AreOtherConditionsMet(entry.get())) {
            entry->CollectConstrainedOptions(options);
        }
    }
    return true;
}

bool CConstraintsArray::Evaluate(ULONG_PTR, DWORD, const std::string& feature, const std::string& option,
                                 CWhyCstInfo& why) {
    // A null map means no macro switches are being traced; this one pointer decides between the
    // remembered and the repeated tests below.
    CMacroSwitchMap* map = view_->GetMacroSwitchMap();
    // The settings stay as they are while the array is evaluated, so each entry that gates
    // several acting ones is tested once (the entries tested so far, and those that held). A
    // tracing query tests them again for each acting entry, so that the switches its macros
    // pass are recorded for it.
    uint64_t tested = 0;
    uint64_t held = 0;
    for (size_t index = 0; index < entries_.size(); ++index) {
        const auto& entry = entries_[index];
        // Empties the map before each entry, so that what it holds after the tests belongs to this
        // entry alone.
        if (map != nullptr) {
            map->Clear();
        }
        // The requested option is tested before the other conditions, so an entry that does not
        // concern it costs no reading of settings.
        if (entry->GetActionKind() == CAK_NORMAL || !entry->IsOptionConstrained(feature, option) ||
            !(map != nullptr ? AreOtherConditionsMet(entry.get()) : AreOtherConditionsMetOnce(index, tested, held))) {
            continue;
        }
        // The entry that acts is the requested setting itself, so only the others count as
        // triggers, and of those only the ones that test a setting.
        for (const auto& other : entries_) {
            const int kind = other->GetTargetKind();
            if (other != entry && kind != CTK_NONE && kind != CTK_EVENT) {
                other->AddTriggerTo(why);
            }
        }
        entry->AddWhyInfoTo(why);
        // Must come after the condition tests, which fill the map, and before the next round
        // clears it.
        if (map != nullptr) {
            AddMacroSwitchesTo(why);
        }
    }
    return true;
}

bool CConstraintsArray::AddMacroSwitchesTo(CWhyCstInfo& why) {
    // The entries read the same map of the view, so its switches are passed to why once for each
    // entry that is not an event, each time under that entry's action kind.
    for (const auto& entry : entries_) {
        if (entry->GetTargetKind() != CTK_EVENT) {
            entry->AddMacroSwitchesTo(why);
        }
    }
    return true;
}

}  // namespace Kwpf
