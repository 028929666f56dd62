// TaxSchedule's lists: which jurisdictions a form's schedule lists and in which order (the generated list of the
// agreement's members, the template's own list, the country lists of Kansas, Minnesota, Oregon and Missouri), and
// the pages they run onto (page headers, continuation pages, page subtotals).
#include "tax/TaxSchedule.h"

#include "foundation/db/DB_Query.h"
#include "foundation/util/JurisdictionCodes.h"
#include "foundation/util/NumberText.h"
#include "platform/spreadsheet/Book.h"
#include "tax/TaxFormFill.h"
#include "tax/TaxScheduleParts.h"

#include <algorithm>
#include <string>
#include <vector>

using platform::ss::kBlack;
using platform::ss::kShiftRows;
using platform::ss::kWhite;
using namespace taxschedule;

std::string TaxSchedule::FuelCondition(const char* table) const {
    std::string where;
    if (!fuelType_.empty())
        DB_Query::AddCondition(where, "FuelType", fuelType_, table);
    return where;
}

bool TaxSchedule::RunRows(const std::string& table, const std::string& on, const std::string& where,
                          const std::string& order, std::vector<ListRow>& rows, const char* columns) const {
    DB_Query query(table.c_str(),
                   columns ? columns
                           : "TaxData.State, TaxData.FuelType, TaxData.TollDist, TaxData.NonTollDist, "
                             "TaxData.TaxableDist, TaxData.BulkFuel, TaxData.DirectFuel, TaxData.TaxRate, "
                             "TaxData.Surcharge, Jurisdictions.TaxMember, Jurisdictions.Country",
                   where.c_str(), on.empty() ? nullptr : on.c_str(), nullptr, order.c_str());
    query.UseDatabase(calcs_.Database());
    if (!query.RunSelect())
        return false;
    const auto number = [&query](int i) {
        double value = 0;
        if (!query.IsNull(i))
            query.GetDouble(i, value);
        return value;
    };
    while (query.FetchNext()) {
        ListRow row;
        std::string surcharge;
        query.GetString(0, row.State);
        query.GetString(1, row.Data.FuelType);
        row.Data.TollDist = number(2);
        row.Data.NonTollDist = number(3);
        row.Data.TaxableDist = number(4);
        row.Data.BulkFuel = number(5);
        row.Data.DirectFuel = number(6);
        row.RateNull = query.IsNull(7);
        row.Rate = number(7);
        query.GetString(8, surcharge);
        row.Surcharge = surcharge == "Y";
        query.GetString(9, row.TaxMember);
        query.GetString(10, row.Country);
        rows.push_back(std::move(row));
    }
    // A read that broke off would list part of the jurisdictions.
    return !query.FetchFailed();
}

bool TaxSchedule::FirstRowOf(std::string_view state, std::string_view fuelType, ScheduleLineData& out) const {
    std::string where;
    DB_Query::AddCondition(where, "State", std::string(state));
    DB_Query::AddCondition(where, "FuelType", std::string(fuelType));
    DB_Query query("TaxData", "TollDist, NonTollDist, TaxableDist, BulkFuel, DirectFuel", where.c_str());
    query.UseDatabase(calcs_.Database());
    if (!query.RunSelect() || !query.FetchNext())
        return false;
    double v[5] = {};
    for (int i = 0; i < 5; ++i) {
        if (!query.IsNull(i))
            query.GetDouble(i, v[i]);
    }
    out.TollDist = v[0];
    out.NonTollDist = v[1];
    out.TaxableDist = v[2];
    out.BulkFuel = v[3];
    out.DirectFuel = v[4];
    return true;
}

void TaxSchedule::AddPartner(const std::string& state, ScheduleLineData& data) const {
    const std::string partner(OldJurisdictionCode(state));
    ScheduleLineData extra;
    if (partner.empty() || !FirstRowOf(partner, data.FuelType, extra))
        return;
    data.TollDist += extra.TollDist;
    data.NonTollDist += extra.NonTollDist;
    data.TaxableDist += extra.TaxableDist;
    data.BulkFuel += extra.BulkFuel;
    data.DirectFuel += extra.DirectFuel;
}

ScheduleRate TaxSchedule::RateOf(const ListRow& row, std::string_view formState, bool withStateCode) const {
    ScheduleRate rate;
    rate.Entry.TaxRate = row.Rate;
    rate.Entry.Surcharge = row.Surcharge;
    rate.Entry.RateCode = calcs_.GetRateCode(row.State, formState, row.Data.FuelType, row.Surcharge);
    if (withStateCode)
        rate.StateCode = calcs_.GetSRowRateCode(row.State, formState);
    return rate;
}

void TaxSchedule::FillSchedule(std::string_view j) {
    j_ = std::string(j);
    // No end-of-recalculation notices while the lines go in: the forms that refer to this one are refreshed once.
    const bool wasOn = book_.FireEventOn(platform::ss::kEventEndRecalc);
    book_.SetFireEvent(platform::ss::kEventEndRecalc, false);
    struct Restore {
        platform::ss::Book& book;
        bool on;
        ~Restore() { book.SetFireEvent(platform::ss::kEventEndRecalc, on); }
    } restore{book_, wasOn};
    // The lines' cells are recalculated once, when the list is complete, not after each cell and line: nothing
    // below reads a formula's result, only the codes and the page length the template holds.
    platform::ss::Workbook::UpdateScope batch(book_.GetWorkbook());

    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    if (!NameCell("Jurisdiction1", r1, c1) || !NameCell("Jurisdiction2", r2, c2))
        return;
    int start = 0, step = 0;
    if (r1 < r2) {
        ScheduleAcross = false;
        start = r1;
        step = r2 - r1;
    } else if (c1 < c2) {
        ScheduleAcross = true;
        start = c1;
        step = c2 - c1;
    } else {
        return;
    }
    const std::string first = Trimmed(book_.GetTextRC(r1, c1), 10);
    if (!LocateScheduleColumns())
        return;
    fill_.FillIFTADist();
    if (j == "MO" || j == "KS" || j == "MN" || j == "OR")
        CountryLists(j);
    else if (first.empty())
        GeneratedList(j, step);
    else
        TemplateList(j, start, ScheduleAcross ? r1 : c1, step);
    if (fill_.HasData() && j != "MO")
        WriteOtherTotals();
}

bool TaxSchedule::StateRows(std::string_view state, std::vector<ListRow>& rows) const {
    std::string where;
    DB_Query::AddCondition(where, "State", std::string(state), "TaxData");
    const std::string fuel = FuelCondition("TaxData");
    if (!fuel.empty())
        where += " and " + fuel;
    return RunRows("TaxData join Jurisdictions", "TaxData.State=Jurisdictions.Abbreviation", where,
                   "TaxData.FuelType, TaxData.Surcharge", rows);
}

void TaxSchedule::TemplateList(std::string_view j, int start, int at, int step) {
    for (int line = start;; line += step) {
        const std::string code = Trimmed(ScheduleAcross ? book_.GetTextRC(at, line) : book_.GetTextRC(line, at), 10);
        if (code.empty())
            break;
        std::vector<ListRow> rows;
        if (!StateRows(code, rows))
            break;
        for (ListRow& row : rows) {
            if (Upper(code) == "HN")
                row.Data.BulkFuel = row.Data.DirectFuel = 0;
            if (!form_.AllStates && row.Data.AllZero())
                continue;
            ScheduleRate rate;
            rate.Entry.TaxRate = row.Rate;
            rate.Entry.Surcharge = row.Surcharge;
            WriteScheduleRow(line, code, &row.Data, &rate, j, 0);
        }
    }
}

void TaxSchedule::GeneratedList(std::string_view j, int step) {
    const std::string jur(j);
    SurchargeCalcFuel = 0;
    int model = 0, unused = 0;
    NameCell("Jurisdiction1", model, unused);
    if (ScheduleAcross)
        model = unused;
    Page page{model, model + 1, model + 1};
    int number = 0;
    const auto line = [&](const std::string& state, const ScheduleLineData& data, const ScheduleRate* rate,
                          int lineNumber) {
        InsertScheduleLine(page.model, page.position, true, false);
        MarkData(WriteScheduleRow(page.position, state, &data, rate, jur, lineNumber));
        ++page.position;
        AfterLine(j, page);
    };

    bool ownFirst = !form_.StatesInAlpha;
    if (ownFirst) {
        std::vector<ListRow> rows;
        if (!StateRows(jur, rows))
            return;
        const int before = page.position;
        for (ListRow& row : rows) {
            AddPartner(jur, row.Data);
            if (!form_.AllStates && row.Data.AllZero())
                continue;
            if (jur == "OR") {
                line(jur, row.Data, nullptr, 0);
            } else if (row.Rate != 0) {
                const ScheduleRate rate = RateOf(row, jur, jur == "OK");
                line(jur, row.Data, &rate, ++number);
            }
            if (jur == "AZ") {
                ScheduleLineData extra = row.Data;
                extra.TollDist = extra.NonTollDist = 0;
                ScheduleRate rate = RateOf(row, jur, false);
                rate.Entry.TaxRate = 0.02;
                rate.Entry.Surcharge = false;
                line(jur, extra, &rate, 0);
            }
        }
        // A template whose lines lie more than one row (column) apart keeps that spacing below the base's lines.
        if (page.position != before)
            page.position += step - 1;
    }

    std::string where = jur == "BC" || jur == "TN"
                            ? "(Jurisdictions.TaxMember = 'IFTA' or Jurisdictions.TaxMember = 'None')"
                            : "Jurisdictions.TaxMember = 'IFTA'";
    where += " and Jurisdictions.Abbreviation <> 'PQ' and Jurisdictions.Abbreviation <> 'NF'";
    if (const std::string fuel = FuelCondition("TaxData"); !fuel.empty())
        where += " and " + fuel;
    if (ownFirst)
        DB_Query::AddCondition(where, "State", jur, "TaxData", nullptr, "<>");
    std::vector<ListRow> rows;
    // The form "XX" lists every jurisdiction driven in, with the tax data where there are any (Indiana aside).
    const bool driven = jur == "XX";
    const bool read =
        driven ? RunRows("TmpDist left outer join TaxData on TmpDist.State=TaxData.State and "
                         "TmpDist.FuelType=TaxData.FuelType join Jurisdictions on "
                         "TmpDist.State=Jurisdictions.Abbreviation",
                         "", "TmpDist.State <> 'IN'",
                         // A fuel without a rate (no surcharge flag) before the others of its jurisdiction, and a
                         // fuel's untaxed distance ('N') before its taxable ('Y'), on either engine.
                         "TmpDist.State, TaxData.Surcharge NULLS FIRST, TmpDist.FuelType, TmpDist.Taxable NULLS FIRST",
                         rows,
                         "TmpDist.State, TmpDist.FuelType, TmpDist.TollDist, TmpDist.NonTollDist, "
                         "TaxData.TaxableDist, TaxData.BulkFuel, TaxData.DirectFuel, TaxData.TaxRate, "
                         "TaxData.Surcharge, Jurisdictions.TaxMember, Jurisdictions.Country")
               : RunRows("TaxData join Jurisdictions", "TaxData.State=Jurisdictions.Abbreviation", where,
                         jur == "MB" ? "Jurisdictions.Name, TaxData.Surcharge, TaxData.FuelType"
                                     : "TaxData.State, TaxData.Surcharge, TaxData.FuelType",
                         rows);
    if (!read) {
        InsertScheduleLine(page.model, 0, false, true);
        return;
    }
    // The base's own line is always listed: first above, or here in its place among the others.
    for (ListRow& row : rows) {
        if (jur == "IN" && row.RateNull)
            row.Rate = 0;
        AddPartner(row.State, row.Data);
        if (!form_.AllStates && row.Data.AllZero())
            continue;
        const ScheduleRate rate = RateOf(row, jur, jur == "OK");
        line(row.State, row.Data, row.State == "OR" ? nullptr : &rate, ++number);
    }

    // The last page. A template that gives its own pages gets them in place of the jurisdiction's rules, which
    // hold fixed rows and columns of that jurisdiction's form.
    if (OwnPages()) {
        if (page.added > 0 && page.position > page.start)
            OwnPageBreak(page, true);
    } else if (page.continued) {
        const Continuation* c = ContinuationOf(form_.FormID);
        InsertSubtotalRow(page.start, page.position, jur);
        ++page.added;
        if (c)
            ContinuationSums(c->sumRow, c->sumRow + 1, page.start, page.position - 1, c->onlyR);
    } else if ((jur == "TX" || jur == "FL") && page.position > page.start) {
        if (jur == "TX") {
            InsertSubtotalRow(page.start, page.position, jur, "TOTALS");
            page.added += 1;
        } else {
            InsertTotalRows(page.start, page.position, "TOTALS");
            page.added += 2;
        }
    }
    if (jur == "UT" && !OwnPages())
        book_.AddRowPageBreak(page.position - page.model + 44);
    InsertScheduleLine(page.model, 0, false, true);
    GrowMaxRow(page.added);
}

void TaxSchedule::AfterLine(std::string_view j, Page& page) {
    const int p = page.position, s = page.model, m = page.start;
    if (OwnPages()) {
        int row = 0, col = 0;
        NameCell("LinesPerPage", row, col);
        const int lines = static_cast<int>(book_.GetNumberRC(row, col));
        if (p - m >= lines)
            OwnPageBreak(page, false);
        return;
    }
    if (j == "QC") {
        if (p - s == 15 || p - m >= 33) {
            PageHeader(p);
            page.start = p;
            page.position += 4;
            page.added += 4;
        }
        return;
    }
    if (const Continuation* c = ContinuationOf(form_.FormID)) {
        if (p - s == c->threshold) {
            page.position += c->offset;
            const int count = c->to - c->from + 1;
            book_.InsertRange(page.position, -1, page.position + count - 1, -1, kShiftRows);
            book_.AddRowPageBreak(page.position);
            for (int i = 0; i < count; ++i) {
                const bool wasAcross = ScheduleAcross;
                ScheduleAcross = false;
                InsertScheduleLine(c->from + i, page.position + i, false, false);
                ScheduleAcross = wasAcross;
            }
            page.start = page.position;
            page.position += count;
            page.added += count;
            page.continued = true;
        }
        return;
    }
    if (j == "TX" || j == "PQ" || j == "IN" || j == "FL") {
        const int limit = j == "IN" ? 17 : j == "FL" ? 10 : j == "PQ" ? 15 : 18;
        if (p - m >= limit || p - m >= 21) {
            if (j == "FL") {
                InsertTotalRows(m, p, "TOTALS");
                page.position = p + 2;
                page.added += 2;
            } else {
                InsertSubtotalRow(m, p, j, j == "IN" ? "SUBTOTAL" : j == "TX" ? "PAGE" : "");
                page.position = p + 1;
                page.added += 1;
            }
            SurchargeCalcFuel = 0;
            if (j == "TX") {
                InsertScheduleHeading(page.position, "Quorv (R)", true);
                ++page.position;
                ++page.added;
            }
            page.start = page.position;
        }
        return;
    }
}

char TaxSchedule::SurchargeHelper(int index) const {
    // A template may carry a surcharge line's gallons again in a hidden column of the model line, so that sums of
    // the gallons columns count each jurisdiction's gallons once.
    const char* name = index == kStateCalcFuel  ? "SurchargeCalcFuel"
                       : index == kStateNetFuel ? "SurchargeNetFuel"
                                                : nullptr;
    int row = 0, col = 0;
    if (!name || ScheduleAcross || !NameCell(name, row, col) || col < 1 || col > 26)
        return 0;
    return Letter(col);
}

bool TaxSchedule::OwnPages() const {
    int row = 0, col = 0, r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    return !ScheduleAcross && NameCell("LinesPerPage", row, col) && book_.GetNumberRC(row, col) > 0 &&
           NameRange("ScheduleHeading", r1, c1, r2, c2);
}

void TaxSchedule::OwnPageBreak(Page& page, bool last) {
    // A page subtotal line of every column the form totals, each taken off the total of its column so that the
    // form's totals still count every line once.
    static const struct {
        int index;
        const char* total;
        bool deduct;
    } kColumns[] = {
        {kStateDist, "SubTotalDist", false},          {kStateNetDist, "SubTotalNetDist", false},
        {kStateCalcFuel, "SubTotalCalcFuel", true},   {kStateFuel, "SubTotalFuel", false},
        {kStateNetFuel, "SubTotalNetFuel", true},     {kTaxDue, "SubTotalTaxDue", false},
        {kInterestDue, "SubTotalInterestDue", false}, {kTotalDue, "GrandTotalDue", false},
    };
    const int line = page.position;
    book_.InsertRange(line, -1, line, -1, kShiftRows);
    ++page.added;
    SetScheduleText(line, kJurisdiction, "Page subtotal");
    for (const auto& c : kColumns) {
        int row = 0, col = 0;
        if (!Cell(page.model, c.index, row, col))
            continue;
        const std::string format = book_.GetWorkbook().GetFormat(book_.CurrentSheet(), row, col).numberFormat;
        SetColumnSum(page.start, line, c.index, format, nullptr, false, c.deduct);
        book_.SetAlignment(kRight, false, kBottom, 0);
        AddToTotalFormula(line, c.index, c.total, false);
    }
    Font(line, 1, std::max(1, book_.GetMaxCol()), 9, true);
    SurchargeCalcFuel = 0;
    page.position = line + 1;
    if (last)
        return;
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    NameRange("ScheduleHeading", r1, c1, r2, c2);
    const int count = r2 - r1 + 1;
    book_.InsertRange(page.position, -1, page.position + count - 1, -1, kShiftRows);
    book_.AddRowPageBreak(page.position);
    for (int i = 0; i < count; ++i)
        InsertScheduleLine(r1 + i, page.position + i, false, false);
    page.position += count;
    page.added += count;
    page.start = page.position;
}

void TaxSchedule::ContinuationSums(int r1, int r2, int first, int last, bool onlyR) {
    static const char kLetters[] = {'D', 'E', 'H', 'I', 'L', 'N', 'R'};
    for (char c : kLetters) {
        if (onlyR && c != 'R')
            continue;
        const int col = c - 'A' + 1;
        char sum[96];
        const char helper = c == 'H' ? SurchargeHelper(kStateCalcFuel) : c == 'L' ? SurchargeHelper(kStateNetFuel) : 0;
        if (helper)
            std::snprintf(sum, sizeof sum, "SUM(%c%d:%c%d)-SUM(%c%d:%c%d)", c, first, c, last, helper, first, helper,
                          last);
        else
            std::snprintf(sum, sizeof sum, "SUM(%c%d:%c%d)", c, first, c, last);
        book_.SetFormulaRC(r1, col, sum);
        std::snprintf(sum, sizeof sum, "SUM(%c%d:%c%d)", c, r1 - 1, c, r1);
        book_.SetFormulaRC(r2, col, sum);
    }
}

void TaxSchedule::PageHeader(int position) {
    // A blank line closes the page; the header of the next page follows its break.
    book_.InsertRange(position, -1, position + 3, -1, kShiftRows);
    book_.AddRowPageBreak(position + 1);
    const int lastCol = std::max(1, book_.GetMaxCol());
    book_.SetSelection(position + 1, 1, position + 3, lastCol);
    book_.SetBorder(1, -1, -1, -1, -1, 0, kBlack, kBlack, kBlack, kBlack, kBlack);
    book_.SetTextRC(position + 2, 1, "IFTA Number:");
    book_.SetTextRC(position + 2, 4, "Name:");
    Font(position + 2, 1, lastCol, 8, true);
    book_.SetTextRC(position + 3, 1, calcs_.Business.FEIN);
    book_.SetTextRC(position + 3, 4, calcs_.Business.Name);
    Font(position + 3, 1, lastCol, 10, false);
}

void TaxSchedule::CountryLists(std::string_view j) {
    const std::string jur(j);
    SurchargeCalcFuel = 0;
    int model = 0, unused = 0;
    NameCell("Jurisdiction1", model, unused);
    if (ScheduleAcross)
        model = unused;
    Page page{model, model + 1, model + 1};
    if (jur == "MO" && fuelType_ == "G")
        MissouriGasolineList(page);
    else
        CountryList(j, "USA", page);
    const int spare = page.position;
    InsertScheduleLine(page.model, page.position, true, false);
    ++page.position;
    int heading = 0;
    if (jur == "MO") {
        heading = page.position;
        InsertScheduleLine(page.model, page.position, true, false);
        WriteScheduleRow(heading, "CANADIAN JURISDICTIONS", nullptr, nullptr, "", 0);
        ++page.position;
        page.start = page.position;
    }
    CountryList(j, "Canada", page);
    if (jur == "MO") {
        InsertScheduleLine(page.model, 0, false, true);
        --heading;
        GrowMaxRow(page.added);
        const int lastCol = std::max(1, book_.GetMaxCol());
        book_.SetSelection(heading, 1, heading, lastCol);
        book_.SetPattern(17, kBlack, kWhite);
        book_.SetAlignment(2, false, 2, 0);
        return;
    }
    InsertScheduleLine(spare, 0, false, true);
    InsertScheduleLine(page.model, 0, false, true);
}

bool TaxSchedule::CountryList(std::string_view j, const std::string& country, Page& page) {
    const std::string jur(j);
    std::string base;
    if (jur == "MO" && country == "USA") {
        base = "(Jurisdictions.Country = 'USA' or Jurisdictions.Country = 'Mexico')";
    } else {
        DB_Query::AddCondition(base, "Country", country, "Jurisdictions");
    }
    base += " and TaxData.State <> 'HI' and TaxData.State <> 'PQ' and TaxData.State <> 'NF'";
    if (const std::string fuel = FuelCondition("TaxData"); !fuel.empty())
        base += " and " + fuel;
    if (jur == "MN" || jur == "OR")
        base += " and Jurisdictions.TaxMember = 'IFTA'";
    if (jur == "OR")
        base += " and TaxData.State <> 'OR'";
    const std::string table = "TaxData join Jurisdictions", on = "TaxData.State=Jurisdictions.Abbreviation";
    std::vector<ListRow> rows;
    if (jur == "KS") {
        std::string own = base + " and TaxData.State = 'KS'";
        if (!form_.AllStates) {
            own += " and (TaxData.TollDist <> 0 or TaxData.NonTollDist <> 0 or TaxData.BulkFuel <> 0 or "
                   "TaxData.DirectFuel <> 0)";
        }
        if (!RunRows(table, on, own, "TaxData.Surcharge, TaxData.FuelType", rows))
            return false;
        const std::string order = country == "USA" ? "Jurisdictions.Name, TaxData.Surcharge, TaxData.FuelType"
                                                   : "Jurisdictions.Abbreviation, TaxData.Surcharge, TaxData.FuelType";
        if (!RunRows(table, on, base + " and TaxData.State <> 'KS'", order, rows))
            return false;
    } else if (!RunRows(table, on, base, "Jurisdictions.Abbreviation, TaxData.Surcharge, TaxData.FuelType", rows)) {
        return false;
    }

    ScheduleLineData others; // Missouri: non-members outside the USA and Canada
    std::string lastFuel;
    const auto line = [&](const std::string& state, const ScheduleLineData& data, const ScheduleRate* rate,
                          int number) {
        InsertScheduleLine(page.model, page.position, true, false);
        const int written = page.position;
        MarkData(WriteScheduleRow(written, state, &data, rate, jur, number));
        ++page.position;
        return written;
    };
    const auto writeRow = [&](ListRow& row) {
        AddPartner(row.State, row.Data);
        lastFuel = row.Data.FuelType;
        if (!form_.AllStates && row.Data.AllZero())
            return;
        const ScheduleRate rate = RateOf(row, jur, jur == "KS");
        if (jur == "KS") {
            if (row.State == "NT" || row.State == "YT")
                return;
            if (row.State == "OR")
                line(row.State, row.Data, nullptr, 0);
            else if (row.Rate != 0)
                line(row.State, row.Data, &rate, 0);
        } else if (jur == "MN") {
            if (row.State == "OR")
                line(row.State, row.Data, nullptr, 0);
            else if (row.Rate != 0)
                line(row.State, row.Data, &rate, 0);
        } else if (jur == "OR") {
            if (row.Rate != 0)
                line(row.State, row.Data, &rate, 0);
        } else {
            if (row.TaxMember == "IFTA" && row.State != "OR") {
                if (row.Rate != 0)
                    line(row.State, row.Data, &rate, 0);
            } else if (row.State == "OR" || row.Country == "USA" || row.Country == "Canada") {
                const int written = line(row.State, row.Data, nullptr, 0);
                int r = 0, c = 0;
                if (Cell(written, kJurisdiction, r, c)) {
                    const int lastCol = std::max(1, book_.GetMaxCol());
                    const auto shade = [&](int c1, int c2) {
                        book_.SetSelection(r, c1, r, c2);
                        book_.SetPattern(17, kBlack, kWhite);
                    };
                    shade(5, 5);
                    shade(7, lastCol);
                    if (row.State != "OR")
                        shade(1, 1);
                }
            } else {
                // A non-member of another country has no line of its own: it is counted on the "MX" line.
                others.TollDist += row.Data.TollDist;
                others.NonTollDist += row.Data.NonTollDist;
                others.TaxableDist += row.Data.TaxableDist;
                others.BulkFuel += row.Data.BulkFuel;
                others.DirectFuel += row.Data.DirectFuel;
            }
        }
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        writeRow(rows[i]);
        if (jur == "MO" && (i + 1 == rows.size() || rows[i + 1].State != rows[i].State))
            MissouriPage(page);
    }
    if (jur == "MO" && country == "USA") {
        others.FuelType = lastFuel;
        line("MX", others, nullptr, 1);
    }
    return true;
}

void TaxSchedule::MissouriGasolineList(Page& page) {
    DB_Query query(
        "TmpDist left outer join TaxData on TmpDist.State=TaxData.State and TmpDist.FuelType=TaxData.FuelType "
        "left outer join Jurisdictions on TmpDist.State=Jurisdictions.Abbreviation",
        "TmpDist.State, TmpDist.TollDist, TmpDist.NonTollDist, TaxData.TaxableDist, TaxData.BulkFuel, "
        "TaxData.DirectFuel, TaxData.TaxRate, TaxData.Surcharge, Jurisdictions.TaxMember, "
        "Jurisdictions.Country",
        "TmpDist.FuelType = 'G'", nullptr, nullptr, "TmpDist.State, TaxData.Surcharge");
    query.UseDatabase(calcs_.Database());
    if (!query.RunSelect())
        return;
    const auto number = [&query](int i) {
        double value = 0;
        if (!query.IsNull(i))
            query.GetDouble(i, value);
        return value;
    };
    std::vector<ListRow> rows;
    while (query.FetchNext()) {
        ListRow row;
        std::string surcharge;
        query.GetString(0, row.State);
        row.Data.FuelType = "G";
        row.Data.TollDist = number(1);
        row.Data.NonTollDist = number(2);
        row.Data.TaxableDist = number(3);
        row.Data.BulkFuel = number(4);
        row.Data.DirectFuel = number(5);
        row.Rate = number(6);
        query.GetString(7, surcharge);
        row.Surcharge = surcharge == "Y";
        if (query.IsNull(8))
            row.TaxMember = "None";
        else
            query.GetString(8, row.TaxMember);
        query.GetString(9, row.Country);
        rows.push_back(std::move(row));
    }
    if (query.FetchFailed())
        return;
    for (size_t i = 0; i < rows.size(); ++i) {
        const ListRow& row = rows[i];
        const bool lastOfJurisdiction = i + 1 == rows.size() || rows[i + 1].State != row.State;
        const bool member = row.TaxMember == "IFTA" && row.State != "OR";
        // A non-member outside the United States and Canada has no line of its own, and this list has no "MX"
        // line to count it on.
        if (!member && row.State != "OR" && row.Country != "USA" && row.Country != "Canada") {
            if (lastOfJurisdiction)
                MissouriPage(page);
            continue;
        }
        InsertScheduleLine(page.model, page.position, true, false);
        const int written = page.position;
        if (member) {
            const ScheduleRate rate = RateOf(row, "MO", false);
            MarkData(WriteScheduleRow(written, row.State, &row.Data, &rate, "MO", 0));
        } else {
            MarkData(WriteScheduleRow(written, row.State, &row.Data, nullptr, "MO", 0));
            const int lastCol = std::max(1, book_.GetMaxCol());
            for (auto [c1, c2] : {std::pair{5, 5}, std::pair{7, lastCol}}) {
                book_.SetSelection(written, c1, written, c2);
                book_.SetPattern(17, kBlack, kWhite);
            }
            if (row.State != "OR") {
                book_.SetSelection(written, 1, written, 1);
                book_.SetPattern(17, kBlack, kWhite);
            }
        }
        ++page.position;
        if (lastOfJurisdiction)
            MissouriPage(page);
    }
}

void TaxSchedule::MissouriPage(Page& page) {
    // After each jurisdiction (all of its rows), a page of more than 25 lines gets its subtotal.
    if (page.position - page.start > 25) {
        InsertSubtotalRow(page.start, page.position, "MO");
        ++page.position;
        ++page.added;
        page.start = page.position;
    }
}
