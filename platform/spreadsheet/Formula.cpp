#include "platform/spreadsheet/Formula.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace platform::ss {
namespace {

std::string NumberText(double d) {
    char buf[40];
    for (int precision = 15; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, d);
        if (std::strtod(buf, nullptr) == d)
            break;
    }
    return buf;
}

const char* OpText(char op) {
    switch (op) {
    case 'l': return "<=";
    case 'g': return ">=";
    case 'n': return "<>";
    default: return nullptr;
    }
}

void Print(const Node& n, int rows, std::string& out) {
    switch (n.kind) {
    case Node::Kind::Number: out += NumberText(n.number); break;
    case Node::Kind::Text:
        out += '"';
        for (char c : n.text) {
            out += c;
            if (c == '"')
                out += '"';
        }
        out += '"';
        break;
    case Node::Kind::Bool: out += n.flag ? "TRUE" : "FALSE"; break;
    case Node::Kind::Error: out += ErrorText(n.error); break;
    case Node::Kind::Ref: {
        if (!n.text.empty())
            out += QuoteSheetName(n.text) + "!";
        const RangeRef r = rows ? MovedRange(n, rows) : n.ref;
        out += FormatCell(r.r1, r.c1, n.absRow1, n.absCol1);
        if (n.isRange)
            out += ":" + FormatCell(r.r2, r.c2, n.absRow2, n.absCol2);
        break;
    }
    case Node::Kind::Name: out += n.text; break;
    case Node::Kind::Unary:
        out += n.op;
        Print(*n.kids[0], rows, out);
        break;
    case Node::Kind::Percent:
        Print(*n.kids[0], rows, out);
        out += '%';
        break;
    case Node::Kind::Binary:
        Print(*n.kids[0], rows, out);
        if (const char* t = OpText(n.op))
            out += t;
        else
            out += n.op;
        Print(*n.kids[1], rows, out);
        break;
    case Node::Kind::Func:
        out += n.text + "(";
        for (size_t i = 0; i < n.kids.size(); ++i) {
            if (i)
                out += ',';
            Print(*n.kids[i], rows, out);
        }
        out += ')';
        break;
    case Node::Kind::Paren:
        out += '(';
        Print(*n.kids[0], rows, out);
        out += ')';
        break;
    case Node::Kind::Missing: break;
    }
}

void MakeRefError(Node& n) {
    n.kind = Node::Kind::Error;
    n.error = ErrorCode::Ref;
    n.text.clear();
}

} // namespace

std::string PrintFormula(const Node& root) { return PrintFormula(root, 0); }

std::string PrintFormula(const Node& root, int rows) {
    std::string out;
    Print(root, rows, out);
    return out;
}

namespace {
// Narrows `moves` to those under which the reference reads what its moved copy would.
void NarrowMoves(const Node& n, RowMoves& moves) {
    const int r1 = n.ref.r1, r2 = n.ref.r2;
    auto within = [&](int lowest, int highest) {
        moves.lowest = std::max(moves.lowest, lowest);
        moves.highest = std::min(moves.highest, highest);
    };
    // Each relative row stays on the sheet.
    if (!n.absRow1)
        within(1 - r1, kMaxRows - r1);
    if (!n.absRow2)
        within(1 - r2, kMaxRows - r2);
    // With one end fixed and the other moving, the ends keep their order (and a single row stays single).
    if (n.absRow1 != n.absRow2) {
        if (r1 == r2)
            within(0, 0);
        else if (n.absRow1)
            within(r1 - r2 + 1, kMaxRows); // the moving end stays below the fixed one
        else
            within(-kMaxRows, r2 - r1 - 1); // the moving end stays above the fixed one
    }
}
void NarrowTree(const Node& n, RowMoves& moves) {
    if (n.kind == Node::Kind::Ref)
        NarrowMoves(n, moves);
    for (const auto& k : n.kids)
        NarrowTree(*k, moves);
}
} // namespace

RowMoves SharedRowMoves(const Node& root) {
    RowMoves moves{-kMaxRows, kMaxRows};
    NarrowTree(root, moves);
    return moves;
}

#if defined(__SANITIZE_ADDRESS__)
// Under the address sanitizer every node comes from the general allocator, so that it sees every node's life.
void* Node::operator new(std::size_t size) { return ::operator new(size); }
void Node::operator delete(void* node, std::size_t) { ::operator delete(node); }
#else
namespace {
// The nodes freed on this thread, linked through their first bytes; at most kMaxFreeNodes are kept.
struct FreeNodes {
    void* first = nullptr;
    std::size_t count = 0;
    ~FreeNodes() {
        while (first) {
            void* next = *static_cast<void**>(first);
            ::operator delete(first);
            first = next;
        }
    }
};
constexpr std::size_t kMaxFreeNodes = 1 << 16;
thread_local FreeNodes freeNodes;
} // namespace

void* Node::operator new(std::size_t size) {
    if (size == sizeof(Node) && freeNodes.first) {
        void* node = freeNodes.first;
        freeNodes.first = *static_cast<void**>(node);
        --freeNodes.count;
        return node;
    }
    return ::operator new(size);
}

void Node::operator delete(void* node, std::size_t size) {
    if (size == sizeof(Node) && freeNodes.count < kMaxFreeNodes) {
        *static_cast<void**>(node) = freeNodes.first;
        freeNodes.first = node;
        ++freeNodes.count;
        return;
    }
    ::operator delete(node);
}
#endif

namespace {
// Moves the relative parts of one reference by (rows, cols); a part that falls off the sheet makes it #REF!.
void OffsetReference(Node& n, int rows, int cols) {
    RangeRef& r = n.ref;
    if (!n.absRow1)
        r.r1 += rows;
    if (!n.absCol1)
        r.c1 += cols;
    if (!n.absRow2)
        r.r2 += rows;
    if (!n.absCol2)
        r.c2 += cols;
    if (r.r1 < 1 || r.c1 < 1 || r.r2 > kMaxRows || r.c2 > kMaxCols || r.r2 < 1 || r.c2 < 1) {
        MakeRefError(n);
        return;
    }
    if (r.r1 > r.r2) {
        std::swap(r.r1, r.r2);
        std::swap(n.absRow1, n.absRow2);
    }
    if (r.c1 > r.c2) {
        std::swap(r.c1, r.c2);
        std::swap(n.absCol1, n.absCol2);
    }
}

// The copy of one node and its kids, its references moved by (rows, cols) when `offset` is set.
NodePtr CopyTree(const Node& node, bool offset, int rows, int cols) {
    NodePtr copy(new Node);
    copy->kind = node.kind;
    copy->number = node.number;
    if (!node.text.empty())
        copy->text = node.text;
    copy->flag = node.flag;
    copy->error = node.error;
    copy->ref = node.ref;
    copy->absRow1 = node.absRow1;
    copy->absCol1 = node.absCol1;
    copy->absRow2 = node.absRow2;
    copy->absCol2 = node.absCol2;
    copy->isRange = node.isRange;
    copy->op = node.op;
    copy->height = node.height;
    copy->function = node.function;
    if (!node.kids.empty()) {
        copy->kids.reserve(node.kids.size());
        for (const auto& k : node.kids)
            copy->kids.push_back(CopyTree(*k, offset, rows, cols));
    }
    if (offset && copy->kind == Node::Kind::Ref)
        OffsetReference(*copy, rows, cols);
    return copy;
}
} // namespace

NodePtr CloneNode(const Node& node) { return CopyTree(node, false, 0, 0); }

NodePtr CloneOffset(const Node& node, int rows, int cols) { return CopyTree(node, true, rows, cols); }

bool ShiftRange(RangeRef& range, const Shift& shift) {
    int& lo = shift.rows ? range.r1 : range.c1;
    int& hi = shift.rows ? range.r2 : range.c2;
    if (shift.count > 0) {
        if (lo >= shift.at)
            lo += shift.count;
        if (hi >= shift.at)
            hi += shift.count;
        return true;
    }
    int delFirst = shift.at, delLast = shift.at - shift.count - 1, n = -shift.count;
    if (lo >= delFirst && hi <= delLast)
        return false;
    auto move = [&](int v, bool isLow) {
        if (v < delFirst)
            return v;
        if (v > delLast)
            return v - n;
        return isLow ? delFirst : delFirst - 1; // an end inside the deleted block moves to its edge
    };
    int newLo = move(lo, true), newHi = move(hi, false);
    lo = newLo;
    hi = newHi;
    return lo <= hi;
}

bool ShiftReferences(Node& root, const Shift& shift, const std::function<bool(const std::string&)>& onShiftedSheet) {
    bool changed = false;
    if (root.kind == Node::Kind::Ref && onShiftedSheet(root.text)) {
        RangeRef before = root.ref;
        if (!ShiftRange(root.ref, shift)) {
            MakeRefError(root);
            return true;
        }
        if (!root.isRange && !root.ref.IsSingle()) {
            MakeRefError(root);
            return true;
        }
        changed = !(before == root.ref);
    }
    for (auto& k : root.kids)
        changed = ShiftReferences(*k, shift, onShiftedSheet) || changed;
    return changed;
}

void OffsetRelative(Node& root, int rows, int cols) {
    if (root.kind == Node::Kind::Ref) {
        OffsetReference(root, rows, cols);
        return;
    }
    for (auto& k : root.kids)
        OffsetRelative(*k, rows, cols);
}

void ForEachReference(const Node& root, const std::function<void(const Node&)>& fn) {
    if (root.kind == Node::Kind::Ref || root.kind == Node::Kind::Name)
        fn(root);
    for (const auto& k : root.kids)
        ForEachReference(*k, fn);
}

} // namespace platform::ss
