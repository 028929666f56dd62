// Formulas copied down a column that share one tree, registered once for all their rows: a run of rows reads the
// cells its first row reads, moved down one row per row. Growing a sheet by a thousand copied rows then costs one
// entry per reference instead of one per reference and row, and the formulas reading a changed cell are still found
// without looking at the others.
#pragma once

#include "platform/spreadsheet/CellId.h"

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace platform::ss {

// One cell a shared tree reads, as the tree reads it unmoved; `fixed` when its row is absolute.
struct RunRead {
    int sheet = 0;
    int row = 0;
    int col = 0;
    bool fixed = false;
};

class RowRuns {
public:
    // Runs shorter than this, left by taking a cell out of the middle of one, go back to one entry per cell.
    static constexpr int kMinRows = 8;
    // The most runs kept reading one column of a sheet; more formulas reading it are registered cell by cell.
    static constexpr std::size_t kMaxReaders = 64;

    // Adds the cell to the run that ends just above it, when that run shares `tree` and the cell reads it moved by
    // `rows`, one row further than the run's last row; false otherwise.
    bool Extend(CellId cell, const void* tree, int rows);
    // Starts a run of the one cell, which reads `reads` moved by `rows`; false when the column read already has
    // kMaxReaders runs.
    bool Start(CellId cell, const void* tree, int rows, const std::vector<RunRead>& reads);
    // Takes the cell out of its run; each cell of a piece left shorter than kMinRows is handed to `single` with the
    // cells it reads (sheet, row, column), to be registered on its own. False when the cell is in no run.
    bool Remove(CellId cell, const std::function<void(CellId cell, int sheet, int row, int col)>& single);
    void Clear();

    // Calls fn for the cell of each run that reads (sheet, row, col), once per reading.
    template <typename Fn>
    void ForEachDependent(int sheet, int row, int col, Fn&& fn) const {
        if (!Reads(sheet, col))
            return;
        auto it = readers_.find(Key(sheet, col));
        if (it == readers_.end())
            return;
        for (const Reader& reader : it->second) {
            const Run& run = runs_[reader.run];
            const RunRead& read = run.reads[reader.read];
            if (read.fixed) {
                if (read.row == row)
                    for (int r = run.first; r <= run.last; ++r)
                        fn(MakeCellId(run.sheet, r, run.col));
                continue;
            }
            // The row whose moved read is this row.
            const long long r = static_cast<long long>(row) - read.row - run.rows + run.first;
            if (r >= run.first && r <= run.last)
                fn(MakeCellId(run.sheet, static_cast<int>(r), run.col));
        }
    }
    // False when no run reads the column.
    bool Reads(int sheet, int col) const {
        return sheet >= 0 && col >= 0 && static_cast<size_t>(sheet) < readCols_.size() &&
               static_cast<size_t>(col) < readCols_[static_cast<size_t>(sheet)].size() &&
               readCols_[static_cast<size_t>(sheet)][static_cast<size_t>(col)] != 0;
    }
    bool Empty() const { return live_ == 0; }
    // How many reads the live runs hold (what the runs cost).
    std::size_t EntryCount() const;

private:
    struct Run {
        int sheet = 0, col = 0;  // where the run's cells are
        int first = 0, last = 0; // its rows
        int rows = 0;            // how far the first row reads the tree moved
        const void* tree = nullptr;
        std::vector<RunRead> reads;
        bool live = false;
    };
    struct Reader {
        std::uint32_t run;
        std::uint32_t read;
    };
    static std::uint64_t Key(int sheet, int col) {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(sheet)) << 32) | static_cast<std::uint32_t>(col);
    }
    // The run holding (sheet, row, col), or -1.
    int Find(int sheet, int row, int col) const;
    // Makes a run of rows [first, last] of `from`'s column reading as `from` does; false when a column it reads
    // has kMaxReaders runs.
    bool Make(const Run& from, int first, int last);
    void Drop(std::uint32_t run);
    void CountReads(const Run& run, int step);

    std::vector<Run> runs_;
    std::vector<std::uint32_t> free_;
    std::size_t live_ = 0;
    std::unordered_map<std::uint64_t, std::vector<Reader>> readers_;        // by the (sheet, column) read
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> columns_; // by the (sheet, column) of their cells
    std::vector<std::vector<std::uint32_t>> readCols_;                      // [sheet][column]: how many reads
};

} // namespace platform::ss
