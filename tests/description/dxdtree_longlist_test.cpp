// Merging into long lists, which the parser answers from an index instead of walking them: the
// result must be the one a walk from the current entry gives. A simple model of the merge rules
// over one flat list is the reference, fed the same random statements as the parser.
#include <kwplat/control.h>

#include <random>
#include <string>
#include <vector>

#include "description/dxdtree.h"
#include "testmachine.h"

using Kwpf::CDxdTree;
using Kwpf::CParseNode;

namespace {

// The top-level list as the merge rules leave it, with the current entry.
class ReferenceList {
public:
    void StartFile() { current_ = 0; }

    void Add(const std::string& keyword, const std::string& value) {
        const bool merged = keyword == "*Feature:";
        const bool repeatable = keyword == "*Constraint:";
        if (merged) {
            if (Find([&](const Entry& e) { return e.keyword == keyword && e.value == value; })) return;
        } else {
            if (Find([&](const Entry& e) { return e.keyword == keyword; }) && !entries_[current_ - 1].block &&
                !repeatable) {
                entries_[current_ - 1].value = value;
                return;
            }
            if (Find([&](const Entry& e) { return e.keyword == keyword && e.value == value; })) {
                entries_[current_ - 1].block = false;  // a following block defines it anew
                return;
            }
        }
        entries_.push_back({keyword, value, false});
        current_ = entries_.size();
    }
    // An (empty) block opened and closed on the current entry.
    void Block() { entries_[current_ - 1].block = true; }

    std::string Dump() const {
        std::string out;
        for (const Entry& e : entries_) out += e.keyword + "=" + e.value + (e.block ? "{}" : "") + "|";
        return out;
    }

private:
    struct Entry {
        std::string keyword;
        std::string value;
        bool block;
    };
    // From the current entry towards the head, then from the one after it to the end; positions
    // count from 1, 0 being the list's head.
    template <class Match>
    bool Find(Match match) {
        for (size_t i = current_; i >= 1; --i) {
            if (match(entries_[i - 1])) return current_ = i, true;
        }
        for (size_t i = current_ + 1; i <= entries_.size(); ++i) {
            if (match(entries_[i - 1])) return current_ = i, true;
        }
        return false;
    }

    std::vector<Entry> entries_;
    size_t current_ = 0;
};

std::string DumpTop(const CDxdTree& tree) {
    std::string out;
    for (const CParseNode* n = tree.GetRoot()->GetNext(); n; n = n->GetNext()) {
        out += n->GetKeyword() + "=" + n->GetValue() + (n->GetFirstChild() ? "{}" : "") + "|";
    }
    return out;
}

class DxdTreeLongListTest : public KwTest::MachineTest {};

TEST_F(DxdTreeLongListTest, MergesLikeAWalkFromTheCurrentEntry) {
    const char* const keywords[] = {"*Feature:", "*Constraint:", "*Default:", "*Layout:"};
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        ReferenceList reference;
        std::vector<std::u16string> files;
        for (int file = 0; file < 3; ++file) {
            std::string text;
            for (int i = 0; i < 400; ++i) {
                const std::string keyword = keywords[random() % 4];
                // Few values per keyword, so that merges, replacements and repeats all happen.
                const std::string value = 'V' + std::to_string(random() % (keyword == "*Default:" ? 4 : 60));
                const bool block = keyword != "*Constraint:" && random() % 3 == 0;
                text += keyword + " " + value + "\n" + (block ? "{\n}\n" : "");
            }
            const std::u16string path = u"C:\\desc\\f" + std::u16string(1, u'0' + file) + u".dxdt";
            KwTest::WriteHostFile(KwPlat::MapPath(path), text);
            files.push_back(path);

            reference.StartFile();
            size_t at = 0;
            while (at < text.size()) {
                const size_t end = text.find('\n', at);
                const std::string line = text.substr(at, end - at);
                at = end + 1;
                if (line == "{") {
                    reference.Block();
                } else if (line != "}") {
                    const size_t blank = line.find(' ');
                    reference.Add(line.substr(0, blank), line.substr(blank + 1));
                }
            }
        }
        CDxdTree tree(files[0].c_str());
        for (size_t i = 1; i < files.size(); ++i) tree.AddDescriptionFile(files[i].c_str());
        EXPECT_EQ(reference.Dump(), DumpTop(tree));
    }
}

}  // namespace
