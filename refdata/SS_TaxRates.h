// The tax-rates grid: the fuel-tax rates of one quarter and year, one row per jurisdiction (a second row for its
// surcharge or mid-quarter rate) and one column per fuel type, shown in U.S. dollars per gallon or Canadian
// dollars per liter. A rate typed into a cell is stored in TaxRates under the jurisdiction and surcharge flag of
// its row and the fuel type of its column. A quarter without rates yet lays out every member jurisdiction (with
// the surcharge rows of the latest earlier quarter), so that its rates can be typed.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "foundation/sheet/TSSWindow.h"

class SS_TaxRates : public TSSWindow {
public:
    explicit SS_TaxRates(QWidget* parent);

    void SetConversionRate(double rate) { conversionRate_ = rate; }
    // 'U' U.S. dollars per gallon, 'C' Canadian dollars per liter; any other value counts as 'U'.
    void SetUnits(char units) { units_ = units == 'C' ? 'C' : 'U'; }
    char Units() const { return units_; }
    // Builds the headings and rows of the quarter and places the grid over the frame, inset by one pixel.
    void LoadLayout(int quarter, int year, QWidget* frame);
    // The year of the quarter laid out.
    int Year() const { return year_; }
    // Whether the year shown is one a date has (1 to 9999): another (a typo such as 202666) shows the headings
    // alone, with no rate to read or type, on both engines alike (a server refuses a year past the column's 16
    // bits in a condition, and rates typed there were stored under another year).
    bool YearHoldsRates() const { return year_ >= 1 && year_ <= 9999; }
    // Writes every rate of the quarter into its row and column, converted to the shown unit.
    void FillRates();
    void OnEndEdit(std::string& text, int* cancel) override;
    // Stores the rate (U.S. dollars per gallon) of the grid's quarter; nothing is committed.
    bool SaveRate(const std::string& jurisdiction, const std::string& fuel, double rate, bool surcharge);
    // The rates stored since the owner's last commit, of whatever quarter, written again: a commit that failed
    // rolled them back while the grid still shows them. False when one cannot be written.
    bool SavePendingRates();
    // The owner's commit succeeded: the rates stored are kept.
    void ForgetPendingRates() { pending_.clear(); }

    // Called after each stored rate (the owner drops the cached tax computation).
    std::function<void()> rateSaved;

    // The row of a jurisdiction's plain (false) or surcharge (true) rates; 0 when it has none.
    int RowOf(const std::string& jurisdiction, bool surcharge) const;
    // The fuel abbreviation of a column; "" for the fixed column and beyond the last fuel.
    std::string FuelOfColumn(int col) const;
    // The date from which a surcharge rate applies, as its row shows it.
    static std::string SurchargeLabel(const std::string& jurisdiction);

private:
    std::string RatesWhere() const;
    void AddRow(const std::string& jurisdiction, bool surcharge);
    void AddMemberRows(std::set<std::pair<std::string, bool>>& keys);
    // The jurisdiction's country (empty for a jurisdiction not listed); nothing when it could not be read.
    std::optional<std::string> CountryOf(const std::string& jurisdiction);
    static bool WriteRate(int year, int quarter, const std::string& jurisdiction, const std::string& fuel,
                          double rate, bool surcharge);

    double conversionRate_ = 1.0;
    char units_ = 'U';
    int quarter_ = 0;
    int year_ = 0;
    std::vector<std::string> fuels_;                            // abbreviations, column 2 on
    std::map<std::pair<std::string, bool>, int> rows_;          // (jurisdiction, surcharge) -> row
    std::vector<std::pair<std::string, bool>> rowKeys_;         // row - 1 -> (jurisdiction, surcharge)
    std::map<std::string, std::string> countries_;
    // (row, col) -> (the value the cell shows, the stored rate it was converted from): an edit that ends on the
    // value shown keeps the stored rate, which a conversion back from Canadian dollars per liter would not give.
    std::map<std::pair<int, int>, std::pair<double, double>> shown_;
    // (year, quarter, jurisdiction, fuel, surcharge) -> rate stored and not yet committed
    std::map<std::tuple<int, int, std::string, std::string, bool>, double> pending_;
};
