#include "refdata/SS_TaxRates.h"

#include <algorithm>
#include <optional>
#include <set>

#include "foundation/db/DB_Query.h"
#include "foundation/db/DB_Record.h"
#include "foundation/util/Conversions.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/TextFormat.h"
#include "platform/os/MessageBox.h"
#include "platform/spreadsheet/Book.h"
#include "platform/spreadsheet/Workbook.h"

namespace {

constexpr const char* kFixedColumn = "S/C";

// Digits with at most one decimal point, blanks only around them (the rate is read up to its first blank, so
// "0. 2850" would be a rate of 0), and commas only between the thousands of the whole part: "0,2850" typed with a
// decimal comma is no rate of 2,850 dollars.
bool IsAmountText(const std::string& text) {
    bool digit = false;
    int points = 0;
    const size_t begin = text.find_first_not_of(' ');
    const std::string compact = begin == std::string::npos ? std::string()
                                                           : text.substr(begin, text.find_last_not_of(' ') + 1 - begin);
    for (char c : compact) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '.') {
            ++points;
        } else if (c != ',') {
            return false;
        }
    }
    if (!digit || points > 1) {
        return false;
    }
    return CommasOnlyBetweenThousands(compact);
}

} // namespace

SS_TaxRates::SS_TaxRates(QWidget* parent) : TSSWindow(parent, "Tax Rates") {}

std::string SS_TaxRates::SurchargeLabel(const std::string& jurisdiction) {
    if (jurisdiction == "ME") {
        return "08/01";
    }
    if (jurisdiction == "BC") {
        return "06/01";
    }
    if (jurisdiction == "GA") {
        return "05/01";
    }
    return kFixedColumn;
}

std::string SS_TaxRates::RatesWhere() const {
    std::string where;
    DB_Query::AddCondition(where, "Year", year_);
    DB_Query::AddCondition(where, "Quarter", quarter_);
    DB_Query::AddCondition(where, "Jurisdiction", "PQ", nullptr, nullptr, "!=");
    DB_Query::AddCondition(where, "Jurisdiction", "NF", nullptr, nullptr, "!=");
    return where;
}

int SS_TaxRates::RowOf(const std::string& jurisdiction, bool surcharge) const {
    auto it = rows_.find({jurisdiction, surcharge});
    return it != rows_.end() ? it->second : 0;
}

std::string SS_TaxRates::FuelOfColumn(int col) const {
    const int index = col - 2;
    return index >= 0 && index < static_cast<int>(fuels_.size()) ? fuels_[index] : std::string();
}

void SS_TaxRates::LoadLayout(int quarter, int year, QWidget* frame) {
    Create();
    year_ = year;
    quarter_ = quarter;
    if (frame) {
        setGeometry(frame->geometry().adjusted(1, 1, -1, -1));
    }
    CSS& css = Sheet();
    css->SetColText(1, kFixedColumn);
    css->SetColWidth(1, 1, (3 + 2) * 256);
    css->SetFixedCols(1, 1);
    css->ClearRange(1, 1, std::max(1, css->GetMaxRow()), std::max(1, css->GetMaxCol()), 3);
    css->View().rowHeadingTexts.clear();
    rows_.clear();
    rowKeys_.clear();
    fuels_.clear();

    // The fuel columns follow the fuel types in abbreviation order; each column stands for its abbreviation.
    int col = 1;
    DB_Query fuels("FuelTypes", "Abbreviation, Name", nullptr, nullptr, nullptr, "Abbreviation");
    if (fuels.RunSelect()) {
        std::string abbreviation, name;
        while (fuels.FetchNext()) {
            fuels.GetString("Abbreviation", abbreviation);
            fuels.GetString("Name", name);
            fuels_.push_back(abbreviation);
            ++col;
            css->SetColText(col, name);
            css->SetColWidth(col, col, static_cast<int>(name.size() + 3) * 256);
        }
    }
    fuels.CloseTable();
    const int lastCol = std::max(col, 2);

    // The rows in jurisdiction order, each jurisdiction's surcharge row after its own.
    std::set<std::pair<std::string, bool>> keys;
    DB_Query rates("TaxRates", "*", RatesWhere().c_str(), nullptr, nullptr, "Jurisdiction, FuelAbbrev, Surcharge");
    if (YearHoldsRates() && rates.RunSelect()) {
        std::string jurisdiction, surcharge;
        while (rates.FetchNext()) {
            rates.GetString("Jurisdiction", jurisdiction);
            rates.GetString("Surcharge", surcharge);
            keys.insert({jurisdiction, false});
            if (surcharge == "Y") {
                keys.insert({jurisdiction, true});
            }
        }
        rates.CloseTable();
        AddMemberRows(keys);
    } else {
        rates.CloseTable();
    }
    for (const auto& [jurisdiction, surcharge] : keys) {
        AddRow(jurisdiction, surcharge);
    }

    const int lastRow = std::max(1, static_cast<int>(rowKeys_.size()));
    css->SetMaxRow(lastRow);
    css->SetMaxCol(lastCol);
    css->SetHdrWidth(1024);
    css->SetSelection(1, 2, lastRow, lastCol);
    css->SetNumberFormat("$#0.0000;[RED]$#0.0000;[BLUE] ");
    css->SetSelection(1, 1, lastRow, lastCol);
    css->SetProtection(true, false);
    // Only the rate cells take typing: they are the cells whose edits the grid can store.
    css->SetSelection(1, 2, lastRow, lastCol);
    css->SetProtection(false, false);
    css->SetEnableProtection(true);
    css->SetBackColor(0xFFFFFF);
    css->SetExtraColor(0xC0C0C0);
    css->SetShowSelections(true);
    css->SetEnterMovesDown(true);
    css->SetSelection(1, 2, 1, 2);
}

void SS_TaxRates::AddRow(const std::string& jurisdiction, bool surcharge) {
    if (RowOf(jurisdiction, surcharge)) {
        return;
    }
    rowKeys_.emplace_back(jurisdiction, surcharge);
    const int row = static_cast<int>(rowKeys_.size());
    rows_[{jurisdiction, surcharge}] = row;
    CSS& css = Sheet();
    css->SetRowHeadingText(row, jurisdiction);
    if (surcharge) {
        // As text: "08/01" is a date label, not a date to convert.
        css->GetWorkbook().SetValue(css->CurrentSheet(), row, 1,
                                    platform::ss::Value::Text(SurchargeLabel(jurisdiction)));
    }
}

void SS_TaxRates::AddMemberRows(std::set<std::pair<std::string, bool>>& keys) {
    // A quarter whose rates are typed in (none yet, or only some): every member jurisdiction gets its row, and a
    // surcharge row where the latest earlier quarter with rates had one, so that the rest of the quarter's published
    // rates can still be typed once the grid has been closed and opened again.
    std::string where;
    DB_Query::AddCondition(where, "Year", year_, nullptr, nullptr, "<");
    std::string sameYear;
    DB_Query::AddCondition(sameYear, "Year", year_);
    DB_Query::AddCondition(sameYear, "Quarter", quarter_, nullptr, nullptr, "<");
    where = "(" + where + ") or (" + sameYear + ")";
    int latestYear = 0, latestQuarter = 0;
    DB_Query latest("TaxRates", "Year, Quarter", where.c_str(), nullptr, nullptr, "Year desc, Quarter desc");
    if (latest.RunSelect() && latest.FetchNext()) {
        short y = 0, q = 0;
        latest.GetShort("Year", y);
        latest.GetShort("Quarter", q);
        latestYear = y;
        latestQuarter = q;
    }
    latest.CloseTable();
    std::vector<std::string> surcharged;
    if (latestYear) {
        std::string earlier;
        DB_Query::AddCondition(earlier, "Year", latestYear);
        DB_Query::AddCondition(earlier, "Quarter", latestQuarter);
        DB_Query::AddCondition(earlier, "Surcharge", "Y");
        DB_Query rows("TaxRates", "Jurisdiction", earlier.c_str(), nullptr, nullptr, "Jurisdiction");
        std::string jurisdiction;
        if (rows.RunSelect()) {
            while (rows.FetchNext()) {
                rows.GetString("Jurisdiction", jurisdiction);
                surcharged.push_back(jurisdiction);
            }
        }
        rows.CloseTable();
    }
    std::string members;
    DB_Query::AddCondition(members, "TaxMember", "IFTA");
    DB_Query::AddCondition(members, "Abbreviation", "PQ", nullptr, nullptr, "!=");
    DB_Query::AddCondition(members, "Abbreviation", "NF", nullptr, nullptr, "!=");
    DB_Query jurisdictions("Jurisdictions", "Abbreviation", members.c_str(), nullptr, nullptr, "Abbreviation");
    if (jurisdictions.RunSelect()) {
        std::string code;
        while (jurisdictions.FetchNext()) {
            jurisdictions.GetString("Abbreviation", code);
            keys.insert({code, false});
            if (std::find(surcharged.begin(), surcharged.end(), code) != surcharged.end()) {
                keys.insert({code, true});
            }
        }
    }
    jurisdictions.CloseTable();
}

std::optional<std::string> SS_TaxRates::CountryOf(const std::string& jurisdiction) {
    auto it = countries_.find(jurisdiction);
    if (it != countries_.end()) {
        return it->second;
    }
    std::string where;
    DB_Query::MakeCondition(where, "Abbreviation", jurisdiction);
    DB_Query row("Jurisdictions", "Country", where.c_str());
    if (!row.RunSelect()) {
        return std::nullopt;
    }
    std::string country;
    if (row.FetchNext()) {
        row.GetString("Country", country);
    } else if (row.FetchFailed()) {
        return std::nullopt;
    }
    row.CloseTable();
    countries_[jurisdiction] = country;
    return country;
}

void SS_TaxRates::FillRates() {
    CSS& css = Sheet();
    shown_.clear();
    DB_Query rates("TaxRates", "*", RatesWhere().c_str(), nullptr, nullptr, "Jurisdiction, Surcharge, FuelAbbrev");
    if (YearHoldsRates() && rates.RunSelect()) {
        std::string jurisdiction, surcharge, fuel;
        double rate = 0;
        while (rates.FetchNext()) {
            rates.GetString("Jurisdiction", jurisdiction);
            rates.GetString("Surcharge", surcharge);
            rates.GetDouble("TaxRate", rate);
            rates.GetString("FuelAbbrev", fuel);
            const auto column = std::find(fuels_.begin(), fuels_.end(), fuel);
            const int row = RowOf(jurisdiction, surcharge == "Y");
            if (column == fuels_.end() || !row) {
                continue;
            }
            double value = rate;
            if (units_ != 'U') {
                // A rate is never shown converted by the wrong country's rule: a country that cannot be read ends
                // the filling (the database layer has told why).
                const std::optional<std::string> country = CountryOf(jurisdiction);
                if (!country) {
                    break;
                }
                value = ConvertFuelPrice(rate, 'U', units_, conversionRate_, *country);
            }
            const int col = static_cast<int>(column - fuels_.begin()) + 2;
            css->SetNumberRC(row, col, value);
            shown_[{row, col}] = {value, rate};
        }
    }
    rates.CloseTable();
    css->SetSelection(1, 2, 1, 2);
    css->SetActiveCell(1, 2);
}

void SS_TaxRates::OnEndEdit(std::string& text, int* cancel) {
    int row = 0, col = 0;
    Sheet()->GetActiveCell(row, col);
    const std::string fuel = FuelOfColumn(col);
    // Nothing typed is dropped without a word: a cell that holds no rate, a text that is no amount and a rate
    // the database did not take are refused with their reason, and the cell keeps what was typed.
    const auto refuse = [&](const std::string& why) {
        platform::BoxRequest box;
        box.title = "Tax Rates";
        box.text = why;
        box.icon = platform::BoxIcon::Warning;
        platform::ShowMessageBox(box);
        if (cancel) {
            *cancel = 1;
        }
    };
    if (!YearHoldsRates()) {
        refuse("The year " + std::to_string(year_) + " holds no rates: type the quarter's year, then its rates.");
        return;
    }
    if (fuel.empty() || row < 1 || row > static_cast<int>(rowKeys_.size())) {
        refuse("This cell holds no rate: type each rate in the row of its jurisdiction and the column of its fuel "
               "type.");
        return;
    }
    const auto& [jurisdiction, surcharge] = rowKeys_[row - 1];
    std::string amount = text;
    amount.erase(std::remove(amount.begin(), amount.end(), '$'), amount.end());
    if (amount.find_first_not_of(' ') == std::string::npos) {
        amount = "0";
    }
    if (!IsAmountText(amount)) {
        refuse("\"" + text + "\" is not a rate. Type the rate in dollars, such as 0.2850.");
        return;
    }
    const double typed = ParseDecimal(amount);
    double rate = typed;
    const auto shown = shown_.find({row, col});
    if (shown != shown_.end() && typed == ParseDecimal(FormatText("%.15g", shown->second.first))) {
        // The value the cell showed, as its editor gave it: the stored rate stays. Converted back from Canadian
        // dollars per liter it would not come back (a U.S. rate is brought to four places per liter on the way
        // there and per gallon on the way back), so merely leaving a cell would change the rate.
        rate = shown->second.second;
    } else if (units_ == 'C') {
        const std::optional<std::string> country = CountryOf(jurisdiction);
        if (!country) {
            refuse("The country of " + jurisdiction + " could not be read, so the rate cannot be converted to U.S. "
                   "dollars per gallon; it is still shown as typed.");
            return;
        }
        rate = ConvertFuelPrice(rate, 'C', 'U', conversionRate_, *country);
    }
    if (!SaveRate(jurisdiction, fuel, rate, surcharge)) {
        refuse("The rate of " + jurisdiction + " could not be stored in the database; it is still shown as typed.");
        return;
    }
    shown_[{row, col}] = {typed, rate};
    if (rateSaved) {
        rateSaved();
    }
}

bool SS_TaxRates::SaveRate(const std::string& jurisdiction, const std::string& fuel, double rate, bool surcharge) {
    if (!WriteRate(year_, quarter_, jurisdiction, fuel, rate, surcharge)) {
        return false;
    }
    pending_[{year_, quarter_, jurisdiction, fuel, surcharge}] = rate;
    return true;
}

bool SS_TaxRates::SavePendingRates() {
    for (const auto& [key, rate] : pending_) {
        const auto& [year, quarter, jurisdiction, fuel, surcharge] = key;
        if (!WriteRate(year, quarter, jurisdiction, fuel, rate, surcharge)) {
            return false;
        }
    }
    return true;
}

bool SS_TaxRates::WriteRate(int year, int quarter, const std::string& jurisdiction, const std::string& fuel,
                            double rate, bool surcharge) {
    std::string where;
    DB_Query::AddCondition(where, "Year", year);
    DB_Query::AddCondition(where, "Quarter", quarter);
    DB_Query::AddCondition(where, "Jurisdiction", jurisdiction);
    DB_Query::AddCondition(where, "FuelAbbrev", fuel);
    DB_Query::AddCondition(where, "Surcharge", surcharge ? "Y" : "N");
    DB_Record record("TaxRates", "*", where.c_str());
    if (!record.Read()) {
        record.SetShort("Year", static_cast<short>(year));
        record.SetShort("Quarter", static_cast<short>(quarter));
        record.SetString("Jurisdiction", jurisdiction);
        record.SetString("FuelAbbrev", fuel);
        record.SetString("Surcharge", surcharge ? "Y" : "N");
    }
    record.SetDouble("TaxRate", rate);
    record.SetModified(true);
    return record.Save();
}
