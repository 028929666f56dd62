// IJC: the trip legs of the period whose jurisdiction is not a known code.
#include "reports/DV_Report.h"

#include "reports/KnownJurisdictionCodes.h"
#include "reports/ReportTexts.h"

#include "foundation/db/DB_Query.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

bool IsKnownJurisdictionCode(std::string_view code) {
    static constexpr std::array<std::string_view, 96> kCodes{
        "AB", "AG", "AK", "AL", "AR", "AZ", "BC", "BJ", "BS", "CA", "CH", "CI", "CL", "CO", "CP", "CT",
        "CU", "DC", "DE", "DF", "DG", "EM", "FL", "GA", "GJ", "GR", "HG", "HI", "IA", "ID", "IL", "IN",
        "JA", "KS", "KY", "LA", "MA", "MB", "MD", "ME", "MH", "MI", "MN", "MO", "MR", "MS", "MT", "MX",
        "NA", "NB", "NC", "ND", "NE", "NH", "NJ", "NL", "NM", "NS", "NT", "NV", "NX", "NY", "OA", "OH",
        "OK", "ON", "OR", "PA", "PE", "PU", "QA", "QC", "QR", "RI", "SC", "SD", "SI", "SK", "SL", "SO",
        "TA", "TL", "TM", "TN", "TX", "UT", "VA", "VT", "VZ", "WA", "WI", "WV", "WY", "YC", "YT", "ZT"};
    static_assert(std::is_sorted(kCodes.begin(), kCodes.end()));
    if (code.size() != 2) return false;
    const std::string upper{static_cast<char>(std::toupper(static_cast<unsigned char>(code[0]))),
                            static_cast<char>(std::toupper(static_cast<unsigned char>(code[1])))};
    return std::binary_search(kCodes.begin(), kCodes.end(), std::string_view(upper));
}

void DV_Report::GenerateIJC() {
    RPT_Report& headings = ColumnHeadings();
    headings.AddRow("Jurisdiction\tTrip\tTrip Leg");
    headings.AddRow("\tID\tEntry Date");
    headings.SetRowStyle("BottomLine", headings.GetRowCount() - 1);

    DB_Query query;
    query.SetTable("Trips JOIN TripLegs ON TripLegs.TripNumber = Trips.Number");
    query.SetColumns("Trips.Number, TripLegs.Jurisdiction, TripLegs.EnterDate");
    query.SetWhere(DateTerm("EnterDate", "TripLegs"));
    query.SetOrderBy("TripLegs.TripNumber, TripLegs.Jurisdiction");
    if (!query.RunSelect()) return;
    bool anyLeg = false, anyUnknown = false;
    std::string number, jurisdiction, entered;
    while (query.FetchNext()) {
        anyLeg = true;
        jurisdiction.clear();
        entered.clear();
        query.GetString(0, number);
        if (!query.IsNull(1)) query.GetString(1, jurisdiction);
        if (IsKnownJurisdictionCode(jurisdiction)) continue;
        if (!query.IsNull(2)) query.GetString(2, entered);
        AddRow(jurisdiction + " \t" + number + " \t" + entered);
        anyUnknown = true;
    }
    const bool broken = query.FetchFailed();
    query.CloseTable();
    // A read that broke off ends the list where it stands, as a statement that cannot be run does (the database
    // layer's box tells): neither "no trips" nor "all valid" is known then.
    if (broken) return;
    if (!anyLeg) {
        reports::ShowReportMessage("INFORMATION", "No Trips found in Year and Quarter selected", true);
        success = false;
        return;
    }
    if (!anyUnknown) {
        reports::ShowReportMessage("ALL OK", "All Trips have valid jurisdiction abbreviations", true);
        success = false;
        return;
    }
    SetRowStyle("BottomLine", GetRowCount() - 1);
    const char* styles[] = {"ColTrip", "ColJurisAbbrev", "ColDate"};
    for (unsigned column = 0; column < 3; ++column) {
        SizeColumn(*this, column, 16, true);
        SetColumnStyle(styles[column], column);
        headings.SetColumnStyle(styles[column], column);
    }
}
