// A one-row read that tells a read which failed apart from a row that is not there: the trip sheet must never take
// a trip it could not read for a new one, nor write one back over it.
#pragma once

#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_Record.h"
#include "platform/sql/Engine.h"

// Reads the record as DB_Record::Read does (a missing, held or unreadable row leaves every field at its column's
// default). locked, when given, tells a row another connection holds (-210); failed tells a read that failed for any
// other reason (the layer has reported it).
inline bool ReadRecord(DB_Record& record, bool* locked, bool& failed) {
    record.SetFound(false);
    record.SetModified(false);
    const bool selected = record.RunSelect();
    const bool found = selected && record.FetchNext();
    const bool held = !found && DBSqlCode() == platform::sql::code::kLocked;
    failed = !found && !held && (!selected || record.FetchFailed());
    if (!found)
        record.DefaultRecord();
    if (selected)
        record.CloseTable();
    record.SetFound(found);
    if (locked)
        *locked = held;
    return found;
}
