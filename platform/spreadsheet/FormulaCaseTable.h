// Tests: a formula and the value a spreadsheet gives for it, for tables of cases evaluated over a fixture book.
#pragma once

#include "platform/spreadsheet/Workbook.h"

#include <gtest/gtest.h>

#include <string>

namespace platform::ss::testcases {

struct Case {
    const char* formula;
    Value expected;
};

inline Value N(double d) { return Value::Number(d); }
inline Value T(const char* s) { return Value::Text(s); }
inline Value B(bool b) { return Value::Bool(b); }
inline Value E(ErrorCode e) { return Value::Error(e); }

// A number within 1e-9 of the expected one; any other value exactly.
inline void ExpectCase(const Value& got, const Case& c) {
    if (c.expected.IsNumber() && got.IsNumber())
        EXPECT_NEAR(got.number(), c.expected.number(), 1e-9) << c.formula;
    else
        EXPECT_EQ(got, c.expected) << c.formula << " gave " << (got.IsText() ? got.text() : "");
}

}  // namespace platform::ss::testcases
