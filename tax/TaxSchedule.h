// The schedule of a tax form: one line per jurisdiction (and fuel type) copied from the template's model line
// "Jurisdiction1" (the second line "Jurisdiction2" gives the direction and the step), the lists that decide which
// jurisdictions come and in which order (the generated list of the agreement's members, the template's own list,
// the country lists of Kansas, Minnesota, Oregon and Missouri), the values of one line, page headers,
// continuation pages, page subtotals and the totals of the jurisdictions not listed. The workbook's own formulas
// compute the tax; the schedule writes the inputs, the per-line formats and the sums.
#pragma once

#include "tax/DV_TaxCalcs.h"
#include "tax/TaxForm.h"

#include <string>
#include <string_view>

namespace platform::ss {
class Book;
}
class TaxFormFill;

// One TaxData row of a line: distances in miles, fuel in gallons.
struct ScheduleLineData {
    std::string FuelType;
    double TollDist = 0;
    double NonTollDist = 0;
    double TaxableDist = 0;
    double BulkFuel = 0;
    double DirectFuel = 0;
    bool AllZero() const { return TollDist == 0 && NonTollDist == 0 && BulkFuel == 0 && DirectFuel == 0; }
};

// A rate handed to a line: the rate entry and the second rate code (Oklahoma and Kansas forms).
struct ScheduleRate {
    RateEntry Entry;
    int StateCode = 0;
};

class TaxSchedule {
public:
    // The positions of the schedule names (ScheduleColumns).
    enum Index {
        kJurisdiction,
        kFuelType,
        kStateDist,
        kStateTollDist,
        kStateNetDist,
        kStateCalcFuel,
        kStateFuel,
        kStateNetFuel,
        kTaxRate,
        kTaxDue,
        kInterestDue,
        kTotalDue,
        kStateBulkFuel,
        kStateDirectFuel,
        kRateCode,
        kStateCode,
        kNumberJurisdiction,
        kNameCount
    };
    static const char* const kNames[kNameCount];

    // A schedule over the form's workbook for the computed quarter; `fill` is the form's fill, whose averages of
    // distance per fuel unit the lines use and whose has-data flag they set.
    TaxSchedule(platform::ss::Book& book, const DV_TaxCalcs& calcs, const TaxForm& form, std::string fuelType,
                bool metric, TaxFormFill& fill);

    // Builds the whole schedule for the form's jurisdiction J (the template has "Jurisdiction1").
    void FillSchedule(std::string_view j);
    // Records where each schedule name sits; false when the template lacks "Jurisdiction".
    bool LocateScheduleColumns();
    // Copies the model line onto target (inserting an empty line there first when asked), or deletes the model.
    void InsertScheduleLine(int model, int target, bool insert, bool remove);

    // Writes one line; true when it wrote a nonzero quantity.
    bool WriteScheduleRow(int line, std::string_view jurisdiction, const ScheduleLineData* data,
                          const ScheduleRate* rate, std::string_view formCode, int number);
    // Extends the formula of a named total cell by the line's cell of the index ("+" or "-").
    void AddToTotalFormula(int line, int index, std::string_view name, bool add);
    // The totals of the jurisdictions without a line of their own, and the cell "AvgDPF1".
    void WriteOtherTotals();
    void InsertScheduleHeading(int line, std::string_view text, bool flag, std::string_view suffix = {},
                               const char* text37 = nullptr, const char* text13 = nullptr);
    void InsertSubtotalRow(int first, int line, std::string_view formCode, std::string_view label = "Subtotal",
                           bool pageBreak = false, std::string_view suffix = {}, const char* text37 = nullptr,
                           const char* text13 = nullptr);
    void InsertTotalRows(int first, int line, std::string_view label = "Subtotal", std::string_view suffix = {},
                         const char* text13 = nullptr);
    // The letter of the hidden column that repeats a surcharge line's gallons of the column, or 0.
    char SurchargeHelper(int index) const;
    // The sum of a column from the first line to the line before; `deduct` takes SurchargeCalcFuel off it, and a
    // template's surcharge helper column (SurchargeHelper) is taken off the gallons columns.
    void SetColumnSum(int first, int line, int index, std::string_view format, const char* rangeName, bool reference,
                      bool deduct = false);
    // A total line's money: the sums of tax, interest and total due, or on a reference schedule its note in column 13.
    void SetDueSums(int first, int line, const char* text13);
    void GrowMaxRow(int count);

    bool SelectScheduleCell(int line, int index);
    bool SetScheduleActiveCell(int line, int index);
    bool SetScheduleInteger(int line, int index, long value, const char* format = nullptr);
    bool SetScheduleNumber(int line, int index, double value, const char* format = nullptr);
    bool SetScheduleText(int line, int index, std::string_view text, const char* format = nullptr);
    bool SetScheduleLocked(int line, int index, bool locked);
    bool SetScheduleAlignment(int line, int index, int horizontal);
    bool ShadeCell(int line, int index, int pattern);

    // The weight-class schedule of a weight-distance return below "WeightClass": one line per weight class (and
    // table) with taxed distance, ordered by table, weight and axles: the class's first weight, and where the
    // template names them its last ("WeightClassTo", "and over" for an open end), its table
    // ("WeightClassTable"), its axles ("WeightClassAxles", Oregon's Table B), the whole miles ("StateDist") and
    // the rate ("TaxRate"); the template's formulas give each line's tax. True when a line was written.
    bool FillWeightClasses();

    // Window state the lines keep.
    bool ScheduleAcross = false;
    int ScheduleColumns[kNameCount] = {};
    double ListedTotals[3] = {}; // distance, bulk fuel, direct fuel of the main lines written
    long SurchargeCalcFuel = 0;
    std::string SubtotalFormulas[7];

private:
    struct ListRow {
        std::string State;
        std::string TaxMember;
        std::string Country;
        ScheduleLineData Data;
        double Rate = 0;
        bool RateNull = false;
        bool Surcharge = false;
    };
    struct Page {
        int model = 0;    // s
        int position = 0; // p
        int start = 0;    // m
        int added = 0;    // rows of page headers, continuation headings and page subtotals
        bool continued = false;
    };

    // The cell of a schedule name on a line (row, column); false when the name has no position.
    bool Cell(int line, int index, int& row, int& col) const;
    bool NameCell(std::string_view name, int& row, int& col) const;
    bool NameRange(std::string_view name, int& r1, int& c1, int& r2, int& c2) const;
    void SelectRow(int row);
    // The first TaxData row of a code ("PQ", "NF") for the fuel type: added to a row of QC or NL.
    bool FirstRowOf(std::string_view state, std::string_view fuelType, ScheduleLineData& out) const;
    void AddPartner(const std::string& state, ScheduleLineData& data) const;
    ScheduleRate RateOf(const ListRow& row, std::string_view formState, bool withStateCode) const;
    // The rows of a list: TaxData's columns (or the given ones in the same order) with the member status and
    // country of the jurisdiction.
    bool RunRows(const std::string& table, const std::string& on, const std::string& where, const std::string& order,
                 std::vector<ListRow>& rows, const char* columns = nullptr) const;
    std::string FuelCondition(const char* table) const;
    // One jurisdiction's rows of TaxData (of the form's fuel type, if any), by fuel type with surcharges last.
    bool StateRows(std::string_view state, std::vector<ListRow>& rows) const;

    // The list the program makes; the base's own lines, when they come first, are followed by the step's spacing.
    void GeneratedList(std::string_view j, int step);
    // The template's own list: the codes read from the first line's cell (row or column `start`, in column or row
    // `at`) and every step further, up to the first empty one.
    void TemplateList(std::string_view j, int start, int at, int step);
    void CountryLists(std::string_view j);
    // Lines of one country list written from position on; false when its statement could not be run.
    bool CountryList(std::string_view j, const std::string& country, Page& page);
    void MissouriGasolineList(Page& page);
    // Missouri's page subtotal, checked after each jurisdiction's rows.
    void MissouriPage(Page& page);
    void AfterLine(std::string_view j, Page& page);
    void ContinuationSums(int r1, int r2, int first, int last, bool onlyR);
    void PageHeader(int position);
    // Pages of a template that names its own: "ScheduleHeading" rows copied on each new page, a page subtotal
    // after "LinesPerPage" lines.
    bool OwnPages() const;
    void OwnPageBreak(Page& page, bool last);
    void FillIFTADist();
    void MarkData(bool data);
    void Border(int row, int col, int left, int right, int top, int bottom);
    void Font(int row, int c1, int c2, int size, bool bold);

    platform::ss::Book& book_;
    const DV_TaxCalcs& calcs_;
    TaxForm form_;
    std::string fuelType_;
    bool metric_;
    TaxFormFill& fill_;
    std::string j_;
};
