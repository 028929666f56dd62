// DV_Report::WDSection: the weight-distance section of one jurisdiction, from the jurisdiction's WDTaxData rows.
// Distances are converted to kilometres when the report is in kilometres and rates to Canadian dollars when it is
// in Canadian dollars, each on its own; the tax of a row is rounded half up to the cent, as the returns round their
// lines, and the totals add whole cents.
#include "reports/DV_ReportWDSection.h"

#include "reports/DV_Report.h"
#include "reports/DV_ReportContinuation.h"

#include "foundation/db/DB_Query.h"
#include "foundation/util/ConversionRates.h"
#include "foundation/util/Conversions.h"
#include "foundation/util/DateText.h"
#include "foundation/util/Messages.h"
#include "foundation/util/NumberText.h"
#include "tax/TaxWorkTables.h"
#include "tax/WDTaxData.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

// The value as a stream writes it by default (six significant digits, as "%g").
std::string Plain(double value) {
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    if (error != std::errc()) {
        std::snprintf(text, sizeof text, "%g", value);
        return text;
    }
    return std::string(text, end);
}

bool IsNewYork(const std::string& jurisdiction) {
    return jurisdiction.size() == 2 && std::toupper(static_cast<unsigned char>(jurisdiction[0])) == 'N' &&
           std::toupper(static_cast<unsigned char>(jurisdiction[1])) == 'Y';
}

// The first row of a selection table under the report code, when the report's list is not empty.
std::string FirstSelected(const DV_Report& first, const char* table, const char* column, bool any) {
    if (!any) return {};
    DB_Query query;
    std::string where;
    DB_Query::MakeCondition(where, "SelectionCode", first.code);
    query.SetTable(table);
    query.SetColumns(column);
    query.SetWhere(where);
    query.SetOrderBy(column);
    std::string value;
    if (query.RunSelect()) {
        if (query.FetchNext() && !query.IsNull(0)) query.GetString(0, value);
        query.CloseTable();
    }
    return value;
}

} // namespace

void FormatWDSectionTitle(std::string& out, const std::string& jurisdiction, const std::string& method,
                          bool laden) {
    out = "Jurisdiction: " + jurisdiction;
    if (method.empty()) return;
    out += " (Calc. Method: ";
    if (jurisdiction == "NY" || jurisdiction == "OR") {
        out += method;
        if (jurisdiction == "NY" && method == "GWM") out += laden ? "; Laden" : "; Unladen";
    } else {
        out += method == "REG" ? "Full Rate" : "Reduced Rate";
    }
    out += ")";
}

void FormatWDTotalLine(std::string& out, const std::string& name, double distance, long cents) {
    char amount[32];
    const char* sign = cents < 0 ? "-" : "";
    const long whole = std::labs(cents);
    std::snprintf(amount, sizeof amount, "%s%ld.%02ld", sign, whole / 100, whole % 100);
    out = "Total for " + name + ":\t\t" + Plain(distance) + "\t\t\t" + amount;
}

void DV_Report::WDSection(DV_Report& first, const std::string& jurisdiction, DV_ReportContinuation& rule) {
    const std::string fleet = FirstSelected(first, "SelectedFleets", "FleetID", !first.fleets.empty());
    const std::string unit = FirstSelected(first, "SelectedUnits", "UnitID", !first.units.empty());

    std::string method;
    try {
        if (!PrepareTaxWorkTables() || !EmptyTaxWorkTable("WDTaxData")) throw xmsg("Unable to prepare tax data");
        // The last day of the range is whole: the builder gets the day itself.
        const std::string lastDay = first.toDate.substr(0, first.toDate.find(' '));
        WDTaxData data(jurisdiction, first.fromDate, lastDay, first.code, fleet, unit);
        method = data.TaxCalcMethod();
    } catch (const xmsg& error) {
        ShowErrorText(error.what());
        rule.AddRow("Error");
        return;
    }

    std::string text;
    rule.AddRow("");
    FormatWDSectionTitle(text, jurisdiction, method, true);
    rule.AddRow(text);
    rule.AddRow("");

    const bool byLoad = IsNewYork(jurisdiction) && method == "GWM";
    DB_Query query;
    query.SetTable("WDTaxData");
    query.SetWhere("Rate>0");
    if (byLoad) {
        query.SetColumns("UnitID, Weight, Rate, Miles, Loaded");
        query.SetOrderBy("Loaded DESC, UnitID");
    } else {
        query.SetColumns("UnitID, Weight, Rate, SUM(Miles)");
        query.SetGroupBy("UnitID, Weight, Rate");
        query.SetOrderBy("Weight DESC, UnitID");
    }
    const bool kilometres = first.kilometres != 0;
    const bool canadian = first.canadianDollars != 0;
    // Canadian dollars of the report's period convert at its quarter's exchange rate (the latest at or before it), as
    // its returns do: the classes' rate period is when they took effect, often before any exchange rate the database
    // holds, which would convert at par. Another quarter's rate standing in is told once a report.
    double conversion = 1.0;
    if (canadian) {
        const std::string end = first.LastDayAsRead();
        const int year = YearOfDate(end), quarter = QuarterOfDate(end);
        conversion = ConversionRateAtOrBefore(quarter, year);
        if (!first.toldExchangeRateStandIn)
            if (const std::string notice =
                    ExchangeRateStandInNotice(quarter, year, "the weight-distance tax converts");
                !notice.empty()) {
                first.toldExchangeRateStandIn = true;
                ShowWarningText(notice);
            }
    }
    if (!query.RunSelect()) return;

    double groupDistance = 0, earlierDistance = 0;
    long groupCents = 0, earlierCents = 0;
    std::string previousLoaded;
    const std::string name = byLoad ? "NY" : jurisdiction;
    while (query.FetchNext()) {
        std::string unitId, loaded;
        long weight = 0;
        double rate = 0, distance = 0;
        query.GetString(0, unitId);
        if (!query.IsNull(1)) query.GetLong(1, weight);
        if (!query.IsNull(2)) query.GetDouble(2, rate);
        if (!query.IsNull(3)) query.GetDouble(3, distance);
        if (byLoad) {
            if (!query.IsNull(4)) query.GetString(4, loaded);
            if (previousLoaded.empty()) previousLoaded = loaded;
            if (loaded != previousLoaded) {
                FormatWDTotalLine(text, name + (previousLoaded == "Y" ? " Laden" : " Unladen"), groupDistance,
                                  groupCents);
                rule.AddRow(text, "Total");
                rule.AddRow("");
                FormatWDSectionTitle(text, jurisdiction, method, false);
                rule.AddRow(text);
                rule.AddRow("");
                earlierDistance = groupDistance;
                earlierCents = groupCents;
                groupDistance = 0;
                groupCents = 0;
                previousLoaded = loaded;
            }
        }
        if (kilometres) {
            distance = ConvertDistance(distance, 'M', 'K');
            rate /= kKilometresPerMile;
        }
        if (canadian) rate = ConvertCurrency(rate, 'U', 'C', conversion);
        // Half a cent and over rounds up, as the returns round their lines; a fraction under it never does.
        const double tax = RoundHalfUp(distance * rate, 2);
        rule.AddRow(unitId + " \t" + std::to_string(weight) + "\t" + Plain(distance) + "\t" + loaded + "\t" +
                        Plain(rate) + "\t" + Plain(tax));
        groupDistance += distance;
        groupCents += std::lround(tax * 100);
    }
    // A read that broke off keeps the rows read before; the sums of part of them are no totals.
    const bool broken = query.FetchFailed();
    query.CloseTable();
    if (broken) return;

    FormatWDTotalLine(text, byLoad ? name + (previousLoaded == "Y" ? " Laden" : " Unladen") : name, groupDistance,
                      groupCents);
    rule.AddRow(text, "Total");
    if (byLoad) {
        FormatWDTotalLine(text, name, earlierDistance + groupDistance, earlierCents + groupCents);
        rule.AddRow(text, "Total");
    }
}
