// BFU and FPS: the fuel purchases of the period per jurisdiction (bulk purchases only for BFU), with their costs
// in the report's currency at the rate the user confirms, jurisdiction totals and a grand total. Quebec's and
// Newfoundland's old codes count in the sections of their current ones.
#include "reports/DV_Report.h"

#include "reports/ConversionRateDialog.h"
#include "reports/DV_ReportContinuation.h"
#include "reports/ReportTexts.h"

#include "foundation/db/DB_Query.h"
#include "foundation/util/ConversionRates.h"
#include "foundation/util/Conversions.h"
#include "foundation/util/JurisdictionCodes.h"
#include "foundation/util/NumberText.h"

#include <QString>

#include <cstdio>

namespace {

std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The running sums of a jurisdiction or of the whole report.
struct PurchaseSums {
    double knownVolume = 0, knownCost = 0, undefinedVolume = 0, undefinedCost = 0;
    double nonTaxable = 0, nonTaxPaid = 0;
    void Add(const PurchaseSums& other) {
        knownVolume += other.knownVolume;
        knownCost += other.knownCost;
        undefinedVolume += other.undefinedVolume;
        undefinedCost += other.undefinedCost;
        nonTaxable += other.nonTaxable;
        nonTaxPaid += other.nonTaxPaid;
    }
};

// BFU lists bulk purchases with one volume column; FPS every purchase with its non-taxable, non-tax-paid and
// purchased volumes.
void GeneratePurchases(DV_Report& report, bool all) {
    const std::string& currency = report.currencyLabel;
    const std::string& fuel = report.fuelLabel;
    const unsigned lastColumn = all ? 13 : 11;
    auto headings = [&](DV_Report& part) {
        RPT_Report& h = part.ColumnHeadings();
        if (all) {
            h.AddRow("Trip\t\t\t\t\t Fuel\t Non-\t Non-\t Purchased\t Total\t " + currency + "/\t Total\t Undefined/");
            h.AddRow(reports::Text(333) + "Taxable\tTax Paid\t" + fuel + "\tCost\t" + fuel + "\tCost\t" + fuel +
                     "\t Invoice");
            h.AddRow("\t\t\t\t\t\t " + fuel + "\t" + fuel + "\t\t" + currency + "\t\t Undefined");
        } else {
            h.AddRow("Trip\t\t\t\t\t Fuel\t Bulk\t Total\t " + currency + "/\t Total\t Undefined/");
            h.AddRow(reports::Text(333) + fuel + "\tCost\t" + fuel + "\tCost\t" + fuel + "\t Invoice");
            h.AddRow("\t\t\t\t\t\t\t " + currency + "\t\t Undefined");
        }
        h.SetRowStyle("BottomLine", h.GetRowCount() - 1);
    };
    auto columns = [all, lastColumn](DV_Report& part) {
        const unsigned widths[] = {5, 10, 12, 10, 10};
        for (unsigned column = 0; column < 5; ++column) DV_Report::SizeColumn(part, column, widths[column], true);
        DV_Report::SizeColumn(part, 5, 10, false);
        for (unsigned column = 6; column < lastColumn; ++column) DV_Report::SizeColumn(part, column, 6, true);
        DV_Report::SizeColumn(part, lastColumn, 5, true);
        const unsigned firstDollars = all ? 9 : 7;
        for (unsigned column = 0; column <= lastColumn; ++column) {
            const char* style = column == 0   ? "ColTrip"
                                : column == 1 ? "ColUnit"
                                : column == 2 ? "ColDate"
                                : column <= 5 ? "ColFuelType"
                                : column < firstDollars ? "ColFuel"
                                : column < lastColumn   ? "ColDollars"
                                                        : "ColInvoice";
            part.SetColumnStyle(style, column);
            part.ColumnHeadings().SetColumnStyle(column == lastColumn ? "ColFuelType" : style, column);
        }
    };
    DV_ReportContinuation rule(report, 16000, headings, columns);

    std::string rateText = Format("%f", GetLatestConversionRate());
    {
        ConversionRateDialog dialog(reports::MainWindow(), rateText);
        if (dialog.Execute() != platform::IDOK) {
            report.AddRow("The user cancelled report generation");
            return;
        }
    }
    const double rate = QString::fromStdString(rateText).trimmed().toDouble();
    const bool canadian = report.canadianDollars != 0;
    const bool liters = report.liters != 0;

    std::vector<std::string> codes;
    {
        DB_Query query;
        query.SetTable("Jurisdictions");
        query.SetColumns("Abbreviation");
        query.SetWhere("Abbreviation <> 'PQ' AND Abbreviation <> 'NF'");
        query.SetOrderBy("Abbreviation");
        if (!query.RunSelect()) {
            report.AddRow("No Data");
            return;
        }
        std::string code;
        while (query.FetchNext()) {
            query.GetString(0, code);
            if (report.IsJurisdictionSelected(code)) codes.push_back(code);
        }
        // Part of the jurisdictions would leave sections out of the grand total: answered as a failed query.
        const bool broken = query.FetchFailed();
        query.CloseTable();
        if (broken) {
            report.AddRow("No Data");
            return;
        }
    }

    // The total row of a jurisdiction or of the report.
    auto totalRow = [all](const std::string& label, const PurchaseSums& s) {
        std::string text = label + "\t\t\t\t\t";
        if (all) {
            text += "\t" + (s.nonTaxable > 0 ? Format("%.3f", s.nonTaxable) : "");
            text += "\t" + (s.nonTaxPaid > 0 ? Format("%.3f", s.nonTaxPaid) : "");
        }
        text += "\t" + Format("%.3f", s.knownVolume + s.undefinedVolume) + "\t" + Format("%.2f", s.knownCost) + "\t" +
                (s.knownVolume > 0 ? Format("%2f", s.knownCost / s.knownVolume) : "") + "\t" +
                Format("%.2f", s.undefinedCost);
        if (s.undefinedVolume > 0) text += "\t" + Format("%2f", s.undefinedCost / s.undefinedVolume);
        return text;
    };

    PurchaseSums grand;
    bool anyData = false;
    for (const std::string& code : codes) {
        DB_Query query;
        std::string table, where = report.DateTerm("StopDate", "TripStops");
        report.BuildRestrictionJoin(table, where, "TripStops");
        std::string place;
        if (const std::string old(OldJurisdictionCode(code)); !old.empty()) {
            place = "(TripStops.Jurisdiction = " + DBQuote(code) + " OR TripStops.Jurisdiction = " + DBQuote(old) + ")";
        } else {
            DB_Query::MakeCondition(place, "Jurisdiction", code, "TripStops");
        }
        where = where.empty() ? place : where + " AND " + place;
        where += " AND TripStops.Gallons > 0";
        if (!all) where += " AND TripStops.Bulk = 'Y'";
        query.SetTable(table);
        query.SetColumns("Trips.Number, Units.ID, TripStops.StopDate, TripStops.Vendor, TripStops.CityZip, "
                         "Units.FuelType, TripStops.Gallons, TripStops.Cost, TripStops.Currency, "
                         "TripStops.InvoiceNumber, TripStops.Taxable, TripStops.TaxPaid");
        query.SetWhere(where);
        query.SetOrderBy(report.OrderBy("TripStops.TripNumber, TripStops.StopSequence"));
        // A jurisdiction whose purchases cannot be read ends the report where it stands (the database layer's box
        // tells): going on would print a grand total without it.
        if (!query.RunSelect()) return;
        PurchaseSums sums;
        bool started = false;
        std::string number, unit, date, vendor, city, fuelType, currencyCode, invoice, taxable, taxPaid;
        while (query.FetchNext()) {
            double volume = 0, cost = 0;
            query.GetString(0, number);
            query.GetString(1, unit);
            date.clear();
            if (!query.IsNull(2)) query.GetString(2, date);
            query.GetString(3, vendor);
            query.GetString(4, city);
            fuelType.clear();
            if (!query.IsNull(5)) query.GetString(5, fuelType);
            query.GetDouble(6, volume);
            query.GetDouble(7, cost);
            const bool undefined = query.IsNull(8);
            currencyCode.clear();
            if (!undefined) query.GetString(8, currencyCode);
            query.GetString(9, invoice);
            query.GetString(10, taxable);
            query.GetString(11, taxPaid);
            if (liters) volume = ConvertVolume(volume, 'G', 'L', false);
            if (volume <= 0) continue;
            if (!started) {
                rule.AddRow("");
                rule.AddRow("State: " + code);
                rule.AddRow("");
                started = anyData = true;
            }
            std::string text = " " + number + "\t " + unit + "\t" + date + "\t" + vendor + "\t" + city + "\t" +
                               fuelType + "\t";
            const std::string volumeText = Format("%.3f", volume);
            if (all) {
                text += (taxable == "N" ? volumeText : "") + "\t" + (taxPaid == "N" ? volumeText : "") + "\t";
                if (taxable == "N") sums.nonTaxable += volume;
                if (taxPaid == "N") sums.nonTaxPaid += volume;
            }
            text += volumeText;
            if (undefined) {
                text += "\t\t\t" + Format("%.2f", cost) + "\t" + Format("%2f", cost / volume);
                sums.undefinedVolume += volume;
                sums.undefinedCost += cost;
            } else {
                // A converted cost is an amount of the other currency, to the cent: the totals add the cents the
                // rows show.
                if (canadian && currencyCode == "US") cost = RoundHalfUp(ConvertCurrency(cost, 'U', 'C', rate), 2);
                if (!canadian && currencyCode == "CDN") cost = RoundHalfUp(ConvertCurrency(cost, 'C', 'U', rate), 2);
                text += "\t" + Format("%.2f", cost) + "\t" + Format("%2f", cost / volume) + "\t\t";
                sums.knownVolume += volume;
                sums.knownCost += cost;
            }
            text += "\t " + invoice;
            rule.AddRow(text);
        }
        const bool broken = query.FetchFailed();
        query.CloseTable();
        if (broken) return;  // no total of part of a jurisdiction's purchases
        if (!started) continue;
        grand.Add(sums);
        rule.AddRow(totalRow("Total", sums), "Total");
    }
    if (anyData) {
        rule.AddRow("");
        rule.AddRow(totalRow("Grand Total", grand), "Total");
    }
    rule.Finish("No Data", nullptr);
}

} // namespace

void DV_Report::GenerateBFU() { GeneratePurchases(*this, false); }

void DV_Report::GenerateFPS() { GeneratePurchases(*this, true); }
