// The weight-distance classes of a file computed with the legs and purchases joined to their trips and units in the
// program (`UnitRows.h`), against those of the selects, which a computation on another connection keeps: every
// class's distance and fuel, the state's miles and the units that could not be classed, the same doubles bit for
// bit (each sum adds its rows in the selects' order), over old codes, trips without a unit or of a unit not
// stored, unknown and lower-case fuel types, weights never entered, the period's bounds, untaxed legs, permits,
// loads and trailers, trips out of order by their end, units whose weight class or fleet changes, and the fleets
// of a computation. On PostgreSQL both sides are the selects.
#include "tax/DV_TaxCalcs.h"

#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Query.h"
#include "platform/sql/FaultInjection.h"
#include "tax/TaxFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using taxtest::Unit;

namespace {

class WeightDistanceJoinedTest : public taxtest::TaxTest {
protected:
    // One statement on another user's connection; false when it failed.
    static bool RunOn(DB_General& db, const std::string& sql) {
        DB_Query query;
        query.UseDatabase(db);
        query.SetStatement(sql);
        return query.RunStatement();
    }

    // A quarter (the second of 2025, on the shipped classes of 2024 and two Arizona classes of its own) of eleven
    // units, each with five trips of four legs and two purchases whose miles and gallons carry decimals, so that
    // sums in another order differ in their last bits; the trips' ends in another order than their row numbers,
    // some equal or none, and each trip's legs stored in reverse order of their sequence.
    void AddQuarter() {
        Exec("insert into WeightDistRates (Year, Quarter, Jurisdiction, LoLimit, HiLimit, Special, Rate) values "
             "(2024, 1, 'AZ', 26001, 80000, 'RED', 0.01), (2024, 1, 'AZ', 60001, 999999, 'RED', 0.02)");
        const Unit units[] = {
            {.id = "U01", .fleet = "North"},
            {.id = "U02", .gross = 60000, .combined = 0, .axles = 3, .fleet = "North", .unloaded = 25000,
             .type = "Straight Truck"},
            {.id = "U03", .gross = 26000, .combined = 0, .axles = 2, .fleet = "North", .type = "Straight Truck"},
            {.id = "U04", .gross = 90000, .combined = 95000, .axles = 7, .fuel = "Gasoline", .fleet = "South"},
            {.id = "U05", .fuel = "Hydrogen", .fleet = "South"},
            {.id = "U06", .gross = 70000, .combined = 0, .fuel = "diesel", .fleet = "South"},
            {.id = "U07", .gross = 0, .combined = 0, .axles = 0, .unloaded = 0},
            {.id = "U08", .gross = 100000, .combined = 100000, .axles = 5, .fleet = "NorthEast"},
            {.id = "U09", .gross = 45000, .combined = 62000, .axles = 4, .fleet = "North", .unloaded = 17500},
            {.id = "U10", .gross = 20000, .combined = 0, .axles = 2, .fleet = "South", .unloaded = 9000,
             .type = "Straight Truck"},
            {.id = "U11", .gross = 80000, .combined = 80000, .fleet = "North"},
        };
        for (const Unit& unit : units) AddUnit(unit);
        const char* places[] = {"KY", "NY", "OR", "NM", "AZ", "PQ", "NF", "IL", "KY", "NY", "OR"};
        const char* ends[] = {"'2025-05-09 18:00:00'", "NULL", "'2025-04-02 09:00:00'", "'2025-05-09 18:00:00'",
                              "'2025-06-30 23:00:00'"};
        const char* dates[] = {"2025-04-01 00:00:00", "2025-05-10 08:00:00", "2025-06-30 23:59:30",
                               "2025-03-31 23:59:59", "2025-07-01 00:00:00", "2025-05-11 12:00:00"};
        std::uint32_t seed = 7;
        const auto next = [&seed](std::uint32_t below) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) % below;
        };
        // The trips of a unit inserted from the last to the first: their row numbers run against their numbers.
        for (int u = 0; u < 11; ++u) {
            for (int t = 4; t >= 0; --t) {
                const std::string trip = units[u].id + "-" + std::to_string(t);
                // A unit's third trip is driven for another fleet; its fourth draws a trailer.
                const std::string fleet = t == 2                   ? "'NorthEast'"
                                          : units[u].fleet.empty() ? "NULL"
                                                                   : DBQuote(units[u].fleet);
                Exec("insert into Trips (Number, UnitID, FleetID, EndDate, Trailer) values (" + DBQuote(trip) + ", " +
                     DBQuote(units[u].id) + ", " + fleet + ", " + ends[(u + t) % 5] + ", " + (t == 3 ? "'TR1'" : "''") +
                     ")");
                for (int leg = 4; leg >= 1; --leg) {
                    const std::string place = places[(u + t * 3 + leg) % 11];
                    Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, TollMiles, "
                         "NonTollMiles, Taxable, Loaded, PermitNumber) values (" + DBQuote(trip) + ", " +
                         std::to_string(leg) + ", " + DBQuote(place) + ", " + DBQuote(dates[next(6)]) + ", " +
                         Number(next(4) == 0 ? next(300) : 0) + ", " + Number(next(9000)) + ", " +
                         (next(7) == 0 ? "'N'" : "'Y'") + ", " + (next(3) == 0 ? "'N'" : "'Y'") + ", " +
                         (next(5) == 0 ? "'P7'" : "''") + ")");
                }
                for (int stop = 2; stop >= 1; --stop) {
                    Exec("insert into TripStops (TripNumber, StopSequence, Jurisdiction, StopDate, Gallons, Taxable)"
                         " values (" + DBQuote(trip) + ", " + std::to_string(stop) + ", 'KY', " +
                         DBQuote(dates[next(6)]) + ", " + Number(next(2000)) + ", " + (next(6) == 0 ? "'N'" : "'Y'") +
                         ")");
                }
            }
        }
        // Trips without a unit and of a unit not stored, and a load flag of its own.
        Exec("insert into Trips (Number, UnitID, FleetID) values ('X1', '', 'North'), ('X2', 'U99', 'North')");
        Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, TollMiles, NonTollMiles, "
             "Loaded) values ('X1', 1, 'KY', '2025-05-01', 0, 10.1, 'Y'), ('X2', 1, 'KY', '2025-05-01', 0, 20.3, 'Y'),"
             " ('U11-1', 9, 'KY', '2025-05-01', 0, 30.7, 'y')");
        Exec("insert into TripStops (TripNumber, StopSequence, Jurisdiction, StopDate, Gallons) values "
             "('X1', 1, 'KY', '2025-05-01', 40.3), ('X2', 1, 'KY', '2025-05-01', 50.9)");
    }

    // Hundredths, so that a sum's last bits depend on the order it adds.
    static std::string Number(std::uint32_t hundredths) {
        return std::to_string(hundredths / 100) + "." + std::to_string(hundredths / 10 % 10) +
               std::to_string(hundredths % 10);
    }

    // Everything a return takes of the computed classes, the doubles written exactly; to a millionth where the
    // server sums them (two runs of one statement there may add in another order, the server's plan being its own).
    static std::vector<std::string> Figures(const DV_TaxCalcs& calcs, bool toTheBit = true) {
        const auto exact = [toTheBit](double value) {
            char text[40];
            std::snprintf(text, sizeof text, toTheBit ? "%a" : "%.6f", value);
            return std::string(text);
        };
        std::vector<std::string> figures;
        for (const WDRateEntry& e : calcs.WDRateList) {
            figures.push_back(std::to_string(e.LoLimit) + "-" + std::to_string(e.HiLimit) + " " + e.Table + " " +
                              e.Special + " " + e.FuelType + " " + std::to_string(e.TollMode) + ": " +
                              exact(e.TaxedDist) + " " + exact(e.UntaxedDist) + " " + exact(e.TaxableFuel));
        }
        figures.push_back("state " + exact(calcs.WDStateDist) + " " + exact(calcs.WDStateTollDist));
        for (const std::string& unit : calcs.WDUnclassed) figures.push_back("unclassed " + unit);
        return figures;
    }
};

TEST_P(WeightDistanceJoinedTest, FiguresAreThoseOfTheSelects) {
    AddQuarter();
    ASSERT_TRUE(gDatabase.CommitWork());
    DB_General other;
    Database().Configure(other);
    ASSERT_TRUE(other.OpenDB());
    const struct Step {
        const char* name;
        std::vector<std::string> statements;
    } steps[] = {
        {"as entered", {}},
        {"weight classes, fuel types and fleets changed, trips moved between units",
         {"update Units set CGWeight=0, GWeight=59000 where ID='U01'",
          "update Units set FuelType='Gasoline' where ID='U02'", "update Units set CGWeight=81000 where ID='U09'",
          "update Trips set FleetID='South' where Number='U01-4'",
          "update Trips set UnitID='U03' where Number in ('U02-1', 'U04-0')"}},
        {"the trips' ends in another order",
         {"update Trips set EndDate=NULL where Number in ('U01-1', 'U02-3', 'U11-0')",
          "update Trips set EndDate='2025-04-02 09:00:00' where EndDate='2025-06-30 23:00:00'"}},
    };
    const std::vector<std::vector<std::string>> fleets = {{}, {"North"}, {"North", "NorthEast"}};
    for (const Step& step : steps) {
        for (const std::string& statement : step.statements) Exec(statement);
        ASSERT_TRUE(gDatabase.CommitWork());
        for (const char* j : {"KY", "NY", "OR", "NM", "AZ"}) {
            for (const auto& names : fleets) {
                SCOPED_TRACE(std::string(step.name) + ", " + j + ", " + std::to_string(names.size()) + " fleets");
                DV_TaxCalcs joined(2, 2025, false);
                DV_TaxCalcs selected(2, 2025, false, other);
                joined.FleetNames = selected.FleetNames = names;
                ASSERT_TRUE(joined.CalcWeightDistance(j, true));
                ASSERT_TRUE(selected.CalcWeightDistance(j, true));
                EXPECT_EQ(Figures(joined, !IsPostgres()), Figures(selected, !IsPostgres()));
                // Every jurisdiction's classes carry miles.
                double taxed = joined.WDStateDist;
                for (const WDRateEntry& e : joined.WDRateList) taxed += e.TaxedDist;
                EXPECT_GT(taxed, 0);
            }
        }
        gDatabase.RollbackWork();
    }
    other.CloseDB();
}

// Another user's trip saved at any moment of the computation counts in every class with its miles and its fuel, or
// not at all: the reads of the join hold one state of the database, as the one select does.
TEST_P(WeightDistanceJoinedTest, ATripSavedDuringTheComputationCountsWholeOrNotAtAll) {
    AddUnit({.id = "U1"});
    AddTrip("T1", "U1");
    Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, NonTollMiles) values "
         "('T1', 1, 'KY', '2025-05-10', 100)");
    Exec("insert into TripStops (TripNumber, StopSequence, Jurisdiction, StopDate, Gallons) values "
         "('T1', 1, 'KY', '2025-05-10', 20)");
    ASSERT_TRUE(gDatabase.CommitWork());
    const auto totals = [](const DV_TaxCalcs& calcs) {
        double miles = 0, fuel = 0;
        for (const WDRateEntry& e : calcs.WDRateList) {
            miles += e.TaxedDist;
            fuel += e.TaxableFuel;
        }
        return std::pair{miles, fuel};
    };
    long calls = 0;
    for (int run = 0; run < 2; ++run) {
        const long before = platform::sql::EngineCalls();
        DV_TaxCalcs calcs(2, 2025, false);
        ASSERT_TRUE(calcs.CalcWeightDistance("KY", true));
        calls = platform::sql::EngineCalls() - before;
        EXPECT_EQ(totals(calcs), std::pair(100.0, 20.0));
    }
    gDatabase.RollbackWork();
    DB_General other;
    Database().Configure(other);
    ASSERT_TRUE(other.OpenDB());
    // The other user's commit may meet the computation's read lock (held by this thread, which cannot let it go
    // while the commit waits): it fails after a short wait as after a long one.
    const platform::sql::MomentaryLockWaitFor lockWait(50);
    for (long step = 1; step <= calls; ++step) {
        const std::string trip = "S" + std::to_string(step);
        // The other user saves a trip of 300 miles and 60 gallons in Kentucky.
        platform::sql::InjectAction(step, [&] {
            const bool written =
                RunOn(other, "insert into Trips (Number, UnitID, FleetID) values ('" + trip + "', 'U1', NULL)") &&
                RunOn(other, "insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, NonTollMiles, "
                             "TollMiles, Taxable, Loaded, PermitNumber) values ('" + trip +
                                 "', 1, 'KY', '2025-05-12', 300, 0, 'Y', 'Y', '')") &&
                RunOn(other, "insert into TripStops (TripNumber, StopSequence, Jurisdiction, StopDate, Gallons, "
                             "Taxable, TaxPaid, Bulk) values ('" + trip +
                                 "', 1, 'KY', '2025-05-12', 60, 'Y', 'Y', 'N')");
            if (!written || !other.CommitWork()) other.RollbackWork();
        });
        DV_TaxCalcs calcs(2, 2025, false);
        ASSERT_TRUE(calcs.CalcWeightDistance("KY", true)) << "step " << step;
        platform::sql::InjectFault(0);
        const auto [miles, fuel] = totals(calcs);
        EXPECT_EQ((miles - 100) / 300, (fuel - 20) / 60) << "step " << step << ": trips by the miles, and by the fuel";
        gDatabase.RollbackWork();
        // The trip is taken away again, so that every step's computation makes the same calls.
        for (const char* remove : {"delete from TripStops where TripNumber='",
                                   "delete from TripLegs where TripNumber='", "delete from Trips where Number='"}) {
            ASSERT_TRUE(RunOn(other, remove + trip + "'"));
        }
        ASSERT_TRUE(other.CommitWork());
    }
    other.CloseDB();
}

DERVANE_DB_TEST_SUITE(WeightDistanceJoinedTest);

}  // namespace
