// The application's database services over the program's one connection gDatabase.
#pragma once

#include <string>

#include "shell/DV_AppServices.h"

class DV_GeneralDatabase : public DV_AppDatabase {
public:
    // Closes the SQL trace file, as the last thing the program does with its database.
    ~DV_GeneralDatabase() override;

    void Configure(const DV_Settings& settings) override;
    // In local mode the file is looked at first: one that is not a database of the local engine is not opened.
    bool Open() override;
    std::string OpenFailure() const override { return openFailure_; }
    void Close() override;
    // Asks the catalogue whether SystemSettings has a ProductVersion column, then reads the one row.
    DV_VersionRead ReadProductVersion(std::string& version) override;
    bool HasActiveUnit() override;

private:
    std::string openFailure_;
};
