#include "foundation/db/DBTrace.h"

#include "foundation/db/DB_General.h"

#include "platform/os/MessageBox.h"

#include <cstdio>
#include <fstream>
#include <memory>

namespace {

struct LayerState {
    int threshold = 1;
    int engineLogging = 1;
    bool errorBoxes = true;
    int scopes = 0;            // open DBErrorScope objects
    bool scopeBoxShown = false;  // the open scope's command has shown its one box
    int quietLocks = 0;          // open DBQuietLocks objects
    int quietLostLinks = 0;      // open DBQuietLostLink objects
    long lostLinksQuieted = 0;   // lost links traced without a box under one
    int faults = 0;              // engine calls still to fail (tests)
    int faultsAfter = 0;         // engine calls to let pass first
    platform::sql::Result fault;
    long instances = 0;
    long sqlcode = 0;
    long errors = 0;             // errors reported (DBSqlError, DBReportError)
    std::string message;
    std::unique_ptr<std::ofstream> trace;
};

LayerState& State() {
    static LayerState state;
    return state;
}

constexpr size_t kMessageLimit = 255;

}  // namespace

long DBSqlCode() { return State().sqlcode; }
const std::string& DBSqlMessage() { return State().message; }

void DBSetSqlResult(const platform::sql::Result& result) {
    LayerState& s = State();
    s.sqlcode = result.code;
    if (result.message.empty()) s.message.clear();  // every row of a fetch loop
    else s.message.assign(result.message, 0, kMessageLimit);
}

void DBSetMessageLevel(int level) { State().threshold = level < 0 ? 0 : level; }
int DBMessageLevel() { return State().threshold; }
void DBSetEngineLogging(int value) { State().engineLogging = value < 0 ? 0 : value; }
int DBEngineLogging() { return State().engineLogging; }

void DBTrace(int level, long id, std::string_view text1, std::string_view text2) {
    LayerState& s = State();
    if (level > s.threshold) return;
    if (!s.trace) {
        s.trace = std::make_unique<std::ofstream>("DB.msg", std::ios::out | std::ios::trunc);
        if (!*s.trace) {
            s.trace.reset();
            return;
        }
    }
    char head[32];
    std::snprintf(head, sizeof head, "%5ld |%6ld: ", id, s.sqlcode);
    *s.trace << head << text1 << text2 << '\n';
    s.trace->flush();
}

void DBCloseTrace() { State().trace.reset(); }

void DBErrorBox(std::string_view text) {
    LayerState& s = State();
    if (!s.errorBoxes || (s.scopes > 0 && s.scopeBoxShown)) return;
    platform::BoxRequest box;
    box.title = "TRAKVEL|Dervane Database Error";
    box.text = std::string(text);
    box.buttons = platform::BoxButtons::OkCancel;
    box.icon = platform::BoxIcon::Error;
    if (s.scopes > 0) s.scopeBoxShown = true;
    // Cancel, like OK, ends the box; it never hides the errors of later commands.
    platform::ShowMessageBox(box);
}

bool DBErrorBoxesOn() { return State().errorBoxes; }
void DBResetErrorBoxes() {
    LayerState& s = State();
    s.errorBoxes = true;
    s.scopeBoxShown = false;
}

DBErrorScope::DBErrorScope() {
    LayerState& s = State();
    if (s.scopes++ > 0) return;
    s.scopeBoxShown = false;
    // A command starts on a working connection: a server link lost since the last command is opened again here,
    // before the command's first statement (what the lost transaction held is gone either way). Once an attempt
    // failed, the saves and loads try again themselves, so that commands that need no server do not wait for one.
    if (gDatabase.IsOpen() && gDatabase.ConnectionLost()) gDatabase.Reconnect();
}

DBErrorScope::~DBErrorScope() {
    LayerState& s = State();
    if (--s.scopes == 0) s.scopeBoxShown = false;
}

bool DBErrorScope::BoxShown() { return State().scopes > 0 && State().scopeBoxShown; }

std::string DBUserMessage(long sqlcode, std::string_view message) {
    using namespace platform::sql;
    if (sqlcode == code::kLocked && message.rfind("Another user", 0) != 0) {
        return "Another user is changing what this needs; try again when they have finished.\n(" +
               std::string(message) + ")";
    }
    if (sqlcode == code::kNotConnected) {
        return "The connection to the database server is lost. DERVANE connects again as soon as the server "
               "answers; nothing of this step was saved.\n(" +
               std::string(message) + ")";
    }
    if (sqlcode == code::kReadOnly) {
        return "DERVANE may read this database but not change it; nothing was changed.\n(" +
               std::string(message) + ")";
    }
    if (sqlcode == code::kNoPermission) {
        return "The database user named in the settings is not allowed to do this in the database.\n(" +
               std::string(message) + ")";
    }
    if (sqlcode == code::kBadLogin) {
        return "The database server refused the user name or password given in the settings.\n(" +
               std::string(message) + ")";
    }
    if (sqlcode == code::kConnectionFailed) {
        return "The database server cannot be reached. DERVANE tries again with the next step; nothing is saved "
               "until it answers.\n(" +
               std::string(message) + ")";
    }
    return std::string(message);
}

DBQuietLocks::DBQuietLocks() { ++State().quietLocks; }
DBQuietLocks::~DBQuietLocks() { --State().quietLocks; }

DBQuietLostLink::DBQuietLostLink() : before_(State().lostLinksQuieted), boxShown_(State().scopeBoxShown) {
    ++State().quietLostLinks;
}
DBQuietLostLink::~DBQuietLostLink() {
    LayerState& s = State();
    --s.quietLostLinks;
    if (Met()) s.scopeBoxShown = boxShown_;
}
bool DBQuietLostLink::Met() const { return State().lostLinksQuieted != before_; }

void DBSqlError(long id) {
    LayerState& s = State();
    ++s.errors;
    std::string message = s.message;
    const bool lostLink = s.sqlcode == platform::sql::code::kNotConnected ||
                          s.sqlcode == platform::sql::code::kConnectionFailed;
    if (lostLink && s.quietLostLinks > 0) {
        ++s.lostLinksQuieted;
        if (s.scopes > 0) s.scopeBoxShown = true;
    }
    else if (s.sqlcode != platform::sql::code::kLocked || s.quietLocks == 0)
        DBErrorBox(DBUserMessage(s.sqlcode, message));
    DBTrace(1, id, "ERROR! ", message);
}

long DBErrorsReported() { return State().errors; }

void DBSqlWarning(long id) { DBTrace(2, id, "WARNING! ", State().message); }

void DBReportError(long id, std::string_view text) {
    ++State().errors;
    DBErrorBox(text);
    DBTrace(1, id, "ERROR! ", text);
}

void DBFailEngineCalls(int count, int after, platform::sql::Result result) {
    LayerState& s = State();
    s.faults = count < 0 ? 0 : count;
    s.faultsAfter = after < 0 ? 0 : after;
    s.fault = std::move(result);
}

int DBEngineFaultsLeft() { return State().faults; }

bool DBTakeEngineFault(platform::sql::Result& fault) {
    LayerState& s = State();
    if (s.faults <= 0 || s.faultsAfter-- > 0) return false;
    --s.faults;
    fault = s.fault;
    return true;
}

bool DBCheck(long id, const platform::sql::Result& given) {
    LayerState& s = State();
    if (s.faults <= 0) {
        if (given.code == 0 && given.message.empty()) {  // the plain success of every fetched row
            s.sqlcode = 0;
            s.message.clear();
            return true;
        }
        return DBCheckAsIs(id, given);
    }
    platform::sql::Result fault;
    return DBCheckAsIs(id, DBTakeEngineFault(fault) ? fault : given);
}

bool DBCheckAsIs(long id, const platform::sql::Result& result) {
    DBSetSqlResult(result);
    if (result.code < 0) {
        DBSqlError(id);
        return false;
    }
    if (result.code > platform::sql::code::kNotFound) DBSqlWarning(id);
    return true;
}

long DBNextInstanceId() { return ++State().instances; }
