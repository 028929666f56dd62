#include "shell/DV_Backup.h"

#include "foundation/db/DB_FileCopy.h"
#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Query.h"
#include "foundation/db/DB_Record.h"
#include "foundation/util/Messages.h"
#include "platform/os/MessageBox.h"

#include <unistd.h>

#include <filesystem>
#include <limits>

namespace fs = std::filesystem;
using platform::zip::PackStatus;

namespace {

const char* const kUnableToBackup = "Unable to backup files";
const char* const kDiskFull = "Could not perform write operation: disk is full";

const DV_FileFilters kZipFilters = {{"Zip files (*.zip)", "*.zip"}};

} // namespace

bool DV_BackupReminderDue(const std::string& reminder, int weekDay, int today, bool todaysCopyExists) {
    if (todaysCopyExists || reminder.empty())
        return false;
    return reminder[0] == 'A' || (reminder[0] == 'W' && weekDay == today);
}

bool DV_DumpServerDatabase(const DV_BackupSource& source, const std::string& outPath) {
    std::vector<std::string> argv = {"pg_dump", "--format=custom", "--no-password", "--file", outPath};
    std::string host = source.host;
    std::string port;
    if (const auto colon = host.rfind(':'); colon != std::string::npos && host.find(':') == colon) {
        port = host.substr(colon + 1);
        host.resize(colon);
    }
    if (!host.empty())
        argv.insert(argv.end(), {"--host", host});
    if (!port.empty())
        argv.insert(argv.end(), {"--port", port});
    if (!source.user.empty())
        argv.insert(argv.end(), {"--username", source.user});
    argv.push_back("--dbname=" + source.database);
    int code = -1;
    return RunProcessAndWait(argv, &code, {{"PGPASSWORD", source.password}}) && code == 0;
}

void DV_Backup::Reminder(int today) {
    if (!gDatabase.IsOpen())
        return; // without a connection there is no reminder setting to read, and no database to copy
    DB_Record settings("SystemSettings", "*");
    std::string reminder = "N";
    short weekDay = 0;
    if (settings.Read()) {
        settings.GetString("BackUpReminder", reminder);
        settings.GetShort("BackUpWeekDay", weekDay);
    }
    if (source_.serverMode)
        return; // the server keeps its own copies; the dump is made by the Backup commands
    const std::string& file = source_.databaseFile;
    if (!DV_BackupReminderDue(reminder, weekDay, today, BackupOfTodayExists(file)))
        return;
    platform::BoxRequest question;
    question.title = "Confirm Backup";
    question.text = "Do you wish to backup your database ?";
    question.buttons = platform::BoxButtons::YesNo;
    question.icon = platform::BoxIcon::Question;
    if (platform::ShowMessageBox(question) != platform::BoxAnswer::Yes)
        return;
    ui_.ShowStatus("Copying database into BACKUP directory");
    const int result = BackupDatabase(file, false);
    ui_.CloseStatus();
    if (result != kBackupDone)
        ShowWarningText(BackupResultText(result));
}

std::string DV_Backup::DatabaseCopy() {
    if (!source_.serverMode)
        return source_.databaseFile;
    const fs::path folder = dumpFolder_.empty() ? fs::temp_directory_path() : fs::path(dumpFolder_);
    const std::string dump = (folder / (source_.database + ".dump")).string();
    if (!DV_DumpServerDatabase(source_, dump)) {
        std::error_code ec;
        fs::remove(dump, ec);
        ShowErrorText("Unable to make a copy of the database " + source_.database + " with pg_dump");
        return {};
    }
    return dump;
}

bool DV_Backup::CloseDatabase() {
    // A dump is consistent on its own: the server's connection stays open.
    return source_.serverMode || gDatabase.CloseDB();
}

void DV_Backup::ReopenDatabase() {
    if (!source_.serverMode && !gDatabase.IsOpen())
        gDatabase.OpenDB(); // a failure is shown by the connection's own error box
}

bool DV_Backup::Pack(const std::string& archive, const std::vector<std::string>& files, std::uint64_t volumeBytes) {
    const platform::zip::PackResult result = platform::zip::PackFilesInVolumes(archive, files, volumeBytes);
    switch (result.status) {
    case PackStatus::Ok: return true;
    case PackStatus::DiskFull: ShowErrorText(kDiskFull); break;
    case PackStatus::FileInUse:
        ShowErrorText("Unable to access the file that you wish to backup: Please check if that file is in use.");
        break;
    case PackStatus::FileMissing: ShowErrorText("The file that you wish to backup was not found"); break;
    default: ShowErrorText(kUnableToBackup); break;
    }
    return false;
}

void DV_Backup::BackupDatabases() {
    if (!ui_.HasClient())
        return;
    std::vector<std::string> files;
    if (!source_.serverMode) {
        files.push_back(source_.databaseFile);
        const fs::path folder = fs::path(source_.databaseFile).parent_path();
        DB_Query archives("Archives", "DISTINCT(FileName)", "ArchiveRestore = 'A' AND Active = 'Y'");
        bool anyRow = false;
        if (archives.RunSelect()) {
            while (archives.FetchNext()) {
                anyRow = true;
                std::string name;
                archives.GetString(0, name);
                const std::string path = (folder / name).string();
                if (!fs::is_regular_file(path))
                    ShowError("Unable to find %s.  As a result, %s will not be zipped up", path, path);
                else
                    files.push_back(path);
            }
            archives.CloseTable();
        }
        if (!anyRow && fs::is_regular_file(folder / "ARCHIVE.CDB"))
            files.push_back((folder / "ARCHIVE.CDB").string());
    }
    std::string archive;
    if (!ui_.AskSaveFile("Backup to Zip file", kZipFilters, archive))
        return;
    ui_.ShowStatus("Backing up...");
    if (source_.serverMode) {
        const std::string dump = DatabaseCopy();
        if (!dump.empty()) {
            Pack(archive, {dump}, volumeBytes_);
            std::error_code ec;
            fs::remove(dump, ec);
        }
    } else if (!CloseDatabase()) {
        ShowErrorText(kUnableToBackup);
    } else {
        Pack(archive, files, volumeBytes_);
        ReopenDatabase();
    }
    ui_.CloseStatus();
}

void DV_Backup::BackupZip() {
    if (!ui_.HasClient()) {
        ShowErrorText("Unable to get the main window.  The process of zipping up the database has failed");
        return;
    }
    const std::string desktop = ui_.DesktopFolder();
    if (desktop.empty() || !fs::is_directory(desktop)) {
        ShowErrorText("Unable to query the value.  The process of zipping up the database has failed");
        return;
    }
    const std::string archive = (fs::path(desktop) / "email.zip").string();
    ui_.ShowStatus("Creating email.zip");
    bool packed = false;
    if (source_.serverMode) {
        const std::string dump = DatabaseCopy();
        if (!dump.empty()) {
            packed = Pack(archive, {dump}, std::numeric_limits<std::uint64_t>::max());
            std::error_code ec;
            fs::remove(dump, ec);
        }
    } else if (!CloseDatabase()) {
        ShowErrorText(kUnableToBackup);
    } else {
        packed = Pack(archive, {source_.databaseFile}, std::numeric_limits<std::uint64_t>::max());
        ReopenDatabase();
    }
    ui_.CloseStatus();
    if (packed) {
        platform::BoxRequest done;
        done.text = "The file has been successfully zipped";
        platform::ShowMessageBox(done);
    }
}

void DV_Backup::BackupAnyFile() {
    if (!ui_.HasClient() || !CloseDatabase())
        return;
    std::string file;
    std::string archive;
    if (ui_.AskOpenFile("Backup Database file",
                        {{"Database (*.db)", "*.db"}, {"Compressed db (*.cdb)", "*.cdb"}, {"All Files (*.*)", "*.*"}},
                        file) &&
        ui_.AskSaveFile("Backup to Zip file", kZipFilters, archive)) {
        ui_.ShowStatus("Backing up...");
        Pack(archive, {file}, volumeBytes_);
        ui_.CloseStatus();
    }
    ReopenDatabase();
}
