#include "tax/TaxSchedule.h"

#include "foundation/db/DB_Query.h"
#include "foundation/sheet/SheetHelpers.h"
#include "foundation/util/ConversionRates.h"
#include "foundation/util/Conversions.h"
#include "foundation/util/Messages.h"
#include "foundation/util/NumberText.h"
#include "platform/spreadsheet/Book.h"
#include "platform/spreadsheet/Formula.h"
#include "platform/spreadsheet/Workbook.h"
#include "tax/TaxFormFill.h"
#include "tax/TaxScheduleParts.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>

using platform::ss::kBlack;
using platform::ss::kShiftCols;
using platform::ss::kShiftRows;
using platform::ss::kSSOk;
using platform::ss::kWhite;

const char* const TaxSchedule::kNames[kNameCount] = {
    "Jurisdiction",  "FuelType",        "StateDist", "StateTollDist", "StateNetDist",      "StateCalcFuel",
    "StateFuel",     "StateNetFuel",    "TaxRate",   "TaxDue",        "InterestDue",       "TotalDue",
    "StateBulkFuel", "StateDirectFuel", "RateCode",  "StateCode",     "NumberJurisdiction"};

using namespace taxschedule;

namespace {

constexpr const char* kMoney = "[Red]$#,###,###.00;[Color10]($#,###,###.00)";
constexpr const char* kWhole = "#,###,###";

bool OneOf(std::string_view code, std::initializer_list<std::string_view> codes) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

double Whole(double value) {
    return RoundHalfUp(value, 0);
}

} // namespace

TaxSchedule::TaxSchedule(platform::ss::Book& book, const DV_TaxCalcs& calcs, const TaxForm& form, std::string fuelType,
                         bool metric, TaxFormFill& fill)
    : book_(book), calcs_(calcs), form_(form), fuelType_(std::move(fuelType)), metric_(metric), fill_(fill) {}

// ---- cells ----

bool TaxSchedule::NameRange(std::string_view name, int& r1, int& c1, int& r2, int& c2) const {
    std::string ref;
    if (book_.GetDefinedName(std::string(name), ref) != kSSOk)
        return false;
    if (size_t bang = ref.rfind('!'); bang != std::string::npos)
        ref = ref.substr(bang + 1);
    const size_t colon = ref.find(':');
    const std::string first = ref.substr(0, colon);
    const std::string last = colon == std::string::npos ? first : ref.substr(colon + 1);
    r1 = CellRefRow(first);
    c1 = CellRefColumn(first);
    r2 = CellRefRow(last);
    c2 = CellRefColumn(last);
    return r1 > 0 && c1 > 0;
}

bool TaxSchedule::NameCell(std::string_view name, int& row, int& col) const {
    int r2 = 0, c2 = 0;
    return NameRange(name, row, col, r2, c2);
}

bool TaxSchedule::Cell(int line, int index, int& row, int& col) const {
    const int position = ScheduleColumns[index];
    if (position <= 0 || line <= 0)
        return false;
    row = ScheduleAcross ? position : line;
    col = ScheduleAcross ? line : position;
    return true;
}

bool TaxSchedule::SelectScheduleCell(int line, int index) {
    int row = 0, col = 0;
    return Cell(line, index, row, col) && book_.SetSelection(row, col, row, col) == kSSOk;
}

bool TaxSchedule::SetScheduleActiveCell(int line, int index) {
    int row = 0, col = 0;
    return Cell(line, index, row, col) && book_.SetActiveCell(row, col) == kSSOk;
}

bool TaxSchedule::SetScheduleNumber(int line, int index, double value, const char* format) {
    if (!SelectScheduleCell(line, index))
        return false;
    if (format)
        book_.SetNumberFormat(format);
    book_.SetNumber(value);
    return true;
}

bool TaxSchedule::SetScheduleInteger(int line, int index, long value, const char* format) {
    return SetScheduleNumber(line, index, static_cast<double>(value), format);
}

bool TaxSchedule::SetScheduleText(int line, int index, std::string_view text, const char* format) {
    if (!SelectScheduleCell(line, index))
        return false;
    if (format)
        book_.SetNumberFormat(format);
    book_.SetText(std::string(text));
    return true;
}

bool TaxSchedule::SetScheduleLocked(int line, int index, bool locked) {
    if (!SelectScheduleCell(line, index))
        return false;
    book_.SetProtection(locked, false);
    return true;
}

bool TaxSchedule::SetScheduleAlignment(int line, int index, int horizontal) {
    if (!SelectScheduleCell(line, index))
        return false;
    book_.SetAlignment(horizontal, false, kBottom, 0);
    return true;
}

bool TaxSchedule::ShadeCell(int line, int index, int pattern) {
    if (!SelectScheduleCell(line, index))
        return false;
    book_.SetPattern(pattern, kBlack, kWhite);
    return true;
}

void TaxSchedule::SelectRow(int row) {
    book_.SetSelection(row, 1, row, std::max(1, book_.GetMaxCol()));
}

void TaxSchedule::Border(int row, int col, int left, int right, int top, int bottom) {
    book_.SetSelection(row, col, row, col);
    book_.SetBorder(0, left, right, top, bottom, 0, kBlack, kBlack, kBlack, kBlack, kBlack);
}

void TaxSchedule::Font(int row, int c1, int c2, int size, bool bold) {
    book_.SetSelection(row, c1, row, c2);
    book_.SetFont("Arial", size, bold, false, false, false, kBlack, false, false);
}

void TaxSchedule::GrowMaxRow(int count) {
    book_.SetMaxRow(book_.GetMaxRow() + count);
}

void TaxSchedule::MarkData(bool data) {
    if (data)
        fill_.SetHasData();
}

// ---- lines ----

bool TaxSchedule::LocateScheduleColumns() {
    for (int i = 0; i < kNameCount; ++i) {
        int row = 0, col = 0;
        ScheduleColumns[i] = NameCell(kNames[i], row, col) ? (ScheduleAcross ? row : col) : 0;
    }
    return ScheduleColumns[kJurisdiction] > 0;
}

void TaxSchedule::InsertScheduleLine(int model, int target, bool insert, bool remove) {
    const bool rows = !ScheduleAcross;
    if (remove) {
        book_.DeleteRange(rows ? model : -1, rows ? -1 : model, rows ? model : -1, rows ? -1 : model,
                          rows ? kShiftRows : kShiftCols);
        return;
    }
    if (insert) {
        if (rows) {
            // A line put at the first row of a page stays on that page.
            const bool pageStart = book_.NextRowPageBreak(target - 1) == target;
            book_.SetMaxRow(book_.GetMaxRow() + 1);
            book_.InsertRange(target, -1, target, -1, kShiftRows);
            if (pageStart) {
                book_.RemoveRowPageBreak(target + 1);
                book_.AddRowPageBreak(target);
            }
        } else {
            book_.SetMaxCol(book_.GetMaxCol() + 1);
            book_.InsertRange(-1, target, -1, target, kShiftCols);
        }
        if (target <= model)
            ++model;
    }
    // The model line's contents, formulas (their relative references moved) and formats, without the clipboard,
    // which belongs to the user.
    platform::ss::Workbook& workbook = book_.GetWorkbook();
    const int sheet = book_.CurrentSheet();
    const platform::ss::Sheet& s = book_.Current();
    const platform::ss::RangeRef from = rows ? platform::ss::RangeRef{model, 1, model, platform::ss::kMaxCols}
                                             : platform::ss::RangeRef{1, model, platform::ss::kMaxRows, model};
    struct Copied {
        int row, col;
        platform::ss::Cell cell;
        platform::ss::CellFormat format;
    };
    std::vector<Copied> cells;
    s.ForEach(from, [&](int row, int col, const platform::ss::Cell& cell) {
        cells.push_back({row, col, cell, workbook.Formats().Get(cell.format)});
    });
    const int dr = rows ? target - model : 0, dc = rows ? 0 : target - model;
    platform::ss::Workbook::UpdateScope batch(workbook);
    for (const Copied& c : cells) {
        const int row = c.row + dr, col = c.col + dc;
        workbook.SetFormat(sheet, row, col, c.format);
        if (c.cell.formula) {
            auto tree = std::shared_ptr<platform::ss::Node>(
                platform::ss::CloneOffset(*c.cell.formula, c.cell.formulaRows, 0));
            platform::ss::OffsetRelative(*tree, dr, dc);
            workbook.SetFormulaTree(sheet, row, col, tree);
        } else {
            workbook.SetValue(sheet, row, col, c.cell.value);
        }
    }
    if (rows) {
        if (auto h = book_.Current().rowHeights.find(model); h != book_.Current().rowHeights.end()) {
            book_.SetRowHeight(target, target, h->second);
        }
    }
}

bool TaxSchedule::WriteScheduleRow(int line, std::string_view jurisdiction, const ScheduleLineData* data,
                                   const ScheduleRate* rate, std::string_view formCode, int number) {
    bool hasData = false;
    const std::string juris(jurisdiction);
    std::string country, name;
    {
        std::string where;
        DB_Query::AddCondition(where, "Abbreviation", juris);
        DB_Query query("Jurisdictions", "Country, Name", where.c_str());
        query.UseDatabase(calcs_.Database());
        if (!query.RunSelect())
            return false;
        if (query.FetchNext()) {
            query.GetString(0, country);
            query.GetString(1, name);
        }
    }
    if (formCode == "MO" && country == "Mexico" && number == 0)
        return false;
    const bool surchargeRate = rate && rate->Entry.Surcharge;

    // The jurisdiction cell.
    if (formCode == "CO") {
        SetScheduleText(line, kJurisdiction, juris + (surchargeRate ? "2" : "1"));
    } else if (formCode == "IA" && surchargeRate) {
        std::string code = juris;
        if (code.size() >= 2 && code != "GA")
            code[1] = (code == "KY" || code == "MI") ? 'Z' : 'S';
        SetScheduleText(line, kJurisdiction, code);
    } else if (formCode == "QC") {
        int row = 0, col = 0;
        if (Cell(line, kJurisdiction, row, col) && col > 1)
            book_.SetTextRC(row, col - 1, name);
        SetScheduleText(line, kJurisdiction, juris);
    } else {
        SetScheduleText(line, kJurisdiction, juris);
    }

    const double conversion = ConversionRateAtOrBefore(calcs_.Period.Quarter, calcs_.Year);
    const auto km = [this](double miles) { return metric_ ? ConvertDistance(miles, "Miles", "KMs") : miles; };
    const auto litres = [this](double gallons) {
        return metric_ ? ConvertVolume(gallons, "Gallons", "Liters", false) : gallons;
    };
    const auto number0 = [&](int index, double value) {
        SetScheduleNumber(line, index, value);
        if (value != 0)
            hasData = true;
    };

    if (data) {
        if (formCode == "PA")
            SetScheduleInteger(line, kNumberJurisdiction, number);
        std::string fuel = data->FuelType;
        if (formCode == "VA" || formCode == "WI" || formCode == "WV") {
            fuel = fuel == "G"    ? "GA"
                   : fuel == "GH" ? "GH"
                   : fuel == "P"  ? "LP"
                   : fuel == "NG" ? (formCode == "VA" ? "CNG-CN" : "NG")
                                  : "DI";
        }
        SetScheduleText(line, kFuelType, fuel);

        const bool mainLine = juris == "OR" || (formCode == "MO" && OneOf(juris, {"AK", "DC", "NT", "YT", "MX"})) ||
                              (rate && !rate->Entry.Surcharge);
        const bool surchargeLine = !mainLine && surchargeRate;
        const AvgDPFEntry* average = nullptr;
        for (const AvgDPFEntry& entry : fill_.AvgDPF()) {
            if (entry.fuelTypes == data->FuelType && entry.value != 0) {
                average = &entry;
                break;
            }
        }
        if (mainLine) {
            const double toll = Whole(data->TollDist), nonToll = Whole(data->NonTollDist);
            number0(kStateDist, Whole(km(toll + nonToll)));
            ListedTotals[0] += toll + nonToll;
            number0(kStateTollDist, Whole(km(data->TollDist)));
            number0(kStateNetDist, Whole(km(data->TaxableDist)));
            if (metric_ && formCode == "QC" && juris == "QC") {
                number0(kStateFuel, Whole(Whole(litres(data->BulkFuel)) + Whole(litres(data->DirectFuel))));
            } else {
                number0(kStateFuel, Whole(litres(data->BulkFuel + data->DirectFuel)));
            }
            if (juris != "OR" || OneOf(formCode, {"KS", "QC", "WY", "BC"})) {
                ListedTotals[1] += data->BulkFuel;
                ListedTotals[2] += OneOf(formCode, {"SC", "WV"}) ? Whole(data->DirectFuel) : data->DirectFuel;
            }
            if (juris == "OR") {
                if (!OneOf(formCode,
                           {"MD", "KS", "WY", "SC", "IA", "CA", "ON", "TN", "IN", "WA", "FL", "QC", "MO", "BC"})) {
                    SetScheduleNumber(line, kStateFuel, 0);
                }
                if (formCode == "AB") {
                    SetScheduleText(line, kStateNetDist, " 0");
                    SetScheduleText(line, kStateCalcFuel, " 0");
                    SetScheduleText(line, kStateNetFuel, " 0");
                    SetScheduleText(line, kStateFuel, "In Box 10");
                } else if (OneOf(formCode, {"IN", "TN", "QC", "BC"})) {
                } else if (formCode == "MO") {
                    SetScheduleNumber(line, kStateCalcFuel, 0);
                    SetScheduleNumber(line, kStateNetFuel, 0);
                } else {
                    SetScheduleNumber(line, kStateNetDist, 0);
                    SetScheduleNumber(line, kStateCalcFuel, 0);
                    SetScheduleNumber(line, kStateNetFuel, 0);
                }
            }
            if (juris == "AZ" && formCode == "AZ" && rate && rate->Entry.TaxRate == 0.02) {
                for (int index : {kStateDist, kStateNetDist, kStateCalcFuel, kStateFuel, kInterestDue}) {
                    ShadeCell(line, index, 1);
                }
                if (average) {
                    const double calculated = Whole(Whole(km(data->TaxableDist)) / average->value);
                    const double paid = Whole(litres(data->BulkFuel + data->DirectFuel));
                    if (calculated - paid >= 0)
                        SetScheduleNumber(line, kStateNetFuel, 0);
                }
            }
        } else if (surchargeLine) {
            if (formCode == "TX") {
                SetScheduleText(line, kStateDist, "XXXXXX");
            } else if (formCode == "CO") {
                SetScheduleNumber(line, kStateDist, Whole(data->TollDist + data->NonTollDist));
                AddToTotalFormula(line, kStateDist, "TotalOtherDist", false);
                AddToTotalFormula(line, kStateDist, "SubTotalDist", false);
            } else if (formCode != "IA") {
                if (juris == "GA")
                    SetScheduleNumber(line, kStateDist, 0);
                else
                    SetScheduleText(line, kStateDist, "Surcharge");
            }
            SetScheduleNumber(line, kStateTollDist, 0);
            if ((formCode == "TX" || (formCode == "CO" && juris != "GA")) && data->TaxableDist != 0)
                hasData = true;
            if (formCode == "CO")
                AddToTotalFormula(line, kStateNetDist, "SubTotalNetDist", false);
            SetScheduleNumber(line, kStateNetDist, 0);
            SetScheduleNumber(line, kStateFuel, 0);
            if (juris != "GA") {
                if (average) {
                    const double calculated = Whole(Whole(km(data->TaxableDist)) / average->value);
                    if (data->TaxableDist != 0)
                        hasData = true;
                    SurchargeCalcFuel += static_cast<long>(calculated);
                    SetScheduleNumber(line, kStateNetFuel, OneOf(formCode, {"HN", "VT", "AL", "KS"}) ? 0 : calculated);
                    // Every form's surcharge is on these taxable gallons (litres), Alberta's among them.
                    SetScheduleNumber(line, kStateCalcFuel, calculated);
                }
                AddToTotalFormula(line, kStateCalcFuel, "SubTotalCalcFuel", false);
                AddToTotalFormula(line, kStateNetFuel, "SubTotalNetFuel", false);
                if (formCode == "KS") {
                    AddToTotalFormula(line, kTaxDue, "SubTotalSurchargeDue", true);
                    AddToTotalFormula(line, kTaxDue, "SubTotalTaxDue", false);
                }
                if (formCode == "IN") {
                    for (int index : {kStateDist, kStateNetDist, kStateFuel, kStateNetFuel})
                        ShadeCell(line, index, 1);
                }
                if (formCode == "KY") {
                    if (book_.GetDefinedName("MPG", name) == kSSOk && book_.SetSelectionRef(name) == kSSOk) {
                        book_.SetText("XXXX");
                    }
                    for (int index : {kStateNetDist, kStateFuel, kStateNetFuel})
                        ShadeCell(line, index, 1);
                }
                if (formCode == "HN" || formCode == "VT") {
                    ShadeCell(line, kStateFuel, 16);
                    ShadeCell(line, kStateNetFuel, 16);
                }
            }
        }
    }

    if (rate) {
        const char* format = formCode == "MO"                                        ? "$#.0000"
                             : OneOf(formCode, {"MI", "QC"})                         ? "#.00##"
                             : OneOf(formCode, {"AB", "IL", "NH", "VT", "TX", "CA"}) ? "#.0000"
                                                                                     : "$#.00##";
        double value = rate->Entry.TaxRate;
        if (metric_) {
            value = (value == 0.275 && juris == "WI")
                        ? 0.1011
                        : RoundDecimal(ConvertFuelPrice(value, 'U', 'C', conversion, country), 4);
        }
        SetScheduleLocked(line, kTaxRate, true);
        SetScheduleNumber(line, kTaxRate, value, format);
        SetScheduleLocked(line, kRateCode, false);
        if (rate->Entry.RateCode >= 1) {
            SetScheduleInteger(line, kRateCode, rate->Entry.RateCode, formCode == "KS" ? "00000" : "000");
        }
        SetScheduleLocked(line, kRateCode, true);
        SetScheduleLocked(line, kStateCode, false);
        if (rate->StateCode >= 1)
            SetScheduleInteger(line, kStateCode, rate->StateCode, "00");
        SetScheduleLocked(line, kStateCode, true);
    } else {
        if (formCode == "OK") {
            SetScheduleInteger(line, kStateCode, 38, "00");
        } else if (form_.FuelSeparated && (fuelType_ == "GH" || fuelType_ == "NG")) {
            if (formCode == "KS")
                SetScheduleInteger(line, kStateCode, 36, "00");
            SetScheduleInteger(line, kRateCode, 50, "000");
        } else if (juris == "OR" && formCode == "BC") {
            SetScheduleNumber(line, kTaxRate, 0, "$#.00##");
        } else {
            if (formCode == "KS")
                SetScheduleInteger(line, kStateCode, 36, "00");
            SetScheduleInteger(line, kRateCode, 62, "000");
        }
        if (juris == "OR" && formCode == "AB") {
            SetScheduleActiveCell(line, kTaxRate);
            SetScheduleText(line, kTaxRate, "N/A");
            SetScheduleNumber(line, kTaxDue, 0, "0.00");
        }
    }

    if (data) {
        const double bulk = Whole(litres(data->BulkFuel)), direct = Whole(litres(data->DirectFuel));
        number0(kStateBulkFuel, bulk);
        number0(kStateDirectFuel, direct);
    }
    if (hasData && (formCode == "HN" || formCode == "VT") && juris == "OR") {
        for (int index = kStateNetDist; index <= kTotalDue; ++index)
            ShadeCell(line, index, 16);
    }
    return hasData;
}

void TaxSchedule::AddToTotalFormula(int line, int index, std::string_view name, bool add) {
    int row = 0, col = 0, lineRow = 0, lineCol = 0;
    if (!NameCell(name, row, col) || !Cell(line, index, lineRow, lineCol))
        return;
    std::string formula = book_.GetFormulaRC(row, col);
    if (formula.empty())
        return;
    if (formula.size() > 499)
        formula.resize(499);
    formula += (add ? "+" : "-") + MakeCellRef(lineRow, lineCol);
    book_.SetFormulaRC(row, col, formula);
}

void TaxSchedule::WriteOtherTotals() {
    double distance = 0, bulk = 0, retail = 0;
    for (const FuelTypeTotals& t : calcs_.FuelTotals) {
        if (form_.FuelSeparated && (!t.FuelType || t.FuelType->Abbreviation != fuelType_))
            continue;
        distance += t.TollDist + t.NonTollDist;
        bulk += t.BulkFuel;
        retail += t.RetailFuel;
    }
    distance -= ListedTotals[0];
    bulk -= ListedTotals[1];
    retail -= ListedTotals[2];
    if (metric_) {
        distance = ConvertDistance(distance, "Miles", "KMs");
        bulk = ConvertVolume(bulk, "Gallons", "Liters", false);
        retail = ConvertVolume(retail, "Gallons", "Liters", false);
    }
    const auto write = [this](const char* name, double value) {
        int row = 0, col = 0;
        if (NameCell(name, row, col))
            book_.SetNumberRC(row, col, Whole(value));
    };
    write("TotalOtherDist", distance);
    write("TotalOtherFuel", bulk + retail);
    write("TotalOtherBulkFuel", bulk);
    write("TotalOtherDirectFuel", retail);

    int row = 0, col = 0;
    if (!NameCell("AvgDPF1", row, col) || !book_.GetFormulaRC(row, col).empty())
        return;
    double average = 0;
    if (form_.FuelSeparated) {
        const auto& list = fill_.AvgDPF();
        auto entry =
            std::find_if(list.begin(), list.end(), [&](const AvgDPFEntry& e) { return e.fuelTypes == fuelType_; });
        if (entry == list.end()) {
            ShowErrorId(103); // "Unable to find Average MPG Data!"
            return;
        }
        average = entry->value;
    } else {
        for (const AvgDPFEntry& entry : fill_.AvgDPF())
            average += entry.value;
    }
    book_.SetNumberRC(row, col, average);
}

void TaxSchedule::SetDueSums(int first, int line, const char* text13) {
    if (text13) {
        Border(line, 13, 1, -1, -1, -1);
        book_.SetTextRC(line, 13, text13);
        return;
    }
    SetColumnSum(first, line, kTaxDue, kMoney, "TaxDue", false);
    SetColumnSum(first, line, kInterestDue, kMoney, "InterestDue", false);
    SetColumnSum(first, line, kTotalDue, kMoney, nullptr, false);
}

void TaxSchedule::SetColumnSum(int first, int line, int index, std::string_view format, const char* rangeName,
                               bool reference, bool deduct) {
    int row = 0, col = 0;
    if (!Cell(line, index, row, col))
        return;
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    if (rangeName && NameRange(rangeName, r1, c1, r2, c2) && c2 == c1 + 1) {
        book_.SetSelection(row, c1, row, c2);
    } else {
        book_.SetSelection(row, col, row, col);
    }
    book_.SetBorder(1, -1, -1, -1, -1, 0, kBlack, kBlack, kBlack, kBlack, kBlack);
    const char letter = Letter(col);
    char formula[96];
    const char helper = SurchargeHelper(index);
    if (reference) {
        std::snprintf(formula, sizeof formula, "%c%d", letter, line - 4);
    } else if (helper) {
        std::snprintf(formula, sizeof formula, "SUM(%c%d:%c%d)-SUM(%c%d:%c%d)", letter, first, letter, line - 1,
                      helper, first, helper, line - 1);
    } else if (deduct && SurchargeCalcFuel > 0) {
        std::snprintf(formula, sizeof formula, "SUM(%c%d:%c%d)-%ld", letter, first, letter, line - 1,
                      SurchargeCalcFuel);
    } else {
        std::snprintf(formula, sizeof formula, "SUM(%c%d:%c%d)", letter, first, letter, line - 1);
    }
    book_.SetFormulaRC(row, col, formula);
    book_.SetNumberFormat(std::string(format));
    book_.SetAlignment(kCentreAcross, false, kBottom, 0);
}

void TaxSchedule::InsertSubtotalRow(int first, int line, std::string_view formCode, std::string_view label,
                                    bool pageBreak, std::string_view suffix, const char* text37, const char* text13) {
    const std::string code(formCode);
    const bool reference = text13 != nullptr;
    const int lastCol = std::max(18, book_.GetMaxCol());
    book_.InsertRange(line, -1, line, -1, kShiftRows);
    if (code == "NJ") {
        if (SetScheduleText(line, kInterestDue, "Subtotal")) {
            book_.SetAlignment(kRight, false, 0, 0);
            book_.SetFont("Arial", 8, true, false, false, false, kBlack, false, false);
        }
        SetColumnSum(first, line, kTotalDue, kMoney, nullptr, false);
        SetScheduleAlignment(line, kTotalDue, kRight);
        return;
    }
    const bool listed = OneOf(code, {"IN", "FL", "TX", "QC", "MO"});
    if (!listed) {
        if (SetScheduleText(line, kRateCode, label))
            book_.SetAlignment(kRight, false, 0, 0);
        if (!OneOf(code, {"CT", "AL", "CA", "DE", "KY", "MA", "GA", "MD", "ME", "MI", "NY", "RI"})) {
            SetScheduleText(line, kTaxRate, "Subtotals");
        }
        SetScheduleAlignment(line, kTaxRate, kRight);
    } else {
        if (suffix.empty())
            SetScheduleText(line, kJurisdiction, label);
        if (code != "QC")
            ShadeCell(line, kTaxRate, 1);
        if (code == "IN") {
            int row = 0, col = 0;
            if (Cell(line, kTaxRate, row, col)) {
                book_.SetSelection(row, col + 1, row, col + 1);
                book_.SetPattern(1, kBlack, kWhite);
            }
        }
        if (code == "TX") {
            for (int index : {kStateNetDist, kStateCalcFuel, kStateFuel, kStateNetFuel})
                ShadeCell(line, index, 1);
        }
        if (code == "QC") {
            book_.SetSelection(line, 1, line, lastCol);
            book_.SetBorder(0, 1, -1, 1, -1, 0, kBlack, kBlack, kBlack, kBlack, kBlack);
            if (!suffix.empty())
                book_.SetTextRC(line, 1, std::string(label) + " " + std::string(suffix));
            for (int col : {3, 7}) {
                Border(line, col, -1, -1, 1, -1);
                if (text37)
                    book_.SetTextRC(line, col, text37);
            }
        }
    }
    if (code == "TX")
        SetScheduleText(line, kStateDist, "TOTALS");
    else
        SetColumnSum(first, line, kStateDist, kWhole, nullptr, reference);
    SetDueSums(first, line, text13);
    AddToTotalFormula(line, kStateDist, "SubTotalDist", false);
    if (!reference) {
        AddToTotalFormula(line, kTaxDue, "SubTotalTaxDue", false);
        AddToTotalFormula(line, kInterestDue, "SubTotalInterestDue", false);
        AddToTotalFormula(line, kTotalDue, "GrandTotalDue", false);
    }
    AddToTotalFormula(line, kStateDist, "TotalOtherDist", false);
    if (OneOf(code,
              {"IN", "FL", "TX", "CT", "MO", "AL", "CA", "DE", "GA", "KY", "MA", "MD", "ME", "MI", "NY", "QC", "RI"})) {
        const bool flIn = code == "FL" || code == "IN";
        SetColumnSum(first, line, kStateNetDist, kWhole, nullptr, reference);
        SetColumnSum(first, line, kStateCalcFuel, kWhole, nullptr, reference, flIn);
        SetColumnSum(first, line, kStateFuel, kWhole, nullptr, reference);
        if (flIn)
            SetColumnSum(first, line, kStateNetFuel, kWhole, nullptr, false, true);
        else if (code == "TX")
            SetColumnSum(first, line, kStateNetFuel, kWhole, nullptr, false);
        else
            SetColumnSum(first, line, kStateNetFuel, "#,###,##0;(#,###,##0)", nullptr, reference);
        AddToTotalFormula(line, kStateNetDist, "SubTotalNetDist", false);
        if (code == "IN" || code == "MO")
            AddToTotalFormula(line, kStateFuel, "SubTotalFuel", false);
        AddToTotalFormula(line, kStateCalcFuel, "SubTotalCalcFuel", false);
        AddToTotalFormula(line, kStateNetFuel, "SubTotalNetFuel", false);
    }
    if (OneOf(code, {"CT", "AL", "MO", "CA", "DE", "KY", "MA", "GA", "MD", "ME", "MI", "NY", "QC", "RI"})) {
        for (int index : {kStateDist, kStateNetDist, kStateCalcFuel, kTotalDue}) {
            SetScheduleAlignment(line, index, kRight);
        }
        for (int col : {9, 10}) {
            book_.SetSelection(line, col, line, col);
            book_.SetAlignment(kCentreAcross, false, kBottom, 0);
        }
        if (!reference) {
            for (int col : {14, 15}) {
                book_.SetSelection(line, col, line, col);
                book_.SetAlignment(kCentreAcross, false, kBottom, 0);
            }
        }
        const bool qc = code == "QC";
        const int bottomStar = qc ? -1 : 1;
        Border(line, 10, -1, -1, 1, bottomStar);
        Border(line, 11, 1, -1, 1, bottomStar);
        Border(line, 12, -1, 1, 1, bottomStar);
        book_.SetAlignment(kRight, false, 0, 0);
        Border(line, 15, -1, -1, reference ? -1 : 1, (!reference && !qc) ? 1 : -1);
        Border(line, 16, 1, -1, reference ? -1 : 1, (!reference && !qc) ? 1 : -1);
        if (qc) {
            for (int col : {4, 5, 8})
                Border(line, col, 1, 1, 1, -1);
            Border(line, 9, 1, -1, 1, -1);
            Border(line, 14, reference ? -1 : 1, -1, reference ? -1 : 1, -1);
            for (int col : {15, 17})
                Border(line, col, -1, 1, reference ? -1 : 1, -1);
            Border(line, 18, reference ? -1 : 1, reference ? -1 : 1, reference ? -1 : 1, -1);
        }
    }
    if (code == "MO") {
        for (int col : {2, 3}) {
            book_.SetSelection(line, col, line, col);
            book_.SetAlignment(kCentreAcross, false, kBottom, 0);
        }
        Border(line, 3, -1, -1, 1, 1);
        Border(line, 11, 1, 1, 1, 1);
        book_.SetAlignment(kCentreAcross, false, 0, 0);
    }
    if (code == "TX") {
        for (int col : {14, 15})
            Border(line, col, -1, -1, 1, 1);
        Font(line, 1, lastCol, 10, false);
    }
    if (!suffix.empty())
        Font(line, 1, lastCol, 7, true);
    if (pageBreak && code != "TX" && code != "QC")
        book_.AddRowPageBreak(line + 1);
}

void TaxSchedule::InsertTotalRows(int first, int line, std::string_view label, std::string_view suffix,
                                  const char* text13) {
    const bool reference = text13 != nullptr;
    const int lastCol = std::max(18, book_.GetMaxCol());
    book_.InsertRange(line, -1, line, -1, kShiftRows);
    if (suffix.empty())
        SetScheduleText(line, kJurisdiction, label);
    ShadeCell(line, kTaxRate, 1);
    SetColumnSum(first, line, kStateDist, kWhole, nullptr, reference);
    SetDueSums(first, line, text13);
    if (!reference)
        AddToTotalFormula(line, kInterestDue, "SubTotalInterestDue", false);
    AddToTotalFormula(line, kStateDist, "TotalOtherDist", false);
    SetColumnSum(first, line, kStateNetDist, kWhole, nullptr, reference);
    SetColumnSum(first, line, kStateCalcFuel, kWhole, nullptr, reference, true);
    SetColumnSum(first, line, kStateFuel, kWhole, nullptr, reference);
    SetColumnSum(first, line, kStateNetFuel, kWhole, nullptr, false, true);
    AddToTotalFormula(line, kStateFuel, "SubTotalFuel", false);
    if (!suffix.empty())
        Font(line, 1, lastCol, 9, true);

    const int totals = line + 1;
    book_.InsertRange(totals, -1, totals, -1, kShiftRows);
    SetScheduleText(totals, kJurisdiction, "SUBTOTALS");
    ShadeCell(totals, kTaxRate, 1);
    static const char kColumns[7] = {'B', 'C', 'D', 'E', 'F', 'H', 'J'};
    static const char* const kTotalNames[7] = {"SubTotalDist",    "SubTotalNetDist", "SubTotalCalcFuel", "SubTotalFuel",
                                               "SubTotalNetFuel", "SubTotalTaxDue",  "GrandTotalDue"};
    for (int i = 0; i < 7; ++i) {
        const char c = kColumns[i];
        char sum[96];
        if ((c == 'D' || c == 'F') && SurchargeCalcFuel > 0) {
            std::snprintf(sum, sizeof sum, "SUM(%c%d:%c%d)-%ld", c, first, c, line - 1, SurchargeCalcFuel);
        } else {
            std::snprintf(sum, sizeof sum, "SUM(%c%d:%c%d)", c, first, c, line - 1);
        }
        SubtotalFormulas[i] = first > 19 && !SubtotalFormulas[i].empty() ? SubtotalFormulas[i] + "+" + sum : sum;
        const int col = c - 'A' + 1;
        book_.SetFormulaRC(totals, col, SubtotalFormulas[i]);
        book_.SetSelection(totals, col, totals, col);
        book_.SetNumberFormat(i < 5 ? kWhole : kMoney);
        book_.SetBorder(1, -1, -1, -1, -1, 0, kBlack, kBlack, kBlack, kBlack, kBlack);
        int row = 0, ncol = 0;
        // A template without one of the named totals gets no further sums and no page break.
        if (!NameCell(kTotalNames[i], row, ncol))
            return;
        book_.SetFormulaRC(row, ncol, SubtotalFormulas[i]);
    }
    book_.AddRowPageBreak(totals + 1);
}

void TaxSchedule::InsertScheduleHeading(int line, std::string_view text, bool flag, std::string_view suffix,
                                        const char* text37, const char* text13) {
    const int lastCol = std::max(18, book_.GetMaxCol());
    book_.InsertRange(line, -1, line, -1, kShiftRows);
    int size = flag ? 8 : 7;
    if (!suffix.empty()) {
        book_.SetTextRC(line, 1, std::string(text) + " " + std::string(suffix));
        if (text37) {
            book_.SetTextRC(line, 7, text37);
            if (std::string_view(text37) != " ")
                book_.SetTextRC(line, 3, text37);
        }
        book_.SetSelection(line, 1, line, lastCol);
        book_.SetAlignment(kLeft, false, kTop, 0);
        const bool underline =
            !((text37 && std::string_view(text37) == "+") || (text13 && std::string_view(text13) == " "));
        const int u = underline ? 1 : -1;
        Border(line, 1, 1, -1, -1, u);
        Border(line, 2, -1, -1, -1, u);
        for (int col = 3; col <= 5; ++col)
            Border(line, col, -1, 1, -1, u);
        Border(line, 6, 1, -1, -1, -1);
        Border(line, 7, -1, 1, -1, -1);
        Border(line, 8, -1, 1, -1, u);
        Border(line, 9, 1, -1, -1, u);
        Border(line, 10, -1, 1, -1, u);
        Border(line, 11, 1, -1, -1, u);
        Border(line, 12, -1, 1, -1, u);
        if (!text37) {
            Border(line, 13, -1, 1, -1, -1);
            Border(line, 14, 1, -1, -1, 1);
            for (int col : {15, 17, 18})
                Border(line, col, -1, 1, -1, 1);
            Border(line, 16, 1, -1, -1, 1);
        }
        if (text13)
            book_.SetTextRC(line, 13, text13);
        size = text37 && std::string_view(text37) == " " ? 6 : 7;
    } else if (!flag) {
        book_.SetTextRC(line, 1, std::string(text));
    } else {
        SetScheduleText(line, kJurisdiction, text);
    }
    Font(line, 1, lastCol, size, true);
    if (flag)
        book_.AddRowPageBreak(line);
}
