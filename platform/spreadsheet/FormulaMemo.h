// What a formula keeps between recalculations so that a function over a large range need not read the range again
// after a change: the cells changed since the last recalculation (each with its value before and after), and per
// function call of the formula what it found last time (a SUM's total in cents, a VLOOKUP's matching row).
#pragma once

#include "platform/spreadsheet/CellRef.h"
#include "platform/spreadsheet/Value.h"

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace platform::ss {

struct Node;

// A total of hundredths, wide enough that no sheet of amounts overflows it.
__extension__ typedef __int128 WideCents;

// One cell's change of value since the last recalculation, in 32 bytes: a number replaced by a number (what a chain
// of formulas brings, one change per formula) keeps the two numbers; any other change keeps its values in the list's
// `others`, found by `other`.
struct CellChange {
    static constexpr std::uint32_t kNumbers = ~std::uint32_t{0};
    int sheet = 0, row = 0, col = 0;
    std::uint32_t other = kNumbers;
    double before = 0, after = 0; // when both are numbers
};
static_assert(sizeof(CellChange) == 32);

// The changes since the last recalculation, in the order made.
struct CellChanges {
    std::vector<CellChange> cells;
    std::vector<std::pair<Value, Value>> others; // the values of changes that are not a number to a number

    std::size_t size() const { return cells.size(); }
    void clear() {
        cells.clear();
        others.clear();
    }
    void AddNumbers(int sheet, int row, int col, double before, double after) {
        cells.push_back({sheet, row, col, CellChange::kNumbers, before, after});
    }
    void Add(int sheet, int row, int col, const Value& before, const Value& after) {
        if (before.IsNumber() && after.IsNumber()) {
            AddNumbers(sheet, row, col, before.number(), after.number());
            return;
        }
        cells.push_back({sheet, row, col, static_cast<std::uint32_t>(others.size()), 0, 0});
        others.emplace_back(before, after);
    }
    Value After(const CellChange& c) const {
        return c.other == CellChange::kNumbers ? Value::Number(c.after) : others[c.other].second;
    }
};

// What one function call of a formula found at its last evaluation; `generation` 0 means nothing is kept.
struct CallMemo {
    const Node* call = nullptr;
    std::uint64_t generation = 0;
    // SUM over references: the sheet of each argument and the total in hundredths, kept only while every number
    // summed was a whole number of cents and no error was met.
    std::vector<int> sheets;
    WideCents cents = 0;
    // VLOOKUP: the key, column and mode it ran with, the table, and the first row that matched (0: none).
    Value key;
    int col = 0;
    bool approximate = false;
    int sheet = -1;
    RangeRef range;
    int found = 0;
    // Asked for in the formula's evaluation under way (a call in a branch not taken is not, and misses the changes).
    bool reached = false;
};

struct FormulaMemo {
    std::vector<CallMemo> calls;
    CallMemo& For(const Node& call) {
        for (CallMemo& m : calls)
            if (m.call == &call) {
                m.reached = true;
                return m;
            }
        calls.push_back({});
        calls.back().call = &call;
        calls.back().reached = true;
        return calls.back();
    }
    // Before an evaluation of the formula.
    void StartEvaluation() {
        for (CallMemo& m : calls)
            m.reached = false;
    }
    // After it: a call the evaluation did not reach (inside IF's other branch) did not see this recalculation's
    // changes, so what it kept no longer gives its total; it reads its cells again when next reached.
    void ForgetUnreached() {
        for (CallMemo& m : calls)
            if (!m.reached)
                m.generation = 0;
    }
};

// What the evaluator of one formula is given: the formula's memo, the changes since the last recalculation (null
// when they are not all known: then every function reads its range again) and the generation that memos made now
// carry (memos of another generation were made before an edit the changes do not describe).
struct MemoContext {
    FormulaMemo* formula = nullptr;
    const CellChanges* changes = nullptr;
    std::uint64_t generation = 1;
};

// A number is taken as a whole count of hundredths when it lies within a few units of its last digit of one
// (every whole number and amount in cents up to 10^13, also after additions in binary that missed the nearest
// double by a little); sums of such numbers are then kept exact and the same in any order.
inline bool ToCents(double x, std::int64_t& cents) {
    if (!(x > -1e13 && x < 1e13))
        return false;
    // x * 100 to the nearest whole number, ties to even, as nearbyint gives it in the default rounding mode: below
    // 2^51 in size, adding 1.5 * 2^52 leaves no bits under the units, and taking it off again is exact. (No call
    // into the maths library, which a processor without SSE4.1 instructions in the build's baseline needs.)
    constexpr double kRounder = 6755399441055744.0; // 1.5 * 2^52
    const double k = (x * 100 + kRounder) - kRounder;
    if (std::fabs(x - k / 100) > std::fabs(x) * 1e-15)
        return false;
    cents = static_cast<std::int64_t>(k);
    return true;
}

} // namespace platform::ss
