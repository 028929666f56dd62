// The stops and fuel purchases pane: one trip's TripStops rows, one sheet row per stop below the template's
// heading row. It keeps the stops in memory as stop rows (volumes in each row's own unit, gallons or litres),
// checks every cell entry, steps the choice cells, grows and shrinks its rows, and writes all stops of the trip
// back in one go inside the caller's transaction.
#pragma once

#include "foundation/sheet/DV_BaseSS.h"
#include "shell/StopRow.h"

#include <functional>
#include <map>
#include <utility>
#include <memory>
#include <optional>
#include <string>

class DV_StopSheet : public DV_BaseSS {
    Q_OBJECT
public:
    // The named cells of the stop columns, in the order the pane handles them.
    enum Column {
        kStopSequence, kVendor, kCityZip, kJurisdiction, kStopType, kDate, kTime, kLoaded, kVolume, kCost,
        kInvoice, kUnits, kCurrency, kReceipt, kTaxable, kTaxPaid, kBulk, kColumnCount
    };
    static const char* ColumnName(Column column);
    // F2 on the pane steps the choice of the active cell.
    static constexpr int kNextChoice = 2;

    enum class SaveResult { NotModified, Saved, Failed };

    explicit DV_StopSheet(QWidget* parent = nullptr, const std::string& title = {});
    ~DV_StopSheet() override;

    // After the "TSStops" template was loaded: each named column, the heading row, then ReadMinRows.
    void FindColumns();
    void ReadMinRows();

    void SetTripStartDate(const std::string& date);
    void SetTripStartTime(const std::string& time);
    void SetTripEndDate(const std::string& date);
    void SetTripEndTime(const std::string& time);
    std::string TripStart() const { return startDate_ + " " + startTime_; }

    // Reads the trip's stops (volumes converted from gallons into each row's unit). False, with no stops, when
    // the select fails or a column is missing.
    bool LoadStops(const std::string& number);
    // Replaces the trip's TripStops rows by the stops in memory inside the caller's transaction (nothing is
    // committed). Every statement is checked: Failed means the caller must roll the whole trip back; the pane
    // stays modified then, so nothing typed is lost. With useTripStart every stop takes the trip start as date.
    SaveResult SaveStopsResult(const std::string& number, bool useTripStart);
    [[nodiscard]] bool SaveStops(const std::string& number, bool useTripStart) {
        return SaveStopsResult(number, useTripStart) == SaveResult::Saved;
    }
    bool DeleteStops(const std::string& number);
    // The last save's rows were rolled back (its commit failed): the database holds the stops as before it again,
    // so the next save compares the stored close-out stamps with those from before it, and finds each stored row's
    // stop by the number it had before it, not by the stops as renumbered since.
    void SaveRolledBack();
    // Before the stops are written again: close-out stamps stored since the stops were loaded (another user closed
    // a quarter out meanwhile) are taken onto the stops whose rows they were written on (found by the number the row
    // is stored under, whatever inserts and deletes on the sheet made of it) when the jurisdiction is still the
    // same, the stored rows held until the save ends. False, after telling the user, when a newly stamped stop is
    // no longer on the sheet, its jurisdiction was typed over, or the read fails.
    bool KeepStoredCloseOuts(const std::string& number);

    bool IsModified() const { return modified_; }
    // Setting it also discards the application's tax computation.
    void SetModified(bool modified);

    StopRow* FirstStop() const { return first_.get(); }
    StopRow* FindStop(short number) const;
    // The stop whose row is stored under `storedSequence`; null when no stop on the sheet has that row.
    StopRow* FindStoredStop(short storedSequence) const;
    short HighestStop() const;
    // A stop row with the defaults, linked in at the front.
    StopRow* NewStop();

    // The window's commands on the active cell's row.
    void InsertStop();
    void DeleteStop();
    void PickVendor();
    void CmNextChoice();
    // Steps a choice cell to the next (step kNext or > 0) or previous (kPrevious or < 0) choice; false (nothing
    // changed) for another column or a row without stop.
    bool CycleChoice(int row, int col, int step);

    void Refill(int selectStop);
    void FillRow(const StopRow& stop);
    void EnsureRows(int n);
    void RemoveLastRow();

    int GetHeaderRow() const { return headerRow_; }
    int GetColumn(Column column) const { return columns_[column]; }
    int RowsInUse() const { return rowsInUse_; }
    int MinRows() const { return minRows_; }
    char DefaultUnits() const { return defaultUnits_; }

    // Chooses a fuel vendor for the pane; the chosen ID, or "" when none was chosen. The program installs the
    // reference-data vendor dialog; without one, a list of the Vendors rows is offered.
    using VendorPicker = std::function<std::string(QWidget* parent)>;
    static void SetVendorPicker(VendorPicker picker);

    void OnClick(int row, int col) override;
    void OnRClick(int row, int col) override;
    void OnStartEdit(const std::string& text, int* cancel) override;
    void OnCancelEdit() override;
    void OnEndEdit(std::string& text, int* cancel) override;
    void RestoreFocus() override;

private:
    // Places are checked only while the program has a routing server and its routing trip.
    static bool PlacesCanBeLookedUp();
    // Each stop sequence's close-out stamp (quarter, year) as last loaded or saved.
    std::map<short, std::pair<std::string, std::string>> loadedStamps_;
    // The stamps as they were before the last save, for a rollback of it.
    std::map<short, std::pair<std::string, std::string>> stampsBeforeSave_;
    // For a rollback of the last save: each number it stored a stop under, with the number that stop's row had
    // before.
    std::map<short, std::optional<short>> sequencesBeforeSave_;
    Column ColumnAt(int col) const;
    bool IsChoiceColumn(Column column) const;
    const DV_ScrollEntry* ListOf(Column column) const;
    std::string* FieldOf(StopRow& stop, Column column) const;
    std::string DefaultStopDate(const StopRow& stop) const;
    void FreeStops();
    void ClearStopRows(int firstRow, int lastRow);
    void SetRowCount(int n);
    // Checks and stores an entry into a stop row; false rejects it.
    bool StoreEntry(StopRow& stop, Column column, int row, std::string& text, bool& rewrite);

    std::unique_ptr<StopRow> first_;
    bool modified_ = false;
    int rowsInUse_ = 0;
    int minRows_ = 1;
    std::string startDate_, startTime_, endDate_, endTime_;
    int startDay_ = 0, startMinute_ = 0, endDay_ = 0, endMinute_ = 0;
    char defaultUnits_ = 'G';
    char defaultBulk_ = 'N';
    DV_ScrollEntry yesNo_, units_, currencies_, stopTypes_;
    int headerRow_ = 0;
    int columns_[kColumnCount] = {};
    bool inEndEdit_ = false;
};
