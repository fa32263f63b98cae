// The arithmetic evaluator of value targets.
#include "constraints/expression.h"

#include <gtest/gtest.h>

namespace {

// ParseSum reads on from index_, so the position is set to the start of the text before the call.
double Evaluate(const std::string& text) {
    Kwpf::CExpression expression(text);
    expression.index_ = 0;
    return expression.ParseSum();
}

// Bad input still gives a number. Division by zero keeps the left operand, so "6/0*2" is 12, and a
// missing operand counts as 0: "2*-3" is 2 times nothing, minus 3. Reading stops at the first
// character that does not fit.
TEST(Expression, EvaluatesTable) {
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"4 + 2 * 3", 10},   {"1/0", 1},         {"(1+2", 3},        {".5", 0},
        {"2*-3", -3},        {"-5", -5},         {"-(2+3)", -5},     {"1.5*2", 3},
        {"10 / 4", 2.5},     {" 7 ", 7},         {"\t7\t+\t1", 8},   {"2*(3+4)", 14},
        {"( 1 + 2 ) * 3", 9}, {"8-2-1", 5},      {"2 * 3 + 4 * 5", 26}, {"abc", 0},
        {"3 x 4", 3},        {"", 0},            {"12.25", 12.25},   {"2.", 2},
        {"((2))", 2},        {"6/0*2", 12},      {"1+", 1},          {"5)+1", 5},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(Evaluate(c.text), c.value) << c.text;
}

TEST(Expression, RestartsFromIndexZero) {
    Kwpf::CExpression expression("6*7");
    // Parsing leaves index_ behind the text it used, so a second evaluation needs it reset.
    expression.index_ = 0;
    EXPECT_DOUBLE_EQ(expression.ParseSum(), 42);
    expression.index_ = 0;
    EXPECT_DOUBLE_EQ(expression.ParseSum(), 42);
}

}  // namespace
