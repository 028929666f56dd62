// The trip details (TDT: one line per leg, grouped by trip, every second trip shaded, the trip's distance so far,
// continuation parts of 15,100 body rows) and the fuel details (FDT: one line per purchase, costs in Canadian
// dollars when the report says so, each purchase converted from the currency it was paid in).
#include "reports/DV_Report.h"

#include "reports/DV_FuelJurisData.h"
#include "reports/DV_ReportContinuation.h"
#include "reports/DV_TripJurisData.h"
#include "reports/ReportTexts.h"

#include "foundation/util/ConversionRates.h"
#include "foundation/util/Conversions.h"
#include "foundation/util/DateText.h"
#include "foundation/util/Messages.h"
#include "foundation/util/NumberText.h"

namespace {

constexpr unsigned kDetailRows = 15100;

} // namespace

std::string DV_Report::JurisdictionTerm(const char* table) const {
    if (jurisdictions.empty()) return {};
    std::string name;
    DB_Query::MakeName(name, "Jurisdiction", table);
    std::string list;
    for (const std::string& code : jurisdictions) list += (list.empty() ? "" : ", ") + DBQuote(code);
    return name + " IN (" + list + ")";
}

void DV_Report::AddTDTHeadings(DV_Report& part) {
    RPT_Report& headings = part.ColumnHeadings();
    headings.AddRow(reports::Text(186));
    headings.AddRow(reports::Text(187) + distanceLabel + "\t" + distanceLabel + "\t" + distanceLabel + "\t" +
                    distanceLabel);
    headings.SetRowStyle("BottomLine", headings.GetRowCount() - 1);
}

void DV_Report::SizeTDTColumns(DV_Report& part) {
    const unsigned widths[] = {16, 16, 16, 16, 10, 4, 4, 8, 8, 8, 8, 8};
    const char* styles[] = {"ColTrip",         "ColUnit",        "ColUnit",        "ColWeight",
                            "ColPermitNumber", "ColJurisAbbrev", "ColJurisAbbrev", "ColDate",
                            "ColDist",         "ColDist",        "ColDist",        "ColDist"};
    for (unsigned column = 0; column < 12; ++column) {
        SizeColumn(part, column, widths[column], true);
        SizeColumn(part.ColumnHeadings(), column, widths[column], true);
        part.SetColumnStyle(styles[column], column);
        part.ColumnHeadings().SetColumnStyle(styles[column], column);
    }
}

void DV_Report::GenerateTDT() {
    DV_TripJurisData list(distanceUnitCode, fuelUnitCode);
    DV_ReportContinuation rule(
        *this, kDetailRows, [this](DV_Report& part) { AddTDTHeadings(part); },
        [this](DV_Report& part) { SizeTDTColumns(part); });

    std::string where = DateTerm("StartDate", "Trips");
    std::string table;
    BuildRestrictionJoin(table, where, "TripLegs");
    // The trip details list one jurisdiction's legs: the first selected jurisdiction read (the selection page
    // stores one).
    std::string selected;
    if (!jurisdictions.empty()) DB_Query::MakeCondition(selected, "Jurisdiction", jurisdictions.front(), "TripLegs");
    if (!selected.empty()) where = where.empty() ? selected : where + " AND " + selected;
    DB_Query query(table.c_str(),
                   "TripLegs.TripNumber, Trips.UnitID, Trips.Driver, TripLegs.Jurisdiction, TripLegs.EnterDate, "
                   "TripLegs.TollMiles, TripLegs.NonTollMiles, Units.PurchasePrice, Units.YearAcquired, Units.Age");
    query.SetWhere(where);
    query.SetOrderBy(OrderBy("TripLegs.TripNumber, TripLegs.LegSequence"));
    if (!query.RunSelect()) {
        SizeTDTColumns(*this);
        return;
    }
    DV_ReportRow* work = list.AddRow();
    DV_ReportRow* total = list.AddRow();
    total->Key = "Total";
    total->Group = "SHOULD_BE_TOTAL";
    std::string trip, unit, driver, jurisdiction, date, age;
    double toll = 0, nonToll = 0;
    long price = 0;
    short year = 0;
    long legs = 0;
    std::string text;
    while (query.FetchNext()) {
        ++legs;
        query.GetString(0, trip);
        query.GetString(1, unit);
        query.GetString(2, driver);
        query.GetString(3, jurisdiction);
        query.GetString(4, date);
        query.GetDouble(5, toll);
        query.GetDouble(6, nonToll);
        query.GetLong(7, price);
        query.GetShort(8, year);
        query.GetString(9, age);
        list.SetDistance(work, toll, nonToll, jurisdiction, trip, false);
        work->Unit = unit;
        work->DateText = date;
        work->Owner = driver;
        work->PurchasePrice = static_cast<std::int32_t>(price);
        work->YearAcquired = year;
        work->Age = age;
        DV_ReportData::AddToTotal(total, work);
        list.FormatRow(text, work);
        DV_Report& part = rule.AddRow(text);
        if (list.TripCount() % 2 == 0) part.SetRowStyle("LightShade", part.GetRowCount() - 1);
    }
    const bool broken = query.FetchFailed();
    query.CloseTable();
    if (broken) {
        // The legs read before the read broke off stay; their sum is not the report's total, and the legs not
        // read are no sign that there are none. The total is still formatted, unwritten: it ends the trip group
        // that the formatting carries on to the next report.
        list.FormatRow(text, total);
        SizeTDTColumns(rule.Current());
        return;
    }
    if (legs > 0) {
        list.FormatRow(text, total);
        rule.AddRow(text);
    }
    rule.Finish("No Data", "Total");
}

void DV_Report::GenerateFDT() {
    DV_FuelJurisData list(distanceUnitCode, fuelUnitCode);
    const std::string lastDay = LastDayAsRead();
    int year = YearOfDate(lastDay);
    int quarterOfEnd = QuarterOfDate(lastDay);
    const int endYear = year, endQuarter = quarterOfEnd;
    const bool ownRate = FindConversionRatePeriod(quarterOfEnd, year);
    const double rate = GetConversionRate(quarterOfEnd, year);
    bool converted = false;  // a cost was converted at the rate

    RPT_Report& headings = ColumnHeadings();
    headings.AddRow(reports::Text(188) + fuelLabel + "\tTotal\tPrice/");
    headings.AddRow(reports::Text(189) + fuelLabel + "\t Invoice");
    headings.SetRowStyle("BottomLine", headings.GetRowCount() - 1);

    std::string where = DateTerm("StartDate", "Trips");
    std::string table;
    BuildRestrictionJoin(table, where, "TripStops");
    DB_Query query(table.c_str(),
                   "TripStops.Jurisdiction, TripStops.TripNumber, Trips.UnitID, Units.FuelType, TripStops.Gallons, "
                   "TripStops.Cost, TripStops.StopDate, TripStops.CityZip, TripStops.Vendor, TripStops.InvoiceNumber, "
                   "TripStops.VolumeUnits, TripStops.Currency");
    query.SetWhere(where);
    query.SetOrderBy(OrderBy("TripStops.TripNumber, TripStops.StopSequence"));
    const bool canadian = currencyCode == "CDN";
    if (query.RunSelect()) {
        // Every purchase is a line of its own: one row is filled, written and summed into the total in turn, so no
        // list of 75,000 rows is built, indexed and freed.
        DV_ReportRow line, total;
        total.Key = "Total";
        total.Group = "SHOULD_BE_TOTAL";
        std::string fuelType, invoice, volumeUnits, currency, text;
        double gallons = 0, cost = 0;
        bool any = false;
        while (query.FetchRow()) {
            query.GetString(0, line.Key);
            query.GetString(1, line.Group);
            query.GetString(2, line.Unit);
            query.GetString(3, fuelType);
            query.GetDouble(4, gallons);
            query.GetDouble(5, cost);
            query.GetString(6, line.DateText);
            query.GetString(7, line.City);
            query.GetString(8, line.Vendor);
            query.GetString(9, invoice);
            query.GetString(10, volumeUnits);
            currency.clear();
            if (!query.IsNull(11)) query.GetString(11, currency);
            // A purchase paid in Canadian dollars is already in them; one of unknown currency counts as U.S. dollars.
            // A converted cost is an amount of the other currency, to the cent, so the total adds what the lines show.
            const bool paidInCanadian = currency == "CDN";
            if (canadian != paidInCanadian && cost != 0) converted = true;
            if (canadian && !paidInCanadian) cost = RoundHalfUp(ConvertCurrency(cost, 'U', 'C', rate), 2);
            if (!canadian && paidInCanadian) cost = RoundHalfUp(ConvertCurrency(cost, 'C', 'U', rate), 2);
            line.DieselFuel = line.GasolineFuel = line.PropaneFuel = line.GasoholFuel = line.NaturalGasFuel = 0;
            list.AddFuel(&line, gallons, fuelType.c_str(), volumeUnits.c_str());
            line.InvoiceText = " " + invoice;
            line.PurchaseCost = cost != 0 ? cost : 0;  // never "-0.000000"
            list.FormatRow(text, &line);
            AddRow(text);
            DV_ReportData::SumRow(&total, &line);
            any = true;
        }
        // A read that broke off keeps the purchases read before, without a total of part of them.
        const bool broken = query.FetchFailed();
        query.CloseTable();
        if (any && !broken) {
            list.FormatRow(text, &total);
            AddRow(text);
            SetRowStyle("Total", GetRowCount() - 1);
        }
    }
    // Costs converted at another quarter's rate than the end date's (the database brings none for it yet): the user
    // is told whose rate that is.
    if (converted && !ownRate)
        ShowWarningText(ExchangeRateStandInText(endQuarter, endYear, quarterOfEnd, year, rate,
                                                "the report converts costs"));

    struct Column {
        unsigned width;
        bool grow;
        const char* body;
        const char* heading;
    };
    const Column columns[] = {{6, false, "ColJurisAbbrev", "ColJurisAbbrev"}, {5, true, "ColTrip", "ColTrip"},
                              {15, false, "ColUnit", "ColUnit"},              {10, false, "ColFuelType", "ColFuelType"},
                              {9, false, "ColDate", "ColDate"},               {10, true, "ColFuelType", "ColFuelType"},
                              {10, true, "ColFuelType", "ColFuelType"},       {6, true, "ColFuel", "ColFuel"},
                              {6, true, "ColDollars", "ColDollars"},          {6, true, "ColDollars", "ColDollars"},
                              {5, true, "ColInvoice", "ColFuelType"}};
    for (unsigned column = 0; column < std::size(columns); ++column) {
        SizeColumn(*this, column, columns[column].width, columns[column].grow);
        SizeColumn(headings, column, columns[column].width, columns[column].grow);
        SetColumnStyle(columns[column].body, column);
        headings.SetColumnStyle(columns[column].heading, column);
    }
}
