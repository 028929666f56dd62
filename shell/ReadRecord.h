// A one-row read that tells a read which failed apart from a row that is not there: the trip sheet must never take
// a trip it could not read for a new one, nor write one back over it.
#pragma once

#include "foundation/db/DB_Record.h"

// Reads the record with DB_Record::Read (a missing, held or unreadable row leaves every field at its column's
// default). locked, when given, tells a row another connection holds (-210); failed tells a read that failed for any
// other reason (the layer has reported it).
inline bool ReadRecord(DB_Record& record, bool* locked, bool& failed) {
    bool held = false;
    const bool found = record.Read(&held, &failed);
    if (!found)
        record.DefaultRecord(); // also after a select that failed, which DB_Record::Read leaves as it was
    if (locked)
        *locked = !found && held;
    return found;
}
