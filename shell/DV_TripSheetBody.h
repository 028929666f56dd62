// The legs pane of a trip sheet: one grid row per leg below the template's heading row. The pane keeps the legs in
// memory (distances in its own unit, miles or kilometres, at full precision; the cells round for display only),
// reads them from and writes them to TripLegs (always in miles), grows and shrinks the grid, inserts, deletes and
// replaces legs, and hands the last leg's exit odometer to the trip's header as its end odometer.
#pragma once

#include "foundation/sheet/DV_BaseSS.h"
#include "shell/TripLeg.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::ss {
struct CellFill;
}

class DV_TripSheetBody : public DV_BaseSS {
    Q_OBJECT
public:
    // The leg columns, each found by the defined name of its heading cell.
    enum Column {
        kLegSequence, kJurisdiction, kStartDate, kStartTime, kExitOdometer, kDistNonToll, kDistToll, kLoaded,
        kTaxable, kMajorHighways, kPermitNumber, kPermitCost, kPeriodFiled, kColumnCount
    };
    static const char* ColumnName(Column column);

    // What a save of the legs did: nothing to write, every leg written, or a failure (nothing may be committed).
    enum class SaveResult { NotModified, Saved, Failed };

    explicit DV_TripSheetBody(QWidget* parent = nullptr, const std::string& title = {});
    ~DV_TripSheetBody() override;

    // The jurisdiction choices: one per Jurisdictions row, key Abbreviation, text Name, ordered by Name.
    void LoadJurisdictionChoices();
    const DV_ScrollEntry& Jurisdictions() const { return jurisdictions_; }
    const DV_ScrollEntry& YesNo() const { return yesNo_; }

    // After a template was loaded: the heading row, each leg column, whether odometers are computed, MinRows.
    void ReadLayout();
    void ReadMinRows();

    // 'K' (kilometres) or 'M' (miles, also for any other letter); the DistLabel cell names it.
    void SetDistanceUnit(char unit);
    char GetDistanceUnit() const { return unit_; }
    void SetTripStartDate(const std::string& date);
    void SetTripStartTime(const std::string& time);
    void SetTripEndDate(const std::string& date);
    void SetTripEndTime(const std::string& time);
    // The trip start as a leg's date: the start date, one blank, the start time.
    std::string TripStart() const;

    // Reads the trip's legs (converted to the pane's unit); with stampTripStart every leg takes the trip start as
    // its date. False (no legs) when the select fails or a column is missing.
    bool LoadLegs(const std::string& number, bool stampTripStart);
    // Replaces the trip's TripLegs rows by the legs in memory, inside the caller's transaction (nothing is
    // committed here). A failed delete or insert reports Failed: the caller must roll the whole trip back. The
    // pane stays modified then, so nothing typed is lost.
    SaveResult SaveLegsResult(const std::string& number);
    [[nodiscard]] bool SaveLegs(const std::string& number) { return SaveLegsResult(number) == SaveResult::Saved; }
    // The saves not yet committed were rolled back (a commit failed, or other work rolled back the transaction that
    // held them): the database holds the legs as before the first of them again, so the next save compares the
    // stored close-out stamps with those from before it, not with the legs as renumbered since, and each leg is
    // stored under the number it had then.
    void SaveRolledBack();
    // The saves so far are committed: the legs as last saved, under their numbers now, are what the database holds.
    void SaveCommitted();
    // Other work ended the transaction that held a save not yet committed (an import's Save or Don't Save, a backup
    // that closed the local database): the stored legs tell which. Stamps and jurisdictions as last saved: it was
    // committed; as before that save: rolled back. A read that fails, or legs like neither (another user's
    // close-out), leave the stamps as they are.
    void SettlePendingSave(const std::string& number);
    bool DeleteLegs(const std::string& number);
    // Before the legs are written again: close-out stamps stored since the trip was loaded (another user closed a
    // quarter out meanwhile) are taken onto the legs of the same sequence and jurisdiction, the stored legs held
    // until the save ends. False, after telling the user, when a stamped stored leg is no longer on the sheet
    // (the save would erase it) or the read fails.
    bool KeepStoredCloseOuts(const std::string& number);

    TripLeg* FirstLeg() const { return first_.get(); }
    TripLeg* FindLeg(short sequence) const;
    // The leg whose row is stored under `storedSequence`; null when no leg on the sheet has that row.
    TripLeg* FindStoredLeg(short storedSequence) const;
    short LargestSequence() const;
    int LegCount() const;
    // A leg with the defaults; linked in at the front of the list when asked (else the caller owns it).
    TripLeg* NewLeg(bool link);
    std::unique_ptr<TripLeg> MakeLeg() const;
    bool InsertLeg(short position);
    bool DeleteLeg(short position);
    void ReplaceLegs(const TripLeg* first);
    void FreeLegs();
    std::string DefaultEnterDate(const TripLeg& leg) const;

    // Legs after position (every leg for 0) dated outside the new date to the trip's end take the new date and
    // time; on a one-day trip, legs timed outside the new time to the trip's end take the new time.
    void CarryDateForward(int position, const std::string& date, const std::string& time);
    void CarryTimeForward(int position, const std::string& time);

    bool IsModified() const { return modified_; }
    // Setting it true discards the application's cached tax computation.
    void SetModified(bool modified);

    void ShowLegs(int selectRow);
    // On a pane without legs: the legs of the application's routing trip, from its calculated route's state
    // report, odometers from the start odometer on. Without routing nothing changes; the modified flag stays.
    void LegsFromStateReport();
    void ShowLeg(const TripLeg& leg);
    void UpdateEndOdometer();
    void EnsureRows(int n);
    void TrimRows();
    // The rows TrimRows then EnsureRows (largest) give, reached by deleting or adding only the difference.
    void FitRows(int largest);
    void RemoveLastRow();
    void SetRowCount(int n);
    void ClearLegRows();
    void ClearLegRows(int firstRow, int lastRow);
    // The columns ClearLegRows empties, left to right.
    std::vector<int> ClearedColumns() const;

    int GetHeaderRow() const { return headerRow_; }
    int GetColumn(Column column) const { return columns_[column]; }
    int GetJurisdictionColumn() const { return columns_[kJurisdiction]; }
    int GetExitOdometerColumn() const { return columns_[kExitOdometer]; }
    int RowsShown() const { return rowsShown_; }
    int MinRows() const { return minRows_; }
    bool IsOdometerComputed() const { return odometerComputed_; }
    // The number the sheet shows in a leg column at the leg's row.
    double CellNumber(Column column, short sequence) const;

    // The start odometer the first leg's formulas start from (the StartOdometer cell), in the pane's unit.
    void SetStartOdometer(double value);
    double StartOdometer() const;

    // Where the end odometer goes (the header pane's EndOdometer cell); none in a pane without header.
    void SetEndOdometerSink(std::function<void(double)> sink) { endOdometerSink_ = std::move(sink); }
    // Whether the trip may be changed (false while the sheet shows a trip it could not lock).
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool IsReadOnly() const { return readOnly_; }

    // A Loaded or Taxable cell of a leg steps to the next (step kNext or > 0) or previous (kPrevious or < 0) Yes/No
    // choice, cyclically; false (nothing changed) for any other cell and for a row that holds no leg.
    bool StepChoice(int row, int col, int step);
    // Unlocks the template's Loaded and Taxable cells of every leg row (the prototype row's too, so grown rows
    // inherit it), so a key pressed there reaches the pane, which steps the choice and opens no editor.
    void UnlockChoiceCells();

    void OnClick(int row, int col) override;
    void OnRClick(int row, int col) override;
    void OnStartEdit(const std::string& text, int* cancel) override;
    void OnCancelEdit() override;
    void OnEndEdit(std::string& text, int* cancel) override;
    void OnEndRecalc() override;
    void RestoreFocus() override;

protected:
    // Delete on a leg's Loaded or Taxable cell beeps: a choice is stepped, never emptied.
    bool KeepsCellOnDelete(int row, int col) const override;

private:
    // The close-out stamps of each leg sequence as last loaded or saved (quarter, year, month, year of the
    // weight-distance close-out; 0 for none): a stored stamp that differs was written by someone else since.
    std::map<short, std::array<short, 4>> loadedStamps_;
    // The stamps as they were before the first save not yet committed, for a rollback of it (a write-back of what
    // was typed stays uncommitted, and the user's save writes the legs again in the same transaction).
    std::map<short, std::array<short, 4>> stampsBeforeSave_;
    // Each leg sequence's jurisdiction as last loaded or saved, and as before the first save not yet committed:
    // when no leg is closed out, the stamps cannot tell SettlePendingSave which of the two the database holds.
    std::map<short, std::string> loadedJurisdictions_, jurisdictionsBeforeSave_;
    // For a rollback of the saves not yet committed: each number the last of them stored a leg under, with the
    // number that leg's row had before the first of them (none for a leg not stored then).
    std::map<short, std::optional<short>> sequencesBeforeSave_;
    bool savePending_ = false;
    // ShowLegs in two steps: the legs into their rows (inside the caller's update scope), then the end odometer
    // and the selection once the sheet is recalculated.
    void FillLegRows();
    void LegsShown(int selectRow);
    // The column whose heading sits at the sheet column, or kColumnCount.
    Column ColumnAt(int col) const;
    // Adds the cells that show a leg to a fill (marking its date and time red when outside the trip).
    void LegCells(const TripLeg& leg, std::vector<platform::ss::CellFill>& cells);
    // Warns when the leg and the leg before it (else after it) lie in jurisdictions that share no border.
    void CheckContiguous(const TripLeg& leg);
    // While the negative-miles check is on: an odometer below the one before it (the start odometer for leg 1) or
    // above the one after it is refused with the "Negative miles" message.
    bool OdometerInOrder(const TripLeg& leg, double value);
    // A taxable Massachusetts leg with toll miles becomes not taxable; true when it also has non-toll miles, which
    // SplitMassachusettsLinked moves to a taxable leg of their own on the next row once the leg is in the list.
    static bool SplitMassachusetts(TripLeg& leg);
    void SplitMassachusettsLinked(TripLeg& leg);

    std::unique_ptr<TripLeg> first_;
    bool modified_ = false;
    char unit_ = 'M';
    int rowsShown_ = 0;
    int minRows_ = 1;
    std::string startDate_, startTime_, endDate_, endTime_;
    int startDay_ = 0, startMinute_ = 0, endDay_ = 0, endMinute_ = 0;
    // The last leg date LegCells read: the text, its day number, its time as shown and whether that time lies
    // between the trip's start and end minutes as they were then.
    std::string shownEnterDate_, shownTime_;
    int shownDay_ = 0, shownStartMinute_ = -1, shownEndMinute_ = -1;
    bool shownTimeInRange_ = false;
    // The cells a fill of the grid writes (kept for its capacity).
    std::vector<platform::ss::CellFill> fill_;
    DV_ScrollEntry yesNo_;
    DV_ScrollEntry jurisdictions_;
    int headerRow_ = 0;
    int columns_[kColumnCount] = {};
    bool odometerComputed_ = true;
    bool readOnly_ = false;
    bool inEndOdometer_ = false;
    std::function<void(double)> endOdometerSink_;
};
