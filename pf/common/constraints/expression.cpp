/*
 * Computes the value while reading, with no syntax tree and no error result. ParseSum calls
 * ParseProduct, which calls ParseFactor, and an opening parenthesis leads back to ParseSum. They
 * share index_ and current_: a factor first steps past the operator or "(" still held in current_,
 * and leaves the first character it did not use there for its caller to judge.
 */
#include "constraints/expression.h"

#include <cstdlib>

namespace Kwpf {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int CExpression::ClassifyChar(char c) {
    switch (c) {
    case '\0': return 7;
    case ' ':
    case '\t': return 3;
    case '(': return 1;
    case ')': return 2;
    case '+': return 5;
    case '-': return 6;
    case '.': return 4;
    default: return 0;
    }
}

void CExpression::NextChar() {
    if (index_ < text_.size())
        current_ = text_[index_++];
    else
        current_ = '\0';
}

void CExpression::SkipBlanks() {
    while (ClassifyChar(current_) == 3) NextChar();
}

double CExpression::ParseSum() {
    double value = ParseProduct();
    // A leading minus is handled here: in "-5" the first factor finds no digit, gives 0 and leaves
    // "-" in current_, so the loop computes 0 - 5.
    while (current_ == '+' || current_ == '-') {
        const bool add = current_ == '+';
        const double term = ParseProduct();
        value = add ? value + term : value - term;
    }
    return value;
}

double CExpression::ParseProduct() {
    double value = ParseFactor();
    while (current_ == '*' || current_ == '/') {
        const bool multiply = current_ == '*';
        const double factor = ParseFactor();
        if (multiply)
            value *= factor;
        else if (factor != 0.0)
            value /= factor;  // a zero divisor is skipped
    }
    return value;
}

double CExpression::ParseFactor() {
    NextChar();
    SkipBlanks();
    if (IsDigit(current_)) return ParseNumber();
    if (ClassifyChar(current_) == 1) {
        // current_ still holds "(", and the first factor of the inner sum steps past it. Without a
        // closing ")" the value reached still counts.
        const double value = ParseSum();
        if (ClassifyChar(current_) == 2) {
            NextChar();
            SkipBlanks();
        }
        return value;
    }
    return 0.0;
}

double CExpression::ParseNumber() {
    // A leading "-" would make the sign negative, but the factor rule only starts a number
    // at a digit.
    const double sign = 1.0;
    std::string number;
    while (IsDigit(current_)) {
        number.push_back(current_);
        NextChar();
    }
    if (ClassifyChar(current_) == 4) {
        number.push_back(current_);
        NextChar();
        while (IsDigit(current_)) {
            number.push_back(current_);
            NextChar();
        }
    }
    SkipBlanks();
    return sign * std::atof(number.c_str());
}

}  // namespace Kwpf
