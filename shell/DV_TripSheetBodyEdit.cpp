// The trip sheet's legs: the cells a user clicks and types into, what each typed entry changes (dates and times
// carried forward, odometers kept in order, a Massachusetts leg split into its toll and non-toll parts) and the legs kept
// contiguous.
#include "shell/DV_TripSheetBody.h"

#include "foundation/db/DB_Record.h"
#include "foundation/sheet/SheetHelpers.h"
#include "foundation/util/DateText.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/TimeText.h"
#include "platform/os/MessageBox.h"
#include "platform/spreadsheet/Book.h"
#include "platform/spreadsheet/SheetView.h"
#include "resources/StringTable.h"
#include "shell/DV_Application.h"
#include "shell/DV_TripSheetText.h"
#include "shell/TypedChoice.h"

#include <QApplication>
#include <QKeyEvent>

#include <algorithm>

namespace {

// What TripLegs holds of a typed text, in characters.
constexpr std::size_t kMajorHighwaysChars = 60, kPermitNumberChars = 20;

} // namespace

DV_TripSheetBody::Column DV_TripSheetBody::ColumnAt(int col) const {
    for (int c = 0; c < kColumnCount; ++c)
        if (columns_[c] == col && col != 0)
            return static_cast<Column>(c);
    return kColumnCount;
}

bool DV_TripSheetBody::StepChoice(int row, int col, int step) {
    const Column column = ColumnAt(col);
    if (readOnly_ || !GetBook() || (column != kLoaded && column != kTaxable))
        return false;
    // Only a leg steps: a row below the legs has nothing to choose for yet (typing there makes the leg).
    TripLeg* leg = FindLeg(static_cast<short>(row - headerRow_));
    if (!leg)
        return false;
    SetModified(true);
    std::string& value = column == kLoaded ? leg->Loaded : leg->Taxable;
    // The list's own modes (kNext, kPrevious) or a signed step.
    const bool back = step < 0 || step == DV_ScrollEntry::kPrevious;
    if (const DV_ScrollEntry::Entry* next =
            yesNo_.FindKey(value, back ? DV_ScrollEntry::kPrevious : DV_ScrollEntry::kNext))
        value = next->key;
    const DV_ScrollEntry::Entry* shown = yesNo_.FindKey(value);
    GetBook()->SetTextRC(row, col, shown ? shown->text : value);
    return true;
}

void DV_TripSheetBody::UnlockChoiceCells() {
    if (!GetBook() || !headerRow_)
        return;
    std::vector<std::pair<int, int>> cells;
    const int last = headerRow_ + std::max(rowsShown_, minRows_);
    for (Column column : {kLoaded, kTaxable})
        if (const int col = columns_[column])
            for (int row = headerRow_ + 1; row <= last; ++row)
                cells.emplace_back(row, col);
    UnlockCells(cells);
}

bool DV_TripSheetBody::KeepsCellOnDelete(int row, int col) const {
    const Column column = ColumnAt(col);
    return row > headerRow_ && (column == kLoaded || column == kTaxable);
}

void DV_TripSheetBody::OnClick(int row, int col) {
    if (!EditAccepted)
        return; // a refused entry is pending in its cell
    DV_BaseSS::OnClick(row, col);
    StepChoice(row, col, +1);
}

void DV_TripSheetBody::OnRClick(int row, int col) {
    if (!EditAccepted)
        return;
    DV_BaseSS::OnRClick(row, col);
    StepChoice(row, col, -1);
}

void DV_TripSheetBody::OnStartEdit(const std::string& text, int* cancel) {
    if (!EditAccepted)
        return; // the refused entry's editor is still open: commands stay off
    if (readOnly_) {
        *cancel = 1;
        return;
    }
    // A key pressed on a leg's Yes/No cell steps the choice instead of opening an editor.
    int row = 0, col = 0;
    GetBook()->GetActiveCell(row, col);
    if (StepChoice(row, col, +1)) {
        *cancel = 1;
        return;
    }
    if (DV_Application* app = DV_Application::Instance())
        app->DisableCommands();
    DV_BaseSS::OnStartEdit(text, cancel);
}

void DV_TripSheetBody::OnCancelEdit() {
    DV_BaseSS::OnCancelEdit();
    if (DV_Application* app = DV_Application::Instance())
        app->EnableCommands();
}

void DV_TripSheetBody::OnEndEdit(std::string& text, int* cancel) {
    int row = 0, col = 0;
    GetBook()->GetActiveCell(row, col);
    const Column column = ColumnAt(col);
    const int sequence = row - headerRow_;
    // The edited leg; a row without leg makes a new one (below an empty row too: what is typed is never only
    // shown), linked in only when the edit is accepted.
    TripLeg* leg = nullptr;
    std::unique_ptr<TripLeg> made;
    if (column != kColumnCount && sequence >= 1 && sequence <= std::max<int>(LargestSequence() + 1, rowsShown_)) {
        leg = FindLeg(static_cast<short>(sequence));
        if (!leg) {
            made = MakeLeg();
            made->LegSequence = static_cast<short>(sequence);
            made->EnterDate = DefaultEnterDate(*made);
            leg = made.get();
        }
    }
    bool accepted = true;
    bool datesChanged = false;
    bool split = false;
    bool rewrite = false; // the leg's row is written again once the edit is accepted
    if (leg) {
        const size_t blank = leg->EnterDate.find(' ');
        const std::string date = blank == std::string::npos ? leg->EnterDate : leg->EnterDate.substr(0, blank);
        const std::string time = blank == std::string::npos ? std::string() : leg->EnterDate.substr(blank + 1);
        auto number = [&](double& field) {
            accepted = IsNumericText(text);  // refused: the beep alone
            if (accepted)
                field = ParseDecimal(text);
        };
        switch (column) {
        case kJurisdiction:
            std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
            if (text == "PQ") {
                platform::BoxRequest box;
                box.title = "Quebec Information";
                box.text = "Abbreviation for Quebec is \"QC\"                 (Not \"PQ\")";
                box.icon = platform::BoxIcon::Information;
                platform::ShowMessageBox(box);
                accepted = false;
            } else if (text.empty() || !jurisdictions_.FindKey(text)) {
                accepted = false;
            } else {
                leg->Jurisdiction = text;
                if (DV_Application* app = DV_Application::Instance(); app && app->Settings().checkContiguousStates)
                    CheckContiguous(*leg);
            }
            break;
        case kStartDate: {
            std::string typed = text;
            accepted = FormatDateEntry(typed);
            if (!accepted)
                break;
            if (IsDateInRange(typed, startDay_, endDay_)) {
                text = typed;
                leg->EnterDate = typed + " " + time;
                CarryDateForward(sequence, typed, time);
                datesChanged = true;
            } else {
                // Not refused: the cell goes back to the leg's date.
                platform::BoxRequest box;
                box.title = "WARNING";
                box.text = std::string(kLegDateOutOfRange) + kRevertDate;
                box.icon = platform::BoxIcon::Warning;
                platform::ShowMessageBox(box);
                std::string previous = date;
                text = FormatDateEntry(previous) ? previous : date;
            }
            break;
        }
        case kStartTime:
            accepted = IsValidTime12(text) &&
                       (startDay_ != endDay_ || IsTimeInRange(text, startMinute_, endMinute_));
            if (accepted) {
                leg->EnterDate = date + " " + text;
                CarryTimeForward(sequence, text);
                datesChanged = true;
            }
            break;
        case kExitOdometer: {
            // A value out of order is refused before it reaches the leg.
            double odometer = leg->ExitOdometer;
            number(odometer);
            if (accepted && !OdometerInOrder(*leg, odometer))
                accepted = false;
            if (accepted)
                leg->ExitOdometer = odometer;
            break;
        }
        case kDistNonToll: number(leg->NonTollMiles); break;
        case kDistToll:
            number(leg->TollMiles);
            if (accepted) {
                const std::string taxable = leg->Taxable;
                split = SplitMassachusetts(*leg);
                rewrite = leg->Taxable != taxable; // toll miles alone: the row shows the leg not taxable
            }
            break;
        // Typing reaches a Yes/No cell only on a row without leg (a leg's cell steps its choice instead). "y" or
        // "Yes" is stored as "Y": the tax computation counts a leg taxable only when it holds exactly that.
        case kLoaded: leg->Loaded = TypedChoiceKey(yesNo_, text); break;
        case kTaxable: leg->Taxable = TypedChoiceKey(yesNo_, text); break;
        // Texts longer than TripLegs holds are refused, never cut short unseen.
        case kMajorHighways:
            accepted = !RefuseTooLongEntry("major highways", text, kMajorHighwaysChars, true);
            if (accepted)
                leg->MajorHighways = text;
            break;
        case kPermitNumber:
            accepted = !RefuseTooLongEntry("permit number", text, kPermitNumberChars, true);
            if (accepted) {
                leg->PermitNumber = text;
                rewrite = text.find_first_not_of(' ') != std::string::npos;
            }
            break;
        case kPermitCost: number(leg->PermitCost); break;
        default: break;
        }
    }
    if (accepted && leg) {
        if (made) {
            // Only the new leg is linked in; a leg already in the list never is again.
            made->next = std::move(first_);
            first_ = std::move(made);
            rewrite = true; // the new row shows its number, date and choices
        }
        EnsureRows(sequence);
        SetModified(true);
        if (split)
            SplitMassachusettsLinked(*leg);
        if (rewrite && !split) {
            GetBook()->SetFireEvent(platform::ss::kEventEndEdit, false);
            ShowLeg(*leg);
            GetBook()->SetFireEvent(platform::ss::kEventEndEdit, true);
            GetBook()->SetActiveCell(row, col);
        }
        if (datesChanged) {
            // The other legs' dates and times as carried forward; the edited cell takes the typed text.
            GetBook()->SetFireEvent(platform::ss::kEventEndEdit, false);
            for (TripLeg* other = first_.get(); other; other = other->next.get())
                if (other != leg)
                    ShowLeg(*other);
            GetBook()->SetFireEvent(platform::ss::kEventEndEdit, true);
            GetBook()->SetActiveCell(row, col);
        }
    }
    if (!accepted) {
        *cancel = 1;
        QApplication::beep();
    }
    DV_BaseSS::OnEndEdit(text, cancel);
    if (accepted)
        if (DV_Application* app = DV_Application::Instance())
            app->EnableCommands();
}

void DV_TripSheetBody::CarryDateForward(int position, const std::string& date, const std::string& time) {
    const int day = ParseDate(date);
    for (TripLeg* leg = first_.get(); leg; leg = leg->next.get()) {
        if (leg->LegSequence <= position && position != 0)
            continue;
        const std::string own = leg->EnterDate.substr(0, leg->EnterDate.find(' '));
        if (!own.empty() && !IsDateInRange(own, day, endDay_))
            leg->EnterDate = date + " " + time;
    }
}

void DV_TripSheetBody::CarryTimeForward(int position, const std::string& time) {
    if (startDay_ != endDay_)
        return;
    const int minute = ParseTime(time);
    for (TripLeg* leg = first_.get(); leg; leg = leg->next.get()) {
        const size_t blank = leg->EnterDate.find(' ');
        if ((leg->LegSequence <= position && position != 0) || blank == std::string::npos || blank == 0)
            continue;
        if (!IsTimeInRange(leg->EnterDate.substr(blank + 1), minute, endMinute_))
            leg->EnterDate = leg->EnterDate.substr(0, blank) + " " + time;
    }
}

bool DV_TripSheetBody::SplitMassachusetts(TripLeg& leg) {
    if (leg.Jurisdiction != "MA" || leg.Taxable != "Y" || leg.TollMiles <= 0)
        return false;
    if (leg.NonTollMiles > 0)
        return true; // split once the leg is in the list
    leg.Taxable = "N";
    return false;
}

void DV_TripSheetBody::SplitMassachusettsLinked(TripLeg& leg) {
    // The toll part stays on the edited row, not taxable; the non-toll part follows on the next row, taxable.
    const short position = leg.LegSequence;
    for (TripLeg* other = first_.get(); other; other = other->next.get())
        if (other->LegSequence > position)
            ++other->LegSequence;
    std::unique_ptr<TripLeg> part = MakeLeg();
    CopyLeg(leg, *part);
    part->LegSequence = static_cast<short>(position + 1);
    part->TollMiles = 0;
    part->next = std::move(first_);
    first_ = std::move(part);
    leg.NonTollMiles = 0;
    leg.Taxable = "N";
    EnsureRows(LargestSequence());
    SetModified(true);
    GetBook()->SetFireEvent(platform::ss::kEventEndEdit, false);
    ShowLegs(1);
    GetBook()->SetFireEvent(platform::ss::kEventEndEdit, true);
}

bool DV_TripSheetBody::OdometerInOrder(const TripLeg& leg, double value) {
    DV_Application* app = DV_Application::Instance();
    if (app && app->Settings().negativeMilesCheck != 'Y')
        return true;
    double lower = 0;
    int row = 0, col = 0;
    if (leg.LegSequence <= 1) {
        std::string ref;
        if (GetBook()->GetDefinedName("StartOdometer", ref) == platform::ss::kSSOk) {
            ref = ref.substr(ref.rfind('!') == std::string::npos ? 0 : ref.rfind('!') + 1);
            row = CellRefRow(ref);
            col = CellRefColumn(ref);
            lower = GetBook()->GetNumberRC(row, col);
        }
    } else if (const TripLeg* before = FindLeg(static_cast<short>(leg.LegSequence - 1))) {
        lower = before->ExitOdometer;
    }
    const TripLeg* after = FindLeg(static_cast<short>(leg.LegSequence + 1));
    bool inOrder = true;
    auto refuse = [&] {
        platform::BoxRequest box;
        box.title = std::string(resources::LoadStringText(1127).value_or("Negative miles"));
        box.text = std::string(
            resources::LoadStringText(1128).value_or("You are trying to enter negative miles into the database."));
        box.icon = platform::BoxIcon::Information;
        platform::ShowMessageBox(box);
        inOrder = false;
    };
    if (value < lower)
        refuse();
    if (after && value > after->ExitOdometer)
        refuse();
    return inOrder;
}

void DV_TripSheetBody::CheckContiguous(const TripLeg& leg) {
    const TripLeg* neighbour = FindLeg(static_cast<short>(leg.LegSequence - 1));
    if (!neighbour || neighbour->Jurisdiction.empty() || neighbour->Jurisdiction == leg.Jurisdiction)
        neighbour = FindLeg(static_cast<short>(leg.LegSequence + 1));
    if (!neighbour || neighbour->Jurisdiction.empty() || neighbour->Jurisdiction == leg.Jurisdiction)
        return;
    std::string where;
    DB_Query::MakeCondition(where, "Abbreviation", leg.Jurisdiction);
    DB_Record borders("BorderStates", "*", where.c_str());
    if (!borders.Read())
        return;
    for (int i = 1; i <= 10; ++i) {
        const std::string column = "Border" + std::to_string(i);
        if (borders.IsNull(column))
            break;
        std::string code;
        borders.GetString(column, code);
        if (code == neighbour->Jurisdiction)
            return;
    }
    platform::BoxRequest box;
    box.title = std::string(resources::LoadStringText(126).value_or("Not contiguous states"));
    box.text = leg.Jurisdiction + " and " + neighbour->Jurisdiction +
               std::string(resources::LoadStringText(125).value_or(" do not share a border"));
    box.icon = platform::BoxIcon::Information;
    platform::ShowMessageBox(box);
}

void DV_TripSheetBody::OnEndRecalc() { UpdateEndOdometer(); }

void DV_TripSheetBody::RestoreFocus() {
    DV_BaseSS::RestoreFocus();
    if (EditAccepted)
        if (DV_Application* app = DV_Application::Instance())
            app->EnableCommands();
}
