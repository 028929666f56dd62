// Backup archives: a list of files packed into one zip archive that is cut into volumes of at most a fixed size
// ("name.z01", "name.z02", ... and last "name.zip"; one volume alone is just "name.zip") in the split layout that
// ordinary zip tools read, and its restore.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::zip {

// The size of a volume of a backup archive: a 1.44 MB diskette.
inline constexpr std::uint64_t kBackupVolumeBytes = 1457664;

enum class PackStatus {
    Ok,
    CannotCreate,  // the archive (or a volume) cannot be written where it was asked for
    DiskFull,      // the disk filled up while writing
    FileInUse,     // a listed file exists but cannot be read
    FileMissing,   // a listed file does not exist
    Failed,        // any other failure of the zip library
};

struct PackResult {
    PackStatus status = PackStatus::Failed;
    std::string error;                // worded for a log or an error box
    std::vector<std::string> volumes; // the written volumes, in order (the ".zip" last)
    explicit operator bool() const { return status == PackStatus::Ok; }
};

// Packs the files (full paths; blanks and any other character allowed) under their file names into the archive
// at archivePath, cut into volumes of volumeBytes. Earlier volumes of the same archive are replaced only when the
// new archive is complete; on any failure they stay as they were and nothing half-written is left.
PackResult PackFilesInVolumes(const std::string& archivePath, const std::vector<std::string>& files,
                              std::uint64_t volumeBytes = kBackupVolumeBytes);

// The volumes of the archive at archivePath as they lie on disk, in order (empty when there is no ".zip").
std::vector<std::string> VolumesOf(const std::string& archivePath);

// Joins the volumes of the archive (split volumes, or the byte slices that backups were written as before) and
// writes each member into folder under its name; restored receives the written paths. Fails cleanly when a volume is
// missing or the archive is damaged.
PackResult RestoreVolumes(const std::string& archivePath, const std::string& folder,
                          std::vector<std::string>* restored = nullptr);

// For tests: the next replacement of an earlier archive stops before its step-th file operation (1 = the first),
// leaving the files as a run killed there would; 0 turns the stop off.
void InjectSwitchStop(int step);

} // namespace platform::zip
