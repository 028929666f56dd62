// Tests of backup archives cut into volumes: files whose paths hold blanks restore byte for byte, a second backup
// replaces the first whole, and every failure leaves the earlier archive as it was.
#include "platform/zip/ZipVolumes.h"
#include "platform/os/ReplacingFile.h"
#include "testsupport/TestFiles.h"

#include <zip.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using namespace platform::zip;

namespace {

using testsupport::ReadAll;

// Bytes that do not compress, so that the archive needs several volumes.
std::string Noise(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string data(size, '\0');
    for (auto& c : data) c = static_cast<char>(random());
    return data;
}

class ZipVolumesTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("dv zip " + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "Fleet Data");
        fs::create_directories(folder_ / "Backups");
        Write("Fleet Data/DERVAPP.DB", Noise(20000, 1));
        Write("Fleet Data/Archive 2023 Q4.db", Noise(9000, 2));
        Write("Fleet Data/Archive 2024 Q1.db", std::string(30000, 'x') + Noise(100, 3));
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string Write(const std::string& name, const std::string& data) {
        std::ofstream(folder_ / name, std::ios::binary) << data;
        return (folder_ / name).string();
    }
    std::vector<std::string> Files() const {
        return {(folder_ / "Fleet Data/DERVAPP.DB").string(), (folder_ / "Fleet Data/Archive 2023 Q4.db").string(),
                (folder_ / "Fleet Data/Archive 2024 Q1.db").string()};
    }
    std::string Archive() const { return (folder_ / "Backups" / "my backup.zip").string(); }

    fs::path folder_;
};

TEST_F(ZipVolumesTest, DatabaseAndArchivesWithBlanksRestoreByteForByteFromTheirVolumes) {
    const PackResult packed = PackFilesInVolumes(Archive(), Files(), 8192);
    ASSERT_TRUE(packed) << packed.error;
    ASSERT_GE(packed.volumes.size(), 4u);
    EXPECT_EQ(packed.volumes.back(), Archive());
    EXPECT_EQ(fs::path(packed.volumes.front()).filename(), "my backup.z01");
    EXPECT_EQ(VolumesOf(Archive()), packed.volumes);
    for (std::size_t i = 0; i + 1 < packed.volumes.size(); ++i)
        EXPECT_EQ(fs::file_size(packed.volumes[i]), 8192u);

    std::vector<std::string> restored;
    const PackResult back = RestoreVolumes(Archive(), (folder_ / "Restored here").string(), &restored);
    ASSERT_TRUE(back) << back.error;
    ASSERT_EQ(restored.size(), 3u);
    for (const auto& file : Files())
        EXPECT_EQ(ReadAll(folder_ / "Restored here" / fs::path(file).filename()), ReadAll(file)) << file;
}

TEST_F(ZipVolumesTest, ARestoreThatCannotWriteAFileKeepsTheFileThatWasThere) {
    ASSERT_TRUE(PackFilesInVolumes(Archive(), Files(), 8192));
    const fs::path into = folder_ / "Fleet Data";
    const std::string before = ReadAll(into / "DERVAPP.DB");
    Write("Fleet Data/DERVAPP.DB", "the database as it is now");
    platform::os::InjectReplacingFileFault(1); // the disk is full at the first restored file's first write
    const PackResult back = RestoreVolumes(Archive(), into.string());
    platform::os::InjectReplacingFileFault(0);
    EXPECT_FALSE(back);
    EXPECT_NE(back.error.find("Cannot restore"), std::string::npos) << back.error;
    EXPECT_EQ(ReadAll(into / "DERVAPP.DB"), "the database as it is now");
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(into)) ++files;
    EXPECT_EQ(files, 3u) << "no temporary file is left beside the database";
    ASSERT_TRUE(RestoreVolumes(Archive(), into.string()));
    EXPECT_EQ(ReadAll(into / "DERVAPP.DB"), before);
}

TEST_F(ZipVolumesTest, ASmallerBackupReplacesEveryVolumeOfTheEarlierOne) {
    ASSERT_TRUE(PackFilesInVolumes(Archive(), Files(), 8192));
    const PackResult second = PackFilesInVolumes(Archive(), {Files()[2]}, 1 << 20);
    ASSERT_TRUE(second) << second.error;
    EXPECT_EQ(second.volumes, std::vector<std::string>{Archive()});
    EXPECT_EQ(VolumesOf(Archive()), second.volumes); // no stale ".z01" is joined to it
    std::vector<std::string> restored;
    ASSERT_TRUE(RestoreVolumes(Archive(), (folder_ / "r").string(), &restored));
    ASSERT_EQ(restored.size(), 1u);
    EXPECT_EQ(ReadAll(restored[0]), ReadAll(Files()[2]));
}

TEST_F(ZipVolumesTest, EachFailureIsReportedAndKeepsTheEarlierArchive) {
    ASSERT_TRUE(PackFilesInVolumes(Archive(), Files(), 8192));
    const auto before = VolumesOf(Archive());
    const std::string firstBytes = ReadAll(Archive());

    struct Case {
        std::string name;
        std::string archive;
        std::vector<std::string> files;
        PackStatus status;
    };
    const std::vector<Case> cases = {
        {"missing file", Archive(), {Files()[0], (folder_ / "Fleet Data/gone.db").string()}, PackStatus::FileMissing},
        {"folder for a file", Archive(), {(folder_ / "Fleet Data").string()}, PackStatus::FileMissing},
        {"no such folder", (folder_ / "nowhere" / "b.zip").string(), Files(), PackStatus::CannotCreate},
    };
    for (const auto& c : cases) {
        const PackResult r = PackFilesInVolumes(c.archive, c.files, 8192);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_FALSE(r.error.empty()) << c.name;
    }
    if (::geteuid() != 0) { // a file that cannot be read (in use)
        fs::permissions(Files()[1], fs::perms::none);
        EXPECT_EQ(PackFilesInVolumes(Archive(), Files(), 8192).status, PackStatus::FileInUse);
        fs::permissions(Files()[1], fs::perms::owner_all);
    }
    EXPECT_EQ(VolumesOf(Archive()), before);
    EXPECT_EQ(ReadAll(Archive()), firstBytes);
    for (const auto& entry : fs::directory_iterator(folder_ / "Backups"))
        EXPECT_EQ(entry.path().string().find(".part"), std::string::npos) << entry.path();
}

TEST_F(ZipVolumesTest, RestoreWithAMissingVolumeFails) {
    const PackResult packed = PackFilesInVolumes(Archive(), Files(), 8192);
    ASSERT_TRUE(packed);
    fs::remove(packed.volumes[1]); // the later volumes are no longer found after a gap
    EXPECT_FALSE(RestoreVolumes(Archive(), (folder_ / "r").string()));
    EXPECT_FALSE(RestoreVolumes((folder_ / "none.zip").string(), (folder_ / "r").string()));
}

} // namespace

namespace {

// The restored files of the archive, name -> bytes; empty when it cannot be restored.
std::map<std::string, std::string> Restored(const std::string& archive, const fs::path& into) {
    fs::remove_all(into);
    std::vector<std::string> paths;
    std::map<std::string, std::string> out;
    if (!RestoreVolumes(archive, into.string(), &paths))
        return out;
    for (const auto& p : paths) out[fs::path(p).filename().string()] = ReadAll(p);
    return out;
}

class ZipSwitchTest : public ZipVolumesTest {
protected:
    // An earlier backup of one volume, and the bytes it restores to.
    void SetUp() override {
        ZipVolumesTest::SetUp();
        old_ = Write("Fleet Data/old.db", "the earlier backup");
        ASSERT_TRUE(PackFilesInVolumes(Archive(), {old_}, 8192));
        oldFiles_ = Restored(Archive(), folder_ / "check");
        ASSERT_EQ(oldFiles_.size(), 1u);
    }
    std::string Volume(int n) const {
        char ext[8];
        std::snprintf(ext, sizeof ext, ".z%02d", n);
        return (folder_ / "Backups" / ("my backup" + std::string(ext))).string();
    }
    std::string old_;
    std::map<std::string, std::string> oldFiles_;
};

TEST_F(ZipSwitchTest, AVolumeThatCannotTakeItsNameLeavesTheEarlierBackupWhole) {
    // A folder where the new backup's second volume must go: the switch fails half-way.
    fs::create_directories(fs::path(Volume(2)) / "in the way");
    const PackResult r = PackFilesInVolumes(Archive(), Files(), 8192);
    EXPECT_EQ(r.status, PackStatus::CannotCreate);
    fs::remove_all(Volume(2));
    EXPECT_FALSE(fs::exists(Volume(1))); // the new first volume went again
    EXPECT_EQ(Restored(Archive(), folder_ / "check"), oldFiles_);
    for (const auto& entry : fs::directory_iterator(folder_ / "Backups"))
        EXPECT_EQ(entry.path().filename().string(), "my backup.zip");
}

TEST_F(ZipSwitchTest, ARunKilledDuringTheSwitchIsUndoneOrFinishedAtTheNextUse) {
    const fs::path saved = folder_ / "saved";
    fs::create_directories(saved);
    ASSERT_TRUE(PackFilesInVolumes((saved / "my backup.zip").string(), Files(), 8192));
    const auto newFiles = Restored((saved / "my backup.zip").string(), folder_ / "check");
    const auto newVolumes = VolumesOf((saved / "my backup.zip").string());
    ASSERT_GE(newVolumes.size(), 3u);
    const auto lay = [&](std::size_t renamed) { // the new set written, the journal and the old set's second names
        fs::copy_file(Archive(), Archive() + ".prev", fs::copy_options::overwrite_existing);
        std::ofstream(Archive() + ".switch") << "1\n";
        for (std::size_t i = 0; i < newVolumes.size(); ++i) {
            const fs::path target = fs::path(folder_ / "Backups") / fs::path(newVolumes[i]).filename();
            fs::copy_file(newVolumes[i], i < renamed ? target : fs::path(target.string() + ".new"),
                          fs::copy_options::overwrite_existing);
        }
    };
    struct Case {
        std::size_t renamed; // volumes that had their names when the run was killed
        bool finished;
    };
    for (const Case c : {Case{1, false}, Case{0, false}, Case{newVolumes.size(), true}}) {
        SCOPED_TRACE(c.renamed);
        lay(c.renamed);
        EXPECT_EQ(Restored(Archive(), folder_ / "check"), c.finished ? newFiles : oldFiles_);
        for (const auto& entry : fs::directory_iterator(folder_ / "Backups")) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name.find(".new") == std::string::npos && name.find(".prev") == std::string::npos &&
                        name.find(".switch") == std::string::npos)
                << name;
        }
        ASSERT_TRUE(PackFilesInVolumes(Archive(), {old_}, 8192)); // back to the earlier backup for the next case
    }
}

// A shorter backup in place of a longer one, the run killed before each file operation of the switch in turn: the
// next use finds one whole backup, the earlier or the new, never the new ".zip" joined to the earlier volumes.
TEST_F(ZipSwitchTest, AShorterBackupKilledAtAnyStepOfTheSwitchLeavesOneWholeBackup) {
    const auto longer = [&] {
        const PackResult r = PackFilesInVolumes(Archive(), Files(), 8192);
        return r && r.volumes.size() >= 4;
    };
    ASSERT_TRUE(longer());
    const auto longFiles = Restored(Archive(), folder_ / "check");
    ASSERT_EQ(longFiles.size(), 3u);
    bool finished = false;
    for (int step = 1; step < 100 && !finished; ++step) {
        SCOPED_TRACE(step);
        InjectSwitchStop(step);
        finished = static_cast<bool>(PackFilesInVolumes(Archive(), {old_}, 8192));
        InjectSwitchStop(0);
        const auto found = Restored(Archive(), folder_ / "check");
        EXPECT_TRUE(found == longFiles || found == oldFiles_) << found.size() << " file(s) restored";
        if (finished) {
            EXPECT_EQ(found, oldFiles_);
            EXPECT_EQ(VolumesOf(Archive()), std::vector<std::string>{Archive()});
        } else {
            ASSERT_TRUE(longer()); // the longer backup again for the next step
        }
    }
    EXPECT_TRUE(finished);
}

TEST_F(ZipSwitchTest, FilesOfAKilledRunAreRemovedByTheNextBackup) {
    Write("Backups/my backup.zip.part4242", std::string(5000, 'p'));
    Write("Backups/my backup.z01.new", "half");
    Write("Backups/my backup.z03.part77v", "half");
    Write("Backups/other.zip.part1", "not ours");
    ASSERT_TRUE(PackFilesInVolumes(Archive(), Files(), 8192));
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_ / "Backups")) names.insert(entry.path().filename().string());
    for (const auto& name : names)
        EXPECT_TRUE(name == "other.zip.part1" || name.find(".part") == std::string::npos) << name;
    EXPECT_TRUE(names.count("other.zip.part1"));
    EXPECT_FALSE(names.count("my backup.z01.new"));
}

} // namespace

namespace {

// A one-volume archive written member by member as another program might write it (names as given, stored
// uncompressed so that a test can damage a member's bytes in place).
void WriteRawArchive(const std::string& path, const std::vector<std::pair<std::string, std::string>>& members) {
    int code = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(z, nullptr);
    for (const auto& [name, data] : members) {
        zip_source_t* source = zip_source_buffer(z, data.data(), data.size(), 0);
        const zip_int64_t index = zip_file_add(z, name.c_str(), source, ZIP_FL_ENC_RAW);
        ASSERT_GE(index, 0) << name;
        zip_set_file_compression(z, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    ASSERT_EQ(zip_close(z), 0);
}

// Archives that are not whole backups restore nothing: no file of the folder is replaced (not even by the
// members read whole before the damage), nothing is written beside the folder, and no temporary file is left.
TEST_F(ZipVolumesTest, ADamagedOrForeignArchiveRestoresNothing) {
    const fs::path into = folder_ / "Fleet Data";
    struct Case {
        std::string name;
        std::vector<std::pair<std::string, std::string>> members;
        std::string damage; // bytes of the archive changed in place to "XXXX"
        std::size_t cut = 0;   // archive cut to this many bytes
    };
    const std::vector<Case> cases = {
        {"a member named ..", {{"DERVAPP.DB", "new database"}, {"..", "up"}}},
        {"a member named .", {{"DERVAPP.DB", "new database"}, {"a/.", "here"}}},
        {"a folder entry", {{"DERVAPP.DB", "new database"}, {"Fleet Data/", ""}}},
        {"two members of one file name", {{"DERVAPP.DB", "new database"}, {"old/DERVAPP.DB", "older database"}}},
        {"a later member damaged", {{"DERVAPP.DB", "new database"}, {"Archive 2023 Q4.db", "new archive rows"}},
         "rows"},
        {"cut short", {{"DERVAPP.DB", "new database"}, {"Archive 2023 Q4.db", "new archive rows"}}, "", 90},
    };
    for (const auto& c : cases) {
        const std::string database = Write("Fleet Data/DERVAPP.DB", "the database as it is now");
        WriteRawArchive(Archive(), c.members);
        std::string bytes = ReadAll(Archive());
        if (!c.damage.empty()) {
            const std::size_t at = bytes.find(c.damage);
            ASSERT_NE(at, std::string::npos) << c.name;
            bytes.replace(at, c.damage.size(), "XXXX");
        }
        if (c.cut) bytes.resize(c.cut);
        std::ofstream(Archive(), std::ios::binary | std::ios::trunc) << bytes;

        std::vector<std::string> restored;
        const PackResult back = RestoreVolumes(Archive(), into.string(), &restored);
        EXPECT_FALSE(back) << c.name;
        EXPECT_FALSE(back.error.empty()) << c.name;
        EXPECT_TRUE(restored.empty()) << c.name;
        EXPECT_EQ(ReadAll(database), "the database as it is now") << c.name;
        std::set<std::string> inFolder, beside;
        for (const auto& entry : fs::directory_iterator(into)) inFolder.insert(entry.path().filename().string());
        for (const auto& entry : fs::directory_iterator(folder_)) beside.insert(entry.path().filename().string());
        EXPECT_EQ(inFolder, (std::set<std::string>{"DERVAPP.DB", "Archive 2023 Q4.db", "Archive 2024 Q1.db"}))
            << c.name;
        EXPECT_EQ(beside, (std::set<std::string>{"Fleet Data", "Backups"})) << c.name;
    }
}

// Little-endian bytes of a number, for archives made by hand.
std::string LittleEndian(std::uint64_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

// An archive of one member holding "abc" (deflated as one stored block) that declares `declared` bytes unpacked, as
// a zip bomb does: the sizes in the zip64 fields of both headers, the member otherwise sound.
std::string ArchiveDeclaring(const std::string& name, std::uint64_t declared) {
    const std::string data = std::string("\x01\x03\x00\xFC\xFF", 5) + "abc";
    const std::uint32_t crc = 0x352441C2; // of "abc"
    const std::string zip64 = LittleEndian(1, 2) + LittleEndian(16, 2) + LittleEndian(declared, 8) +
                              LittleEndian(data.size(), 8);
    const std::string common = LittleEndian(45, 2) + LittleEndian(0, 2) + LittleEndian(8, 2) + LittleEndian(0, 2) +
                               LittleEndian(0x21, 2) + LittleEndian(crc, 4) + LittleEndian(0xFFFFFFFF, 4) + LittleEndian(0xFFFFFFFF, 4) +
                               LittleEndian(name.size(), 2) + LittleEndian(zip64.size(), 2);
    const std::string local = LittleEndian(0x04034b50, 4) + common + name + zip64 + data;
    const std::string central = LittleEndian(0x02014b50, 4) + LittleEndian(45, 2) + common + LittleEndian(0, 6) +
                                LittleEndian(0, 8) + name + zip64;
    return local + central + LittleEndian(0x06054b50, 4) + LittleEndian(0, 4) + LittleEndian(1, 2) +
           LittleEndian(1, 2) + LittleEndian(central.size(), 4) + LittleEndian(local.size(), 4) + LittleEndian(0, 2);
}

// A member declaring a petabyte is refused before anything is written, as not fitting on the disk; the same member
// declaring its true size restores.
TEST_F(ZipVolumesTest, AnArchiveDeclaringMoreThanTheDiskHoldsRestoresNothing) {
    const fs::path into = folder_ / "Fleet Data";
    const std::string database = Write("Fleet Data/DERVAPP.DB", "the database as it is now");
    std::ofstream(Archive(), std::ios::binary | std::ios::trunc) << ArchiveDeclaring("DERVAPP.DB", 1ULL << 50);
    const PackResult bomb = RestoreVolumes(Archive(), into.string());
    EXPECT_EQ(bomb.status, PackStatus::DiskFull) << bomb.error;
    EXPECT_EQ(ReadAll(database), "the database as it is now");
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(into)) ++files;
    EXPECT_EQ(files, 3u);

    std::ofstream(Archive(), std::ios::binary | std::ios::trunc) << ArchiveDeclaring("DERVAPP.DB", 3);
    const PackResult sound = RestoreVolumes(Archive(), into.string());
    ASSERT_TRUE(sound) << sound.error;
    EXPECT_EQ(ReadAll(database), "abc");
}

TEST_F(ZipVolumesTest, AMemberNamedWithFoldersIsRestoredUnderItsFileNameInsideTheFolder) {
    const fs::path into = folder_ / "Restored" / "here";
    WriteRawArchive(Archive(), {{"../../DERVAPP.DB", "one"}, {"/abs/Archive 2023 Q4.db", "two"}});
    std::vector<std::string> restored;
    const PackResult back = RestoreVolumes(Archive(), into.string(), &restored);
    ASSERT_TRUE(back) << back.error;
    EXPECT_EQ(restored, (std::vector<std::string>{(into / "DERVAPP.DB").string(),
                                                  (into / "Archive 2023 Q4.db").string()}));
    EXPECT_EQ(ReadAll(into / "DERVAPP.DB"), "one");
    EXPECT_EQ(ReadAll(into / "Archive 2023 Q4.db"), "two");
    EXPECT_FALSE(fs::exists(folder_ / "DERVAPP.DB"));
    EXPECT_FALSE(fs::exists(folder_ / "Restored" / "DERVAPP.DB"));
}

} // namespace
