// A parse list written out on one line, for comparing trees in the tests: keyword=value entries
// separated by "|", a block's entries in braces.
#pragma once
#include <string>

#include "description/dxdtree.h"

namespace KwDescTest {

inline std::string DumpList(const Kwpf::CParseNode* node) {
    std::string out;
    for (; node; node = node->GetNext()) {
        if (!out.empty()) {
            out += "|";
        }
        out += node->GetKeyword() + "=" + node->GetValue();
        if (const Kwpf::CParseNode* block = node->GetFirstChild()) {
            out += '{' + DumpList(block->GetNext()) + '}';
        }
    }
    return out;
}

}  // namespace KwDescTest
