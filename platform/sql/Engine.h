// The engine interface under the program's database layer: one connection, prepared statements, typed column
// values, and every outcome as an SQL code (0 success, 100 no rows, above 100 a warning, below 0 an error) with
// the engine's own message. SQLite (a local database file) and PostgreSQL (a database server) implement it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::sql {

// SQL codes the layer reports; callers test for these by value.
namespace code {
inline constexpr int kOk = 0;
inline constexpr int kNotFound = 100;          // no (more) rows; an UPDATE or DELETE that touched no row
inline constexpr int kWarning = 200;           // an engine warning that has no code of its own
inline constexpr int kTruncated = 101;         // a value was cut to fit
inline constexpr int kGeneric = -1;            // an engine error without a code of its own
inline constexpr int kConnectionFailed = -100; // database server not found or not reachable
inline constexpr int kNotConnected = -101;
inline constexpr int kBadLogin = -103;         // invalid user or password
inline constexpr int kDatabaseNotFound = -83;
inline constexpr int kSyntax = -131;
inline constexpr int kNoTable = -141;
inline constexpr int kNoColumn = -143;
inline constexpr int kConversion = -157;
inline constexpr int kOutOfRange = -158;
inline constexpr int kDuplicateKey = -193;
inline constexpr int kNoParentRow = -194;     // foreign key without a matching primary key
inline constexpr int kNullNotAllowed = -195;
inline constexpr int kDuplicateIndex = -196;
inline constexpr int kRowReferenced = -198;   // delete or key change refused: rows of another table refer to it
inline constexpr int kCheckFailed = -209;
inline constexpr int kLocked = -210;          // a row or the database is held by another connection
inline constexpr int kDeadlock = -306;
inline constexpr int kDiskFull = -304;
inline constexpr int kReadOnly = -757;         // the database, or its folder, may be read but not written
inline constexpr int kNoPermission = -121;     // the user the program connects as may not do this
}  // namespace code

// The outcome of one engine call.
struct Result {
    int code = code::kOk;
    std::string message;

    bool IsError() const { return code < 0; }
    bool IsWarning() const { return code > code::kNotFound; }
};

// What a result column holds. Text columns know their width in characters, decimals their precision and scale.
enum class ColumnKind : uint8_t { Unknown, Text, SmallInt, Int, Float, Double, Decimal, Date, Time, Timestamp };

struct ColumnDesc {
    std::string name;
    ColumnKind kind = ColumnKind::Unknown;
    int width = 0;      // characters of a text column (32767 when the engine sets no limit)
    int precision = 0;  // decimal digits of a decimal column
    int scale = 0;      // digits after the point
};

// A column of a table as the catalogue declares it: its name and its default, the text of the default with the
// quotes at either end taken off (nullopt when the column has no default or defaults to NULL).
struct ColumnDefault {
    std::string name;
    std::optional<std::string> value;
};

enum class EngineKind { SQLite, PostgreSQL };

// Where and how to connect. The password goes only to the driver's own keyword interface.
struct ConnectParams {
    EngineKind engine = EngineKind::SQLite;
    std::string file;      // SQLite: the database file (it must exist)
    std::string host;      // PostgreSQL: host name or address
    std::string port;      // PostgreSQL: port, empty for the default
    std::string database;  // PostgreSQL: database name
    std::string user;
    std::string password;  // PostgreSQL: empty leaves it to libpq's password file (~/.pgpass or PGPASSFILE)
    std::string sslMode;     // PostgreSQL: libpq's sslmode (disable ... verify-full); empty: libpq's default
    std::string sslRootCert; // PostgreSQL: the certificates that sign the server's (verify-ca, verify-full)
    bool createFile = false;  // SQLite: create the file when missing (schema building only)
    std::string logFile;      // SQLite: where the engine writes its own messages (empty: nowhere)
};

// One value of the current row as the engine holds it in text form: its characters (numbers in decimal digits),
// or null data for NULL.
struct TextValue {
    const char* data = nullptr;
    size_t size = 0;
};

// A prepared statement. Columns and parameter count are known once prepared. A select is opened, then fetched
// row by row; the values of the current row are read by column position until the next fetch.
class Statement {
public:
    virtual ~Statement() = default;

    virtual const std::vector<ColumnDesc>& Columns() const = 0;
    virtual int ParamCount() const = 0;

    // Parameters by position from 0; texts are copied. Bindings stay until replaced.
    virtual void BindNull(int index) = 0;
    virtual void BindText(int index, std::string_view value) = 0;
    virtual void BindInt(int index, int64_t value) = 0;
    virtual void BindDouble(int index, double value) = 0;

    // Runs a statement that returns no rows. 100 when an UPDATE, DELETE or INSERT ... SELECT touched no row.
    [[nodiscard]] virtual Result Execute() = 0;

    // Starts a select. With lockRows the rows read are held for this connection's transaction; a row or database
    // that another connection holds is reported (-210) by the first Fetch, with no waiting.
    virtual Result Open(bool lockRows) = 0;
    // 0 with a current row, 100 after the last row, negative on an error.
    virtual Result Fetch() = 0;
    virtual void Close() = 0;

    // The current row's values. Null values read as 0 or an empty text.
    virtual bool IsNull(int column) const = 0;
    virtual int64_t GetInt(int column) const = 0;
    virtual double GetDouble(int column) const = 0;
    virtual std::string_view GetText(int column) const = 0;
    // One call per value for the fetch loop: false for NULL, else the value.
    virtual bool TryInt(int column, int64_t& value) const {
        if (IsNull(column)) return false;
        value = GetInt(column);
        return true;
    }
    virtual bool TryDouble(int column, double& value) const {
        if (IsNull(column)) return false;
        value = GetDouble(column);
        return true;
    }
    virtual bool TryText(int column, std::string_view& value) const {
        if (IsNull(column)) return false;
        value = GetText(column);
        return true;
    }
    // For an engine that holds the current row as the texts of its values (a database server's rows): all of
    // them, by column, for a caller that reads every value without a call for each. They stay valid until this
    // function is called again or the statement is opened, executed, closed or destroyed: a Fetch that finds no
    // row or fails leaves them, with the row before. Null without a current row, and from an engine that
    // converts each value as it is read (the typed reads above serve).
    virtual const TextValue* RowTexts() const { return nullptr; }
    // The kind of the current value, for columns described as Unknown (expressions): Int, Double, Text or Unknown
    // for NULL.
    virtual ColumnKind ValueKind(int column) const = 0;

    // The engine's plan for the statement, as text (empty when the engine gives none).
    virtual std::string Plan() = 0;
};

// One connection. Nothing is committed until Commit: the driver opens a transaction before the first statement
// that writes or locks, and a failed statement leaves the work done before it in place.
class Connection {
public:
    virtual ~Connection() = default;

    // Connects; on failure returns null and fills the result.
    static std::unique_ptr<Connection> Open(const ConnectParams& params, Result& result);

    virtual EngineKind Engine() const = 0;

    virtual Result Prepare(std::string_view sql, std::unique_ptr<Statement>& out) = 0;
    // Runs one or more statements given as text, separated by semicolons (schema and maintenance scripts).
    [[nodiscard]] virtual Result ExecuteScript(std::string_view sql) = 0;
    [[nodiscard]] virtual Result Commit() = 0;
    virtual Result Rollback() = 0;

    // Declared columns of a table with their defaults, in table order; empty when there is no such table.
    virtual Result ColumnDefaults(std::string_view table, std::vector<ColumnDefault>& out) = 0;

    // Column names as the schema writes them, so that an engine that folds names to lower case gives them back
    // in the schema's case.
    virtual void SetIdentifierNames(const std::vector<std::string>& names) = 0;

    // True when the link to a database server is known to be gone (the server went down or restarted): reads
    // what the server sent without waiting. A local file never loses its connection.
    virtual bool Lost() { return false; }
};

}  // namespace platform::sql
