// The routing of an import's trips through the program's bound routing server (the same entry points as the trip
// sheet's route run), the legs of each route's state report, and the odometer update of the imported trips
// (definitions of DV_Import; included by the files that instantiate it).
#pragma once

#include <QApplication>
#include <QCursor>

#include <array>
#include <optional>
#include <vector>
#include <sstream>

#include "foundation/db/DBHelpers.h"
#include "foundation/ui/StatusPopup.h"
#include "foundation/util/DbLookups.h"
#include "foundation/util/NumberText.h"
#include "import/DV_ImportLoop.h"
#include "import/TripOdometers.h"
#include "platform/os/MessageBox.h"
#include "shell/DV_TKVServer.h"

namespace importrouting {

// The arrow is pushed on Qt's stack of override cursors so that the box does not open under
// whatever cursor the run has set, and popping it brings the earlier one back. The push and the
// pop must stay paired. Without a QApplication both are skipped, since there is no cursor to
// change.
inline void ShowRoutingError(int id) {
    if (QApplication::instance()) {
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    platform::BoxRequest box;
    box.title = "Error";
    box.text = importloop::Message(id);
    box.icon = platform::BoxIcon::Error;
    platform::ShowMessageBox(box);
    if (QApplication::instance()) {
        QApplication::restoreOverrideCursor();
    }
}

// 0 is a valid result ('P'), so an unknown letter is told apart through `known`. RunTrips then
// leaves the server's calculation type as it stands instead of forcing 'P'.
inline std::int16_t CalcType(char routeType, bool& known) {
    known = true;
    switch (routeType) {
    case 'P': return 0;
    case 'S': return 1;
    case 'N': return 2;
    case 'T': return 3;
    case 'F': return 6;
    default: known = false; return 0;
    }
}

// These codes head the country and total rows. US, CAN, MEX and TOT have three letters or fewer,
// so the length test in RunTrips would let them through and their sums would be stored as legs.
inline bool EndsJurisdictions(const std::string& code) {
    return code == "US" || code == "CAN" || code == "MEX" || code == "CANADA" || code == "Total" ||
           code == "TOTAL" || code == "TOT";
}

// Looks the place up and adds its first match, formatted as the server writes matches, as the trip's next stop.
inline bool AddFormattedMatch(DV_TKVServer& server, std::int32_t trip, const std::string& place, bool clear) {
    if (place.empty() || server.TKVSLookup(trip, place.c_str(), 2) < 1) {
        return false;
    }
    std::array<char, 86> match{};
    // The buffer holds one byte more than the 85 passed and starts zeroed, so the text has a
    // terminator.
    server.TKVSGetFmtMatch(trip, 0, match.data(), 85, 7, 38, 13);
    // The stops are cleared after the lookup has found a match. A place without a match leaves the
    // old stops in the handle, and they go when the next origin is found.
    if (clear) {
        server.TKVSClearStops(trip);
    }
    std::string text(match.data());
    // The comma replaces the character at index 46, and a match of 46 characters or fewer has no
    // such place and stays as it is.
    if (text.size() > 46) {
        text[46] = ',';
    }
    const auto first = text.find_first_not_of(" \t");
    text = first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(" \t") - first + 1);
    return server.TKVSAddStop(trip, text.c_str()) >= 0;
}

} // namespace importrouting

// Routes the trips named in the work table one after another on a single server trip, stores their
// legs, then updates the odometers. It returns -1 when the run cannot be set up and 1 once the
// loop has ended, even if trips failed or the user cancelled. The number of failures shows in the
// dialog and the report, not in the result.
template <class R, class S>
int DV_Import<R, S>::RunTrips() {
    std::ofstream report;
    const bool reportOpened = OpenReport(report, std::ios::app, true);
    {
        DB_Query count("TempTripFuel", "COUNT(*)");
        if (!count.RunSelect()) {
            return -1;
        }
        if (count.FetchNext()) {
            long trips = 0;
            count.GetLong(0, trips);
            dialog_.SetGauge(0, trips);
        }
        count.CloseTable();
    }
    dialog_.UpdateCounts(0, 0, 0.0, 0);
    dialog_.BeginRunningTrips();
    if (!context_) {
        return -1;
    }
    DV_TKVServer* server = context_->server;
    if (context_->serverId == 0 || !server) {
        importrouting::ShowRoutingError(36);
        return -1;
    }
    // The callback is optional, and a missing one counts like a handle of 0: the run ends before
    // any trip is touched.
    const std::int32_t trip = context_->routingTrip ? context_->routingTrip() : 0;
    if (trip == 0) {
        importrouting::ShowRoutingError(37);
        return -1;
    }
    if (context_->routedElsewhere) {
        context_->routedElsewhere();
    }
    // These settings are made once for the whole run. The trips share this handle, and between
    // them the stops alone are cleared.
    server->TKVSSetAlphaOrder(trip, 0);
    server->TKVSSetBordersOpen(trip, format_.BordersOpen ? 1 : 0);
    server->TKVSSetMiles(trip);
    bool knownType = false;
    const std::int16_t type = importrouting::CalcType(format_.RouteType, knownType);
    if (knownType) {
        server->TKVSSetCalcType(trip, type);
    }

    if (!PrepareInsert(legs_)) {
        return -1;
    }
    // Both queries sort by trip number, which lets the loop below walk them side by side in one
    // pass. Changing one order without the other would separate trips from their stops. Within a
    // trip StopSequence decides, because the route follows the order in which stops are added.
    DB_Query trips("TempTripFuel JOIN Trips ON Trips.Number = TempTripFuel.TripNumber",
                   "Trips.Number, Trips.Origin, Trips.Destination, TempTripFuel.StartDate, TempTripFuel.OdometerRecords",
                   nullptr, nullptr, nullptr,
                   "Trips.Number");
    DB_Query stops("TempTripFuel JOIN TripStops ON TripStops.TripNumber = TempTripFuel.TripNumber",
                   "TripStops.TripNumber, TripStops.CityZip, TripStops.Jurisdiction, TripStops.Vendor, "
                   "TripStops.StopType",
                   nullptr, nullptr, nullptr, "TripStops.TripNumber, TripStops.StopSequence");
    if (!trips.RunSelect() || !stops.RunSelect()) {
        return -1;
    }

    long routed = 0;
    long failed = 0;
    double total = 0.0;
    bool cancel = false;
    std::string stopTrip; // the trip of the stop row in hand; "XXX" after the last row
    bool stopInHand = false;
    // The read of the stop rows broke off (the failure was shown): the trip that met it may lack stops, and the
    // trips after it have none to take.
    bool stopsBroken = false;
    std::string dateImport;
    GetDateString(dateImport, true);
    const int firstOffset = context_->secondName ? 4 : 6;

    // The stop rows of a trip, read side by side with the trips: calls use(row) for each row of the trip.
    const auto nextStop = [&] {
        stopInHand = stops.FetchNext();
        if (stopInHand) stops.GetString(0, stopTrip);
        else stopTrip = "XXX";
        // FetchNext returns false at the end of the rows and also on an error, so FetchFailed must
        // tell them apart. The flag stays set for the rest of the run.
        stopsBroken = stopsBroken || stops.FetchFailed();
    };
    const auto takeStops = [&](const std::string& number, const auto& use) {
        // An empty stopTrip means that nothing has been read yet. The "XXX" set after the last row
        // keeps later calls from fetching again.
        if (stopTrip.empty()) nextStop();
        // A row of another trip stays in hand until its own trip comes. With trips A, B, C and
        // stops A, A, C, trip B finds C in hand, takes nothing, and C still gets its stop.
        while (stopInHand && stopTrip == number) {
            use();
            nextStop();
        }
    };
    // A trip that fails early must still pass over its stop rows. Otherwise its row would stay in
    // hand, match no later number, and the trips after it would be routed without their stops.
    const auto skipStops = [&](const std::string& number) { takeStops(number, [] {}); };

    // The trips are taken whole before routing, with the state letters of their work rows (every row is written
    // before the run; routing changes none).
    struct TripRow {
        std::string number, origin, destination, startDate;
        char state = 'E';
    };
    std::vector<TripRow> tripRows;
    while (trips.FetchNext()) {
        TripRow row;
        trips.GetString(0, row.number);
        trips.GetString(1, row.origin);
        trips.GetString(2, row.destination);
        trips.GetString(3, row.startDate);
        std::string state;
        trips.GetString(4, state);
        // A work row without a state keeps the preset 'E', the one letter that lets a trip be
        // routed.
        if (!state.empty()) row.state = state[0];
        tripRows.push_back(std::move(row));
    }
    trips.CloseTable();
    for (const TripRow& row : tripRows) {
        // Cancelling takes effect between trips: the trip in work is finished, and the legs stored
        // so far remain.
        if (cancel) break;
        // Cleared per trip so that the status line written at the end of the loop body reports
        // this trip's bits alone.
        status_[0] = status_[1] = 0;
        const std::string& number = row.number;
        const std::string& origin = row.origin;
        const std::string& destination = row.destination;
        const std::string& startDate = row.startDate;
        server->TKVSTranslateAlias(trip, 1);
        const char state = row.state;
        bool tripFailed = false;
        // Runs at most once per trip, since the later steps test tripFailed first. That keeps
        // routed + failed equal to the number of trips dealt with, which is what the dialog is
        // given as progress.
        const auto fail = [&] {
            tripFailed = true;
            ++failed;
            cancel = dialog_.UpdateCounts(routed, failed, total, routed + failed);
        };
        if (state != 'E') {
            if (state == 'D') SetStatus(0, 4096, "|");
            if (state == 'S') SetStatus(1, 1, "|");
            skipStops(number);
            fail();
        } else if (!importrouting::AddFormattedMatch(*server, trip, origin, true)) {
            WriteTripLine(report, number, 157, origin, 1);
            skipStops(number);
            fail();
        } else {
            takeStops(number, [&] {
                // After a failure the remaining rows are still consumed, without lookups, so that
                // the next trip finds its own stops.
                if (tripFailed) return;
                std::string city, jurisdiction, vendor, type;
                stops.GetString(1, city);
                stops.GetString(2, jurisdiction);
                stops.GetString(3, vendor);
                stops.GetString(4, type);
                // A stop of type "FP" is left out of the route but does not fail the trip. Its bit
                // gives the trip a status line although it is routed.
                if (type == "FP") {
                    SetStatus(1, 16, "|");
                    return;
                }
                const std::string place = !city.empty() ? city : vendor + ", " + jurisdiction;
                if (!importrouting::AddFormattedMatch(*server, trip, place, false)) {
                    WriteTripLine(report, number, 157, city.empty() ? vendor : city, 0);
                    fail();
                }
            });
            if (!tripFailed && stopsBroken) {
                // Routed along the stops that were read, the trip would be stored shorter than it was driven.
                report << "Trip " << number << " : " << importloop::Message(1267) << "\n";
                fail();
            }
            if (!tripFailed && !importrouting::AddFormattedMatch(*server, trip, destination, false)) {
                WriteTripLine(report, number, 157, destination, -1);
                fail();
            }
        }
        if (!tripFailed) {
            // The distance comes in tenths of a mile, so 12345 adds 1234.5 to the total. A
            // negative value means that no route was found.
            const std::int32_t tenths = server->TKVSCalculate(trip);
            if (tenths < 0) {
                // No route: the trip counts as failed and gets no legs.
                report << "Trip " << number << " : " << importloop::Message(479) << "\n";
                fail();
            } else {
                const int lines = server->TKVSNumRptLines(trip, 1);
                short sequence = 0;
                bool legsWritten = true;
                const auto writeLeg = [&](const std::string& code, double nonToll, double toll, const char* taxable) {
                    // After the first refused insert the rest of the report writes nothing, so
                    // `sequence` stays the number of the last leg stored.
                    if (!legsWritten) return;
                    legs_.SetString("TripNumber", number);
                    legs_.SetShort("LegSequence", ++sequence);
                    legs_.SetString("Jurisdiction", code);
                    legs_.SetDouble("NonTollMiles", nonToll);
                    legs_.SetDouble("TollMiles", toll);
                    legs_.SetString("Loaded", "Y");
                    legs_.SetString("DateImport", dateImport);
                    legs_.SetString("Taxable", taxable);
                    if (startDate.empty()) legs_.SetNull("EnterDate");
                    else legs_.SetString("EnterDate", startDate);
                    // A placeholder: UpdateOdometers computes the exit readings after the run.
                    legs_.SetDouble("ExitOdometer", 0.0);
                    legsWritten = legs_.Execute();
                    if (!legsWritten) --sequence;
                };
                for (int n = server->TKVSNumLegs(trip) + firstOffset; n < lines; ++n) {
                    std::array<char, 256> buffer{};
                    if (server->TKVSGetRptLine(trip, 1, n, buffer.data(), 255) <= 0) continue;
                    std::istringstream words(buffer.data());
                    std::string code, distance, toll, nonToll;
                    // The toll column comes before the non-toll column. A short line leaves the
                    // missing words empty.
                    words >> code >> distance >> toll >> nonToll;
                    if (importrouting::EndsJurisdictions(code)) break;
                    if (code.empty() || code.size() > 3 || ParseDecimal(distance) == 0.0) continue;
                    double tollMiles = ParseDecimal(toll);
                    double nonTollMiles = ParseDecimal(nonToll);
                    const char* taxable = "Y";
                    // Massachusetts toll miles become a separate leg that is not taxable, after
                    // the free miles. With 40 free and 80 toll miles, the first leg has 40
                    // non-toll miles and "Y", the second 80 toll miles and "N". Without free miles
                    // there is just the second.
                    if (code == "MA" && tollMiles > 0) {
                        if (nonTollMiles > 0) {
                            writeLeg(code, nonTollMiles, 0.0, "Y");
                            nonTollMiles = 0;
                        }
                        taxable = "N";
                    }
                    writeLeg(code, nonTollMiles, tollMiles, taxable);
                }
                if (legsWritten) {
                    total += tenths * 0.1;
                    ++routed;
                    cancel = dialog_.UpdateCounts(routed, failed, total, routed + failed);
                } else {
                    // A route is stored whole or not at all: the legs written before the refused one go.
                    std::string written;
                    DB_Query::MakeCondition(written, "TripNumber", number);
                    // If legs 1 and 2 were stored and the third refused, `sequence` has gone back
                    // from 3 to 2, and the condition covers exactly those two.
                    DB_Query::AddCondition(written, "LegSequence", static_cast<long>(sequence), nullptr, nullptr, "<=",
                                           "and");
                    DB_Query gone("TripLegs", "*", written.c_str());
                    gone.BuildDelete();
                    if (sequence > 0) gone.RunStatement();
                    report << "Trip " << number << " : " << importloop::Message(1267) << "\n";
                    fail();
                }
            }
        }
        if (status_[0] != 0 || status_[1] != 0) {
            WriteTripStatus(report, number);
        }
    }
    stops.CloseTable();
    report.close();  // the odometer update may add lines of its own
    if (reportOpened && report.fail()) {
        ShowError("The import report '%s' could not be written.", reportPath_);
    }
    // Must follow the loop, because the exit readings add up the miles of the stored legs. It also
    // runs after a cancel.
    UpdateOdometers(1);
    if (context_ && !context_->historyFile.empty() && OpenHistory()) {
        WriteHistoryMiles(total);
        history_.close();
    }
    return 1;
}

// Gives the imported trips in state 'E' their start odometer and their legs the exit readings. The
// trips go by StartDate, so an earlier trip's readings are written before a later one is computed.
// A trip that fails is reported and the rest go on.
template <class R, class S>
void DV_Import<R, S>::UpdateOdometers(int flag) {
    if (flag == 0 || flag == -1) {
        return;
    }
    std::optional<StatusPopup> popup;
    if (QApplication::instance()) {
        popup.emplace(100, 100, std::string("Updating odometer readings..."));
    }
    DB_Query trips("Trips", "Number, UnitID, StartDate", "Number IN (SELECT TripNumber FROM TempTripFuel WHERE OdometerRecords = 'E')", nullptr,
                   nullptr, "Trips.StartDate");
    if (!trips.RunSelect()) {
        return;
    }
    // The rows are read to the end first, because the loop below updates the same Trips table that
    // the query reads.
    std::vector<std::array<std::string, 3>> rows;
    while (trips.FetchNext()) {
        std::array<std::string, 3> row;
        trips.GetString(0, row[0]);
        trips.GetString(1, row[1]);
        trips.GetString(2, row[2]);
        rows.push_back(std::move(row));
    }
    trips.CloseTable();
    TripOdometers odometers;
    for (const auto& [number, unit, start] : rows) {
        if (odometers.Update(number, unit, start)) {
            continue;
        }
        // The statements kept for the run were refused: the trip goes through the layer, which reports the error.
        double odometer = GetUnitOdometerBefore(unit, start, number.c_str());
        std::string where;
        DB_Query::MakeCondition(where, "Number", number);
        DB_Query update;
        update.SetStatement(FormatText("update Trips set StartOdometer = %.4f where ", odometer) + where);
        if (!update.RunStatement()) {
            ReportUnfinishedTrip(number, 1268);
            continue;
        }
        std::string legWhere;
        DB_Query::MakeCondition(legWhere, "TripNumber", number);
        DB_Query legs("TripLegs", "LegSequence, TollMiles, NonTollMiles", legWhere.c_str(), nullptr, nullptr,
                      "LegSequence");
        if (!legs.RunSelect()) {
            ReportUnfinishedTrip(number, 1268);
            continue;
        }
        std::vector<std::pair<short, double>> exits;
        while (legs.FetchNext()) {
            short sequence = 0;
            double toll = 0, nonToll = 0;
            legs.GetShort(0, sequence);
            legs.GetDouble(1, toll);
            legs.GetDouble(2, nonToll);
            // The reading runs on from leg to leg: from a start of 1000, legs of 40 and 80 miles
            // exit at 1040 and 1120. Toll and non-toll miles both count, and the result depends on
            // the sort by LegSequence.
            odometer += toll + nonToll;
            exits.emplace_back(sequence, odometer);
        }
        legs.CloseTable();
        for (const auto& [sequence, exit] : exits) {
            std::string legKey = legWhere;
            DB_Query::AddCondition(legKey, "LegSequence", static_cast<long>(sequence));
            DB_Query exitUpdate;
            exitUpdate.SetStatement(FormatText("update TripLegs set ExitOdometer = %.4f where ", exit) + legKey);
            if (!exitUpdate.RunStatement()) {
                ReportUnfinishedTrip(number, 1268);
                // Leaves the remaining legs of this trip alone; the outer loop goes on with the
                // next trip.
                break;
            }
        }
    }
}
