#include "shell/DV_TripSheetBody.h"

#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Record.h"
#include "foundation/sheet/SheetHelpers.h"
#include "foundation/util/Conversions.h"
#include "foundation/util/DateText.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/TimeText.h"
#include "platform/spreadsheet/Workbook.h"
#include "platform/os/MessageBox.h"
#include "platform/spreadsheet/Book.h"
#include "resources/StringTable.h"
#include "shell/DV_Application.h"
#include "shell/DV_TripSheetText.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using platform::ss::Book;

namespace {

constexpr const char* kColumnNames[] = {"LegSequence", "Jurisdiction", "StartDate", "StartTime", "ExitOdometer",
                                        "DistNonToll", "DistToll", "Loaded", "Taxable", "MajorHighways",
                                        "PermitNumber", "PermitCost", "PeriodFiled"};
static_assert(std::size(kColumnNames) == DV_TripSheetBody::kColumnCount);

constexpr const char* kLegColumns[] = {"LegSequence", "Jurisdiction", "EnterDate", "ExitOdometer", "NonTollMiles",
                                       "TollMiles", "Loaded", "Taxable", "MajorHighways", "PermitNumber",
                                       "PermitCost", "CloseOutQuarter", "CloseOutYear", "CloseOutWDMonth",
                                       "CloseOutWDYear", "DateImport"};

bool AllColumnsPresent(const DB_Query& q) {
    for (const char* name : kLegColumns)
        if (q.GetFieldIndex(name) < 0)
            return false;
    return true;
}

} // namespace

const char* DV_TripSheetBody::ColumnName(Column column) { return kColumnNames[column]; }

DV_TripSheetBody::DV_TripSheetBody(QWidget* parent, const std::string& title) : DV_BaseSS(parent, title) {
    yesNo_.Append("Y", "Yes");
    yesNo_.Append("N", "No");
    LoadJurisdictionChoices();
}

DV_TripSheetBody::~DV_TripSheetBody() { FreeLegs(); }

void DV_TripSheetBody::FreeLegs() {
    // Unlinked one by one so a long list does not recurse through its destructors.
    while (first_)
        first_ = std::move(first_->next);
}

void DV_TripSheetBody::LoadJurisdictionChoices() {
    jurisdictions_.Clear();
    std::string columns;
    DB_Query::MakeName(columns, "Abbreviation");
    DB_Query::AddName(columns, "Name", nullptr, ", ");
    DB_Query q("Jurisdictions", columns.c_str(), nullptr, nullptr, nullptr, "Name");
    if (!q.RunSelect())
        return;
    std::string key, text;
    while (q.FetchNext()) {
        q.GetString("Abbreviation", key);
        q.GetString("Name", text);
        jurisdictions_.Append(key, text);
    }
    q.CloseTable();
}

void DV_TripSheetBody::ReadLayout() {
    headerRow_ = 0;
    std::fill(std::begin(columns_), std::end(columns_), 0);
    for (int c = 0; c < kColumnCount; ++c) {
        int row = 0, col = 0;
        if (NamedCellAt(GetBook(), kColumnNames[c], row, col)) {
            headerRow_ = row;
            columns_[c] = col;
        }
    }
    odometerComputed_ = true;
    if (columns_[kExitOdometer] && GetBook())
        odometerComputed_ = !GetBook()->GetFormulaRC(headerRow_ + 1, columns_[kExitOdometer]).empty();
    ReadMinRows();
}

void DV_TripSheetBody::ReadMinRows() {
    // MinRows names the cell that holds the number of leg rows the template provides.
    int row = 0, col = 0;
    double rows = 0;
    if (NamedCellAt(GetBook(), "MinRows", row, col))
        rows = GetBook()->GetNumberRC(row, col);
    minRows_ = rows >= 1 ? static_cast<int>(rows) : 1;
    rowsShown_ = minRows_;
}

void DV_TripSheetBody::SetDistanceUnit(char unit) {
    unit_ = unit == 'K' ? 'K' : 'M';
    SetNamedText("DistLabel", unit_ == 'K' ? "KMs" : "Miles");
}

void DV_TripSheetBody::SetStartOdometer(double value) {
    int row = 0, col = 0;
    if (NamedCellAt(GetBook(), "StartOdometer", row, col))
        GetBook()->SetNumberRC(row, col, value);
}

double DV_TripSheetBody::StartOdometer() const {
    int row = 0, col = 0;
    return NamedCellAt(GetBook(), "StartOdometer", row, col) ? GetBook()->GetNumberRC(row, col) : 0;
}

void DV_TripSheetBody::SetTripStartDate(const std::string& date) {
    startDate_ = date;
    startDay_ = ParseDate(date);
}

void DV_TripSheetBody::SetTripStartTime(const std::string& time) {
    startTime_ = time;
    startMinute_ = ParseTime(time);
}

void DV_TripSheetBody::SetTripEndDate(const std::string& date) {
    endDate_ = date;
    endDay_ = ParseDate(date);
}

void DV_TripSheetBody::SetTripEndTime(const std::string& time) {
    endTime_ = time;
    endMinute_ = ParseTime(time);
}

std::string DV_TripSheetBody::TripStart() const { return startDate_ + " " + startTime_; }

bool DV_TripSheetBody::LoadLegs(const std::string& number, bool stampTripStart) {
    // The legs shown so far go; their memory is taken again for the legs read, and what is left is freed one leg
    // at a time (so a long list does not recurse through its destructors).
    struct Spare {
        std::unique_ptr<TripLeg> first;
        ~Spare() {
            while (first)
                first = std::move(first->next);
        }
    } spare{std::move(first_)};
    auto newLeg = [&]() -> TripLeg* {
        if (!spare.first)
            return NewLeg(true);
        std::unique_ptr<TripLeg> leg = std::move(spare.first);
        spare.first = std::move(leg->next);
        *leg = TripLeg{};
        leg->next = std::move(first_);
        first_ = std::move(leg);
        return first_.get();
    };
    std::string where;
    DB_Query::MakeCondition(where, "TripNumber", number);
    // The columns a leg keeps (not the trip number, which the condition gives).
    std::string columns;
    for (const char* name : kLegColumns)
        DB_Query::AddName(columns, name);
    DB_Query q("TripLegs", columns.c_str(), where.c_str());
    if (!q.RunSelect())
        return false;
    // Columns by position, looked up once for all legs; a missing one fails the load.
    enum { kSeq, kJuris, kEnter, kExit, kNonToll, kToll, kLoaded, kTaxable, kHighways, kPermit, kCost, kQuarter,
           kYear, kWDMonth, kWDYear, kImport };
    static_assert(kImport + 1 == std::size(kLegColumns));
    int at[std::size(kLegColumns)];
    for (size_t i = 0; i < std::size(kLegColumns); ++i)
        if ((at[i] = q.GetFieldIndex(kLegColumns[i])) < 0) {
            q.CloseTable();
            return false;
        }
    short largest = 0;
    loadedStamps_.clear();
    loadedJurisdictions_.clear();
    sequencesBeforeSave_.clear();
    savePending_ = false;
    // Each value goes from the cursor straight into its leg.
    while (q.FetchRow()) {
        TripLeg* leg = newLeg();
        q.GetShort(at[kSeq], leg->LegSequence);
        q.GetString(at[kJuris], leg->Jurisdiction);
        if (stampTripStart)
            leg->EnterDate = TripStart();
        else
            q.GetString(at[kEnter], leg->EnterDate);
        double exitMiles = 0, nonToll = 0, toll = 0;
        q.GetDouble(at[kExit], exitMiles);
        q.GetDouble(at[kNonToll], nonToll);
        q.GetDouble(at[kToll], toll);
        q.GetString(at[kLoaded], leg->Loaded);
        q.GetString(at[kTaxable], leg->Taxable);
        q.GetString(at[kHighways], leg->MajorHighways);
        q.GetString(at[kPermit], leg->PermitNumber);
        q.GetDouble(at[kCost], leg->PermitCost);
        if (!q.IsNull(at[kImport]))
            q.GetString(at[kImport], leg->DateImport);
        if (!q.IsNull(at[kQuarter])) {
            q.GetShort(at[kQuarter], leg->CloseOutQuarter);
            q.GetShort(at[kYear], leg->CloseOutYear);
        }
        if (!q.IsNull(at[kWDMonth])) {
            q.GetShort(at[kWDMonth], leg->CloseOutWDMonth);
            q.GetShort(at[kWDYear], leg->CloseOutWDYear);
        }
        // Full precision in memory: the cells' number format rounds for display only.
        leg->ExitOdometer = ConvertDistance(exitMiles, 'M', unit_);
        leg->NonTollMiles = ConvertDistance(nonToll, 'M', unit_);
        leg->TollMiles = ConvertDistance(toll, 'M', unit_);
        leg->storedExitMiles = exitMiles;
        leg->storedNonTollMiles = nonToll;
        leg->storedTollMiles = toll;
        loadedStamps_[leg->LegSequence] = {leg->CloseOutQuarter, leg->CloseOutYear, leg->CloseOutWDMonth,
                                           leg->CloseOutWDYear};
        loadedJurisdictions_[leg->LegSequence] = leg->Jurisdiction;
        leg->storedSequence = leg->LegSequence;
        largest = std::max(largest, leg->LegSequence);
    }
    // A fetch that failed is no end of the legs: a trip shown with some of its legs would lose the rest when saved.
    const bool readAll = DBSqlCode() >= 0;
    q.CloseTable();
    if (!readAll)
        return false;
    if (Book* book = GetBook(); book && headerRow_) {
        {
            // Fitting the grid to the legs and showing them, with one recalculation.
            platform::ss::Workbook::UpdateScope batch(book->GetWorkbook());
            FitRows(largest);
            FillLegRows();
        }
        LegsShown(1);
    } else {
        FitRows(largest);
    }
    if (odometerComputed_ && columns_[kExitOdometer])
        for (TripLeg* leg = first_.get(); leg; leg = leg->next.get())
            leg->loadedExitShown = CellNumber(kExitOdometer, leg->LegSequence);
    SetModified(false);
    return true;
}

DV_TripSheetBody::SaveResult DV_TripSheetBody::SaveLegsResult(const std::string& number) {
    if (!modified_)
        return SaveResult::NotModified;
    std::string where;
    DB_Query::MakeCondition(where, "TripNumber", number);
    DB_Record record("TripLegs", "*", where.c_str());
    if (!record.RunSelect()) // only to describe the columns
        return SaveResult::Failed;
    record.CloseTable();
    if (!AllColumnsPresent(record))
        return SaveResult::Failed;
    if (!KeepStoredCloseOuts(number) || !DeleteLegs(number))
        return SaveResult::Failed;
    record.BuildInsert();
    if (!record.Prepare())
        return SaveResult::Failed;

    int distTotalRow = 0, distTotalCol = 0;
    const bool hasDistTotal = NamedCellAt(GetBook(), "DistTotal", distTotalRow, distTotalCol);
    struct Written {
        TripLeg* leg;
        double exitShown, exitMiles, nonTollMiles, tollMiles;
    };
    std::vector<Written> written;
    for (TripLeg* leg = first_.get(); leg; leg = leg->next.get()) {
        double exitShown = columns_[kExitOdometer] ? CellNumber(kExitOdometer, leg->LegSequence) : leg->ExitOdometer;
        double exitMiles = 0, nonTollMiles = 0, tollMiles = 0;
        if (odometerComputed_) {
            exitMiles = leg->loadedExitShown && *leg->loadedExitShown == exitShown
                            ? leg->storedExitMiles.value_or(ConvertDistance(exitShown, unit_, 'M'))
                            : ConvertDistance(exitShown, unit_, 'M');
            nonTollMiles = MilesToStore(leg->NonTollMiles, leg->storedNonTollMiles, unit_);
            tollMiles = MilesToStore(leg->TollMiles, leg->storedTollMiles, unit_);
        } else {
            exitMiles = MilesToStore(exitShown, leg->storedExitMiles, unit_);
            const double distance =
                hasDistTotal ? GetBook()->GetNumberRC(distTotalRow + leg->LegSequence, distTotalCol) : 0;
            nonTollMiles = MilesToStore(distance, leg->storedNonTollMiles, unit_);
            tollMiles = 0;
        }
        record.SetString("TripNumber", number);
        record.SetShort("LegSequence", leg->LegSequence);
        record.SetString("Jurisdiction", leg->Jurisdiction);
        if (leg->EnterDate.empty())
            record.SetNull("EnterDate");
        else
            record.SetString("EnterDate", leg->EnterDate);
        record.SetDouble("ExitOdometer", exitMiles);
        record.SetDouble("NonTollMiles", nonTollMiles);
        record.SetDouble("TollMiles", tollMiles);
        record.SetString("Loaded", leg->Loaded);
        record.SetString("Taxable", leg->Taxable);
        record.SetString("MajorHighways", leg->MajorHighways);
        record.SetString("PermitNumber", leg->PermitNumber);
        record.SetDouble("PermitCost", leg->PermitCost);
        if (leg->CloseOutQuarter != 0) {
            record.SetShort("CloseOutQuarter", leg->CloseOutQuarter);
            record.SetShort("CloseOutYear", leg->CloseOutYear);
        } else {
            record.SetNull("CloseOutQuarter");
            record.SetNull("CloseOutYear");
        }
        if (leg->CloseOutWDMonth != 0) {
            record.SetShort("CloseOutWDMonth", leg->CloseOutWDMonth);
            record.SetShort("CloseOutWDYear", leg->CloseOutWDYear);
        } else {
            record.SetNull("CloseOutWDMonth");
            record.SetNull("CloseOutWDYear");
        }
        if (leg->DateImport.empty())
            record.SetNull("DateImport");
        else
            record.SetString("DateImport", leg->DateImport);
        // Every insert is checked: one leg that is not written fails the whole save.
        if (!record.Execute())
            return SaveResult::Failed;
        written.push_back({leg, exitShown, exitMiles, nonTollMiles, tollMiles});
    }
    // For a rollback, the number each leg's row had before the first save not yet committed: after such a save, a
    // leg's stored number is one that save wrote, looked up in its own numbers from before.
    std::map<short, std::optional<short>> sequencesBefore;
    for (const Written& w : written) {
        std::optional<short> before = w.leg->storedSequence;
        if (savePending_ && before) {
            const auto earlier = sequencesBeforeSave_.find(*before);
            before = earlier != sequencesBeforeSave_.end() ? earlier->second : std::nullopt;
        }
        sequencesBefore[w.leg->LegSequence] = before;
        w.leg->storedSequence = w.leg->LegSequence;
        w.leg->storedExitMiles = w.exitMiles;
        w.leg->loadedExitShown = w.exitShown;
        w.leg->storedNonTollMiles = w.nonTollMiles;
        w.leg->storedTollMiles = w.tollMiles;
    }
    sequencesBeforeSave_ = std::move(sequencesBefore);
    modified_ = false; // saving is no change of the legs: the tax computation stays
    // What is stored now is what the next save compares the database with (unless the save is rolled back).
    if (!savePending_) {
        stampsBeforeSave_ = std::move(loadedStamps_);
        jurisdictionsBeforeSave_ = std::move(loadedJurisdictions_);
    }
    savePending_ = true;
    loadedStamps_.clear();
    loadedJurisdictions_.clear();
    for (TripLeg* leg = first_.get(); leg; leg = leg->next.get()) {
        loadedStamps_[leg->LegSequence] = {leg->CloseOutQuarter, leg->CloseOutYear, leg->CloseOutWDMonth,
                                           leg->CloseOutWDYear};
        loadedJurisdictions_[leg->LegSequence] = leg->Jurisdiction;
    }
    return SaveResult::Saved;
}

bool DV_TripSheetBody::DeleteLegs(const std::string& number) {
    std::string where;
    DB_Query::MakeCondition(where, "TripNumber", number);
    DB_Query q("TripLegs", "*", where.c_str());
    q.BuildDelete();
    return q.RunStatement();
}

TripLeg* DV_TripSheetBody::FindLeg(short sequence) const {
    for (TripLeg* leg = first_.get(); leg; leg = leg->next.get())
        if (leg->LegSequence == sequence)
            return leg;
    return nullptr;
}

short DV_TripSheetBody::LargestSequence() const {
    short largest = 0;
    for (TripLeg* leg = first_.get(); leg; leg = leg->next.get())
        largest = std::max(largest, leg->LegSequence);
    return largest;
}

int DV_TripSheetBody::LegCount() const {
    int n = 0;
    for (TripLeg* leg = first_.get(); leg; leg = leg->next.get())
        ++n;
    return n;
}

std::unique_ptr<TripLeg> DV_TripSheetBody::MakeLeg() const { return std::make_unique<TripLeg>(); }

TripLeg* DV_TripSheetBody::NewLeg(bool link) {
    auto leg = MakeLeg();
    TripLeg* made = leg.get();
    if (!link) {
        leg.release(); // the caller owns an unlinked leg
        return made;
    }
    // Only the new leg is linked in, at the front.
    leg->next = std::move(first_);
    first_ = std::move(leg);
    return made;
}

std::string DV_TripSheetBody::DefaultEnterDate(const TripLeg& leg) const {
    if (first_.get() == &leg && !leg.next)
        return TripStart();
    const TripLeg* source = FindLeg(leg.LegSequence > 1 ? static_cast<short>(leg.LegSequence - 1) : short{2});
    return source && source != &leg ? source->EnterDate : TripStart();
}

bool DV_TripSheetBody::InsertLeg(short position) {
    if (position < 1)
        return false;
    for (TripLeg* leg = first_.get(); leg; leg = leg->next.get())
        if (leg->LegSequence >= position)
            ++leg->LegSequence;
    TripLeg* leg = NewLeg(true);
    leg->LegSequence = position;
    leg->EnterDate = DefaultEnterDate(*leg);
    EnsureRows(LargestSequence());
    return true;
}

bool DV_TripSheetBody::DeleteLeg(short position) {
    // The heading rows above the legs hold no leg: renumbering from there would move leg 1 onto the headings.
    if (position < 1)
        return false;
    bool changed = false;
    for (std::unique_ptr<TripLeg>* link = &first_; *link;) {
        TripLeg* leg = link->get();
        if (leg->LegSequence == position) {
            *link = std::move(leg->next);
            RemoveLastRow();
            changed = true;
            continue;
        }
        if (leg->LegSequence > position) {
            --leg->LegSequence;
            changed = true;
        }
        link = &leg->next;
    }
    return changed;
}

void DV_TripSheetBody::ReplaceLegs(const TripLeg* first) {
    FreeLegs();
    for (const TripLeg* from = first; from; from = from->next.get())
        CopyLeg(*from, *NewLeg(true));
    TrimRows();
    EnsureRows(LargestSequence());
    ShowLegs(1);
    SetModified(true);
}

void DV_TripSheetBody::SetModified(bool modified) {
    modified_ = modified;
    if (modified)
        if (DV_Application* app = DV_Application::Instance())
            app->InvalidateTaxCalcs();
}

double DV_TripSheetBody::CellNumber(Column column, short sequence) const {
    if (!GetBook() || !columns_[column])
        return 0;
    return GetBook()->GetNumberRC(headerRow_ + sequence, columns_[column]);
}

void DV_TripSheetBody::ShowLeg(const TripLeg& leg) {
    Book* book = GetBook();
    if (!book || !headerRow_)
        return;
    fill_.clear();
    LegCells(leg, fill_);
    book->GetWorkbook().SetCells(book->CurrentSheet(), fill_);
    fill_.clear();
}

void DV_TripSheetBody::LegCells(const TripLeg& leg, std::vector<platform::ss::CellFill>& cells) {
    using platform::ss::Value;
    const int row = headerRow_ + leg.LegSequence;
    // Texts go in as typed, numbers as they are.
    auto put = [&](Column c, const std::string& text) {
        if (columns_[c])
            cells.emplace_back(row, columns_[c], Value::Text(text), true);
    };
    auto number = [&](Column c, double value) {
        if (columns_[c])
            cells.emplace_back(row, columns_[c], Value::Number(value), false);
    };
    number(kLegSequence, leg.LegSequence);
    put(kJurisdiction, leg.Jurisdiction);
    const size_t blank = leg.EnterDate.find(' ');
    if (blank != std::string::npos) {
        // Legs mostly share their dates: the last one read is kept.
        if (leg.EnterDate != shownEnterDate_ || startMinute_ != shownStartMinute_ ||
            endMinute_ != shownEndMinute_) {
            shownEnterDate_ = leg.EnterDate;
            shownDay_ = ParseDate(leg.EnterDate.substr(0, blank));
            shownTime_ = TripSheetTimeText(leg.EnterDate.substr(blank + 1));
            shownStartMinute_ = startMinute_;
            shownEndMinute_ = endMinute_;
            shownTimeInRange_ = IsTimeInRange(shownTime_, startMinute_, endMinute_);
        }
        const int day = shownDay_;
        const std::string& time = shownTime_;
        // Black when valid, red when not (as DV_BaseSS::MarkValid).
        auto mark = [](bool valid) { return valid ? platform::ss::kBlack : platform::ss::Color{255}; };
        if (columns_[kStartDate]) {
            number(kStartDate, day);
            cells.back().fontColor = mark(day >= startDay_ && day <= endDay_);
        }
        if (columns_[kStartTime]) {
            put(kStartTime, time);
            cells.back().fontColor = mark(startDay_ != endDay_ || shownTimeInRange_);
        }
    }
    number(kDistNonToll, leg.NonTollMiles);
    number(kDistToll, leg.TollMiles);
    // The list's own texts ("Yes", "No") are no number, date, logical or error: typed or not, they stay text.
    auto yesNo = [&](Column c, const std::string& key) {
        if (const DV_ScrollEntry::Entry* e = yesNo_.FindKey(key); e && columns_[c])
            cells.emplace_back(row, columns_[c], Value::Text(e->text), false);
        else
            put(c, key);
    };
    yesNo(kLoaded, leg.Loaded);
    yesNo(kTaxable, leg.Taxable);
    put(kMajorHighways, leg.MajorHighways);
    put(kPermitNumber, leg.PermitNumber);
    number(kPermitCost, leg.PermitCost);
    if (leg.CloseOutQuarter != 0) {
        char text[32];
        std::snprintf(text, sizeof text, "%d Q %d", leg.CloseOutQuarter, leg.CloseOutYear);
        put(kPeriodFiled, text);
    } else {
        put(kPeriodFiled, "");
    }
    if (!odometerComputed_)
        number(kExitOdometer, leg.ExitOdometer);
}

void DV_TripSheetBody::ShowLegs(int selectRow) {
    Book* book = GetBook();
    if (!book || !headerRow_)
        return;
    {
        // One recalculation for the whole grid.
        platform::ss::Workbook::UpdateScope batch(book->GetWorkbook());
        FillLegRows();
    }
    LegsShown(selectRow);
}

void DV_TripSheetBody::FillLegRows() {
    Book* book = GetBook();
    // Rows that show a leg are overwritten whole; only the others are cleared, in runs of rows.
    const int last = std::max(book->GetMaxRow(), headerRow_ + rowsShown_);
    std::vector<bool> shown(static_cast<size_t>(std::max(0, last - headerRow_)) + 1, false);
    for (TripLeg* leg = first_.get(); leg; leg = leg->next.get()) {
        if (leg->LegSequence >= 1 && leg->LegSequence < static_cast<int>(shown.size()))
            shown[static_cast<size_t>(leg->LegSequence)] = true;
        if (leg->EnterDate.find(' ') == std::string::npos) // no date and time to write over the old ones
            for (Column c : {kStartDate, kStartTime})
                if (columns_[c])
                    book->ClearRange(headerRow_ + leg->LegSequence, columns_[c], headerRow_ + leg->LegSequence,
                                     columns_[c], 1);
    }
    for (int sequence = 1; sequence < static_cast<int>(shown.size());) {
        if (shown[static_cast<size_t>(sequence)]) {
            ++sequence;
            continue;
        }
        int end = sequence;
        while (end + 1 < static_cast<int>(shown.size()) && !shown[static_cast<size_t>(end + 1)])
            ++end;
        ClearLegRows(headerRow_ + sequence, headerRow_ + end);
        sequence = end + 1;
    }
    // A fill per leg (small enough to stay in the processor's cache), recalculated together as the scope ends.
    platform::ss::Workbook& workbook = book->GetWorkbook();
    for (TripLeg* leg = first_.get(); leg; leg = leg->next.get()) {
        fill_.clear();
        LegCells(*leg, fill_);
        workbook.SetCells(book->CurrentSheet(), fill_);
    }
    fill_.clear();
}

void DV_TripSheetBody::LegsShown(int selectRow) {
    Book* book = GetBook();
    UpdateEndOdometer();
    if (columns_[kJurisdiction]) {
        book->SetSelection(headerRow_ + selectRow, columns_[kJurisdiction], headerRow_ + selectRow,
                           columns_[kJurisdiction]);
        book->SetActiveCell(headerRow_ + selectRow, columns_[kJurisdiction]);
        book->ShowActiveCell();
    }
}

void DV_TripSheetBody::UpdateEndOdometer() {
    if (inEndOdometer_)
        return;
    inEndOdometer_ = true;
    const short largest = LargestSequence();
    const double value = largest >= 1 ? CellNumber(kExitOdometer, largest) : 0;
    if (endOdometerSink_)
        endOdometerSink_(value);
    inEndOdometer_ = false;
}

void DV_TripSheetBody::ClearLegRows() {
    if (GetBook())
        ClearLegRows(headerRow_ + 1, std::max(GetBook()->GetMaxRow(), headerRow_ + rowsShown_));
}

void DV_TripSheetBody::ClearLegRows(int firstRow, int lastRow) {
    Book* book = GetBook();
    if (!book || !headerRow_ || firstRow > lastRow)
        return;
    // Cleared in runs of adjacent columns; values only: the template's formats stay.
    const std::vector<int> cols = ClearedColumns();
    for (size_t i = 0; i < cols.size();) {
        size_t j = i;
        while (j + 1 < cols.size() && cols[j + 1] == cols[j] + 1)
            ++j;
        book->ClearRange(firstRow, cols[i], lastRow, cols[j], 1);
        i = j + 1;
    }
}

std::vector<int> DV_TripSheetBody::ClearedColumns() const {
    // The leg columns but LegSequence (and a computed ExitOdometer).
    std::vector<int> cols;
    for (int c = kJurisdiction; c < kColumnCount; ++c)
        if (columns_[c] && !(c == kExitOdometer && odometerComputed_))
            cols.push_back(columns_[c]);
    std::sort(cols.begin(), cols.end());
    return cols;
}

void DV_TripSheetBody::SetRowCount(int n) {
    rowsShown_ = n;
    if (GetBook())
        GetBook()->SetMaxRow(headerRow_ + n);
}

void DV_TripSheetBody::EnsureRows(int n) {
    Book* book = GetBook();
    if (!book || !headerRow_ || n < rowsShown_)
        return;
    const int prototype = headerRow_ + minRows_;
    const int from = headerRow_ + rowsShown_ + 1, to = headerRow_ + n + 1;
    platform::ss::Workbook::UpdateScope batch(book->GetWorkbook());
    CopyPrototypeRow(prototype, from, to);
    // The new rows hold what the prototype row holds: they need clearing only when it holds a value to clear.
    const platform::ss::Sheet& sheet = book->GetWorkbook().GetSheet(book->CurrentSheet());
    for (int col : ClearedColumns())
        if (const platform::ss::Cell* cell = sheet.Find(prototype, col); cell && (!cell->value.IsEmpty() || cell->formula)) {
            ClearLegRows(from, to);
            break;
        }
    if (columns_[kLegSequence])
        for (int row = from; row <= to; ++row)
            book->SetNumberRC(row, columns_[kLegSequence], row - headerRow_);
    SetRowCount(n + 1);
}

void DV_TripSheetBody::FitRows(int largest) {
    // What TrimRows then EnsureRows (largest) leave, without deleting rows only to copy them back.
    const int wanted = largest >= minRows_ ? largest + 1 : minRows_;
    Book* book = GetBook();
    if (!book || rowsShown_ <= wanted) {
        EnsureRows(largest);
        return;
    }
    const bool protectedSheet = book->GetEnableProtection();
    book->SetEnableProtection(false);
    book->DeleteRange(headerRow_ + wanted + 1, -1, headerRow_ + rowsShown_, -1, platform::ss::kShiftRows);
    book->SetEnableProtection(protectedSheet);
    SetRowCount(wanted);
}

void DV_TripSheetBody::TrimRows() {
    Book* book = GetBook();
    if (!book || rowsShown_ <= minRows_)
        return;
    const bool protectedSheet = book->GetEnableProtection();
    book->SetEnableProtection(false);
    book->DeleteRange(headerRow_ + minRows_ + 1, -1, headerRow_ + rowsShown_, -1, platform::ss::kShiftRows);
    book->SetEnableProtection(protectedSheet);
    SetRowCount(minRows_);
}

void DV_TripSheetBody::RemoveLastRow() {
    Book* book = GetBook();
    if (!book || rowsShown_ <= minRows_)
        return;
    const bool protectedSheet = book->GetEnableProtection();
    book->SetEnableProtection(false);
    book->DeleteRange(headerRow_ + rowsShown_, -1, headerRow_ + rowsShown_, -1, platform::ss::kShiftRows);
    book->SetEnableProtection(protectedSheet);
    SetRowCount(rowsShown_ - 1);
}
