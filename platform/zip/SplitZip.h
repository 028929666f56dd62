// The split layout of a zip archive cut into volumes, as ordinary zip tools write and read it: the first volume
// starts with the split signature, no local header is cut between two volumes, each central directory entry names
// the volume (0-based) of its member's local header and the offset within it, and the central directory with the
// end record lies whole in the last volume.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::zip {

// A run of bytes of a volume: bytes of the single archive (from, size), or bytes of its own (literal).
struct VolumePiece {
    std::uint64_t from = 0;
    std::uint64_t size = 0;
    std::string literal;
};
using VolumePlan = std::vector<std::vector<VolumePiece>>; // per volume, in order

enum class PlanStatus {
    Ok,
    NotSplittable, // zip64 records, or 65,535 entries or volumes or more: it is cut into byte slices instead
    TooSmall,      // a local header or the central directory does not fit in one volume
    Damaged,       // the archive cannot be read as a zip
};

// Plans the volumes of the single archive at wholePath, each at most volumeBytes long. One volume when the archive
// fits in one (the archive as it is); else the split layout.
PlanStatus PlanVolumes(const std::string& wholePath, std::uint64_t volumeBytes, VolumePlan& plan);

// Byte slices of the archive, joined in order they are the archive (the layout of backups written earlier).
VolumePlan SliceVolumes(std::uint64_t size, std::uint64_t volumeBytes);

// True when the file starts with the split signature.
bool StartsSplit(const std::string& firstVolume);

// Joins split volumes into one plain archive at target (offsets rewritten as for one file). False, with a reason,
// when a volume is short or the directory points outside the volumes.
[[nodiscard]] bool JoinSplitVolumes(const std::vector<std::string>& volumes, const std::string& target, std::string& error);

} // namespace platform::zip
