// A formula of plain arithmetic (numbers, cells of the formula's own sheet, + - * / ^, signs, percent and
// brackets) kept as a short run of steps in one small block beside its tree, so that recalculating it reads a cache
// line or two and allocates nothing, where walking its tree reads a line or two per node. A program answers only
// when every cell it reads holds a number or nothing and every step stays finite and defined; otherwise (a text, a
// logical or an error in a cell, a division by zero, an overflow) the tree is evaluated and gives the result.
#pragma once

#include "platform/spreadsheet/Formula.h"

#include <cstdint>
#include <memory>

namespace platform::ss {

class Sheet;

// A program starts on a cache line of its own, so that a program of up to six slots (a sum of two cells, a cell
// times a number plus another cell) is read in one line.
class alignas(64) FormulaProgram {
public:
    // The program of the tree, or null when the tree is not plain arithmetic or needs more than kMaxSlots slots.
    // (Shared, so that a cell copied whole keeps it: a program never changes once made.)
    static std::shared_ptr<const FormulaProgram> Compile(const Node& root);

    // Runs the program against the sheet that holds the formula: true with the formula's value in `out`; false
    // when the tree must be evaluated instead.
    bool Run(const Sheet& sheet, double& out) const;

    // The tree it was made from (a program is used only while its cell still holds that tree).
    const Node* Root() const { return root_; }

    // Asks the processor for the program's memory ahead of a run.
    void Prefetch() const {
        __builtin_prefetch(this);
        __builtin_prefetch(reinterpret_cast<const char*>(this) + 64);
    }

    static constexpr int kMaxSlots = 12;

private:
    enum class Op : std::uint8_t { Cell, Number, Add, Sub, Mul, Div, Pow, Neg, Percent };
    // A step; a number takes the slot after its step for its value.
    union Slot {
        struct {
            Op op;
            std::uint16_t col;
            std::int32_t row;
        } step;
        double number;
    };
    static_assert(sizeof(Slot) == 8);
    bool Emit(const Node& node);
    bool Push(Op op, int row = 0, int col = 0);

    const Node* root_ = nullptr;
    int count_ = 0;
    Slot slots_[kMaxSlots];
};

} // namespace platform::ss
