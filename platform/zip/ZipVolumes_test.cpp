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
    // The seed is fixed and mt19937 yields the same sequence on each platform, so sizes and volume
    // counts stay the same from run to run. Different seeds keep two files of one test from
    // sharing content.
    std::mt19937 random(seed);
    std::string data(size, '\0');
    // The cast keeps the low byte of each 32-bit draw, so the bytes are spread evenly over all 256
    // values and deflate finds nothing to shorten.
    for (auto& c : data) c = static_cast<char>(random());
    return data;
}

// Gives each test its own tree: "Fleet Data" holds the files to back up, "Backups" takes the
// archive and its volumes. Keeping them apart lets a test list either folder and compare the whole
// listing, so a helper that leaves an extra file in one of them breaks those comparisons.
class ZipVolumesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The blank in the folder name puts a blank into each full path handed to the code under
        // test. The process id keeps test processes running at the same time apart; tests within
        // one process share the name.
        folder_ = fs::temp_directory_path() / ("dv zip " + std::to_string(::getpid()));
        // A killed run may have left a tree under the same process id, and its files would show up
        // in the directory listings that the tests compare.
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "Fleet Data");
        fs::create_directories(folder_ / "Backups");
        // 20000 + 9000 bytes of noise stay about that long, while the 30000 'x' shrink to almost
        // nothing beside their 100 bytes of noise. The archive is thus a little over 29100 bytes,
        // which makes four volumes of 8192.
        Write("Fleet Data/DERVAPP.DB", Noise(20000, 1));
        Write("Fleet Data/Archive 2023 Q4.db", Noise(9000, 2));
        Write("Fleet Data/Archive 2024 Q1.db", std::string(30000, 'x') + Noise(100, 3));
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string Write(const std::string& name, const std::string& data) {
        // The stream is a temporary, closed at the end of this statement, so the bytes are on file
        // before the path is returned. An existing file is overwritten; the folder has to exist,
        // since a stream creates none.
        std::ofstream(folder_ / name, std::ios::binary) << data;
        return (folder_ / name).string();
    }
    // The order matters to callers that pick by index: [1] is the file made unreadable in the
    // failure test, and [2] is the one that compresses well and fits one small volume.
    std::vector<std::string> Files() const {
        return {(folder_ / "Fleet Data/DERVAPP.DB").string(), (folder_ / "Fleet Data/Archive 2023 Q4.db").string(),
                (folder_ / "Fleet Data/Archive 2024 Q1.db").string()};
    }
    std::string Archive() const { return (folder_ / "Backups" / "my backup.zip").string(); }

    // Root of the tree; the paths the tests use are built from it, and TearDown removes it with
    // everything below.
    fs::path folder_;
};

TEST_F(ZipVolumesTest, DatabaseAndArchivesWithBlanksRestoreByteForByteFromTheirVolumes) {
    const PackResult packed = PackFilesInVolumes(Archive(), Files(), 8192);
    ASSERT_TRUE(packed) << packed.error;
    // Checked before front() and back() are used, and it shows that the archive really was cut
    // rather than written as one file.
    ASSERT_GE(packed.volumes.size(), 4u);
    EXPECT_EQ(packed.volumes.back(), Archive());
    EXPECT_EQ(fs::path(packed.volumes.front()).filename(), "my backup.z01");
    EXPECT_EQ(VolumesOf(Archive()), packed.volumes);
    // Looks at the volumes before the ".zip", the ones that are filled up to the limit.
    for (std::size_t i = 0; i + 1 < packed.volumes.size(); ++i)
        EXPECT_LE(fs::file_size(packed.volumes[i]), 8192u);

    std::vector<std::string> restored;
    // The target folder does not exist yet, so this also needs the restore to create it.
    const PackResult back = RestoreVolumes(Archive(), (folder_ / "Restored here").string(), &restored);
    ASSERT_TRUE(back) << back.error;
    ASSERT_EQ(restored.size(), 3u);
    for (const auto& file : Files())
        EXPECT_EQ(ReadAll(folder_ / "Restored here" / fs::path(file).filename()), ReadAll(file)) << file;
}

TEST_F(ZipVolumesTest, ARestoreThatCannotWriteAFileKeepsTheFileThatWasThere) {
    ASSERT_TRUE(PackFilesInVolumes(Archive(), Files(), 8192));
    // Restores over the folder the backup was made from, so that an existing database is at stake.
    const fs::path into = folder_ / "Fleet Data";
    const std::string before = ReadAll(into / "DERVAPP.DB");
    // Changed after packing, so that the file's content tells whether the restore touched it: this
    // text means untouched, the bytes in "before" mean restored.
    Write("Fleet Data/DERVAPP.DB", "the database as it is now");
    platform::os::InjectReplacingFileFault(1); // the disk is full at the first restored file's first write
    const PackResult back = RestoreVolumes(Archive(), into.string());
    // Switched off before the second restore below, which has to succeed.
    platform::os::InjectReplacingFileFault(0);
    EXPECT_FALSE(back);
    EXPECT_NE(back.error.find("Cannot restore"), std::string::npos) << back.error;
    EXPECT_EQ(ReadAll(into / "DERVAPP.DB"), "the database as it is now");
    // SetUp put three files in this folder, so a fourth would be a leftover of the stopped
    // restore.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(into)) ++files;
    EXPECT_EQ(files, 3u) << "no temporary file is left beside the database";
    // The same archive restores once the fault is off, which shows that the failure came from the
    // write and not from the archive.
    ASSERT_TRUE(RestoreVolumes(Archive(), into.string()));
    EXPECT_EQ(ReadAll(into / "DERVAPP.DB"), before);
}

TEST_F(ZipVolumesTest, ASmallerBackupReplacesEveryVolumeOfTheEarlierOne) {
    ASSERT_TRUE(PackFilesInVolumes(Archive(), Files(), 8192));
    // One well-compressing file and a limit of 1 MiB (1 << 20 = 1048576) give a single ".zip",
    // where the earlier backup had at least four volumes. Its ".z01" and following must go, or
    // VolumesOf would count them as part of the new archive.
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
    // The earlier backup that the failing calls below must not disturb; its volume list and the
    // bytes of its ".zip" are kept for the comparison at the end.
    ASSERT_TRUE(PackFilesInVolumes(Archive(), Files(), 8192));
    const auto before = VolumesOf(Archive());
    const std::string firstBytes = ReadAll(Archive());

    struct Case {
        std::string name;
        std::string archive;
        std::vector<std::string> files;
        PackStatus status;
        // Used by the cases that give only four values; the last two override it.
        std::uint64_t volumeBytes = 8192;
    };
    // The two small limits follow from the zip format. A local header is 30 bytes plus the name,
    // so "Archive 2023 Q4.db" needs 48 and cannot lie whole in 40. Each directory entry is 46
    // bytes plus its name, so three entries take at least 138 and do not fit in 120, though a
    // single local header would.
    const std::vector<Case> cases = {
        {"missing file", Archive(), {Files()[0], (folder_ / "Fleet Data/gone.db").string()}, PackStatus::FileMissing},
        {"folder for a file", Archive(), {(folder_ / "Fleet Data").string()}, PackStatus::FileMissing},
        {"no such folder", (folder_ / "nowhere" / "b.zip").string(), Files(), PackStatus::CannotCreate},
        {"a volume smaller than a local header", Archive(), Files(), PackStatus::Failed, 40},
        {"a volume smaller than the directory", Archive(), Files(), PackStatus::Failed, 120},
    };
    // The cases run one after another against the same earlier backup, so damage done by one of
    // them would still be there when the volumes are compared after the loop.
    for (const auto& c : cases) {
        const PackResult r = PackFilesInVolumes(c.archive, c.files, c.volumeBytes);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_FALSE(r.error.empty()) << c.name;
    }
    // Root reads a file whatever its permission bits say, so the pack would succeed there and the
    // check would be wrong.
    if (::geteuid() != 0) { // a file that cannot be read (in use)
        fs::permissions(Files()[1], fs::perms::none);
        EXPECT_EQ(PackFilesInVolumes(Archive(), Files(), 8192).status, PackStatus::FileInUse);
        // Readable again, so that the permission change does not outlast this check.
        fs::permissions(Files()[1], fs::perms::owner_all);
    }
    // Compared only after the last failure: the same volumes under the same names, and the ".zip"
    // unchanged to the byte.
    EXPECT_EQ(VolumesOf(Archive()), before);
    EXPECT_EQ(ReadAll(Archive()), firstBytes);
    // A working file carries ".part" in its name; none may outlive a failed pack.
    for (const auto& entry : fs::directory_iterator(folder_ / "Backups"))
        EXPECT_EQ(entry.path().string().find(".part"), std::string::npos) << entry.path();
}

TEST_F(ZipVolumesTest, RestoreWithAMissingVolumeFails) {
    const PackResult packed = PackFilesInVolumes(Archive(), Files(), 8192);
    ASSERT_TRUE(packed);
    // With ".z02" gone the search ends after ".z01", so the restore sees fewer volumes than the
    // directory in the ".zip" refers to.
    fs::remove(packed.volumes[1]); // the later volumes are no longer found after a gap
    EXPECT_FALSE(RestoreVolumes(Archive(), (folder_ / "r").string()));
    // An archive without a ".zip" has no volumes at all, and that must be a failure rather than an
    // empty success.
    EXPECT_FALSE(RestoreVolumes((folder_ / "none.zip").string(), (folder_ / "r").string()));
}

} // namespace

namespace {

// The restored files of the archive, name -> bytes; empty when it cannot be restored.
std::map<std::string, std::string> Restored(const std::string& archive, const fs::path& into) {
    // Clears what an earlier call restored here, since the tests reuse one folder for several
    // archives.
    fs::remove_all(into);
    std::vector<std::string> paths;
    std::map<std::string, std::string> out;
    // A failed restore gives the empty map, so callers compare against a map known to hold files,
    // or check the size, to tell failure from success.
    if (!RestoreVolumes(archive, into.string(), &paths))
        return out;
    // Reads the paths the restore reported rather than listing the folder, so a file it forgot to
    // report is missing from the map and the comparison fails.
    for (const auto& p : paths) out[fs::path(p).filename().string()] = ReadAll(p);
    return out;
}

// Adds a complete earlier backup to the tree, because replacing one is what these tests interrupt.
// They judge the outcome by restoring: the result must equal the files of one backup, never a
// mixture.
class ZipSwitchTest : public ZipVolumesTest {
protected:
    // An earlier backup of one volume, and the bytes it restores to.
    void SetUp() override {
        // The base must run first; it creates the folders that the next two lines write into.
        ZipVolumesTest::SetUp();
        old_ = Write("Fleet Data/old.db", "the earlier backup");
        ASSERT_TRUE(PackFilesInVolumes(Archive(), {old_}, 8192));
        // Taken through a real restore, so it also proves that the earlier backup was sound before
        // a test interferes with it.
        oldFiles_ = Restored(Archive(), folder_ / "check");
        ASSERT_EQ(oldFiles_.size(), 1u);
    }
    std::string Volume(int n) const {
        char ext[8];
        // Two digits at least, so 1 gives ".z01" and 12 gives ".z12". Eight bytes hold ".z", five
        // digits and the ending zero.
        std::snprintf(ext, sizeof ext, ".z%02d", n);
        return (folder_ / "Backups" / ("my backup" + std::string(ext))).string();
    }
    // Full path of the one file in the earlier backup; tests pack it again to return to that
    // state.
    std::string old_;
    // What a restore gives while the earlier backup is in force.
    std::map<std::string, std::string> oldFiles_;
};

TEST_F(ZipSwitchTest, AVolumeThatCannotTakeItsNameLeavesTheEarlierBackupWhole) {
    // A folder where the new backup's second volume must go: the switch fails half-way.
    fs::create_directories(fs::path(Volume(2)) / "in the way");
    // The folder in the way is not empty, so neither a rename nor a plain remove clears it. The
    // first volume can take its name and the second cannot, which forces an undo after part of the
    // switch is done.
    const PackResult r = PackFilesInVolumes(Archive(), Files(), 8192);
    EXPECT_EQ(r.status, PackStatus::CannotCreate);
    // The obstacle goes before the checks, since the listing below accepts no name but "my
    // backup.zip" and the restore should see only what the pack left.
    fs::remove_all(Volume(2));
    EXPECT_FALSE(fs::exists(Volume(1))); // the new first volume went again
    EXPECT_EQ(Restored(Archive(), folder_ / "check"), oldFiles_);
    for (const auto& entry : fs::directory_iterator(folder_ / "Backups"))
        EXPECT_EQ(entry.path().filename().string(), "my backup.zip");
}

TEST_F(ZipSwitchTest, ARunKilledDuringTheSwitchIsUndoneOrFinishedAtTheNextUse) {
    // The new set is made in a folder of its own under the same archive name. Its volumes then
    // have the file names they would have in "Backups", and lay() can copy them into any
    // half-switched state.
    const fs::path saved = folder_ / "saved";
    fs::create_directories(saved);
    ASSERT_TRUE(PackFilesInVolumes((saved / "my backup.zip").string(), Files(), 8192));
    const auto newFiles = Restored((saved / "my backup.zip").string(), folder_ / "check");
    const auto newVolumes = VolumesOf((saved / "my backup.zip").string());
    // At least three volumes, so that one renamed volume still leaves others waiting under their
    // ".new" names.
    ASSERT_GE(newVolumes.size(), 3u);
    // With four new volumes and renamed = 1, "my backup.z01" is in place, while ".z02", ".z03" and
    // ".zip" still end in ".new" and the old ".zip" keeps its name.
    const auto lay = [&](std::size_t renamed) { // the new set written, the journal and the old set's second names
        // Copied before the loop: when all volumes count as renamed, the loop overwrites the old
        // ".zip", and this is then its only copy.
        fs::copy_file(Archive(), Archive() + ".prev", fs::copy_options::overwrite_existing);
        std::ofstream(Archive() + ".switch") << "1\n";
        for (std::size_t i = 0; i < newVolumes.size(); ++i) {
            const fs::path target = fs::path(folder_ / "Backups") / fs::path(newVolumes[i]).filename();
            // Overwriting is needed for the ".zip", whose name the earlier backup already holds.
            fs::copy_file(newVolumes[i], i < renamed ? target : fs::path(target.string() + ".new"),
                          fs::copy_options::overwrite_existing);
        }
    };
    struct Case {
        std::size_t renamed; // volumes that had their names when the run was killed
        bool finished;
    };
    // Decides by the state at the kill: with none or only one volume renamed the earlier backup
    // must come back, and with all of them renamed the new one must stand.
    for (const Case c : {Case{1, false}, Case{0, false}, Case{newVolumes.size(), true}}) {
        SCOPED_TRACE(c.renamed);
        lay(c.renamed);
        // This restore is the "next use": it has to settle the interrupted switch before it reads
        // any volume. The listing that follows therefore sees the folder after the recovery.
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
    // True only when the pack succeeded with at least four volumes, so that the short backup
    // always has several old volumes to get rid of.
    const auto longer = [&] {
        const PackResult r = PackFilesInVolumes(Archive(), Files(), 8192);
        return r && r.volumes.size() >= 4;
    };
    ASSERT_TRUE(longer());
    const auto longFiles = Restored(Archive(), folder_ / "check");
    ASSERT_EQ(longFiles.size(), 3u);
    bool finished = false;
    // Step by step the stop moves further into the switch. Once the step lies beyond its last file
    // operation, nothing stops the pack, it reports success and the loop ends. The bound of 100
    // ends a loop in which the pack never succeeds, and the check after it then fails.
    for (int step = 1; step < 100 && !finished; ++step) {
        SCOPED_TRACE(step);
        InjectSwitchStop(step);
        finished = static_cast<bool>(PackFilesInVolumes(Archive(), {old_}, 8192));
        // Cleared at once, so that neither the restore below nor the next longer() runs with a
        // stop set.
        InjectSwitchStop(0);
        const auto found = Restored(Archive(), folder_ / "check");
        // Either backup is right for a stopped run, depending on how far it came. A mixture equals
        // neither map, and neither does a failed restore, whose map is empty.
        EXPECT_TRUE(found == longFiles || found == oldFiles_) << found.size() << " file(s) restored";
        if (finished) {
            // Once the pack has reported success, falling back to the earlier backup is no longer
            // allowed.
            EXPECT_EQ(found, oldFiles_);
            EXPECT_EQ(VolumesOf(Archive()), std::vector<std::string>{Archive()});
        } else {
            // Each step must start from the long backup again, because the recovery may already
            // have put the short one in its place.
            ASSERT_TRUE(longer()); // the longer backup again for the next step
        }
    }
    EXPECT_TRUE(finished);
}

TEST_F(ZipSwitchTest, FilesOfAKilledRunAreRemovedByTheNextBackup) {
    // Leftovers of each kind: a working file of the whole archive, a volume not yet renamed and a
    // working file of a volume. The fourth belongs to another archive in the same folder and must
    // survive, so a clean-up by ".part" alone would be wrong.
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
    // The new backup has a ".z01" of its own, so this name must be gone whether it was removed or
    // written anew and renamed.
    EXPECT_FALSE(names.count("my backup.z01.new"));
}

// An archive named as long as its folder allows beside the switch's journal ("<name>.switch"): the working file
// of the whole archive, and the zip library's own temporary file beside it, take a name cut short (never inside
// a character), which a later backup still knows as the working file of a killed run.
TEST_F(ZipVolumesTest, AnArchiveNamedNearTheFoldersLongestNameIsPackedAndRestored) {
    // pathconf gives -1 when the folder has no fixed limit or the call fails; the test below then
    // skips as well, and the later casts to an unsigned size see only positive values.
    const long longest = ::pathconf((folder_ / "Backups").c_str(), _PC_NAME_MAX);
    if (longest < 64)
        GTEST_SKIP() << "the folder takes only short names";
    std::string stem;
    // The sum is the next character (2), ".zip" (4) and ".switch" (7). With a limit of 255 the
    // stem grows to 244 bytes, and 244 + 4 + 7 is exactly 255.
    while (stem.size() + 2 + 4 + 7 <= static_cast<std::size_t>(longest))
        stem += "\xC3\xA9"; // two bytes a character
    const std::string archive = (folder_ / "Backups" / (stem + ".zip")).string();
    // The working name keeps room for ".part", the largest process id and the library's seven bytes.
    std::string cut = stem.substr(0, static_cast<std::size_t>(longest) - 22);
    // An odd length would end in the middle of a two-byte character, so 233 becomes 232.
    if (cut.size() % 2 != 0)
        cut.pop_back();
    // The first name is what a killed run for this archive leaves and must be removed. The second
    // differs by one letter after the cut, so it belongs to something else and must stay.
    Write("Backups/" + cut + ".part4242", std::string(5000, 'p'));
    Write("Backups/" + cut + "x.part4242", "not ours");
    const PackResult packed = PackFilesInVolumes(archive, Files(), 8192);
    ASSERT_TRUE(packed) << packed.error;
    EXPECT_GT(packed.volumes.size(), 1u);
    const auto restored = Restored(archive, folder_ / "restored");
    ASSERT_EQ(restored.size(), 3u);
    for (const auto& file : Files())
        EXPECT_EQ(restored.at(fs::path(file).filename().string()), ReadAll(file)) << file;
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_ / "Backups"))
        names.insert(entry.path().filename().string());
    for (const auto& name : names)
        EXPECT_TRUE(name == cut + "x.part4242" || name.find(".part") == std::string::npos) << name;
}

} // namespace

namespace {

// A one-volume archive written member by member as another program might write it (names as given, stored
// uncompressed so that a test can damage a member's bytes in place).
void WriteRawArchive(const std::string& path, const std::vector<std::pair<std::string, std::string>>& members) {
    // Returns void because the ASSERT macros need it. A failed one leaves only this helper; the
    // calling test goes on.
    int code = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(z, nullptr);
    for (const auto& [name, data] : members) {
        // The last argument 0 leaves the buffer with the caller. The library reads it only in
        // zip_close, so the data must live until then; it does, as it belongs to "members".
        zip_source_t* source = zip_source_buffer(z, data.data(), data.size(), 0);
        // The raw flag takes the name's bytes as they are, so names such as ".." reach the archive
        // unaltered.
        const zip_int64_t index = zip_file_add(z, name.c_str(), source, ZIP_FL_ENC_RAW);
        ASSERT_GE(index, 0) << name;
        zip_set_file_compression(z, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    // The archive is written here and not earlier, so a source that cannot be read shows up as a
    // failure of this call.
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
        // Written again for each case, so that one case that replaces the database does not spoil
        // the checks of the next.
        const std::string database = Write("Fleet Data/DERVAPP.DB", "the database as it is now");
        WriteRawArchive(Archive(), c.members);
        std::string bytes = ReadAll(Archive());
        if (!c.damage.empty()) {
            // The text can be found because the members are stored uncompressed. The replacement
            // has the same length, so offsets and sizes stay right and only the member's checksum
            // no longer fits, after the first member has already been read whole.
            const std::size_t at = bytes.find(c.damage);
            ASSERT_NE(at, std::string::npos) << c.name;
            bytes.replace(at, c.damage.size(), "XXXX");
        }
        // The first member takes 30 + 10 + 12 = 52 bytes and the second header with its name would
        // reach to 100, so 90 ends inside that header and the directory is gone.
        if (c.cut) bytes.resize(c.cut);
        std::ofstream(Archive(), std::ios::binary | std::ios::trunc) << bytes;

        std::vector<std::string> restored;
        const PackResult back = RestoreVolumes(Archive(), into.string(), &restored);
        EXPECT_FALSE(back) << c.name;
        EXPECT_FALSE(back.error.empty()) << c.name;
        EXPECT_TRUE(restored.empty()) << c.name;
        EXPECT_EQ(ReadAll(database), "the database as it is now") << c.name;
        // The two listings differ in purpose: "inFolder" shows temporary or extra files in the
        // target, "beside" shows anything written one level up, where a member named ".." would
        // lead.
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
    // Lowest byte first: LittleEndian(0x21, 2) gives the bytes 21 00. Bits above the given width
    // are dropped.
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

// An archive of one member holding "abc" (deflated as one stored block) that declares `declared` bytes unpacked, as
// a zip bomb does: the sizes in the zip64 fields of both headers, the member otherwise sound.
std::string ArchiveDeclaring(const std::string& name, std::uint64_t declared) {
    // The length 5 is needed because the literal holds a zero byte, where a plain conversion would
    // stop. "abc" is added separately: written straight after \xFF, its letters would be read as
    // further hex digits.
    const std::string data = std::string("\x01\x03\x00\xFC\xFF", 5) + "abc";
    const std::uint32_t crc = 0x352441C2; // of "abc"
    // The field is its id, the length 16 and two 8-byte sizes, unpacked before packed. Only the
    // unpacked size is taken from the caller; the packed one is the true length, 8 bytes.
    const std::string zip64 = LittleEndian(1, 2) + LittleEndian(16, 2) + LittleEndian(declared, 8) +
                              LittleEndian(data.size(), 8);
    // The 26 bytes that both headers share, so that they cannot disagree. The two 0xFFFFFFFF sizes
    // tell a reader to take the real ones from the zip64 field.
    const std::string common = LittleEndian(45, 2) + LittleEndian(0, 2) + LittleEndian(8, 2) + LittleEndian(0, 2) +
                               LittleEndian(0x21, 2) + LittleEndian(crc, 4) + LittleEndian(0xFFFFFFFF, 4) + LittleEndian(0xFFFFFFFF, 4) +
                               LittleEndian(name.size(), 2) + LittleEndian(zip64.size(), 2);
    const std::string local = LittleEndian(0x04034b50, 4) + common + name + zip64 + data;
    // The last eight zero bytes include the offset of the local header, which is right because the
    // member starts the archive.
    const std::string central = LittleEndian(0x02014b50, 4) + LittleEndian(45, 2) + common + LittleEndian(0, 6) +
                                LittleEndian(0, 8) + name + zip64;
    // The directory follows the local part directly, so the length of "local" is also the
    // directory's offset.
    return local + central + LittleEndian(0x06054b50, 4) + LittleEndian(0, 4) + LittleEndian(1, 2) +
           LittleEndian(1, 2) + LittleEndian(central.size(), 4) + LittleEndian(local.size(), 4) + LittleEndian(0, 2);
}

// A member declaring a petabyte is refused before anything is written, as not fitting on the disk; the same member
// declaring its true size restores.
TEST_F(ZipVolumesTest, AnArchiveDeclaringMoreThanTheDiskHoldsRestoresNothing) {
    const fs::path into = folder_ / "Fleet Data";
    const std::string database = Write("Fleet Data/DERVAPP.DB", "the database as it is now");
    // 1 << 50 is 1125899906842624 bytes, needed as an unsigned 64-bit value since an int would
    // overflow.
    std::ofstream(Archive(), std::ios::binary | std::ios::trunc) << ArchiveDeclaring("DERVAPP.DB", 1ULL << 50);
    const PackResult bomb = RestoreVolumes(Archive(), into.string());
    EXPECT_EQ(bomb.status, PackStatus::DiskFull) << bomb.error;
    EXPECT_EQ(ReadAll(database), "the database as it is now");
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(into)) ++files;
    EXPECT_EQ(files, 3u);

    // Only the declared size differs from the archive above, so the refusal there cannot have come
    // from another flaw in these hand-made headers.
    std::ofstream(Archive(), std::ios::binary | std::ios::trunc) << ArchiveDeclaring("DERVAPP.DB", 3);
    const PackResult sound = RestoreVolumes(Archive(), into.string());
    ASSERT_TRUE(sound) << sound.error;
    EXPECT_EQ(ReadAll(database), "abc");
}

TEST_F(ZipVolumesTest, AMemberNamedWithFoldersIsRestoredUnderItsFileNameInsideTheFolder) {
    const fs::path into = folder_ / "Restored" / "here";
    // Taken literally, the first name would climb two folders, from "Restored/here" to the root of
    // the test's tree, and the second would be an absolute path. The target folder and its parent
    // do not exist beforehand either.
    WriteRawArchive(Archive(), {{"../../DERVAPP.DB", "one"}, {"/abs/Archive 2023 Q4.db", "two"}});
    std::vector<std::string> restored;
    const PackResult back = RestoreVolumes(Archive(), into.string(), &restored);
    ASSERT_TRUE(back) << back.error;
    // The paths are reported in the order of the members in the archive.
    EXPECT_EQ(restored, (std::vector<std::string>{(into / "DERVAPP.DB").string(),
                                                  (into / "Archive 2023 Q4.db").string()}));
    EXPECT_EQ(ReadAll(into / "DERVAPP.DB"), "one");
    EXPECT_EQ(ReadAll(into / "Archive 2023 Q4.db"), "two");
    // The places the first member would reach by climbing two levels or one.
    EXPECT_FALSE(fs::exists(folder_ / "DERVAPP.DB"));
    EXPECT_FALSE(fs::exists(folder_ / "Restored" / "DERVAPP.DB"));
}

// Counterpart of LittleEndian for reading. The result has 32 bits, so at most four bytes make
// sense, and the caller must make sure that the string reaches to at + bytes.
std::uint32_t Le(const std::string& s, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    // Goes from the highest byte down, so 50 4B 07 08 gives 0x08074b50. The cast to unsigned char
    // keeps a byte of 0x80 or more from being widened as a negative number.
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(s[at + static_cast<std::size_t>(i)]);
    return v;
}

// What is wrong with the volumes as a split archive that ordinary zip tools read (empty when nothing): the split
// signature first, every volume at most volumeBytes, the directory and end record whole in the last volume, and
// each directory entry pointing at a local header of its name that lies whole in the volume it names.
std::vector<std::string> SplitLayoutFaults(const std::vector<std::string>& volumes, std::uint64_t volumeBytes,
                                           const std::set<std::string>& names) {
    std::vector<std::string> faults;
    std::vector<std::string> bytes;
    for (const auto& v : volumes) {
        bytes.push_back(ReadAll(v));
        if (bytes.back().size() > volumeBytes)
            faults.push_back(v + " is longer than a volume");
    }
    // Returns at once instead of collecting, as do the other checks whose failure would leave the
    // later reads without a valid position.
    if (bytes.size() < 2 || bytes.front().size() < 4 || Le(bytes.front(), 0, 4) != 0x08074b50u)
        return {"the first volume does not start with the split signature"};
    const std::string& last = bytes.back();
    // The end record is 22 bytes plus a comment, so the search starts where it lies without a
    // comment and moves backwards. A place counts only if its comment length leads exactly to the
    // end of the volume, which rules out a chance signature in other bytes.
    std::size_t end = last.size() >= 22 ? last.size() - 22 : 0;
    while (end > 0 && !(Le(last, end, 4) == 0x06054b50u && end + 22 + Le(last, end + 20, 2) == last.size()))
        --end;
    if (Le(last, end, 4) != 0x06054b50u)
        return {"no end record in the last volume"};
    // Volumes are numbered from 0 in the format: ".z01" is 0, and with four volumes the ".zip" is
    // 3.
    const std::uint32_t lastDisk = static_cast<std::uint32_t>(volumes.size() - 1);
    if (Le(last, end + 4, 2) != lastDisk || Le(last, end + 6, 2) != lastDisk)
        faults.push_back("the end record does not name the last volume as its own and the directory's");
    // The format counts the entries on the last volume and those in total; they agree because the
    // whole directory must lie there.
    if (Le(last, end + 8, 2) != names.size() || Le(last, end + 10, 2) != names.size())
        faults.push_back("the end record counts " + std::to_string(Le(last, end + 10, 2)) + " entries");
    // The offset counts from the start of the last volume, not of the joined archive. Offset plus
    // length must meet the end record exactly, or the directory began in an earlier volume.
    std::size_t at = Le(last, end + 16, 4);
    if (at + Le(last, end + 12, 4) != end)
        return {"the directory is not whole before the end record"};
    std::set<std::string> found;
    for (std::size_t i = 0; i < Le(last, end + 10, 2) && at + 46 <= end; ++i) {
        const std::string name = last.substr(at + 46, Le(last, at + 28, 2));
        const std::uint32_t disk = Le(last, at + 34, 2);
        const std::uint32_t offset = Le(last, at + 42, 4);
        found.insert(name);
        // Moved on before the checks, so that the "continue" below goes to the next entry and not
        // to the same one again. An entry is 46 bytes plus name, extra field and comment.
        at += 46 + Le(last, at + 28, 2) + Le(last, at + 30, 2) + Le(last, at + 32, 2);
        // The order matters: the volume number is checked before it is used as an index, and the
        // 30 bytes before the signature is read.
        if (disk > lastDisk || offset + 30 > bytes[disk].size() || Le(bytes[disk], offset, 4) != 0x04034b50u) {
            faults.push_back(name + ": no local header at volume " + std::to_string(disk) + " offset " +
                             std::to_string(offset));
            continue;
        }
        const std::string& v = bytes[disk];
        // The local header has its own lengths for name and extra field, at 26 and 28, where the
        // directory entry has them at 28 and 30; the two extra fields may differ in length.
        const std::size_t header = 30 + Le(v, offset + 26, 2) + Le(v, offset + 28, 2);
        if (offset + header > v.size())
            faults.push_back(name + ": its local header is cut by the volume's end");
        else if (v.substr(offset + 30, Le(v, offset + 26, 2)) != name)
            faults.push_back(name + ": another name");
    }
    // Together with the count above this also catches an entry listed twice: the set would then
    // hold fewer names than expected.
    if (found != names)
        faults.push_back("the directory names other files");
    return faults;
}

std::set<std::string> NamesOf(const std::vector<std::string>& files) {
    std::set<std::string> names;
    for (const auto& f : files)
        names.insert(fs::path(f).filename().string());
    return names;
}

TEST_F(ZipVolumesTest, VolumesHaveTheSplitLayoutAndRestoreByteForByte) {
    // With this name a local header takes 180 bytes, enough for a volume's end to fall inside it.
    const std::string longName(150, 'n');
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files; // name, bytes
        std::uint64_t volumeBytes;
        std::size_t minVolumes;
        std::size_t maxVolumes;
    };
    // Noise keeps its length, so 44000 bytes need at least 6 volumes of 8192 and 60000 at least 8;
    // the upper bounds leave room for headers and for volumes that end early. In the last case
    // signature, header and 7992 bytes of data reach about 8034, and the 158 left cannot take the
    // next header of 180.
    const std::vector<Case> cases = {
        {"one volume", {{"small.db", "a few rows"}, {"empty.db", ""}}, 8192, 1, 1},
        {"two volumes", {{"DERVAPP.DB", Noise(12000, 4)}}, 8192, 2, 2},
        {"many volumes", {{"a.db", Noise(20000, 5)}, {"b.db", Noise(9000, 6)}, {"c.db", Noise(15000, 7)}}, 8192, 6, 8},
        {"a member larger than a volume", {{"big one.db", Noise(60000, 8)}, {"after.db", "the next file"}}, 8192, 8, 9},
        {"a long name at the start of a volume",
         {{"first.db", Noise(8192 - 200, 9)}, {longName, Noise(300, 10)}},
         8192,
         2,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the files of the case before, so that "in" holds just this case's input.
        fs::remove_all(folder_ / "in");
        fs::create_directories(folder_ / "in");
        std::vector<std::string> files;
        for (const auto& [name, data] : c.files)
            files.push_back(Write("in/" + name, data));
        const PackResult packed = PackFilesInVolumes(Archive(), files, c.volumeBytes);
        ASSERT_TRUE(packed) << packed.error;
        EXPECT_GE(packed.volumes.size(), c.minVolumes);
        EXPECT_LE(packed.volumes.size(), c.maxVolumes);
        EXPECT_EQ(VolumesOf(Archive()), packed.volumes);
        if (packed.volumes.size() == 1) // a plain archive, as one volume always was
            EXPECT_EQ(ReadAll(Archive()).substr(0, 4), std::string("PK\3\4"));
        else
            EXPECT_EQ(SplitLayoutFaults(packed.volumes, c.volumeBytes, NamesOf(files)), std::vector<std::string>{});
        const auto restored = Restored(Archive(), folder_ / "out");
        ASSERT_EQ(restored.size(), files.size());
        for (const auto& [name, data] : c.files)
            EXPECT_EQ(restored.at(name), data) << name;
    }
}

// A volume whose end falls inside a local header ends early, and the header starts the next volume whole.
TEST_F(ZipVolumesTest, AVolumeEndsEarlyRatherThanCutALocalHeader) {
    // The name has 153 bytes, which makes the second local header 183 bytes long.
    const std::string second = Write("Fleet Data/" + std::string(150, 'h') + ".db", Noise(3000, 11));
    bool endedEarly = false;
    // The exact length of the packed first file is left to deflate, so the test searches for it.
    // The end of the volume falls inside the header over a span of some 150 sizes, which steps of
    // 9 cannot jump over.
    for (std::size_t size = 8192 - 420; size < 8192 && !endedEarly; size += 9) {
        const std::string first = Write("Fleet Data/first.db", Noise(size, 12));
        const PackResult packed = PackFilesInVolumes(Archive(), {first, second}, 8192);
        ASSERT_TRUE(packed) << packed.error;
        ASSERT_EQ(packed.volumes.size(), 2u);
        const std::string next = ReadAll(packed.volumes[1]);
        // More than 30 bytes unused, and a local header right at the start of the next volume:
        // both together show an early end and not a volume that just happened to be full.
        endedEarly = fs::file_size(packed.volumes[0]) < 8192 - 30 && next.substr(0, 4) == "PK\3\4";
        if (!endedEarly)
            continue;
        SCOPED_TRACE(size);
        EXPECT_EQ(SplitLayoutFaults(packed.volumes, 8192, NamesOf({first, second})), std::vector<std::string>{});
        const auto restored = Restored(Archive(), folder_ / "out");
        ASSERT_EQ(restored.size(), 2u);
        EXPECT_EQ(restored.at("first.db"), ReadAll(first));
        EXPECT_EQ(restored.at(fs::path(second).filename().string()), ReadAll(second));
    }
    EXPECT_TRUE(endedEarly) << "no size of the first file put a volume's end inside the second file's header";
}

// Backups written before were byte slices of one archive; they still restore, and damaged volumes of either layout
// fail cleanly.
TEST_F(ZipVolumesTest, ByteSliceVolumesOfEarlierBackupsStillRestoreAndDamagedOnesFail) {
    const std::string whole = (folder_ / "whole.zip").string();
    // A limit of 1 MiB keeps the archive in one piece, so that the loop below can cut it itself,
    // without regard to headers and without a split signature.
    ASSERT_TRUE(PackFilesInVolumes(whole, Files(), 1 << 20));
    const std::string single = ReadAll(whole);
    // Ensures at least four slices, so that slice 1, damaged later, is neither the first nor the
    // last.
    ASSERT_GT(single.size(), 3 * 8192u);
    std::vector<std::string> slices;
    for (std::size_t at = 0, n = 1; at < single.size(); at += 8192, ++n) {
        char ext[8];
        std::snprintf(ext, sizeof ext, ".z%02zu", n);
        // With >= a length that is an exact multiple of 8192 ends in a full ".zip" slice and not
        // in an empty one after it.
        const bool last = at + 8192 >= single.size();
        slices.push_back((folder_ / "Backups" / ("old" + std::string(last ? ".zip" : ext))).string());
        std::ofstream(slices.back(), std::ios::binary) << single.substr(at, 8192);
    }
    const std::string old = (folder_ / "Backups" / "old.zip").string();
    ASSERT_EQ(VolumesOf(old), slices);
    const auto restored = Restored(old, folder_ / "out");
    ASSERT_EQ(restored.size(), 3u);
    for (const auto& file : Files())
        EXPECT_EQ(restored.at(fs::path(file).filename().string()), ReadAll(file));

    // Cuts first, then changes one byte if it is still there. SIZE_MAX for "at" changes no byte,
    // and for "keep" cuts nothing. The XOR with a value other than zero always gives a different
    // byte.
    const auto damage = [&](const std::string& volume, std::size_t at, std::size_t keep) {
        std::string bytes = ReadAll(volume);
        bytes = bytes.substr(0, std::min(keep, bytes.size()));
        if (at < bytes.size())
            bytes[at] = static_cast<char>(bytes[at] ^ 0x5a);
        std::ofstream(volume, std::ios::binary | std::ios::trunc) << bytes;
    };
    struct Case {
        const char* name;
        int volume; // 0-based; -1 the last
        std::size_t at;
        std::size_t keep;
    };
    // Volume 1 lies wholly within the first member's roughly 20000 bytes, so byte 3000 there is
    // file data that only the checksum can find changed. The 60 bytes kept of the last volume
    // cannot hold the directory, which takes more than 138.
    for (const Case c : {Case{"old layout: a slice cut short", 1, SIZE_MAX, 5000},
                         Case{"split layout: a volume cut short", 1, SIZE_MAX, 5000},
                         Case{"split layout: a byte of a member changed", 1, 3000, SIZE_MAX},
                         Case{"split layout: the directory cut", -1, SIZE_MAX, 60}}) {
        SCOPED_TRACE(c.name);
        // The case's label chooses the layout: one that starts with "old" uses the byte slices.
        // Rewording a label can therefore change what its case tests.
        const bool oldLayout = std::string(c.name).rfind("old", 0) == 0;
        if (!oldLayout) {
            // A new backup for each split case removes the damage of the one before. The slices
            // are not renewed, so their single case damages them for good.
            ASSERT_TRUE(PackFilesInVolumes(Archive(), Files(), 8192));
        }
        const auto volumes = VolumesOf(oldLayout ? old : Archive());
        // The index -1 stands for the last volume, whose number depends on how the files packed.
        damage(volumes.at(c.volume < 0 ? volumes.size() - 1 : static_cast<std::size_t>(c.volume)), c.at, c.keep);
        std::vector<std::string> paths;
        const PackResult back = RestoreVolumes(oldLayout ? old : Archive(), (folder_ / "bad").string(), &paths);
        EXPECT_FALSE(back);
        EXPECT_FALSE(back.error.empty());
    }
}

// Ordinary zip tools join the volumes (zip -s 0) and test and unpack the joined archive, when they are installed.
TEST_F(ZipVolumesTest, OrdinaryZipToolsJoinAndUnpackTheVolumes) {
    if (std::system("command -v zip >/dev/null 2>&1 && command -v unzip >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "zip and unzip are not installed";
    const PackResult packed = PackFilesInVolumes(Archive(), Files(), 8192);
    ASSERT_TRUE(packed) << packed.error;
    ASSERT_GE(packed.volumes.size(), 4u);
    const fs::path out = folder_ / "by tools";
    // The single quotes are needed for the blanks in the paths. The steps are joined by &&, so the
    // first that fails gives the status checked below. zip runs inside "Backups", next to the
    // volumes, and writes the joined archive outside it.
    const std::string command = "cd '" + (folder_ / "Backups").string() + "' && zip -q -s 0 'my backup.zip' --out '" +
                                (folder_ / "joined.zip").string() + "' && unzip -tq '" +
                                (folder_ / "joined.zip").string() + "' >/dev/null && unzip -q '" +
                                (folder_ / "joined.zip").string() + "' -d '" + out.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (const auto& file : Files())
        EXPECT_EQ(ReadAll(out / fs::path(file).filename()), ReadAll(file)) << file;
}

} // namespace
