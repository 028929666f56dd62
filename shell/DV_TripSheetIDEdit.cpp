// The trip sheet's header: the cells a user clicks and types into (trip ID, unit, driver, trailer, dates and times,
// odometer, places, route type and borders) and what each typed entry changes.
#include "shell/DV_TripSheetID.h"

#include "foundation/db/DBHelpers.h"
#include "foundation/db/DB_Query.h"
#include "foundation/sheet/SheetHelpers.h"
#include "foundation/util/Conversions.h"
#include "foundation/util/DateText.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/TextScan.h"
#include "foundation/util/TimeText.h"
#include "platform/os/MessageBox.h"
#include "platform/spreadsheet/Book.h"
#include "resources/StringTable.h"
#include "shell/DV_Application.h"
#include "shell/DV_TripSheetBody.h"
#include "shell/DV_TripSheetText.h"

#include <QApplication>

namespace {

// The cells of the header that take typed entries.
constexpr const char* kHeaderCells[] = {"TripID", "Driver", "Truck", "Trailer", "StartDate", "StartTime",
                                        "EndDate", "EndTime", "StartOdometer", "Origin", "Destination",
                                        "RouteType", "BordersOpen"};

// The text without white space at either end, as a text of its own.
std::string Trimmed(const std::string& text) { return std::string(textscan::Trimmed(text)); }

// The first key of the table's rows (ordered by the key) that equals the text without regard to case; empty when
// none does.
std::string KeyIgnoringCase(const char* table, const char* column, const char* where, const std::string& text) {
    DB_Query rows(table, "*", where, nullptr, nullptr, column);
    std::string key, found;
    if (!rows.RunSelect())
        return found;
    while (found.empty() && rows.FetchNext()) {
        rows.GetString(column, key);
        if (QString::fromStdString(key).compare(QString::fromStdString(text), Qt::CaseInsensitive) == 0)
            found = key;
    }
    rows.CloseTable();
    return found;
}

} // namespace

std::string DV_TripSheetID::NameAt(int row, int col) const {
    for (const char* name : kHeaderCells) {
        int r = 0, c = 0;
        if (NamedCellAt(GetBook(), name, r, c) && r == row && c == col)
            return name;
    }
    return {};
}

bool DV_TripSheetID::CycleChoice(int row, int col, int step) {
    const bool route = row == routeTypeRow_ && col == routeTypeCol_ && row;
    const bool border = row == bordersRow_ && col == bordersCol_ && row;
    if (!route && !border)
        return false;
    const char* column = route ? "CostFormula" : "BordersOpen";
    DV_ScrollEntry& list = route ? routeTypes_ : borders_;
    std::string key;
    record_.GetString(column, key);
    const int mode = step > 0 ? DV_ScrollEntry::kNext : step < 0 ? DV_ScrollEntry::kPrevious : DV_ScrollEntry::kThis;
    const DV_ScrollEntry::Entry* entry = list.FindKey(key, mode);
    if (!entry && step != 0)
        entry = list.First(); // a stored letter outside the list steps to the first choice
    record_.SetModified(true);
    routeRun_ = false;
    if (entry) {
        record_.SetString(column, entry->key);
        GetBook()->SetTextRC(row, col, entry->text);
    }
    return true;
}

// While a refused entry is still being edited, clicks change no choice.
void DV_TripSheetID::OnClick(int row, int col) {
    if (!readOnly_ && EditAccepted)
        CycleChoice(row, col, +1);
}

void DV_TripSheetID::OnRClick(int row, int col) {
    if (!readOnly_ && EditAccepted)
        CycleChoice(row, col, -1);
}

void DV_TripSheetID::OnStartEdit(const std::string&, int* cancel) {
    if (!EditAccepted)
        return; // the refused entry's editor is still open: commands stay off
    int row = 0, col = 0;
    GetBook()->GetActiveCell(row, col);
    const std::string name = NameAt(row, col);
    // Route type and borders are never typed into: a key on the borders toggles them, one on the route type keeps
    // it (both count as a change of the route). Nothing else but the trip ID changes while no trip is held.
    if (!readOnly_ && (name == "RouteType" || name == "BordersOpen"))
        CycleChoice(row, col, name == "RouteType" ? 0 : +1);
    if (name.empty() || name == "RouteType" || name == "BordersOpen" || (readOnly_ && name != "TripID")) {
        *cancel = 1;
        return;
    }
    if (DV_Application* app = DV_Application::Instance())
        app->DisableCommands();
}

void DV_TripSheetID::OnCancelEdit() {
    DV_BaseSS::OnCancelEdit();
    if (DV_Application* app = DV_Application::Instance())
        app->EnableCommands();
}

void DV_TripSheetID::OnEndEdit(std::string& text, int* cancel) {
    struct Flag {
        bool& flag;
        explicit Flag(bool& f) : flag(f) { flag = true; }
        ~Flag() { flag = false; }
    } inEndEdit(inEndEdit_);
    int row = 0, col = 0;
    GetBook()->GetActiveCell(row, col);
    const std::string name = NameAt(row, col);
    bool accepted = true;
    bool restored = false; // a refused trip ID, truck or trailer: the cell shows the stored one again
    bool placeFound = true;
    auto invalid = [](const char* title, int textId, const char* fallback) {
        platform::BoxRequest box;
        box.title = title;
        box.text = std::string(resources::LoadStringText(textId).value_or(fallback));
        box.icon = platform::BoxIcon::Warning;
        platform::ShowMessageBox(box);
    };
    // A text longer than its column holds is refused with a word, never cut short unseen (a trip ID so long could
    // be neither stored nor left).
    const bool tooLong = (name == "Driver" || name == "Origin" || name == "Destination" || name == "TripID") &&
                         RefuseTooLong(name == "TripID" ? "Number" : name, Trimmed(text),
                                       name == "TripID" ? "trip ID" : name, true);
    if (tooLong) {
        accepted = false;
    } else if (name == "TripID") {
        const std::string id = Trimmed(text);
        if (id.find('\'') != std::string::npos || id.find('/') != std::string::npos) {
            invalid("Invalid Trip ID", 60, "The trip ID is invalid.");
            restored = true;
        } else if (id != GetTripNumber() || id.empty() || readOnly_) {
            // An empty trip ID shows the last trip (the latest start, on that day the highest number).
            if (!SaveTrip(false, true) && saveFailed_) {
                accepted = false; // the shown trip's typed changes stay until they are saved
            } else {
                LoadTrip(id, 0);
            }
        }
        if (accepted)
            text = GetTripNumber();
    } else if (name == "Driver") {
        record_.SetString(name, text);
    } else if (name == "Origin" || name == "Destination") {
        placeFound = EndPlaceEdit(name, text);
    } else if (name == "Truck") {
        // The first active unit whose ID equals the text without regard to case; the text takes its spelling.
        const std::string unit = KeyIgnoringCase("Units", "ID", "ActiveUnit = 'Y'", Trimmed(text));
        if (unit.empty()) {
            invalid("Invalid Truck ID", 54, "The unit ID is invalid.");
            text = GetUnitID();
            restored = true;
        } else if (char newUnits = odometerUnits_; !ReadUnitOdometerUnits(unit, newUnits)) {
            accepted = false; // the layer told why; the trip keeps its truck
        } else {
            const std::string oldUnit = GetUnitID();
            text = unit;
            const char oldUnits = odometerUnits_;
            // The trip keeps its route type and borders; a route run for the old truck (perhaps in the other
            // distance unit) is no route of this one.
            std::string routeType, borders;
            record_.GetString("CostFormula", routeType);
            record_.GetString("BordersOpen", borders);
            ApplyUnit(unit, routeType.empty() ? 0 : routeType[0], borders.empty() ? 0 : borders[0]);
            routeRun_ = false;
            odometerUnits_ = newUnits;
            if (legs_ && oldUnits != odometerUnits_) {
                for (TripLeg* leg = legs_->FirstLeg(); leg; leg = leg->next.get()) {
                    leg->ExitOdometer = ConvertDistance(leg->ExitOdometer, oldUnits, odometerUnits_);
                    leg->NonTollMiles = ConvertDistance(leg->NonTollMiles, oldUnits, odometerUnits_);
                    leg->TollMiles = ConvertDistance(leg->TollMiles, oldUnits, odometerUnits_);
                }
                legs_->SetDistanceUnit(odometerUnits_);
            }
            // The legs count under the new truck's fuel type and fleet in the quarter's tax computation: they are
            // a change of the trip, which discards the computation now and again when they are stored.
            if (legs_ && unit != oldUnit)
                legs_->SetModified(true);
            // The unit's driver, fleet, plate and odometer show at once; a trip without legs starts where the
            // unit's last trip ended.
            GetBook()->SetFireEvent(platform::ss::kEventEndEdit, false);
            if (legs_ && !legs_->FirstLeg())
                RefreshStartOdometer(true);
            Show();
            GetBook()->SetFireEvent(platform::ss::kEventEndEdit, true);
            if (legs_)
                legs_->ShowLegs(1);
        }
    } else if (name == "Trailer") {
        // Blanks at either end are no part of a trailer's number, as of a truck's ID: " TR1" is TR1, and a cell of
        // blanks alone names no trailer.
        const std::string typed = Trimmed(text);
        const std::string trailer = typed.empty() ? typed : KeyIgnoringCase("Trailers", "Number", nullptr, typed);
        if (!typed.empty() && trailer.empty()) {
            invalid("Invalid Trailer Number", 1156, "The trailer Number is invalid.");
            record_.GetString("Trailer", text);
            restored = true;
        } else {
            text = trailer;
            record_.SetString("Trailer", text);
        }
    } else if (name == "StartDate" || name == "EndDate" || name == "StartTime" || name == "EndTime") {
        accepted = EndDateTimeEdit(name, text);
    } else if (name == "StartOdometer") {
        accepted = IsNumericText(text);  // refused: the beep alone
        const double value = accepted ? ParseDecimal(text) : 0;
        // Above the first leg's typed odometer the first leg would have negative miles.
        if (accepted && legs_ && legs_->FirstLeg() && !legs_->IsOdometerComputed()) {
            const TripLeg* first = legs_->FindLeg(1);
            if (first && value > first->ExitOdometer) {
                platform::BoxRequest box;
                box.title = std::string(resources::LoadStringText(1127).value_or("Negative miles"));
                box.text = std::string(resources::LoadStringText(1128).value_or(
                    "You are trying to enter negative miles into the database."));
                box.icon = platform::BoxIcon::Information;
                platform::ShowMessageBox(box);
                accepted = false;
            }
        }
        if (accepted) {
            record_.SetDouble("StartOdometer", ConvertDistance(value, odometerUnits_, 'M'));
            if (legs_) {
                legs_->SetStartOdometer(value);
                legs_->SetModified(true);
            }
        }
    }
    if (name != "TripID" && accepted && !restored && !name.empty()) {
        record_.SetModified(true);
        if (name == "Origin" || name == "Destination")
            routeRun_ = false;
    }
    if (!accepted) {
        *cancel = 1;
        QApplication::beep();
    }
    DV_BaseSS::OnEndEdit(text, cancel);
    if (name == "Origin" || name == "Destination")
        MarkFound(placeFound);
    if (accepted)
        if (DV_Application* app = DV_Application::Instance())
            app->EnableCommands();
}

bool DV_TripSheetID::RefuseTooLong(const std::string& column, const std::string& text, const std::string& label,
                                   bool inCell) {
    const int limit = record_.GetFieldLength(column) - 1; // the length counts the terminator
    return limit > 0 && RefuseTooLongEntry(label, text, static_cast<std::size_t>(limit), inCell);
}

bool DV_TripSheetID::RoutingAvailable() {
    DV_Application* app = DV_Application::Instance();
    return app && app->TKVServer() && app->RoutingServerId() != 0 && app->GetTKVTrip() != 0;
}

void DV_TripSheetID::ShowPlaces() {
    const bool routing = RoutingAvailable();
    const std::pair<std::int32_t, const char*> stops[] = {{1, "Origin"}, {2, "Destination"}};
    // Places already looked up for the texts the trip stores (picked by the user, or looked up when the trip was
    // shown before) are kept: looked up again without the pick list a place could settle on another match, and a
    // redraw after a truck or date edit would ask the routing server for both once more.
    bool kept = routing;
    for (const auto& [stop, column] : stops) {
        std::string text;
        record_.GetString(column, text);
        const TKVStopEntry* entry = places_.Find(stop);
        kept = kept && entry && entry->fullName == text;
    }
    if (!kept)
        places_.Clear();
    for (const auto& [stop, column] : stops) {
        std::string text;
        record_.GetString(column, text);
        TKVStopEntry* entry = kept ? places_.Find(stop) : nullptr;
        if (entry) {
            // kept as it was looked up
        } else if (routing) {
            entry = places_.AddStop(stop, text);
            if (entry->fullName != text) {
                record_.SetString(column, entry->fullName);
                record_.SetModified(true);
            }
        } else {
            // Nothing to look the place up in: the entry holds the stored text, cut into its parts.
            entry = places_.Insert(stop, text.c_str());
            entry->fullName = text;
            DV_TKVStop::SplitFullName(*entry);
        }
        SetNamedTextMarked(column, &entry->fullName, !routing || entry->found == 1 || entry->fullName.empty());
    }
}

bool DV_TripSheetID::EndPlaceEdit(const std::string& name, std::string& text) {
    const bool routing = RoutingAvailable();
    const std::int32_t stop = name == "Origin" ? 1 : 2;
    if (!places_.Find(stop))
        places_.Insert(stop, nullptr);
    TKVStopEntry* entry = routing ? places_.SetStopText(stop, text) : places_.Find(stop);
    if (!routing) {
        // Nothing to check against: the place is kept as typed.
        entry->enteredText = entry->fullName = text;
        entry->found = 0;
        DV_TKVStop::SplitFullName(*entry);
    }
    text = entry->fullName;
    record_.SetString(name, text);
    return !routing || entry->found == 1 || text.empty();
}

bool DV_TripSheetID::EndDateTimeEdit(const std::string& name, std::string& text) {
    const bool start = name.rfind("Start", 0) == 0;
    const bool dateCell = name.find("Date") != std::string::npos;
    std::string startStamp, endStamp;
    record_.GetString("StartDate", startStamp);
    record_.GetString("EndDate", endStamp);
    const std::string& stamp = start ? startStamp : endStamp;
    std::string value;
    if (dateCell) {
        std::string typed = text;
        if (!FormatDateEntry(typed)) {
            // Not refused: the warning, and the cell shows the stored date again.
            platform::BoxRequest box;
            box.title = "WARNING";
            box.text = std::string(kInvalidDate) + kRevertDate;
            box.icon = platform::BoxIcon::Warning;
            platform::ShowMessageBox(box);
            std::string stored = DatePart(stamp);
            text = FormatDateEntry(stored) ? stored : text;
            return true;
        }
        if (!start && ParseDate(typed) < ParseDate(DatePart(startStamp)))
            return false;
        text = typed;
        value = typed + " " + Trimmed(TimePart(stamp));
    } else {
        if (!IsValidTime12(text))
            return false;
        const bool oneDay = ParseDate(DatePart(startStamp)) == ParseDate(DatePart(endStamp));
        if (!start && oneDay && ParseTime(text) < ParseTime(Trimmed(TimePart(startStamp))))
            return false;
        value = DatePart(stamp) + " " + text;
    }
    record_.SetString(start ? "StartDate" : "EndDate", value);
    if (start) {
        // A start after the end moves the end with it.
        const bool oneDay = ParseDate(DatePart(value)) == ParseDate(DatePart(endStamp));
        if (dateCell ? ParseDate(DatePart(endStamp)) < ParseDate(DatePart(value))
                     : oneDay && ParseTime(Trimmed(TimePart(endStamp))) < ParseTime(text))
            record_.SetString("EndDate", value);
    }
    if (legs_) {
        std::string begin, end;
        record_.GetString("StartDate", begin);
        record_.GetString("EndDate", end);
        legs_->SetTripStartDate(DatePart(begin));
        legs_->SetTripStartTime(Trimmed(TimePart(begin)));
        legs_->SetTripEndDate(DatePart(end));
        legs_->SetTripEndTime(Trimmed(TimePart(end)));
        if (start) {
            legs_->SetModified(true);
            if (dateCell)
                legs_->CarryDateForward(0, DatePart(begin), Trimmed(TimePart(begin)));
            else
                legs_->CarryTimeForward(0, text);
        }
        GetBook()->SetFireEvent(platform::ss::kEventEndEdit, false);
        if (start && !legs_->FirstLeg())
            RefreshStartOdometer(true);
        legs_->ShowLegs(1);
        GetBook()->SetFireEvent(platform::ss::kEventEndEdit, true);
    }
    // The other date and time cells as they are now (a moved end among them).
    int row = 0, col = 0;
    GetBook()->GetActiveCell(row, col);
    GetBook()->SetFireEvent(platform::ss::kEventEndEdit, false);
    Show();
    GetBook()->SetFireEvent(platform::ss::kEventEndEdit, true);
    GetBook()->SetActiveCell(row, col);
    return true;
}

void DV_TripSheetID::RestoreFocus() {
    if (EditAccepted) {
        DV_BaseSS::RestoreFocus();
        if (DV_Application* app = DV_Application::Instance())
            app->EnableCommands();
    }
}
