// Recalculation: the formulas a change reaches, or all of them, put in an order of evaluation and evaluated, a
// formula of plain arithmetic by its program and any other from its tree.
#include "platform/spreadsheet/Workbook.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

namespace platform::ss {

namespace {

// Asks the processor for the cache lines of `bytes` bytes from `p`, to be read (or written, with `write`).
void PrefetchLines(const void* p, size_t bytes, bool write = false) {
    const char* c = static_cast<const char*>(p);
    for (size_t i = 0; i < bytes; i += 64)
        write ? __builtin_prefetch(c + i, 1) : __builtin_prefetch(c + i, 0, 2);
}

// A number per cell, for one recalculation: open addressing with linear probing over a power-of-two table of
// slots that hold the cell and its number side by side. Emptying the table writes nothing: each slot carries the
// round it was filled in, and a slot of an earlier round is free. So a small recalculation touches only the slots it
// probes, not the whole table, whose lines a large recalculation in between has pushed out of the caches.
class CellNumbers {
public:
    explicit CellNumbers(size_t expected) { Clear(expected); }
    // Empty again, with room for `expected` cells; a table grown far past that by a large recalculation is made
    // small again, so that the cells of the next small one sit close together.
    void Clear(size_t expected) {
        size_t capacity = 64;
        while (capacity < expected * 2)
            capacity <<= 1;
        if (slots_.size() < capacity || slots_.size() > 4 * capacity || round_ == ~std::uint32_t{0}) {
            Reset(capacity);
        } else if (size_ > 0) {
            ++round_;
            size_ = 0;
        }
    }
    // Asks the processor for the whole table when it is small (as a small recalculation keeps it): its slots are
    // probed at random, and fetched side by side they arrive together rather than one wait per slot.
    void Prefetch() const {
        constexpr size_t kMaxBytes = 16 * 1024;
        if (slots_.size() * sizeof(Slot) <= kMaxBytes)
            PrefetchLines(slots_.data(), slots_.size() * sizeof(Slot));
    }
    // The cell's number, made 0 when the cell is new (then `made` is set).
    [[gnu::always_inline]] int& Get(CellId id, bool& made) {
        if (size_ >= room_)
            Grow();
        Slot& slot = slots_[Find(id)];
        made = slot.round != round_;
        if (made) {
            slot = Slot{id, 0, round_};
            ++size_;
        }
        return slot.number;
    }

private:
    struct Slot {
        CellId id = 0;
        int number = 0;
        std::uint32_t round = 0; // the round the slot was filled in (never 0: rounds start at 1)
    };
    static_assert(sizeof(Slot) == 16);
    size_t Find(CellId id) const {
        const Slot* slots = first_;
        size_t i = static_cast<size_t>((id * 0x9E3779B97F4A7C15ull) >> shift_);
        while (slots[i].round == round_ && slots[i].id != id)
            i = (i + 1) & mask_;
        return i;
    }
    void Reset(size_t capacity) {
        slots_.assign(capacity, Slot{});
        first_ = slots_.data();
        mask_ = capacity - 1;
        room_ = capacity / 2;
        shift_ = 64 - std::countr_zero(capacity);
        size_ = 0;
        round_ = 1;
    }
    void Grow() {
        std::vector<Slot> old = std::move(slots_);
        const std::uint32_t oldRound = round_;
        Reset(old.size() * 2);
        for (const Slot& slot : old)
            if (slot.round == oldRound) {
                slots_[Find(slot.id)] = Slot{slot.id, slot.number, round_};
                ++size_;
            }
    }
    std::vector<Slot> slots_;
    // The table's first slot, its size less one and the cells it holds before it grows, kept apart from the vector
    // (and in a type no slot's field has, so that writing a slot is not taken to change them).
    Slot* first_ = nullptr;
    unsigned long long mask_ = 0, room_ = 0;
    int shift_ = 58;
    unsigned long long size_ = 0;
    std::uint32_t round_ = 1;
};

} // namespace

namespace {
// Asks the processor for every node of the given trees, a level of all trees at a time: the nodes of one level are
// fetched side by side, so a small recalculation after a large one waits about once per level instead of once per
// node. `level` and `next` are scratch.
void PrefetchTrees(std::vector<const Node*>& level, std::vector<const Node*>& next) {
    for (const Node* n : level) {
        __builtin_prefetch(n);
        __builtin_prefetch(reinterpret_cast<const char*>(n) + 64);
    }
    while (!level.empty()) {
        for (const Node* n : level)
            if (!n->kids.empty())
                __builtin_prefetch(n->kids.data());
        next.clear();
        for (const Node* n : level)
            for (const auto& k : n->kids) {
                __builtin_prefetch(k.get());
                __builtin_prefetch(reinterpret_cast<const char*>(k.get()) + 64);
                next.push_back(k.get());
            }
        level.swap(next);
    }
}

// The lines of a tree's nodes and of their lists of kids, added to `lines` (a tree is a few levels high: the
// parser refuses deeper ones).
void AddTreeLines(const Node& n, std::vector<const void*>& lines) {
    lines.push_back(&n);
    lines.push_back(reinterpret_cast<const char*>(&n) + 64);
    if (!n.kids.empty())
        lines.push_back(n.kids.data());
    for (const auto& k : n.kids)
        AddTreeLines(*k, lines);
}
} // namespace

// What one recalculation works in, kept between recalculations so that a small one allocates nothing.
struct Workbook::RecalcScratch {
    CellNumbers order{0};
    std::vector<CellId> queue;
    std::vector<CellId> roots; // every formula, for a recalculation of everything
    std::vector<int> indegree;
    std::vector<std::uint32_t> edgeStart, edges, ready;
    std::vector<const Node*> level, next;
    std::vector<Cell*> cells; // a small recalculation's formula cells, by number, found once
    // The depth-first walk's stack, grown by hand so that a push is a store and a compare (see OrderFrom).
    std::vector<CellId> stack;
    size_t lastReached = 0, lastStack = 0; // what the last small recalculation reached and stacked at most
    // The changed cells the queue was last ordered from, each marked kConstantCell when it held no formula, and the
    // dependency index's version then: a change of the same cells while the index stays the same reaches the same
    // formulas in the same order, and the queue is used as it stands. `marked` is scratch.
    std::vector<CellId> orderedFrom, marked;
    std::uint64_t orderedAt = 0;
    bool orderKept = false;
    bool reused = false; // this recalculation's queue is the one kept
    // The lines the last small recalculation asked for ahead of evaluating its formulas (their cells, programs,
    // trees and memos), in the order asked: a recalculation that reuses the queue asks for them again as they are,
    // without finding each cell first to learn where its program and tree lie. Only ever asked for, never read, so
    // a line that moved or was freed since costs a fetch for nothing.
    std::vector<const void*> asked;
    std::vector<std::uint32_t> askedFrom; // where each formula's lines start in `asked`, by number, and the end
    static constexpr size_t kAskAhead = 8; // formulas whose lines are asked for ahead of the one evaluated
    // Asks for the lines of formulas [from, to) of the queue.
    void AskFor(size_t from, size_t to) const {
        for (std::uint32_t j = askedFrom[from]; j < askedFrom[to]; ++j)
            __builtin_prefetch(asked[j], 0, 2);
    }
    bool askedAhead = false; // the first formulas' lines were asked for as the change was made (see AskAhead)
    std::uint64_t cellsAt = 0; // the sheets' layouts when `cells` were found (see CellsLayout)
    bool askedValid = false;
    bool busy = false;
    // Asks the processor for what a small recalculation works in, all at once, as much as the last one used: a
    // large recalculation in between has pushed it out of the caches, and each list would otherwise be waited for
    // in turn. The table of cells is asked for whole only after a recalculation that reached enough cells to probe
    // most of its lines; one reaching a few formulas probes a few.
    void Prefetch() const {
        constexpr size_t kMaxBytes = 4096; // of each list
        constexpr size_t kWholeTable = 16; // formulas reached
        PrefetchLines(this, sizeof *this);
        if (lastReached >= kWholeTable)
            order.Prefetch();
        auto list = [](const auto& v, size_t used) {
            PrefetchLines(v.data(), std::min({kMaxBytes, v.capacity() * sizeof v[0], (used + 8) * sizeof v[0]}), true);
        };
        list(queue, lastReached);
        list(cells, lastReached);
        list(stack, lastStack);
    }
};

namespace {
// A cell on the stack of the depth-first walk whose readers have all been walked (a bit no cell id uses).
constexpr CellId kWalked = CellId{1} << 62;
// What the depth-first walk knows of a cell: met (on the stack, not walked yet), on the path being walked, or
// walked with all its readers.
constexpr int kMet = 0, kOnPath = 1, kDone = 2;
} // namespace

void Workbook::NoteNumber(int sheet, int row, int col, const Value& before, double after) {
    if (memos_.empty() || changesLost_ ||
        (before.IsNumber() && std::bit_cast<std::uint64_t>(before.number()) == std::bit_cast<std::uint64_t>(after)))
        return;
    if (changes_.size() >= kMaxChanges || !before.IsNumber()) {
        NoteChange(sheet, row, col, before, Value::Number(after));
        return;
    }
    PrefetchNextChanges();
    changes_.AddNumbers(sheet, row, col, before.number(), after);
}

void Workbook::EvaluateTree(CellId x, Cell& cell, MemoContext& memo) {
    const int s = SheetOfId(x);
    Evaluator evaluator(*this, s);
    evaluator.SetRows(cell.formulaRows);
    if (cell.memo) {
        auto m = memos_.find(x);
        memo.formula = m == memos_.end() ? nullptr : &m->second;
        memo.changes = changesLost_ ? nullptr : &changes_;
        evaluator.SetMemo(&memo);
        if (memo.formula)
            memo.formula->StartEvaluation();
    }
    Value v = evaluator.Evaluate(*cell.formula);
    if (cell.memo && memo.formula)
        memo.formula->ForgetUnreached();
    if (evaluator.TextCapped() && !overlongText_)
        overlongText_ = std::array<int, 3>{s, RowOfId(x), ColOfId(x)};
    if (v.IsEmpty())
        v = Value::Number(0);
    NoteChange(s, RowOfId(x), ColOfId(x), cell.value, v);
    cell.value = std::move(v);
}

bool Workbook::OrderFrom(std::span<const CellId> changed, RecalcScratch& w) {
    // Depth first from the changed cells: a formula is placed before every formula that reads it, and the list of
    // formulas whose readers are all placed, read backwards, is an order of evaluation. Each reading costs one
    // look-up of the cell's state, with no list of readings or counts kept. A reading back onto the path being
    // walked is a circle: false, and the caller orders by counts, which finds the cells behind it.
    CellNumbers& state = w.order;
    std::vector<CellId>& queue = w.queue;
    state.Clear(changed.size() + 32);
    queue.clear();
    size_t deepest = 0;
    // The stack is held in locals while the walk runs: the cell ids stored into it would otherwise be taken as
    // possibly changing the scratch's counts, and those read again after every push.
    struct Stack {
        std::vector<CellId>& room;
        CellId* items;
        size_t top, size;
        [[gnu::always_inline]] void Push(CellId id) {
            if (top == size) [[unlikely]]
                Grow();
            items[top++] = id;
        }
        [[gnu::noinline]] void Grow() {
            room.resize(2 * top + 64);
            items = room.data();
            size = room.size();
        }
    } stack{w.stack, w.stack.data(), 0, w.stack.size()};
    auto push = [&stack](CellId id) { stack.Push(id); };
    // A formula reading a range is met again from each cell of the change inside the range: once walked, it is
    // passed over without being stacked again (which is safe: a walked formula is already placed after the cell),
    // the last few such formulas without a look-up at all.
    constexpr size_t kKnownRangeReaders = 4;
    CellId walkedRangeReaders[kKnownRangeReaders] = {~CellId{0}, ~CellId{0}, ~CellId{0}, ~CellId{0}}; // no cell
    size_t nextKnown = 0;
    auto pushRangeReader = [&](CellId id) {
        for (CellId walked : walkedRangeReaders)
            if (walked == id)
                return;
        bool made = false;
        const int st = state.Get(id, made);
        if (!made && st == kDone) {
            walkedRangeReaders[nextKnown++ % kKnownRangeReaders] = id;
            return;
        }
        stack.Push(id);
    };
    for (auto it = changed.rbegin(); it != changed.rend(); ++it) {
        const CellId id = *it & ~kConstantCell;
        const Cell* c = (*it & kConstantCell) ? nullptr : FindCell(id);
        if (c && c->formula)
            push(id);
        else
            deps_.ForEachDependent(SheetOfId(id), RowOfId(id), ColOfId(id), push);
    }
    while (stack.top > 0) {
        deepest = std::max(deepest, stack.top);
        const CellId top = stack.items[--stack.top];
        if (top & kWalked) {
            const CellId id = top & ~kWalked;
            bool made = false;
            state.Get(id, made) = kDone;
            queue.push_back(id);
            continue;
        }
        bool made = false;
        int& st = state.Get(top, made);
        if (!made && st != kMet) {
            if (st == kOnPath)
                return false;
            continue; // walked already
        }
        st = kOnPath;
        stack.Push(top | kWalked);
        deps_.ForEachDependent(SheetOfId(top), RowOfId(top), ColOfId(top), push, pushRangeReader);
    }
    std::reverse(queue.begin(), queue.end());
    w.lastReached = queue.size();
    w.lastStack = deepest;
    return true;
}

std::uint64_t Workbook::CellsLayout() const {
    std::uint64_t sum = 0; // each only grows, so the sum moves whenever one does
    for (const auto& sheet : sheets_)
        sum += sheet->Layout();
    return sum;
}

bool Workbook::OrderOrKeep(std::span<const CellId> changed, RecalcScratch& w) {
    std::vector<CellId>& marked = w.marked;
    marked.clear();
    for (const CellId c : changed) {
        const CellId id = c & ~kConstantCell;
        const Cell* cell = (c & kConstantCell) ? nullptr : FindCell(id);
        marked.push_back(cell && cell->formula ? id : id | kConstantCell);
    }
    w.reused = w.orderKept && w.orderedAt == deps_.Version() && std::ranges::equal(marked, w.orderedFrom);
    if (w.reused)
        return true;
    w.orderKept = OrderFrom(marked, w);
    w.orderedAt = deps_.Version();
    w.orderedFrom.swap(marked);
    return w.orderKept;
}

void Workbook::AskAhead(int sheet, int row, int col) {
    RecalcScratch* w = scratch_.get();
    if (updateDepth_ > 0 || (w && w->busy))
        return;
    if (!w || !w->askedValid || !w->orderKept || w->orderedFrom.size() != 1 ||
        (w->orderedFrom[0] & ~kConstantCell) != MakeCellId(sheet, row, col)) {
        deps_.AskFor(sheet, row, col); // a change ordered afresh starts with the cell's readers
        return;
    }
    const size_t n = w->askedFrom.size() - 1;
    PrefetchLines(w->queue.data(), std::min<size_t>(n, 64) * sizeof(CellId));
    PrefetchLines(w->cells.data(), std::min<size_t>(n, 64) * sizeof(Cell*));
    w->AskFor(0, std::min(RecalcScratch::kAskAhead, n));
    const std::vector<CellChange>& notes = changes_.cells; // the first notes the formulas will write
    if (notes.capacity() > notes.size())
        PrefetchLines(notes.data() + notes.size(),
                      std::min<size_t>(notes.capacity() - notes.size(), 8) * sizeof(CellChange), true);
    w->askedAhead = true;
}

void Workbook::RecalcFrom(std::span<const CellId> changed, bool everything) {
    if (observer_)
        observer_(true);
    // A full recalculation reads every range again; so does one after changes that were not all noted.
    if (everything || changesLost_)
        ++memoGeneration_;
    MemoContext memo;
    memo.generation = memoGeneration_;
    // (An observer that changes cells inside a recalculation gets scratch of its own.)
    std::unique_ptr<RecalcScratch> own;
    std::unique_ptr<RecalcScratch>& kept = everything ? fullScratch_ : scratch_;
    if (!kept)
        kept = std::make_unique<RecalcScratch>();
    RecalcScratch& w = kept->busy ? *(own = std::make_unique<RecalcScratch>()) : *kept;
    w.busy = true;
    if (!everything)
        w.Prefetch();
    std::vector<CellId>& queue = w.queue;
    // The formulas in an order of evaluation, found depth first from the changed cells, or from every formula. A
    // recalculation that meets a circle numbers the formulas in the order found (`order` maps a cell to its number)
    // with, for each, the formulas that read it (edges, once per reading) and how many of the others it reads, and
    // evaluates them as their counts fall to nothing: what is left lies on the circle or behind it.
    std::span<const CellId> roots = changed;
    if (everything) {
        w.roots.clear();
        for (int s = 0; s < SheetCount(); ++s)
            GetSheet(s).ForEachStored([&](std::uint64_t key, const Cell& cell) {
                if (cell.formula)
                    w.roots.push_back(MakeCellId(s, Sheet::RowOf(key), Sheet::ColOf(key)));
            });
        roots = w.roots;
    }
    const bool ordered = everything ? OrderFrom(roots, w) : OrderOrKeep(roots, w);
    CellNumbers& order = w.order;
    std::vector<int>& indegree = w.indegree;
    std::vector<std::uint32_t>&edgeStart = w.edgeStart, &edges = w.edges, &ready = w.ready;
    indegree.clear();
    edgeStart.clear();
    edges.clear();
    ready.clear();
    if (!ordered) {
        order.Clear(roots.size() + 32);
        queue.clear();
        auto number = [&](CellId id) {
            bool made = false;
            int& n = order.Get(id, made);
            if (made) {
                n = static_cast<int>(queue.size());
                queue.push_back(id);
                indegree.push_back(0);
            }
            return n;
        };
        auto visit = [&](CellId id) { number(id); };
        for (CellId root : roots) {
            const CellId id = root & ~kConstantCell;
            const Cell* c = (root & kConstantCell) ? nullptr : FindCell(id);
            if (c && c->formula)
                visit(id);
            else
                deps_.ForEachDependent(SheetOfId(id), RowOfId(id), ColOfId(id), visit);
        }
        for (size_t i = 0; i < queue.size(); ++i) {
            CellId x = queue[i];
            edgeStart.push_back(static_cast<std::uint32_t>(edges.size()));
            deps_.ForEachDependent(SheetOfId(x), RowOfId(x), ColOfId(x), [&](CellId dep) {
                const int j = number(dep);
                edges.push_back(static_cast<std::uint32_t>(j));
                ++indegree[static_cast<size_t>(j)];
            });
        }
        edgeStart.push_back(static_cast<std::uint32_t>(edges.size()));
    }
    // The formulas of a small recalculation that uses the last one's queue again are asked for before any is
    // evaluated: their cells and trees lie apart in memory, and fetched side by side they arrive together rather
    // than one wait after another. First every cell's line, then, with the cells at hand, their programs, trees and
    // memos; the cells found are kept, and so is what was asked for: the next use of the queue asks for those lines
    // again, a few formulas ahead of the one evaluated (below), so that the waits for them overlap the evaluation
    // rather than come before it. A queue ordered afresh is evaluated as it is found: finding its cells twice, and
    // listing lines for a use of the queue that a change of another cell never makes, cost more than the waits
    // they save.
    const bool found = !everything && w.reused && queue.size() <= kPrefetchLimit;
    const bool askAgain = found && w.reused && w.askedValid;
    std::vector<Cell*>& cells = w.cells;
    std::vector<const void*>& asked = w.asked;
    std::vector<std::uint32_t>& askedFrom = w.askedFrom;
    if (!askAgain && found) {
        for (CellId x : queue)
            if (const Cell* slot = sheets_[static_cast<size_t>(SheetOfId(x))]->Slot(RowOfId(x), ColOfId(x)))
                __builtin_prefetch(slot, 0, 2);
        std::vector<const Node*>& level = w.level;
        level.clear();
        cells.resize(queue.size());
        for (size_t i = 0; i < queue.size(); ++i) {
            const CellId x = queue[i];
            Cell* cell = FindCell(x);
            cells[i] = cell;
            if (cell && cell->formula) {
                if (cell->program)
                    cell->program->Prefetch();
                else
                    level.push_back(cell->formula.get());
            }
        }
        PrefetchTrees(level, w.next);
        // What a reuse of the queue asks for, formula by formula in the order of evaluation, so that the first
        // formulas' lines come first.
        asked.clear();
        askedFrom.clear();
        for (size_t i = 0; i < queue.size(); ++i) {
            askedFrom.push_back(static_cast<std::uint32_t>(asked.size()));
            const Cell* cell = cells[i];
            if (!cell || !cell->formula)
                continue;
            asked.push_back(cell);
            if (cell->program) {
                asked.push_back(cell->program.get());
                continue;
            }
            AddTreeLines(*cell->formula, asked);
            if (cell->memo)
                if (auto m = memos_.find(queue[i]); m != memos_.end()) {
                    asked.push_back(&*m);
                    asked.push_back(m->second.calls.data());
                    for (const CallMemo& call : m->second.calls)
                        asked.push_back(call.sheets.data());
                }
        }
        askedFrom.push_back(static_cast<std::uint32_t>(asked.size()));
    }
    w.askedValid = found;
    // A reused queue takes the cells found last time while no cell has moved since, and finds them again else.
    if (found) {
        const std::uint64_t layout = CellsLayout();
        if (askAgain && w.cellsAt != layout)
            for (size_t i = 0; i < queue.size(); ++i)
                cells[i] = FindCell(queue[i]);
        w.cellsAt = layout;
    }
    // Formulas evaluated one after another mostly lie along a row: the row of cells found last is kept (while no
    // cell of its sheet moves), and a program reading cells of its own row is given it.
    struct Row {
        int sheet = -1, row = -1;
        std::uint64_t layout = 0;
        const Cell* cells = nullptr;
        size_t count = 0;
    } row;
    auto rowOf = [&](CellId x) {
        const int s = SheetOfId(x), r = RowOfId(x);
        const Sheet& sheet = *sheets_[static_cast<size_t>(s)];
        if (r != row.row || s != row.sheet || sheet.Layout() != row.layout) {
            size_t count = 0;
            const Cell* slots = sheet.RowSlots(r, count);
            row = Row{s, r, sheet.Layout(), slots, count};
        }
    };
    auto find = [&](CellId x) -> Cell* {
        const int c = ColOfId(x);
        if (c >= Sheet::kLineCols)
            return FindCell(x);
        rowOf(x);
        return static_cast<size_t>(c) < row.count && row.cells[c].stored ? const_cast<Cell*>(&row.cells[c]) : nullptr;
    };
    // A formula of plain arithmetic runs its program; any other is evaluated from its tree.
    auto evaluate = [&](CellId x, Cell* cell) {
        if (!cell || !cell->formula)
            return;
        double number = 0;
        const int s = SheetOfId(x);
        const bool onRow = s == row.sheet && RowOfId(x) == row.row;
        if (cell->program && cell->formulaRows == 0 && cell->program->Root() == cell->formula.get() &&
            cell->program->Run(*sheets_[static_cast<size_t>(s)], number, onRow ? row.row : -1, row.cells,
                               row.count)) {
            NoteNumber(s, RowOfId(x), ColOfId(x), cell->value, number);
            cell->value.SetNumber(number);
        } else {
            EvaluateTree(x, *cell, memo);
        }
    };
    size_t done = 0;
    if (askAgain) {
        // (A reused queue is in order.) The lines of the formula kAskAhead places on are asked for as each is
        // evaluated: about as many as arrive in the time the formulas between take. Those of the first ones may
        // have been asked for as the change was made.
        constexpr size_t kAhead = RecalcScratch::kAskAhead;
        if (!w.askedAhead)
            w.AskFor(0, std::min(kAhead, queue.size()));
        for (size_t i = 0; i < queue.size(); ++i) {
            if (i + kAhead < queue.size())
                w.AskFor(i + kAhead, i + kAhead + 1);
            rowOf(queue[i]);
            evaluate(queue[i], cells[i]);
        }
        done = queue.size();
    } else if (ordered) {
        for (size_t i = 0; i < queue.size(); ++i) {
            if (found)
                rowOf(queue[i]);
            evaluate(queue[i], found ? cells[i] : find(queue[i]));
        }
        done = queue.size();
    } else {
        for (size_t i = 0; i < queue.size(); ++i)
            if (indegree[i] == 0)
                ready.push_back(static_cast<std::uint32_t>(i));
        while (!ready.empty()) {
            const std::uint32_t i = ready.back();
            ready.pop_back();
            evaluate(queue[i], found ? cells[i] : FindCell(queue[i]));
            ++done;
            for (std::uint32_t e = edgeStart[i]; e < edgeStart[i + 1]; ++e)
                if (--indegree[edges[e]] == 0)
                    ready.push_back(edges[e]);
        }
    }
    if (done < queue.size()) {
        ++memoGeneration_; // cells on the circle change unnoted
        for (size_t i = 0; i < queue.size(); ++i)
            if (indegree[i] > 0)
                if (Cell* cell = GetSheet(SheetOfId(queue[i])).Find(RowOfId(queue[i]), ColOfId(queue[i])))
                    cell->value = Value::Error(ErrorCode::Ref);
    }
    w.askedAhead = false;
    lastRecalcCount_ = queue.size();
    // Every formula that read a changed cell has been evaluated.
    changes_.clear();
    changesLost_ = false;
    w.busy = false;
    if (observer_)
        observer_(false);
}

// Made and destroyed here, where the recalculation's scratch is a complete type.
Workbook::Workbook() {
    sheets_.push_back(std::make_unique<Sheet>("Sheet1"));
}

Workbook::~Workbook() = default;

} // namespace platform::ss
