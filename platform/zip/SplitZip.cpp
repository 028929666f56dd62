#include "platform/zip/SplitZip.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

namespace platform::zip {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kSplitSignature = 0x08074b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::size_t kLocalBytes = 30;   // a local header without its name and extra field
constexpr std::size_t kCentralBytes = 46; // a central directory entry without its name, extra field and comment
constexpr std::size_t kEndBytes = 22;     // the end record without its comment
constexpr std::size_t kMaxComment = 0xffff;

std::uint32_t Get(const std::string& s, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(s[at + static_cast<std::size_t>(i)]);
    return v;
}

void Put(std::string& s, std::size_t at, int bytes, std::uint64_t v) {
    for (int i = 0; i < bytes; ++i, v >>= 8)
        s[at + static_cast<std::size_t>(i)] = static_cast<char>(v & 0xff);
}

std::string Signature() {
    std::string s(4, '\0');
    Put(s, 0, 4, kSplitSignature);
    return s;
}

bool ReadAt(std::istream& in, std::uint64_t at, std::size_t count, std::string& out) {
    out.assign(count, '\0');
    in.clear();
    in.seekg(static_cast<std::streamoff>(at));
    in.read(out.data(), static_cast<std::streamsize>(count));
    return in.gcount() == static_cast<std::streamsize>(count);
}

// The end record of the archive in in (size bytes): its position; npos when there is none.
std::uint64_t FindEnd(std::istream& in, std::uint64_t size, std::string& end) {
    const std::uint64_t span = std::min<std::uint64_t>(size, kEndBytes + kMaxComment);
    std::string tail;
    if (span < kEndBytes || !ReadAt(in, size - span, static_cast<std::size_t>(span), tail))
        return std::string::npos;
    for (std::size_t at = tail.size() - kEndBytes + 1; at-- > 0;) {
        if (Get(tail, at, 4) == kEndSignature && at + kEndBytes + Get(tail, at + 20, 2) == tail.size()) {
            end = tail.substr(at);
            return size - span + at;
        }
    }
    return std::string::npos;
}

// Walks the entries of a central directory; f(entry position) returns false to stop. False when an entry runs out
// of the directory.
template <typename F> bool ForEachEntry(const std::string& cd, std::uint32_t entries, F f) {
    std::size_t at = 0;
    for (std::uint32_t i = 0; i < entries; ++i) {
        if (at + kCentralBytes > cd.size() || Get(cd, at, 4) != kCentralSignature)
            return false;
        const std::size_t next = at + kCentralBytes + Get(cd, at + 28, 2) + Get(cd, at + 30, 2) + Get(cd, at + 32, 2);
        if (next > cd.size() || !f(at))
            return false;
        at = next;
    }
    return at == cd.size();
}

// Cuts the pieces of a volume plan as bytes are added.
class Planner {
public:
    explicit Planner(std::uint64_t volumeBytes) : volumeBytes_(volumeBytes) {}
    std::uint64_t Position() const { return used_; }
    std::size_t Volume() const { return plan_.size() - 1; }
    // Starts a new volume unless count bytes fit whole in this one.
    void KeepWhole(std::uint64_t count) {
        if (plan_.empty() || used_ + count > volumeBytes_)
            Next();
    }
    void Add(std::uint64_t from, std::uint64_t count) {
        while (count > 0) {
            if (plan_.empty() || used_ == volumeBytes_)
                Next();
            const std::uint64_t take = std::min(count, volumeBytes_ - used_);
            plan_.back().push_back(VolumePiece{from, take, {}});
            used_ += take;
            from += take;
            count -= take;
        }
    }
    void AddLiteral(std::string bytes) {
        used_ += bytes.size();
        plan_.back().push_back(VolumePiece{0, bytes.size(), std::move(bytes)});
    }
    VolumePlan Take() { return std::move(plan_); }

private:
    void Next() {
        plan_.emplace_back();
        used_ = 0;
    }
    std::uint64_t volumeBytes_;
    std::uint64_t used_ = 0;
    VolumePlan plan_;
};

} // namespace

VolumePlan SliceVolumes(std::uint64_t size, std::uint64_t volumeBytes) {
    Planner planner(volumeBytes);
    planner.KeepWhole(0);
    planner.Add(0, size);
    return planner.Take();
}

PlanStatus PlanVolumes(const std::string& wholePath, std::uint64_t volumeBytes, VolumePlan& plan) {
    std::error_code ec;
    const std::uint64_t size = fs::file_size(wholePath, ec);
    if (ec)
        return PlanStatus::Damaged;
    if (size <= volumeBytes) {
        plan = SliceVolumes(size, volumeBytes);
        return PlanStatus::Ok;
    }
    std::ifstream in(wholePath, std::ios::binary);
    std::string end;
    const std::uint64_t endAt = FindEnd(in, size, end);
    if (endAt == std::string::npos)
        return PlanStatus::Damaged;
    const std::uint32_t entries = Get(end, 10, 2);
    const std::uint32_t cdSize = Get(end, 12, 4);
    const std::uint32_t cdAt = Get(end, 16, 4);
    std::string locator;
    if (entries == 0xffff || cdSize == 0xffffffff || cdAt == 0xffffffff ||
        (endAt >= 20 && ReadAt(in, endAt - 20, 4, locator) && Get(locator, 0, 4) == kZip64LocatorSignature))
        return PlanStatus::NotSplittable;
    std::string cd;
    if (Get(end, 4, 2) != 0 || Get(end, 6, 2) != 0 || Get(end, 8, 2) != entries ||
        std::uint64_t{cdAt} + cdSize != endAt || !ReadAt(in, cdAt, cdSize, cd))
        return PlanStatus::Damaged;

    // The members in the order of their local headers, each up to the next (its data and any data descriptor).
    std::map<std::uint64_t, std::vector<std::size_t>> members; // local header offset -> its directory entries
    bool zip64 = false;
    if (!ForEachEntry(cd, entries, [&](std::size_t at) {
            const std::uint32_t offset = Get(cd, at + 42, 4);
            zip64 = zip64 || offset == 0xffffffff || Get(cd, at + 20, 4) == 0xffffffff;
            members[offset].push_back(at);
            return Get(cd, at + 34, 2) == 0 && offset < cdAt;
        }))
        return zip64 ? PlanStatus::NotSplittable : PlanStatus::Damaged;
    if (zip64)
        return PlanStatus::NotSplittable;
    if (!members.empty() && members.begin()->first != 0)
        return PlanStatus::Damaged;

    Planner planner(volumeBytes);
    planner.KeepWhole(4);
    planner.AddLiteral(Signature());
    for (auto it = members.begin(); it != members.end(); ++it) {
        const std::uint64_t from = it->first;
        const std::uint64_t to = std::next(it) == members.end() ? cdAt : std::next(it)->first;
        std::string local;
        if (!ReadAt(in, from, kLocalBytes, local) || Get(local, 0, 4) != kLocalSignature)
            return PlanStatus::Damaged;
        const std::uint64_t header = kLocalBytes + Get(local, 26, 2) + Get(local, 28, 2);
        if (header > to - from)
            return PlanStatus::Damaged;
        if (header > volumeBytes)
            return PlanStatus::TooSmall;
        planner.KeepWhole(header);
        for (const std::size_t at : it->second) {
            Put(cd, at + 34, 2, planner.Volume());
            Put(cd, at + 42, 4, planner.Position());
        }
        planner.Add(from, to - from);
    }
    const std::uint64_t tail = cd.size() + end.size();
    if (tail > volumeBytes)
        return PlanStatus::TooSmall;
    planner.KeepWhole(tail);
    if (planner.Volume() >= 0xffff)
        return PlanStatus::NotSplittable;
    Put(end, 4, 2, planner.Volume());
    Put(end, 6, 2, planner.Volume());
    Put(end, 16, 4, planner.Position());
    planner.AddLiteral(cd + end);
    plan = planner.Take();
    return PlanStatus::Ok;
}

bool StartsSplit(const std::string& firstVolume) {
    std::ifstream in(firstVolume, std::ios::binary);
    std::string head;
    return ReadAt(in, 0, 4, head) && Get(head, 0, 4) == kSplitSignature;
}

bool JoinSplitVolumes(const std::vector<std::string>& volumes, const std::string& target, std::string& error) {
    // Where each volume starts in the joined archive (the split signature is left out).
    std::vector<std::int64_t> base;
    std::int64_t joinedSize = -4;
    std::error_code ec;
    {
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        for (std::size_t i = 0; i < volumes.size(); ++i) {
            std::ifstream in(volumes[i], std::ios::binary);
            const auto size = static_cast<std::int64_t>(fs::file_size(volumes[i], ec));
            if (!in || ec || (i == 0 && size < 4)) {
                error = "The volume " + volumes[i] + " cannot be read";
                return false;
            }
            base.push_back(joinedSize);
            joinedSize += size;
            if (i == 0)
                in.seekg(4);
            out << in.rdbuf();
        }
        out.close();
        if (!out || static_cast<std::int64_t>(fs::file_size(target, ec)) != joinedSize) {
            error = "The volumes cannot be joined";
            return false;
        }
    }
    error = "The directory of the archive is damaged";
    std::fstream joined(target, std::ios::binary | std::ios::in | std::ios::out);
    std::string end;
    const std::uint64_t endAt = FindEnd(joined, static_cast<std::uint64_t>(joinedSize), end);
    if (endAt == std::string::npos)
        return false;
    const std::uint32_t last = static_cast<std::uint32_t>(volumes.size() - 1);
    const std::uint32_t cdDisk = Get(end, 6, 2);
    const std::uint32_t entries = Get(end, 10, 2);
    const std::uint32_t cdSize = Get(end, 12, 4);
    if (Get(end, 4, 2) != last || cdDisk > last)
        return false;
    const std::int64_t cdAt = base[cdDisk] + Get(end, 16, 4);
    std::string cd;
    if (cdAt < 0 || static_cast<std::uint64_t>(cdAt) + cdSize > endAt || !ReadAt(joined, cdAt, cdSize, cd))
        return false;
    if (!ForEachEntry(cd, entries, [&](std::size_t at) {
            const std::uint32_t disk = Get(cd, at + 34, 2);
            if (disk > last)
                return false;
            const std::int64_t offset = base[disk] + Get(cd, at + 42, 4);
            if (offset < 0 || offset >= cdAt)
                return false;
            Put(cd, at + 34, 2, 0);
            Put(cd, at + 42, 4, static_cast<std::uint64_t>(offset));
            return true;
        }))
        return false;
    Put(end, 4, 2, 0);
    Put(end, 6, 2, 0);
    Put(end, 8, 2, entries);
    Put(end, 16, 4, static_cast<std::uint64_t>(cdAt));
    joined.clear();
    joined.seekp(cdAt);
    joined.write(cd.data(), static_cast<std::streamsize>(cd.size()));
    joined.seekp(static_cast<std::streamoff>(endAt));
    joined.write(end.data(), static_cast<std::streamsize>(end.size()));
    joined.close();
    if (!joined) {
        error = "The volumes cannot be joined";
        return false;
    }
    error.clear();
    return true;
}

} // namespace platform::zip
