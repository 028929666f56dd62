// Work tables private to each connection: a connection fills temporary tables of its own under the schema's names,
// which hide the empty permanent tables, so two users on one server never empty or read each other's rows. The tax
// computation, the reports and the imports keep their work tables this way.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class DB_General;

// Makes the connection's temporary copy of each table, when it has none yet, from its definition as the schema's
// table file gives it ("create table NAME (...)", without comments), then runs `extra` (indexes on them). True when
// they are there; a failure has been reported by the database layer, and a definition of another form is refused.
// On a server the statements go as one script (one round trip), which a failure takes back whole.
[[nodiscard]] bool DBPrepareWorkTables(DB_General& db, const std::vector<std::string_view>& definitions,
                         const std::vector<std::string>& extra = {});
