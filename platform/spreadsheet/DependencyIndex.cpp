#include "platform/spreadsheet/DependencyIndex.h"

#include <algorithm>

namespace platform::ss {

namespace {
constexpr int kBlockShift = 6;
}

void DependencyIndex::Add(CellId dependent, int sheet, const RangeRef& range) {
    reads_[dependent].emplace_back(sheet, range);
    for (int col = range.c1; col <= range.c2; ++col)
        for (int block = range.r1 >> kBlockShift; block <= range.r2 >> kBlockShift; ++block)
            buckets_[Bucket(sheet, col, block)].push_back({range, dependent});
}

void DependencyIndex::RemoveAll(CellId dependent) {
    auto it = reads_.find(dependent);
    if (it == reads_.end())
        return;
    for (const auto& [sheet, range] : it->second)
        for (int col = range.c1; col <= range.c2; ++col)
            for (int block = range.r1 >> kBlockShift; block <= range.r2 >> kBlockShift; ++block) {
                auto b = buckets_.find(Bucket(sheet, col, block));
                if (b == buckets_.end())
                    continue;
                auto& v = b->second;
                v.erase(std::remove_if(v.begin(), v.end(), [&](const Entry& e) { return e.dependent == dependent; }),
                        v.end());
                if (v.empty())
                    buckets_.erase(b);
            }
    reads_.erase(it);
}

void DependencyIndex::Clear() {
    buckets_.clear();
    reads_.clear();
}

void DependencyIndex::ForEachDependent(int sheet, int row, int col, const std::function<void(CellId)>& fn) const {
    auto b = buckets_.find(Bucket(sheet, col, row >> kBlockShift));
    if (b == buckets_.end())
        return;
    for (const Entry& e : b->second)
        if (e.range.Contains(row, col))
            fn(e.dependent);
}

} // namespace platform::ss
