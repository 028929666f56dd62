// Backups: the reminder at exit that copies the database into its "BACKUP" folder, and the three Tools > Backup
// commands that pack the database (with its archive databases), the database alone into "email.zip" on the
// desktop, or any one file into zip archives cut into volumes. In server mode the database's copy is a dump made
// by pg_dump, started with an argument vector and given the password through its environment.
#pragma once

#include "platform/zip/ZipVolumes.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Description and pattern pairs of a file dialog, the first one selected.
using DV_FileFilters = std::vector<std::pair<std::string, std::string>>;

// What the backups need of the window layer; the MDI client's dialogs in the program, a script in tests.
class DV_BackupUi {
public:
    virtual ~DV_BackupUi() = default;
    // False when the main window's client area does not exist (yet).
    virtual bool HasClient() { return true; }
    // The save and open dialogs: true with the chosen path, false when the user cancelled.
    virtual bool AskSaveFile(const std::string& title, const DV_FileFilters& filters, std::string& path) = 0;
    virtual bool AskOpenFile(const std::string& title, const DV_FileFilters& filters, std::string& path) = 0;
    // The desktop folder the system names for the user (it may not exist), and the user's home folder, where
    // "email.zip" goes when there is no desktop folder.
    virtual std::string DesktopFolder() = 0;
    virtual std::string HomeFolder() { return {}; }
    // The status pop-up shown while a backup runs.
    virtual void ShowStatus(const std::string& text) = 0;
    virtual void CloseStatus() = 0;
};

// Where the database lies: the file in local mode, the server's connection settings in server mode.
struct DV_BackupSource {
    std::string databaseFile;
    bool serverMode = false;
    std::string host;     // "host", "host:port" or "[v6 address]:port"
    std::string database; // the server's database name
    std::string user;
    std::string password;
    std::string sslMode;     // libpq's sslmode for the dump's connection; empty: libpq's default
    std::string sslRootCert; // the certificates that sign the server's; empty: libpq's default
};

// Whether the reminder is due: reminder "A..." at every exit, "W..." when weekDay is today's (1 Monday to 7
// Sunday), never otherwise; and in both cases only while today's copy does not exist.
bool DV_BackupReminderDue(const std::string& reminder, int weekDay, int today, bool todaysCopyExists);

class DV_Backup {
public:
    DV_Backup(DV_BackupUi& ui, DV_BackupSource source) : ui_(ui), source_(std::move(source)) {}

    // At exit: reads SystemSettings (no row counts as never), asks "Do you wish to backup your database ?" when
    // due and copies the database into its "BACKUP" folder (in server mode a dump "<database>.dump" made there);
    // the outcome is shown, a failure with its cause. today is 1 Monday .. 7 Sunday.
    void Reminder(int today);
    // Where the reminder's copy of the database goes, as a full path: "BACKUP" beside the settings' database file,
    // or in server mode without one, the working folder's.
    std::string DailyCopyPath() const;
    // Default Databases: the database and its active archived quarters' databases (or the old "ARCHIVE.CDB")
    // into an archive that the user names.
    void BackupDatabases();
    // Zip: the database alone into "email.zip" on the desktop (one volume, for sending).
    void BackupZip();
    // Any File: one file that the user picks into an archive that the user names; a database picked (the program's
    // own or another) is packed as one committed state (`SteadyDatabaseFile`).
    void BackupAnyFile();

    // The volume size of the archives that the user names.
    void SetVolumeBytes(std::uint64_t bytes) { volumeBytes_ = bytes; }
    // The folder in which a server dump is made before it is packed (the system's temporary folder by default);
    // the dump goes into a private folder made there (owner only) and is removed with it.
    void SetDumpFolder(std::string folder) { dumpFolder_ = std::move(folder); }

private:
    // The database's own file to pack: the file, or in server mode a fresh dump in a private folder (empty after
    // a reported failure); DropDump removes that folder.
    std::string DatabaseCopy();
    void DropDump();
    // Adds the active archived quarters' databases (or the old "ARCHIVE.CDB") beside the database file to files;
    // missing ones are reported. False when the Archives table could not be read whole.
    bool ArchiveFiles(std::vector<std::string>& files);
    // Which command packs: each tells a failure in its own words.
    enum class PackFor { Databases, Email, AnyFile };
    bool Pack(const std::string& archive, const std::vector<std::string>& files, std::uint64_t volumeBytes,
              PackFor command);
    // Pack with the local database among the files: the connection closed around it, the file held steady
    // (`SteadyDatabaseFile`: another program may have it open) and the connection opened again.
    bool PackDatabaseFile(const std::string& archive, const std::vector<std::string>& files, std::uint64_t volumeBytes,
                          PackFor command);
    // The one feedback every backup ends with when it succeeded: what was packed and where it went.
    void ReportPacked(const std::vector<std::string>& volumes, std::size_t files);
    int ServerDailyCopy();
    bool CloseDatabase();
    void ReopenDatabase();

    DV_BackupUi& ui_;
    DV_BackupSource source_;
    std::uint64_t volumeBytes_ = platform::zip::kBackupVolumeBytes;
    std::string dumpFolder_;
    std::string dumpDir_;       // the private folder of the current dump
    std::string dumpFailure_;   // pg_dump's own words on the last daily copy it could not make
    std::vector<std::string> packed_; // the volumes of the last successful Pack
};

// Makes a new folder that only the user can enter ("<prefix><pid>-XXXXXX", mode 0700) in parent; empty on failure,
// with errno telling why.
// Folders of the same prefix that a killed run left there, and that are the user's own, are removed first; those
// of a process still running stay.
std::string DV_MakePrivateFolder(const std::string& parent, const std::string& prefix);

// Dumps the server's database into outPath with pg_dump (custom format); the password goes in PGPASSWORD, never
// on the command line. False when the dump's file could not be made, pg_dump could not be started or failed; then
// reason (when given) tells why: pg_dump's own error ("server version mismatch", a refused or missing password, a
// full disk), or the program's words when pg_dump said nothing.
bool DV_DumpServerDatabase(const DV_BackupSource& source, const std::string& outPath, std::string* reason = nullptr);
