// One year's archive database as the maintenance operations use it. Local mode (SQLite): the compressed file
// "Arch<year>.cdb" in the database's folder, unpacked into the working file "Arch<year>.db" and attached to the
// connection as "arch" while it is worked on, then packed, checked and put in place of the old file in one rename.
// Server mode (PostgreSQL): the schema "arch<year>" of the same database, worked on inside the caller's
// transaction. Either way it holds the trip tables, their staging copies, SystemVersion and ArchiveMoves in the
// main database's layout.
#pragma once

#include "platform/sql/Engine.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <string>

class YearArchive {
public:
    // `folder` is the main database's folder; `alias` the name under which a local archive is attached.
    YearArchive(std::string folder, int year, std::string alias = "arch");
    ~YearArchive();
    YearArchive(const YearArchive&) = delete;
    YearArchive& operator=(const YearArchive&) = delete;

    // "Arch2024.cdb" (local) or "Arch2024" (server): the name kept in Archives.FileName.
    std::string FileName() const;
    std::string Path() const;      // the compressed file (local)
    std::string WorkPath() const;  // the working file (local)
    bool Exists() const;
    // How the archive is named to the user: the compressed file's path (local) or the schema (server).
    std::string ShownName() const;

    // Makes the archive ready for statements under Prefix(): unpacks and attaches it (local), or finds its schema
    // (server). With `create`, a year without archive gets an empty one in the main database's layout. Returns 0
    // or the number of the error text (242 cannot unpack or create, 243 cannot attach, 656 no archive).
    int Open(bool create);
    std::string Prefix() const;
    // The archive's layout version (SystemVersion.Version): 0, 254 when the archive has no version table, 253 when
    // it has one without a row, and 465 (as the other failed reads of an archive) when the table is there but
    // cannot be read.
    int ReadVersion(std::string& version) const;
    // An archive of layout version `version` that a quarter may be copied into or out of: 0 when the version is
    // the main database's and its trip tables have the main database's columns in the same order, since the copies
    // take the columns by position; else 254. A failed read of the columns is no other layout (465).
    int CheckLayout(const std::string& version, const std::string& mainVersion) const;

    // Local: detaches, packs the working file beside the archive, unpacks that copy once more and checks it (the
    // engine's integrity check, the marker of the operation when one is given, the trip count), then renames it
    // over the archive. `bytes` receives the archive's size. Server: nothing to do. Returns 0 or 466 (pack) / 242
    // (check).
    // `step` is told "pack.write", "pack.check" and "pack.replace" before each part; true fails it.
    int Save(const std::string& marker, std::int64_t& bytes,
             const std::function<bool(std::string_view)>& step = {});
    // Save in three parts, for a caller that works on the main database meanwhile: the count of the archive's
    // trips and the detach; the packing and the check (files and a connection of their own only, so it may run
    // on another thread); the rename over the archive. Each returns 0 or the error text's number.
    int Detach(long& trips);
    int PackAndCheck(const std::string& marker, long trips, const std::function<bool(std::string_view)>& step) const;
    int PutInPlace(std::int64_t& bytes, const std::function<bool(std::string_view)>& step);
    // Local: the size the archive file has when packed from the working file as it now stands, which is detached
    // for it; the packed copy is not kept. 0 when it cannot be packed, and on a server.
    std::int64_t PackedSize();
    // Removes the whole archive (the file, or the schema inside the caller's transaction).
    int Remove();
    // Detaches (local) and deletes the working files and a packed copy not put in place; always safe to call.
    void Close();

    // The main database's tables under a prefix ("main." or the current schema's name, quoted where the server
    // needs it, and a dot).
    static std::string MainPrefix();
    // Creates the archive layout under the prefix's database or schema (the main database's own table
    // statements; foreign keys cascade as in the main database) with the main database's SystemVersion.
    static platform::sql::Result CreateLayout(const std::string& alias, bool schema);
    // A statement of sqlite_master with its object's name written under the alias ("create table Trips (" becomes
    // "create table arch.Trips (", "CREATE INDEX IF NOT EXISTS \"a b\" ON" becomes "... arch.\"a b\" ON"); a text
    // that is no CREATE statement stays as it is.
    static std::string UnderAlias(const std::string& statement, const std::string& alias);
    // Whether the trip tables under the prefix have the main database's columns, by name and in the same order
    // (the copies take the columns by position); nothing when their columns cannot be read, which tells nothing of
    // their layout.
    static std::optional<bool> TripTablesFit(const std::string& prefix);
    // Whether the archive (already open) holds the marker of an operation.
    bool HasMarker(const std::string& operationId) const;
    // Whether the archive (already open) is this database's own: every quarter moved into it left the marker of
    // its operation there, and the main database's Archives names each of its operations. An archive holding a
    // marker that Archives does not name also holds quarters of another database (two databases in one folder
    // share their yearly files, two schemas of one server database their archive schemas), or this database was
    // put back from an earlier copy. With `quarter`, only the markers of that quarter of the year count: a quarter
    // is taken out of the archive by its dates, and one moved into it mixes with what it holds of the quarter, so
    // the archive's other quarters are no matter to that quarter. 0, refdata::kArchiveOfAnotherDatabase, or 465
    // when it cannot be read.
    int CheckOwner(int quarter = 0) const;

private:
    // Gives both files the larger page cache a quarter's move needs, keeping the main database's size for Close.
    void WidenCaches();

    std::string folder_;
    int year_;
    std::string alias_;
    bool attached_ = false;
    std::string mainCache_; // the main database's cache size before the archive opened; empty when not changed
};
