// The application's database services over gDatabase.
#include "shell/DV_GeneralDatabase.h"

#include <strings.h>

#include <algorithm>
#include <vector>

#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Record.h"
#include "foundation/util/Messages.h"
#include "shell/DV_Settings.h"
#include "shell/DV_StartupChecks.h"

DV_GeneralDatabase::~DV_GeneralDatabase()
{
    DBCloseTrace();
}

void DV_GeneralDatabase::Configure(const DV_Settings& settings)
{
    DBSetMessageLevel(int(settings.messageLevel));
    DBSetEngineLogging(int(settings.engineLogging));
    gDatabase.SetUser(settings.databaseUser);
    gDatabase.SetPassword(settings.databasePassword);
    gDatabase.SetDatabaseFile(settings.databaseFile);
    gDatabase.SetSslMode(settings.databaseSslMode);
    gDatabase.SetSslRootCert(settings.databaseSslRootCert);
    if (const std::string warning = DV_SettingsExposureWarning(settings); !warning.empty()) {
        ShowWarningText(warning);
    }
    if (settings.serverMode) {
        if (!settings.databaseServerName.empty()) {
            gDatabase.SetServerName(settings.databaseServerName);
        }
        gDatabase.SetHost(settings.databaseHost);
        gDatabase.SetServerMode(1);
    }
}

bool DV_GeneralDatabase::Open()
{
    openFailure_.clear();
    if (!gDatabase.IsServerMode()) {
        std::string file;
        gDatabase.GetDatabaseFile(file);
        if (auto problem = DV_DatabaseFileProblem(file)) {
            openFailure_ = std::move(*problem);
            return false;
        }
    }
    return gDatabase.OpenDB();
}

void DV_GeneralDatabase::Close()
{
    if (gDatabase.IsOpen()) {
        gDatabase.CloseDB();
    }
}

DV_VersionRead DV_GeneralDatabase::ReadProductVersion(std::string& version)
{
    auto* connection = gDatabase.Connection();
    if (connection == nullptr) {
        return DV_VersionRead::QueryFailed;
    }
    std::vector<platform::sql::ColumnDefault> columns;
    if (connection->ColumnDefaults("SystemSettings", columns).IsError()) {
        return DV_VersionRead::QueryFailed;
    }
    const bool hasColumn = std::any_of(columns.begin(), columns.end(), [](const auto& column) {
        return strcasecmp(column.name.c_str(), "ProductVersion") == 0;
    });
    if (!hasColumn) {
        return DV_VersionRead::NoColumn;
    }
    DB_Record settings("SystemSettings", "*");
    if (!settings.Read()) {
        return DV_VersionRead::NoRow;
    }
    settings.GetString("ProductVersion", version);
    return DV_VersionRead::Ok;
}

bool DV_GeneralDatabase::HasActiveUnit()
{
    DB_Record unit("Units", "*", "ActiveUnit = 'Y'");
    return unit.Read();
}
