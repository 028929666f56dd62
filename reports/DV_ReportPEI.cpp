// PEI: per unit, Prince Edward Island's tax on the unit's value, prorated by the unit's share of its distance
// driven in "PE" and by its licence period; the rate is that of the unit's age.
#include "reports/DV_Report.h"

#include "reports/DV_ReportContinuation.h"

#include "foundation/db/DB_Query.h"
#include "foundation/util/Conversions.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

// The format must take exactly one double; a result longer than 63 characters is cut by snprintf
// rather than written past the buffer.
std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Year and month of a stored date ("yyyy-mm-dd ..."); false when there is none.
bool YearMonth(const DB_Query& query, int position, int& year, int& month) {
    // Cleared before any test, because GeneratePEI works out the age and the months from these
    // values before it looks at the returned flag.
    year = month = 0;
    if (query.IsNull(position)) return false;
    std::string text;
    query.GetString(position, text);
    // The month ends at the seventh character: "2023-04" gives 2023 and 4. A year that atoi cannot
    // read becomes 0 and so counts as no date.
    if (text.size() < 7) return false;
    year = std::atoi(text.substr(0, 4).c_str());
    month = std::atoi(text.substr(5, 2).c_str());
    return year > 0;
}

} // namespace

// Rates go by position, not by the Age value: in the order of Age, the first row fills rates[0],
// the tenth rates[9]. A NULL rate counts as 0 and rows after the tenth are not read. A read that
// breaks off early leaves the count short, so it returns false just as a table with too few rows
// does.
bool LoadPEITaxRates(std::array<double, 10>& rates) {
    DB_Query query;
    query.SetTable("PEITaxRates");
    query.SetColumns("Truck");
    query.SetOrderBy("Age");
    if (!query.RunSelect()) return false;
    std::size_t count = 0;
    // The size is tested first, so a full array ends the loop without another fetch.
    while (count < rates.size() && query.FetchNext()) {
        double rate = 0;
        if (!query.IsNull(0)) query.GetDouble(0, rate);
        rates[count++] = rate;
    }
    query.CloseTable();
    return count == rates.size();
}

void DV_Report::GeneratePEI() {
    Title().AddRow("Report for entire company.");
    const std::string heading = "Unit\tValue\tRate\t" + distanceLabel + "\tRatio\tPeriod Ratio\tTax";
    auto headings = [heading](DV_Report& part) {
        // The two rows read downwards, "Taxable" over "Value" and "Tax" over "Rate"; the line goes
        // under the lower one, the last row added.
        part.ColumnHeadings().AddRow("\tTaxable\tTax\tDistance\tDistance\tLicense\tProrate");
        part.ColumnHeadings().AddRow(heading);
        part.ColumnHeadings().SetRowStyle("BottomLine", part.ColumnHeadings().GetRowCount() - 1);
    };
    auto columns = [](DV_Report& part) {
        const unsigned widths[] = {16, 10, 10, 15, 15, 15, 10};
        const char* styles[] = {"ColUnit", "ColWeight", "ColPercent", "ColDist", "ColDPF", "ColDPF", "ColDPF"};
        for (unsigned column = 0; column < 7; ++column) {
            DV_Report::SizeColumn(part, column, widths[column], true);
            part.SetColumnStyle(styles[column], column);
            part.ColumnHeadings().SetColumnStyle(styles[column], column);
        }
    };
    DV_ReportContinuation rule(*this, 16000, headings, columns);

    std::array<double, 10> rates{};
    // The age below indexes the array directly, so without all ten rates no unit is listed.
    if (!LoadPEITaxRates(rates)) return;

    // Both queries start from these joins, but the dates, the trip selection and the jurisdiction
    // narrow only the second. A unit with 1,000 miles over all its legs and 150 selected PE miles
    // gets the ratio 0.15000.
    const std::string allLegs =
        "TripLegs JOIN Trips ON Trips.Number=TripLegs.TripNumber JOIN Units ON Units.ID=Trips.UnitID";
    std::string table = allLegs;
    std::string where = DateTerm("EnterDate", "TripLegs");
    if (Restricted("RestrictByTrips")) {
        table += " JOIN SelectedTrips ON SelectedTrips.TripNumber=Trips.Number";
        where += std::string(where.empty() ? "" : " and ") + "SelectedTrips.SelectionCode=" + DBQuote(code);
    }
    where += std::string(where.empty() ? "" : " and ") + "TripLegs.Jurisdiction='PE'";

    // Every unit's distance over all its legs, the whole of which PE's distance is a share.
    std::map<std::string, double> totals;
    {
        DB_Query all;
        all.SetTable(allLegs);
        all.SetColumns("Trips.UnitID, SUM(TripLegs.TollMiles), SUM(TripLegs.NonTollMiles)");
        all.SetGroupBy("Trips.UnitID");
        if (!all.RunSelect()) return;
        std::string unit;
        while (all.FetchNext()) {
            all.GetString(0, unit);
            // A SUM over nothing but NULLs is itself NULL, so each part starts at 0 and the other
            // still counts.
            double toll = 0, nonToll = 0;
            if (!all.IsNull(1)) all.GetDouble(1, toll);
            if (!all.IsNull(2)) all.GetDouble(2, nonToll);
            totals[unit] = toll + nonToll;
        }
        // A unit whose whole distance was not read would show "No Miles Data" and no tax.
        const bool broken = all.FetchFailed();
        all.CloseTable();
        if (broken) return;
    }

    DB_Query query;
    query.SetTable(table);
    query.SetColumns("Trips.UnitID, Units.PurchasePrice, Units.YearAcquired, Units.EffectiveDate, Units.LicEndDate, "
                     "SUM(TripLegs.TollMiles), SUM(TripLegs.NonTollMiles)");
    query.SetWhere(where);
    query.SetGroupBy("Trips.UnitID, Units.PurchasePrice, Units.YearAcquired, Units.EffectiveDate, Units.LicEndDate");
    query.SetOrderBy("Trips.UnitID");
    if (!query.RunSelect()) return;
    const char unitLetter = kilometres ? 'K' : 'M';
    while (query.FetchNext()) {
        // Declared inside the loop so that a NULL column leaves 0 here, not the value of the unit
        // before.
        std::string unit;
        long price = 0;
        short acquired = 0;
        double toll = 0, nonToll = 0;
        query.GetString(0, unit);
        if (!query.IsNull(1)) query.GetLong(1, price);
        if (!query.IsNull(2)) query.GetShort(2, acquired);
        if (!query.IsNull(5)) query.GetDouble(5, toll);
        if (!query.IsNull(6)) query.GetDouble(6, nonToll);
        int effectiveYear = 0, effectiveMonth = 0, endYear = 0, endMonth = 0;
        const bool effective = YearMonth(query, 3, effectiveYear, effectiveMonth);
        const bool ends = YearMonth(query, 4, endYear, endMonth);

        // The year of acquisition counts as age 1: acquired 2020 and effective 2023 gives 4, hence
        // rates[3]. The limits keep the index within 0 to 9: a missing effective date gives a
        // negative age, raised to 1, while a missing acquisition year gives one in the thousands,
        // lowered to 10.
        long age = effectiveYear - acquired + 1;
        if (age < 1) age = 1;
        if (age > 10) age = 10;
        const double rate = rates[static_cast<std::size_t>(age - 1)];
        const double distance = ConvertDistance(toll + nonToll, 'M', unitLetter);
        // A unit without an entry in the map gets 0 here, which the test below turns into "No
        // Miles Data" instead of a division by zero.
        const double total = ConvertDistance(totals[unit], 'M', unitLetter);
        double ratio = 0;
        std::string ratioText = "No Miles Data";
        if (total > 0) {
            ratio = distance / total;
            ratioText = Format("%.5f", ratio);
        }
        // Counts both end months across one turn of the year: April to the next March is 3 - 4 +
        // 13 = 12, a ratio of 1.0000; July to March is 9, or 0.7500. April to April gives 13 and
        // is refused, as is an end that is not in the year after the start.
        const int months = endMonth - effectiveMonth + 13;
        double periodRatio = 0;
        std::string periodText = "INVALID PERIOD";
        if (effective && ends && endYear == effectiveYear + 1 && months >= 1 && months <= 12) {
            periodRatio = months / 12.0;
            periodText = Format("%.4f", periodRatio);
        }
        // The tax multiplies the unrounded factors, not the texts shown: 100,000 at 0.01 with
        // ratios 0.15 and 0.75 gives 112.50. A missing ratio or an invalid period is still 0 here,
        // so the unit is listed with a tax of 0.00.
        rule.AddRow(unit + "\t" + std::to_string(price) + "\t" + Format("%.5f", rate) + "\t" +
                    Format("%.2f", distance) + "\t" + ratioText + "\t" + periodText + "\t" +
                    Format("%.2f", price * rate * ratio * periodRatio));
    }
    const bool broken = query.FetchFailed();
    query.CloseTable();
    if (broken) return;  // the units listed so far stay; the database layer's box tells
    columns(rule.Current());
}
