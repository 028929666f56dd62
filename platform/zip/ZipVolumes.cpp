#include "platform/zip/ZipVolumes.h"

#include "platform/os/ReplacingFile.h"
#include "platform/zip/SplitZip.h"

#include <zip.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <set>

namespace platform::zip {
namespace {

namespace fs = std::filesystem;

PackResult Fail(PackStatus status, std::string text) {
    PackResult result;
    result.status = status;
    result.error = std::move(text);
    return result;
}

// "name.z01" .. for volume n (1-based) of the archive "name.zip".
fs::path VolumePath(const fs::path& archive, int n) {
    fs::path volume = archive;
    char ext[16];
    std::snprintf(ext, sizeof ext, ".z%02d", n);
    volume.replace_extension(ext);
    return volume;
}

// The name before ".part<pid>" of the working file of the archive at path: the archive's own name, or where that
// leaves no room under the folder's longest name for ".part", the largest process id and the zip library's own
// temporary name beside it (seven bytes more), the name cut short, never inside a character. It depends on no
// process id, so that a later run knows a killed run's working file by it.
std::string WorkingStem(const fs::path& path) {
    return platform::os::NameLeavingRoom(path.string(), 5 + std::numeric_limits<pid_t>::digits10 + 1 + 7);
}

std::string TempName(const fs::path& path) {
    return (path.parent_path() / (WorkingStem(path) + ".part" + std::to_string(::getpid()))).string();
}

// Writes the pieces of a volume (bytes of the archive in, or bytes of their own) to a new file at target; false on
// any write error (errno kept for the caller).
bool WriteVolume(std::ifstream& in, const fs::path& target, const std::vector<VolumePiece>& pieces) {
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    std::vector<char> buffer(1 << 16);
    for (const auto& piece : pieces) {
        if (!piece.literal.empty()) {
            if (!out.write(piece.literal.data(), static_cast<std::streamsize>(piece.literal.size())))
                return false;
            continue;
        }
        in.clear();
        if (!in.seekg(static_cast<std::streamoff>(piece.from)))
            return false;
        for (std::uint64_t count = piece.size; count > 0;) {
            const auto want = static_cast<std::streamsize>(std::min<std::uint64_t>(count, buffer.size()));
            in.read(buffer.data(), want);
            if (in.gcount() != want)
                return false;
            if (!out.write(buffer.data(), want))
                return false;
            count -= static_cast<std::uint64_t>(want);
        }
    }
    out.close();
    return !out.fail();
}

void RemoveAll(const std::vector<fs::path>& paths) {
    std::error_code ec;
    for (const auto& p : paths)
        fs::remove(p, ec);
}

// The switch from an earlier archive to a new one of the same name. The new volumes are written complete as
// "<volume>.new" beside the old ones; the journal "<name>.zip.switch" (holding the old set's volume count) is
// written; every old volume gets a second name "<volume>.prev" (a hard link, or a copy where the disk has none);
// then the new volumes take their names, the volumes of a longer old set that the new one has not go, and the
// ".zip" takes its name last. A failure while they do puts the old set back; a run
// killed meanwhile is finished at the next use of the archive: forward when every new volume has its name, else
// back to the old set. So at every moment one whole archive is there or can be recovered.
fs::path NewName(const fs::path& volume) {
    return volume.string() + ".new";
}
fs::path PrevName(const fs::path& volume) {
    return volume.string() + ".prev";
}
fs::path JournalOf(const fs::path& archive) {
    return archive.string() + ".switch";
}

// Writes data to path and forces it to the disk.
bool WriteDurably(const fs::path& path, const std::string& data) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size()) && ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

void SyncFile(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

fs::path FolderOf(const fs::path& archive) {
    return archive.parent_path().empty() ? fs::path(".") : archive.parent_path();
}

// The volume names of the archive: "name.z01", "name.z02", ... and "name.zip".
bool IsVolumeOf(const fs::path& archive, const std::string& file) {
    const std::string stem = archive.stem().string() + ".z";
    if (file == archive.filename().string())
        return true;
    if (file.size() < stem.size() + 2 || file.compare(0, stem.size(), stem) != 0)
        return false;
    return std::all_of(file.begin() + static_cast<std::ptrdiff_t>(stem.size()), file.end(),
                       [](unsigned char c) { return std::isdigit(c) != 0; });
}

// The volumes that an earlier switch left with the suffix given, as (volume, file with the suffix) pairs.
std::vector<std::pair<fs::path, fs::path>> Leftovers(const fs::path& archive, const std::string& suffix) {
    std::vector<std::pair<fs::path, fs::path>> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(FolderOf(archive), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
            IsVolumeOf(archive, name.substr(0, name.size() - suffix.size())))
            found.emplace_back(FolderOf(archive) / name.substr(0, name.size() - suffix.size()), entry.path());
    }
    return found;
}

// Puts the old set back: every "<volume>.prev" takes its name again, and the volumes the old set did not have go.
void RollBack(const fs::path& archive, int oldCount) {
    std::error_code ec;
    for (const auto& [volume, prev] : Leftovers(archive, ".prev")) {
        fs::rename(prev, volume, ec);
        fs::remove(prev, ec); // a rename between two names of one file leaves both
    }
    if (oldCount == 0)
        fs::remove(archive, ec);
    for (int n = std::max(oldCount, 1); fs::exists(VolumePath(archive, n), ec); ++n)
        fs::remove(VolumePath(archive, n), ec);
}

// Finishes or undoes a switch that a killed run left, and removes the half-written files of killed runs.
void Recover(const fs::path& archive) {
    std::error_code ec;
    const fs::path journal = JournalOf(archive);
    if (fs::exists(journal, ec)) {
        std::ifstream in(journal);
        int oldCount = 0;
        in >> oldCount;
        if (!Leftovers(archive, ".new").empty())
            RollBack(archive, oldCount);
        fs::remove(journal, ec);
    }
    for (const char* suffix : {".new", ".prev"})
        for (const auto& [volume, file] : Leftovers(archive, suffix))
            fs::remove(file, ec);
    for (const auto& entry : fs::directory_iterator(FolderOf(archive), ec)) {
        const std::string name = entry.path().filename().string();
        const auto part = name.rfind(".part");
        if (part != std::string::npos &&
            (IsVolumeOf(archive, name.substr(0, part)) || name.compare(0, part, WorkingStem(archive)) == 0))
            fs::remove(entry.path(), ec);
    }
}

std::atomic<int> gStopStep{0};

// True when a test's stop hits this step of a switch.
bool StopNow() {
    int step = gStopStep.load();
    while (step > 0) {
        if (gStopStep.compare_exchange_weak(step, step - 1))
            return step == 1;
    }
    return false;
}

// Gives the complete new volumes (written as "<volume>.new") their names in place of the old set. False, with
// the old set as it was, when that cannot be done.
bool Switch(const fs::path& archive, const std::vector<fs::path>& finals) {
    std::error_code ec;
    std::vector<std::string> old;
    for (int n = 1; fs::exists(VolumePath(archive, n), ec); ++n)
        old.push_back(VolumePath(archive, n).string());
    if (fs::exists(archive, ec))
        old.push_back(archive.string());
    const fs::path folder = FolderOf(archive);
    SyncFile(folder);
    if (!WriteDurably(JournalOf(archive), std::to_string(old.size()) + "\n"))
        return false;
    const auto undo = [&] {
        RollBack(archive, static_cast<int>(old.size()));
        for (const auto& final : finals)
            fs::remove(NewName(final), ec);
        fs::remove(JournalOf(archive), ec);
        SyncFile(folder);
        return false;
    };
    for (const auto& volume : old) {
        if (StopNow())
            return false;
        if (::link(volume.c_str(), PrevName(volume).c_str()) != 0 &&
            !fs::copy_file(volume, PrevName(volume), fs::copy_options::overwrite_existing, ec))
            return undo();
    }
    SyncFile(folder);
    // Every volume but the ".zip", which takes its name last.
    for (std::size_t i = 0; i + 1 < finals.size(); ++i) {
        if (StopNow())
            return false;
        fs::rename(NewName(finals[i]), finals[i], ec);
        if (ec)
            return undo();
    }
    // Volumes of an earlier, longer archive would be joined to this one: they go before the ".zip" takes its name.
    // Until then a killed run is undone (each of them has its second name); after it the new set is whole.
    for (int n = static_cast<int>(finals.size()); fs::exists(VolumePath(archive, n), ec); ++n) {
        if (StopNow())
            return false;
        if (!fs::remove(VolumePath(archive, n), ec))
            return undo();
    }
    SyncFile(folder);
    if (StopNow())
        return false;
    fs::rename(NewName(finals.back()), finals.back(), ec);
    if (ec)
        return undo();
    SyncFile(folder);
    if (StopNow())
        return false;
    fs::remove(JournalOf(archive), ec);
    for (const auto& volume : old)
        fs::remove(PrevName(volume), ec);
    return true;
}

} // namespace

void InjectSwitchStop(int step) { gStopStep.store(step < 0 ? 0 : step); }

std::vector<std::string> VolumesOf(const std::string& archivePath) {
    std::vector<std::string> volumes;
    std::error_code ec;
    if (fs::exists(JournalOf(archivePath), ec))
        Recover(archivePath);
    if (!fs::exists(archivePath, ec))
        return volumes;
    for (int n = 1; fs::exists(VolumePath(archivePath, n), ec); ++n)
        volumes.push_back(VolumePath(archivePath, n).string());
    volumes.push_back(archivePath);
    return volumes;
}

PackResult PackFilesInVolumes(const std::string& archivePath, const std::vector<std::string>& files,
                              std::uint64_t volumeBytes) {
    if (volumeBytes == 0)
        return Fail(PackStatus::Failed, "The volume size of an archive cannot be 0");
    const fs::path archive(archivePath);
    std::error_code ec;
    std::set<std::string> names;
    for (const auto& file : files) {
        if (!fs::is_regular_file(file, ec))
            return Fail(PackStatus::FileMissing, "The file " + file + " was not found");
        if (::access(file.c_str(), R_OK) != 0)
            return Fail(PackStatus::FileInUse, "The file " + file + " cannot be read");
        if (!names.insert(fs::path(file).filename().string()).second)
            return Fail(PackStatus::Failed, "Two files named " + fs::path(file).filename().string());
    }

    const fs::path parent = FolderOf(archive);
    if (!fs::is_directory(parent, ec) || ::access(parent.c_str(), W_OK) != 0)
        return Fail(PackStatus::CannotCreate, "Cannot create the archive " + archivePath);
    Recover(archive);

    // The whole archive first, under a temporary name.
    const std::string whole = TempName(archive);
    int code = 0;
    zip_t* z = zip_open(whole.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!z) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        PackResult r = Fail(PackStatus::CannotCreate,
                            "Cannot create the archive " + archivePath + ": " + zip_error_strerror(&error));
        zip_error_fini(&error);
        return r;
    }
    for (const auto& file : files) {
        zip_source_t* source = zip_source_file(z, file.c_str(), 0, -1);
        if (!source || zip_file_add(z, fs::path(file).filename().c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
            if (source)
                zip_source_free(source);
            PackResult r = Fail(PackStatus::Failed, "Cannot add " + file + ": " + zip_strerror(z));
            zip_discard(z);
            return r;
        }
    }
    if (zip_close(z) != 0) {
        zip_error_t* error = zip_get_error(z);
        const bool full = zip_error_code_system(error) == ENOSPC;
        PackResult r = Fail(full ? PackStatus::DiskFull : PackStatus::Failed,
                            "Cannot write the archive " + archivePath + ": " + zip_error_strerror(error));
        zip_discard(z);
        fs::remove(whole, ec);
        return r;
    }

    // Cut into volumes written complete beside the old ones, then switch to them. The volumes have the split
    // layout that ordinary zip tools read; an archive with zip64 records (a member past 4 GB) or of 65,535 members
    // or more is cut into byte slices as backups were before, which a restore here still joins.
    VolumePlan plan;
    switch (PlanVolumes(whole, volumeBytes, plan)) {
    case PlanStatus::Ok:
        break;
    case PlanStatus::NotSplittable:
        plan = SliceVolumes(fs::file_size(whole, ec), volumeBytes);
        break;
    case PlanStatus::TooSmall:
    case PlanStatus::Damaged:
        fs::remove(whole, ec);
        return Fail(PackStatus::Failed, "Cannot cut the archive " + archivePath + " into volumes of " +
                                            std::to_string(volumeBytes) + " bytes");
    }
    const int count = static_cast<int>(plan.size());
    std::vector<fs::path> finals;
    std::vector<fs::path> written;
    {
        std::ifstream in(whole, std::ios::binary);
        for (int n = 1; n <= count; ++n) {
            const fs::path final = n == count ? archive : VolumePath(archive, n);
            errno = 0;
            written.push_back(NewName(final));
            if (!in || !WriteVolume(in, NewName(final), plan[static_cast<std::size_t>(n - 1)])) {
                const bool full = errno == ENOSPC;
                RemoveAll(written);
                fs::remove(whole, ec);
                return Fail(full ? PackStatus::DiskFull : PackStatus::CannotCreate,
                            "Cannot write the volume " + final.string());
            }
            SyncFile(NewName(final));
            finals.push_back(final);
        }
    }
    fs::remove(whole, ec);
    if (!Switch(archive, finals))
        return Fail(PackStatus::CannotCreate, "Cannot replace the earlier archive " + archivePath);
    PackResult result;
    for (const auto& final : finals)
        result.volumes.push_back(final.string());
    result.status = PackStatus::Ok;
    return result;
}

PackResult RestoreVolumes(const std::string& archivePath, const std::string& folder,
                          std::vector<std::string>* restored) {
    const std::vector<std::string> volumes = VolumesOf(archivePath);
    if (volumes.empty())
        return Fail(PackStatus::FileMissing, "The archive " + archivePath + " was not found");
    std::error_code ec;
    fs::create_directories(folder, ec);
    const std::string joined = TempName(fs::path(folder) / "joined.zip");
    if (StartsSplit(volumes.front())) {
        std::string error;
        if (!JoinSplitVolumes(volumes, joined, error)) {
            fs::remove(joined, ec);
            return Fail(PackStatus::Failed, "The archive " + archivePath + " is damaged or incomplete: " + error);
        }
    } else { // byte slices of one archive, as backups were written before
        std::ofstream out(joined, std::ios::binary | std::ios::trunc);
        for (const auto& v : volumes) {
            std::ifstream in(v, std::ios::binary);
            out << in.rdbuf();
        }
        if (!out) {
            out.close();
            fs::remove(joined, ec);
            return Fail(PackStatus::CannotCreate, "Cannot join the volumes of " + archivePath);
        }
    }
    int code = 0;
    zip_t* z = zip_open(joined.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!z) {
        fs::remove(joined, ec);
        return Fail(PackStatus::Failed, "The archive " + archivePath + " is damaged or incomplete");
    }
    const auto refuse = [&](PackStatus status, const std::string& why) {
        zip_discard(z);
        fs::remove(joined, ec);
        return Fail(status, why);
    };
    const std::string damaged = "The archive " + archivePath + " is damaged or incomplete";
    // The members are checked before anything is written: each is restored under its own file name into the
    // folder (a member named "..", "." or a folder has none, and two members of one name would overwrite each
    // other; a backup holds neither), and what they declare must fit on the disk, so that an archive that
    // unpacks to far more than it holds is refused rather than left to fill the disk.
    struct Member {
        zip_int64_t index = 0;
        std::string name;
        zip_uint64_t size = 0;
    };
    std::vector<Member> members;
    std::set<std::string> names;
    zip_uint64_t declared = 0;
    const zip_int64_t entries = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < entries; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !st.name || !(st.valid & ZIP_STAT_SIZE))
            return refuse(PackStatus::Failed, damaged);
        const std::string name = fs::path(st.name).filename().string();
        if (name.empty() || name == "." || name == ".." || !names.insert(name).second)
            return refuse(PackStatus::Failed, damaged);
        if (st.size > std::numeric_limits<zip_uint64_t>::max() - declared)
            return refuse(PackStatus::Failed, damaged);
        declared += st.size;
        members.push_back({i, name, st.size});
    }
    const fs::space_info space = fs::space(folder, ec);
    if (!ec && declared > space.available)
        return refuse(PackStatus::DiskFull, "The files of " + archivePath + " do not fit on the disk of " + folder);
    // Every member is read whole into a file beside its target first; only when all of them are does any
    // replace the file of its name, so a damaged member or a full disk leaves every old file as it was.
    PackResult result;
    result.status = PackStatus::Ok;
    std::vector<std::unique_ptr<platform::os::ReplacingFile>> files;
    std::vector<char> buffer(1 << 16);
    for (const Member& m : members) {
        const fs::path target = fs::path(folder) / m.name;
        auto out = std::make_unique<platform::os::ReplacingFile>(target.string());
        zip_file_t* file = zip_fopen_index(z, static_cast<zip_uint64_t>(m.index), 0);
        zip_int64_t got = 0;
        zip_uint64_t total = 0;
        bool written = out->Ok();
        while (written && file && (got = zip_fread(file, buffer.data(), buffer.size())) > 0) {
            total += static_cast<zip_uint64_t>(got);
            written = total <= m.size && out->Write(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
        }
        const bool whole = file && got == 0 && written && total == m.size;
        if (file)
            zip_fclose(file);
        if (!whole || !out->Close()) {
            result = Fail(out->Error() == ENOSPC ? PackStatus::DiskFull : PackStatus::Failed,
                          "Cannot restore " + m.name + " from " + archivePath);
            break;
        }
        files.push_back(std::move(out));
    }
    zip_discard(z);
    fs::remove(joined, ec);
    if (!result)
        return result;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const fs::path target = fs::path(folder) / members[i].name;
        if (!files[i]->Commit())
            return Fail(PackStatus::Failed, "Cannot restore " + members[i].name + " from " + archivePath + ": " +
                                                files[i]->ErrorText());
        if (restored)
            restored->push_back(target.string());
    }
    return result;
}

} // namespace platform::zip
