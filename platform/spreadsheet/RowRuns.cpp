#include "platform/spreadsheet/RowRuns.h"

#include <algorithm>

namespace platform::ss {

int RowRuns::Find(int sheet, int row, int col) const {
    auto it = columns_.find(Key(sheet, col));
    if (it == columns_.end())
        return -1;
    for (std::uint32_t id : it->second) {
        const Run& run = runs_[id];
        if (row >= run.first && row <= run.last)
            return static_cast<int>(id);
    }
    return -1;
}

bool RowRuns::Extend(CellId cell, const void* tree, int rows) {
    const int sheet = SheetOfId(cell), row = RowOfId(cell), col = ColOfId(cell);
    auto it = columns_.find(Key(sheet, col));
    if (it == columns_.end())
        return false;
    for (std::uint32_t id : it->second) {
        Run& run = runs_[id];
        if (run.last + 1 == row && run.tree == tree && run.rows + (row - run.first) == rows) {
            run.last = row;
            return true;
        }
    }
    return false;
}

void RowRuns::CountReads(const Run& run, int step) {
    for (const RunRead& read : run.reads) {
        const auto s = static_cast<size_t>(read.sheet), c = static_cast<size_t>(read.col);
        if (s >= readCols_.size())
            readCols_.resize(s + 1);
        if (c >= readCols_[s].size())
            readCols_[s].resize(c + 1, 0);
        readCols_[s][c] = static_cast<std::uint32_t>(static_cast<long long>(readCols_[s][c]) + step);
    }
}

bool RowRuns::Make(const Run& from, int first, int last) {
    for (const RunRead& read : from.reads) {
        if (read.sheet < 0 || read.col < 0)
            return false;
        auto r = readers_.find(Key(read.sheet, read.col));
        if (r != readers_.end() && r->second.size() >= kMaxReaders)
            return false;
    }
    std::uint32_t id = 0;
    if (!free_.empty()) {
        id = free_.back();
        free_.pop_back();
    } else {
        id = static_cast<std::uint32_t>(runs_.size());
        runs_.emplace_back();
    }
    Run& run = runs_[id];
    run.sheet = from.sheet;
    run.col = from.col;
    run.first = first;
    run.last = last;
    run.rows = from.rows + (first - from.first);
    run.tree = from.tree;
    run.reads = from.reads;
    run.live = true;
    ++live_;
    for (std::uint32_t i = 0; i < run.reads.size(); ++i)
        readers_[Key(run.reads[i].sheet, run.reads[i].col)].push_back({id, i});
    columns_[Key(run.sheet, run.col)].push_back(id);
    CountReads(run, 1);
    return true;
}

bool RowRuns::Start(CellId cell, const void* tree, int rows, const std::vector<RunRead>& reads) {
    Run run;
    run.sheet = SheetOfId(cell);
    run.col = ColOfId(cell);
    run.first = run.last = RowOfId(cell);
    run.rows = rows;
    run.tree = tree;
    run.reads = reads;
    return Make(run, run.first, run.last);
}

void RowRuns::Drop(std::uint32_t id) {
    Run& run = runs_[id];
    for (const RunRead& read : run.reads) {
        auto r = readers_.find(Key(read.sheet, read.col));
        if (r == readers_.end())
            continue;
        auto& list = r->second;
        list.erase(std::remove_if(list.begin(), list.end(), [&](const Reader& x) { return x.run == id; }), list.end());
        if (list.empty())
            readers_.erase(r);
    }
    if (auto c = columns_.find(Key(run.sheet, run.col)); c != columns_.end()) {
        auto& list = c->second;
        list.erase(std::remove(list.begin(), list.end(), id), list.end());
        if (list.empty())
            columns_.erase(c);
    }
    CountReads(run, -1);
    run.reads.clear();
    run.tree = nullptr;
    run.live = false;
    --live_;
    free_.push_back(id);
}

bool RowRuns::Remove(CellId cell, const std::function<void(CellId, int, int, int)>& single) {
    const int found = Find(SheetOfId(cell), RowOfId(cell), ColOfId(cell));
    if (found < 0)
        return false;
    const Run run = runs_[static_cast<size_t>(found)]; // a copy: the pieces are made from it after it goes
    Drop(static_cast<std::uint32_t>(found));
    const int row = RowOfId(cell);
    // The rows above and below the cell stay a run each when long enough; the others are registered cell by cell.
    auto keep = [&](int first, int last) {
        if (first > last)
            return;
        if (last - first + 1 >= kMinRows && Make(run, first, last))
            return;
        for (int r = first; r <= last; ++r) {
            const int moved = run.rows + (r - run.first);
            for (const RunRead& read : run.reads)
                single(MakeCellId(run.sheet, r, run.col), read.sheet, read.fixed ? read.row : read.row + moved,
                       read.col);
        }
    };
    keep(run.first, row - 1);
    keep(row + 1, run.last);
    return true;
}

void RowRuns::Clear() {
    runs_.clear();
    free_.clear();
    live_ = 0;
    readers_.clear();
    columns_.clear();
    readCols_.clear();
}

std::size_t RowRuns::EntryCount() const {
    std::size_t n = 0;
    for (const Run& run : runs_)
        if (run.live)
            n += run.reads.size();
    return n;
}

} // namespace platform::ss
