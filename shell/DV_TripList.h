// The trip details list: one sheet row per trip (trip ID, start date, truck, fleet, driver, trailer, origin, start
// odometer, destination) below the "TripList" template's heading row, filtered by start dates, unit and driver,
// sorted by up to three columns that the user picks in the sheet's own sort cells (trip IDs in natural order,
// "T9" before "T10"), and printed in blocks of at most 48 rows.
#pragma once

#include "foundation/sheet/DV_BaseSS.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

class QPrinter;

class DV_TripList : public DV_BaseSS {
    Q_OBJECT
public:
    struct Entry {
        std::string Number, StartDate, UnitID, Driver, FleetID, Trailer, Origin;
        double StartOdometer = 0; // in the system's distance unit
        std::string Destination;
        std::string StartKey; // the start date and time on the 24-hour clock, which sorts as the trips started
    };
    // The sort settings every trip list shares; reset by each new list to trip ID ascending, then none.
    struct SortSettings {
        std::array<long, 3> columns{1, 0, 0}; // 1 trip ID .. 9 destination, 0 none
        std::array<long, 3> orders{-1, -1, -1}; // -1 ascending, 1 descending
    };
    static SortSettings& Sorting();
    // First and last start date, unit, driver.
    using Filter = std::array<std::string, 4>;
    static constexpr int kRowsPerPrintBlock = 48;
    // The time a last start date is taken at: the end of that day.
    static constexpr const char* kEndOfDay = "11:59 pm";
    // Whether the filter bounds the start dates: a first and a last date are both given. A last date left empty in
    // the options is kept as the end of the day alone, which bounds nothing.
    static bool HasStartDateRange(const Filter& filter);
    // Adds "StartDate BETWEEN first AND last" to a where clause when the filter bounds the start dates. The options
    // take a date as month, day and year parted by any of / - : . ("01-05-04"); the statement gets it with slashes,
    // so that every engine reads it as that month, day and year ("01-05-04" is no fourth of May 2001).
    static void AddStartDateRange(std::string& where, const Filter& filter);

    explicit DV_TripList(QWidget* parent = nullptr, const std::string& title = {});
    ~DV_TripList() override;

    void FindCells();
    void ShowOdometerUnit();
    void ShowSortSettings();
    // Reads the trips under the filter (all without one), fits the rows and sorts them; false, with no entries,
    // when the select fails or a column is missing.
    bool Fill(const Filter* filter);
    // Reads the trips again under the filter of the last Fill, after work elsewhere (a trip deleted from its sheet,
    // an import, the fleet dialog, database maintenance) added or removed trips: a list that shows trips no longer
    // stored would start a new trip of such a number when it is picked. A read that fails leaves the list without
    // rows (the failure is told by its own box); a list never filled stays as it is. The chosen trip stays chosen
    // where it is still listed.
    bool FillAgain();
    // The trip of the active row; `number` stays as it is on or above the heading row or below the last entry.
    void GetSelectedTrip(std::string& number) const;
    bool IsSorted() const { return sorted_; }
    void Sort();
    // Steps the sort column or order of a sort cell (mode 2 next, 3 previous); other cells change nothing.
    void CycleSortSetting(int row, int col, int mode);
    // Prints rows 1 to the last row in blocks of at most 48 rows, one a page; with showDialog the print dialog
    // runs first. False when nothing was printed.
    bool Print(bool showDialog, QPrinter& printer);

    void ShrinkRows();
    int GrowRows(int n);

    const std::vector<Entry>& Entries() const { return entries_; }
    int GetHeaderRow() const { return headerRow_; }
    int RowCount() const { return rowCount_; }
    int MinRows() const { return minRows_; }
    int Column(int id) const { return id >= 1 && id <= 9 ? columns_[id - 1] : 0; }

    void OnClick(int row, int col) override;
    void OnRClick(int row, int col) override;

private:
    void ShowEntries();
    bool Before(const Entry& a, const Entry& b) const;

    std::vector<Entry> entries_;
    bool filled_ = false;
    std::optional<Filter> filter_;
    int rowCount_ = 0;
    int minRows_ = 1;
    bool sorted_ = false;
    DV_ScrollEntry sortColumns_, sortOrders_;
    std::string distanceText_ = "Miles";
    int headerRow_ = 0;
    std::array<int, 3> sortRow_{}, sortCol_{}, orderRow_{}, orderCol_{};
    std::array<int, 9> columns_{};
};
