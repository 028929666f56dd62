// Comparing the database's product version with the program's own.
#include "shell/DV_VersionCheck.h"

#include "shell/DV_ShellTexts.h"
#include "shell/DV_StartupFailure.h"

// Mismatched majors and texts without a '.' leave as exceptions, so a returned value means the
// majors already matched.
DV_VersionMatch DV_CompareVersions(const std::string& databaseVersion, const std::string& programVersion)
{
    const auto dbPoint = databaseVersion.find('.');
    const auto programPoint = programVersion.find('.');
    if (dbPoint == std::string::npos || programPoint == std::string::npos) {
        throw DV_StartupFailure(shelltext::kNoProductVersion);
    }
    // Text is compared, not numbers: "6" differs from "16", and so would "016".
    if (databaseVersion.compare(0, dbPoint, programVersion, 0, programPoint) != 0) {
        throw DV_StartupFailure(shelltext::kDatabaseNotCurrent);
    }
    // "16.30" against "16.3" compares ".30" with ".3", giving MinorDiffers.
    return databaseVersion.substr(dbPoint) == programVersion.substr(programPoint) ? DV_VersionMatch::Same
                                                                                   : DV_VersionMatch::MinorDiffers;
}
