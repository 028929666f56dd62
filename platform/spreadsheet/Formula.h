// Formulas of the Excel-style language: parsed into a tree that is evaluated, printed back as text, moved when
// rows or columns are inserted or deleted, and shifted when a cell is copied elsewhere.
#pragma once

#include "platform/spreadsheet/CellRef.h"
#include "platform/spreadsheet/Value.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::ss {

struct FunctionImpl;

struct Node {
    enum class Kind { Number, Text, Bool, Error, Ref, Name, Unary, Binary, Percent, Func, Paren, Missing };
    Kind kind = Kind::Missing;
    double number = 0;
    std::string text;  // text literal, name, function name (upper case), or the sheet of a reference
    bool flag = false; // logical literal
    ErrorCode error = ErrorCode::Value;
    // Reference: the cells it points at now, which parts are absolute, and whether it was written as a range.
    RangeRef ref;
    bool absRow1 = false, absCol1 = false, absRow2 = false, absCol2 = false, isRange = false;
    // Operators: '+', '-', '*', '/', '^', '&', '=', '<', '>', 'l' (<=), 'g' (>=), 'n' (<>); unary '-' or '+'.
    char op = 0;
    std::vector<std::unique_ptr<Node>> kids;
    // Levels of the tree from this node down (1 for a leaf); the parser refuses trees past kMaxFormulaHeight.
    int height = 1;
    // A function call's implementation, found by name at its first evaluation.
    mutable const FunctionImpl* function = nullptr;

    // Nodes come from a free list of this thread, so that copying a row of formulas down a sheet does not ask the
    // general allocator for every node.
    static void* operator new(std::size_t size);
    static void operator delete(void* node, std::size_t size);
};

using NodePtr = std::unique_ptr<Node>;

// The outcome of parsing: a tree, or the position and reason of the first fault.
// The deepest formula tree taken: evaluating, printing and copying a tree descend it level by level, so a formula
// nested thousands deep (brackets, unary minus, or a chain of thousands of operators) is refused.
inline constexpr int kMaxFormulaHeight = 1000;
// The deepest nesting of brackets, function calls and signs the parser descends into.
inline constexpr int kMaxFormulaNesting = 100;

struct ParseResult {
    NodePtr root;
    std::string error;
    size_t errorPos = 0;
    explicit operator bool() const { return root != nullptr; }
};

// Parses formula text, with or without its leading '='.
ParseResult ParseFormula(const std::string& text);

// The formula as text, without the leading '=': functions upper case, no blanks between tokens.
std::string PrintFormula(const Node& root);
// The same, for a tree read with its relative rows moved by `rows` (a move SharedRowMoves allows): the text of
// CloneOffset(root, rows, 0).
std::string PrintFormula(const Node& root, int rows);

// Deep copy of a tree.
NodePtr CloneNode(const Node& node);

// Deep copy of a tree with the relative parts of its references moved by (rows, cols), in one pass: what
// CloneNode followed by OffsetRelative gives.
NodePtr CloneOffset(const Node& node, int rows, int cols);

// The moves of a tree's relative rows, from `lowest` to `highest`, under which the tree read in place (each
// reference through MovedRange) means what its moved copy (CloneOffset) would: every relative row stays on the
// sheet, and no reference turns over or changes between one cell and several. Rows copied down a sheet share one
// tree within these moves.
struct RowMoves {
    int lowest = 0;
    int highest = 0;
    bool Allows(int rows) const { return rows >= lowest && rows <= highest; }
};
RowMoves SharedRowMoves(const Node& root);

// The cells a reference points at when its relative rows are moved by `rows` (a move SharedRowMoves allows).
inline RangeRef MovedRange(const Node& ref, int rows) {
    RangeRef r = ref.ref;
    if (!ref.absRow1)
        r.r1 += rows;
    if (!ref.absRow2)
        r.r2 += rows;
    return r;
}

// What a structural edit does to the rows (or columns) of one sheet: `at` is the first row inserted or deleted,
// `count` positive for inserts, negative for deletes.
struct Shift {
    bool rows = true;
    int at = 0;
    int count = 0;
};

// Moves a range under a shift: cells at or after the insert point move down; deleted cells vanish and the range
// shrinks; false when every cell of the range was deleted.
bool ShiftRange(RangeRef& range, const Shift& shift);

// Applies a shift to every reference of the tree that points into the shifted sheet (`onShiftedSheet` tells,
// from a reference's sheet text). References whose cells were all deleted become #REF!. True when anything changed.
bool ShiftReferences(Node& root, const Shift& shift, const std::function<bool(const std::string&)>& onShiftedSheet);

// Moves the relative parts of every reference by (rows, cols), as pasting a copied formula does; parts that fall
// off the sheet become #REF!.
void OffsetRelative(Node& root, int rows, int cols);

// Calls fn for every reference and every name of the tree (names with kind Name).
void ForEachReference(const Node& root, const std::function<void(const Node&)>& fn);

} // namespace platform::ss
