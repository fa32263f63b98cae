// Evaluates the small arithmetic texts of value targets: + - * /, parentheses, decimal
// numbers. Never fails: what fits no rule ends the evaluation with the value reached so far.
#pragma once
#include <cstddef>
#include <string>

namespace Kwpf {

class CExpression {
public:
    CExpression() = default;
    explicit CExpression(std::string text) : text_(std::move(text)) {}

    // The caller sets the index to 0 and calls ParseSum.
    double ParseSum();

    size_t index_ = 0;   // the next character to read
    char current_ = 0;   // the character last read; NUL at the end
    std::string text_;

private:
    double ParseProduct();
    double ParseFactor();
    double ParseNumber();
    // NUL 7, blank or tab 3, "(" 1, ")" 2, "+" 5, "-" 6, "." 4, anything else 0.
    static int ClassifyChar(char c);
    void NextChar();
    void SkipBlanks();
};

}  // namespace Kwpf
