#include "platform/zip/ZipVolumes.h"

#include <zip.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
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

std::string TempName(const fs::path& path) {
    return path.string() + ".part" + std::to_string(::getpid());
}

// Copies count bytes of in to a new file at target; false on any write error (errno kept for the caller).
bool WriteSlice(std::ifstream& in, const fs::path& target, std::uint64_t count) {
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    std::vector<char> buffer(1 << 16);
    while (count > 0) {
        const auto want = static_cast<std::streamsize>(std::min<std::uint64_t>(count, buffer.size()));
        in.read(buffer.data(), want);
        if (in.gcount() != want)
            return false;
        if (!out.write(buffer.data(), want))
            return false;
        count -= static_cast<std::uint64_t>(want);
    }
    out.close();
    return !out.fail();
}

void RemoveAll(const std::vector<fs::path>& paths) {
    std::error_code ec;
    for (const auto& p : paths)
        fs::remove(p, ec);
}

} // namespace

std::vector<std::string> VolumesOf(const std::string& archivePath) {
    std::vector<std::string> volumes;
    std::error_code ec;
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

    const fs::path parent = archive.parent_path().empty() ? fs::path(".") : archive.parent_path();
    if (!fs::is_directory(parent, ec) || ::access(parent.c_str(), W_OK) != 0)
        return Fail(PackStatus::CannotCreate, "Cannot create the archive " + archivePath);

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

    // Cut into volumes under temporary names, then give them their names: the ".zip" last.
    const std::uint64_t size = fs::file_size(whole, ec);
    const int count = static_cast<int>(size == 0 ? 1 : 1 + (size - 1) / volumeBytes);
    std::vector<fs::path> temps;
    std::vector<fs::path> finals;
    if (count == 1) {
        temps.push_back(whole);
        finals.push_back(archive);
    } else {
        std::ifstream in(whole, std::ios::binary);
        for (int n = 1; n <= count; ++n) {
            const fs::path final = n == count ? archive : VolumePath(archive, n);
            const fs::path temp = TempName(final) + "v";
            const std::uint64_t part = n == count ? size - volumeBytes * (count - 1) : volumeBytes;
            errno = 0;
            if (!in || !WriteSlice(in, temp, part)) {
                const bool full = errno == ENOSPC;
                temps.push_back(temp);
                RemoveAll(temps);
                fs::remove(whole, ec);
                return Fail(full ? PackStatus::DiskFull : PackStatus::CannotCreate,
                            "Cannot write the volume " + final.string());
            }
            temps.push_back(temp);
            finals.push_back(final);
        }
        fs::remove(whole, ec);
    }
    // Volumes of an earlier, longer archive of the same name would be joined to this one: they go.
    for (int n = count; fs::exists(VolumePath(archive, n), ec); ++n)
        fs::remove(VolumePath(archive, n), ec);
    PackResult result;
    for (std::size_t i = 0; i < temps.size(); ++i) {
        fs::rename(temps[i], finals[i], ec);
        if (ec) {
            RemoveAll(temps);
            return Fail(PackStatus::CannotCreate, "Cannot name the volume " + finals[i].string());
        }
        result.volumes.push_back(finals[i].string());
    }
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
    {
        std::ofstream out(joined, std::ios::binary | std::ios::trunc);
        for (const auto& v : volumes) {
            std::ifstream in(v, std::ios::binary);
            out << in.rdbuf();
        }
        if (!out)
            return Fail(PackStatus::CannotCreate, "Cannot join the volumes of " + archivePath);
    }
    int code = 0;
    zip_t* z = zip_open(joined.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!z) {
        fs::remove(joined, ec);
        return Fail(PackStatus::Failed, "The archive " + archivePath + " is damaged or incomplete");
    }
    PackResult result;
    result.status = PackStatus::Ok;
    const zip_int64_t entries = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < entries && result; ++i) {
        const std::string name = fs::path(zip_get_name(z, i, 0)).filename().string(); // never outside folder
        zip_file_t* file = zip_fopen_index(z, i, 0);
        const fs::path target = fs::path(folder) / name;
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        std::vector<char> buffer(1 << 16);
        zip_int64_t got = 0;
        while (file && (got = zip_fread(file, buffer.data(), buffer.size())) > 0)
            out.write(buffer.data(), got);
        if (!file || got < 0 || !out)
            result = Fail(PackStatus::Failed, "Cannot restore " + name + " from " + archivePath);
        else if (restored)
            restored->push_back(target.string());
        if (file)
            zip_fclose(file);
    }
    zip_discard(z);
    fs::remove(joined, ec);
    return result;
}

} // namespace platform::zip
