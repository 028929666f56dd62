// Comparing the database's product version with the program's own.
#pragma once

#include <string>

enum class DV_VersionMatch {
    Same,         // the two texts are equal from the first '.' on as well
    MinorDiffers, // same major part, the rest differs: the user is asked whether to go on
};

// Compares two product version texts ("16.3", "16.3.1"): the major part is what stands before the first '.', the
// minor part the rest from that '.' on; both compare exactly. Throws DV_StartupFailure with "Cannot read product
// version" when either text has no '.', and with "Your database is not current, ..." when the majors differ.
DV_VersionMatch DV_CompareVersions(const std::string& databaseVersion, const std::string& programVersion);
