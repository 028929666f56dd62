// Archives as the program opens them: a saved form's or template's one member, a year archive's file, a backup
// restored (one volume, or two in the split layout: an input starting with 0xFF is cut into "in.z01" and "in.zip"
// where its next two bytes say). Checks, besides the sanitizers: a read that fails leaves nothing read; a restore that
// fails leaves the folder as it was; an unpacked file is the member's bytes; joined volumes are an archive or refused.
#include "platform/zip/FileArchive.h"
#include "platform/zip/SplitZip.h"
#include "platform/zip/ZipArchive.h"
#include "platform/zip/ZipVolumes.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}

const fs::path& Scratch() {
    static const fs::path folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        fs::path p = fs::path(tmp && *tmp ? tmp : "/tmp") / ("zip_fuzz." + std::to_string(getpid()));
        fs::create_directories(p);
        return p;
    }();
    return folder;
}

void Write(const fs::path& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path archive = Scratch() / "in.zip";
    const fs::path first = Scratch() / "in.z01";
    fs::remove(first);
    if (size > 3 && data[0] == 0xFF) {
        const std::size_t cut = std::min<std::size_t>(size - 3, std::size_t{data[1]} << 8 | data[2]);
        Write(first, data + 3, cut);
        Write(archive, data + 3 + cut, size - 3 - cut);
        const fs::path joined = Scratch() / "joined.zip";
        std::string error;
        if (platform::zip::JoinSplitVolumes({first.string(), archive.string()}, joined.string(), error))
            (void)platform::zip::ListMembers(joined.string());
        else
            Require(!error.empty(), "a refused join says why");
    } else {
        Write(archive, data, size);
    }
    for (const std::string& member : platform::zip::ListMembers(archive.string())) {
        std::string bytes;
        const auto read = platform::zip::ReadMember(archive.string(), member, "password", bytes, 1 << 20);
        if (!read) Require(bytes.empty(), "a failed read leaves nothing read");
        const fs::path target = Scratch() / "unpacked";
        fs::remove(target);
        const auto unpacked = platform::zip::UnpackFile(archive.string(), member, target.string());
        if (!unpacked) {
            Require(!fs::exists(target), "a failed unpack leaves no file");
        } else if (read) {
            std::ifstream in(target, std::ios::binary);
            const std::string bytesOut((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            Require(bytesOut == bytes, "the unpacked file is the member");
        }
    }
    const fs::path folder = Scratch() / "restored";
    fs::remove_all(folder);
    fs::create_directories(folder);
    if (!platform::zip::RestoreVolumes(archive.string(), folder.string()))
        Require(fs::is_empty(folder), "a failed restore writes nothing");
    return 0;
}
