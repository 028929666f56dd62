// The archive history (ARC): one line per entry of Archives, which database maintenance writes whenever it
// archives, restores or deletes a quarter; amounts as stored (gallons and miles).
#include "reports/DV_Report.h"

#include "reports/ReportTexts.h"

#include <cstdio>

void DV_Report::GenerateARC() {
    RPT_Report& headings = ColumnHeadings();
    headings.AddRow(reports::Text(730));
    headings.AddRow(reports::Text(731));
    headings.SetRowStyle("BottomLine", headings.GetRowCount() - 1);

    DB_Query query("Archives",
                   "Archives.FileName, Archives.Year, Archives.Quarter, Archives.NumberOfTrips, Archives.TotalFuel, "
                   "Archives.TotalMiles, Archives.ArchiveRestore, Archives.ArchiveRestoreDate, "
                   "Archives.DatabaseVersion, cast(Archives.ByteCount as double precision)");
    query.SetOrderBy("Archives.FileName, Archives.Year, Archives.Quarter, Archives.ArchiveRestoreDate");
    bool any = false;
    if (query.RunSelect()) {
        std::string file, operation, date, version;
        short year = 0, quarter = 0;
        long trips = 0;
        // A yearly archive file of more than 2 GiB: its size is read whole (a double holds every size exactly),
        // never cut to 32 bits into a negative number.
        double fuel = 0, miles = 0, bytes = 0;
        char number[64];
        while (query.FetchNext()) {
            query.GetString(0, file);
            query.GetShort(1, year);
            query.GetShort(2, quarter);
            query.GetLong(3, trips);
            query.GetDouble(4, fuel);
            query.GetDouble(5, miles);
            query.GetString(6, operation);
            query.GetString(7, date);
            query.GetString(8, version);
            query.GetDouble(9, bytes);
            std::string text = file + "\t" + std::to_string(year) + "\t" + std::to_string(quarter);
            if (operation == "D") {
                text += "\t \t \t ";
            } else {
                text += "\t" + std::to_string(trips);
                std::snprintf(number, sizeof number, "\t%f", fuel);
                text += number;
                std::snprintf(number, sizeof number, "\t%f", miles);
                text += number;
            }
            text += std::string("\t") + (operation == "A" ? "Archived" : operation == "R" ? "Restored" : "Deleted");
            std::snprintf(number, sizeof number, "\t%.0f", bytes);
            text += "\t" + date + "\t" + version + number;
            AddRow(text);
            any = true;
        }
        query.CloseTable();
    }
    if (!any) AddRow("No data");

    struct Column {
        unsigned width;
        bool grow;
        const char* style;
    };
    const Column columns[] = {{13, false, "ColJurisName"}, {4, false, "ColJurisName"}, {1, false, "ColJurisName"},
                              {7, false, "ColJurisName"},  {9, true, "ColDist"},       {9, true, "ColDist"},
                              {13, false, "ColJurisName"}, {20, false, "ColJurisName"}, {4, false, "ColJurisName"},
                              {13, false, "ColDist"}};
    for (unsigned column = 0; column < std::size(columns); ++column) {
        SizeColumn(*this, column, columns[column].width, columns[column].grow);
        SizeColumn(headings, column, columns[column].width, columns[column].grow);
        SetColumnStyle(columns[column].style, column);
        headings.SetColumnStyle(columns[column].style, column);
    }
}
