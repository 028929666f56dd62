// Tests of backup archives cut into volumes: files whose paths hold blanks restore byte for byte, a second backup
// replaces the first whole, and every failure leaves the earlier archive as it was.
#include "platform/zip/ZipVolumes.h"
#include "testsupport/TestFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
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
