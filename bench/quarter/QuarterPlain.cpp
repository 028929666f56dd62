#include "bench/quarter/QuarterPlain.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include "bench/common/SavingProgress.h"
#include "bench/common/SideBySide.h"
#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Query.h"
#include "foundation/util/Conversions.h"
#include "import/DV_ImportFP.h"
#include "import/ImportFormat.h"
#include "import/ImportKinds.h"
#include "import/ImportProgress.h"
#include "platform/sql/Engine.h"
#include "reports/DV_Report.h"
#include "tax/DV_TaxCalcs.h"
#include "tools/fleetquarter/FleetQuarterFormats.h"

namespace quarterbench {

namespace {

std::unique_ptr<platform::sql::Statement> Run(const std::string& sql) {
    std::unique_ptr<platform::sql::Statement> s;
    if (gDatabase.Connection()->Prepare(sql, s).IsError() || s->Open(false).IsError()) return nullptr;
    return s;
}

// Whole, halves up, from the sum held to six places (as the tax base rounds its sums).
double HalfUp(double value) { return std::floor(std::round(value * 1e6) / 1e6 + 0.5); }

std::string Trim(std::string text) {
    const auto first = text.find_first_not_of(' ');
    const auto last = text.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// Qualified vehicles: over 26,000 lb gross or combined, or more than two axles.
const char* const kQualified = "(Units.GWeight > 26000 or Units.CGWeight > 26000 or Units.AxleCount > 2)";

} // namespace

QuarterBounds BoundsOf(const FleetQuarterOptions& options) {
    char first[32], after[32];
    const int month = (options.quarter - 1) * 3 + 1;
    std::snprintf(first, sizeof first, "%04d-%02d-01", options.year, month);
    std::snprintf(after, sizeof after, "%04d-%02d-01", month + 3 > 12 ? options.year + 1 : options.year,
                  month + 3 > 12 ? 1 : month + 3);
    return {first, after};
}

// ---- Fuel purchases

std::string FuelOutcome() {
    auto s = Run("select count(*), sum(Gallons) from TripStops join Trips on Trips.Number = TripStops.TripNumber "
                 "where Trips.Number not like 'FP-%'");
    if (!s || s->Fetch().code != 0) return "no outcome";
    const std::string text = std::to_string(s->GetInt(0)) + " purchases on trips, " +
                             bench::Rounded(s->GetDouble(1), 1) + " gallons";
    s->Close();
    gDatabase.CommitWork();
    return text;
}

void UndoFuel() {
    for (const char* sql : {"delete from TripStops", "delete from TripLegs where TripNumber like 'FP-%'",
                            "delete from Trips where Number like 'FP-%'"}) {
        DB_Query query;
        query.SetStatement(sql);
        query.RunStatement();
    }
    gDatabase.CommitWork();
}

std::string ProgramFuel(const FleetQuarterManifest& manifest) {
    bench::SavingProgress progress;
    const ImportFormat format(kFleetCardFormat, importkind::kFuelPurchases);
    for (const auto& fuel : manifest.fuelFiles) {
        DV_ImportFP importer(progress, fuel.string(), false, nullptr, format);
        importer.Run();
    }
    return {};
}

// Each line cut by its columns, its trip found with one prepared select (the unit's trip that embraces the
// purchase, with its highest stop) and the stop written with one prepared insert; a line whose volume does not
// read, or that falls in no trip, is passed over.
std::string PlainFuel(const FleetQuarterManifest& manifest) {
    std::unique_ptr<platform::sql::Statement> find, insert;
    gDatabase.Connection()->Prepare(
        "select t.Number, (select max(StopSequence) from TripStops s where s.TripNumber = t.Number) from Trips t "
        "where t.UnitID = ? and t.StartDate <= ? and t.EndDate >= ? order by t.EndDate",
        find);
    gDatabase.Connection()->Prepare("insert into TripStops (TripNumber, StopSequence, StopType, Gallons, StopDate, "
                                    "Vendor, CityZip, Jurisdiction, Cost, InvoiceNumber, VolumeUnits, ValidReceipt) "
                                    "values (?, ?, 'FP', ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                                    insert);
    for (const auto& fuel : manifest.fuelFiles) {
        std::ifstream in(fuel);
        std::string line;
        while (std::getline(in, line)) {
            line.resize(std::max<std::size_t>(line.size(), 116), ' ');
            const auto field = [&line](std::size_t start, std::size_t length) {
                return Trim(line.substr(start, length));
            };
            const std::string volumeText = field(88, 8);
            char* end = nullptr;
            double volume = std::strtod(volumeText.c_str(), &end);
            if (volumeText.empty() || *end != '\0') continue;
            const std::string unit = field(10, 10), date = field(20, 10), time = field(30, 8);
            const int hour = std::atoi(time.substr(0, 2).c_str()) % 12 + (time.substr(4, 2) == "PM" ? 12 : 0);
            char at[32];
            std::snprintf(at, sizeof at, "%s-%s-%s %02d:%s:00", date.substr(6, 4).c_str(), date.substr(0, 2).c_str(),
                          date.substr(3, 2).c_str(), hour, time.substr(2, 2).c_str());
            find->BindText(0, unit);
            find->BindText(1, at);
            find->BindText(2, at);
            if (find->Open(false).IsError() || find->Fetch().code != 0) {
                find->Close();
                continue;
            }
            const std::string trip(find->GetText(0));
            const int64_t last = find->IsNull(1) ? 0 : find->GetInt(1);
            find->Close();
            const std::string volumeUnit = field(114, 1);
            if (volumeUnit == "L") volume = ConvertVolume(volume, 'L', 'G', false);
            const std::string city = field(58, 30);
            const auto comma = city.rfind(',');
            insert->BindText(0, trip);
            insert->BindInt(1, last + 1);
            insert->BindDouble(2, volume);
            insert->BindText(3, at);
            insert->BindText(4, field(38, 20));
            insert->BindText(5, city);
            insert->BindText(6, comma == std::string::npos ? std::string() : Trim(city.substr(comma + 1)));
            insert->BindDouble(7, std::atof(field(96, 8).c_str()));
            insert->BindText(8, field(104, 10));
            insert->BindText(9, volumeUnit);
            insert->BindText(10, field(115, 1));
            insert->Execute();
        }
    }
    gDatabase.CommitWork();
    return {};
}

// ---- Tax base

std::string PlainTaxBase(const QuarterBounds& b) {
    const std::string legs =
        "select TripLegs.Jurisdiction, FuelTypes.Abbreviation, TripLegs.Taxable, sum(TripLegs.TollMiles),"
        " sum(TripLegs.NonTollMiles) from TripLegs join Trips on TripLegs.TripNumber=Trips.Number"
        " join Units on Trips.UnitID=Units.ID join FuelTypes on Units.FuelType=FuelTypes.Name"
        " where TripLegs.EnterDate >= '" + b.first + "' and TripLegs.EnterDate < '" + b.after + "' and " +
        kQualified + " group by TripLegs.Jurisdiction, TripLegs.Taxable, FuelTypes.Abbreviation";
    const std::string fuel =
        "select TripStops.Jurisdiction, FuelTypes.Abbreviation, TripStops.Bulk, sum(TripStops.Gallons)"
        " from TripStops join Trips on TripStops.TripNumber=Trips.Number"
        " join Units on Trips.UnitID=Units.ID join FuelTypes on Units.FuelType=FuelTypes.Name"
        " where TripStops.StopDate >= '" + b.first + "' and TripStops.StopDate < '" + b.after +
        "' and TripStops.Taxable = 'Y' and " + kQualified +
        " group by TripStops.Jurisdiction, FuelTypes.Abbreviation, TripStops.Bulk";
    double miles = 0, gallons = 0;
    for (const std::string* sql : {&legs, &fuel}) {
        auto s = Run(*sql);
        if (!s) return "plain select failed";
        while (s->Fetch().code == 0) {
            if (sql == &legs) {
                miles += HalfUp(s->GetDouble(3)) + HalfUp(s->GetDouble(4));
            } else {
                gallons += s->GetText(2) == "Y" ? s->GetDouble(3) : HalfUp(s->GetDouble(3));
            }
        }
    }
    gDatabase.CommitWork();
    return "miles " + bench::Rounded(miles, 0) + ", fuel " + bench::Rounded(gallons, 2);
}

std::string ProgramTaxBase(const FleetQuarterOptions& options) {
    DV_TaxCalcs calcs(static_cast<short>(options.quarter), options.year, true);
    double miles = 0, gallons = 0;
    for (const FuelTypeTotals& totals : calcs.FuelTotals) {
        miles += totals.NonTollDist + totals.TollDist;
        gallons += totals.BulkFuel + totals.RetailFuel;
    }
    gDatabase.CommitWork();
    return "miles " + bench::Rounded(miles, 0) + ", fuel " + bench::Rounded(gallons, 2);
}

// ---- Conflict reports

std::string ProgramConflicts(const char* code) {
    DV_Report report(code, 1);
    report.Generate();
    long rows = 0;
    for (const DV_Report* part = &report; part != nullptr; part = part->next) rows += part->GetRowCount();
    report.DeleteNextParts();
    gDatabase.CommitWork();
    // FCN's body starts with an empty line and its two section titles, and one title for the invalid codes.
    if (std::string(code) == "FCN") rows = rows > 0 ? rows - 5 : 0;
    return std::to_string(rows) + " conflict lines";
}

// The trips with legs in the quarter, their odometers and distance; then each trip's conflicts as TCN finds them:
// a negative distance, odometers that disagree with the distance, the unit's next trip starting below or above
// where this one ended, and another trip over this one's end.
std::string PlainTripConflicts(const QuarterBounds& b) {
    struct Trip {
        std::string number, unit, start, end;
        double startOdometer = 0, endOdometer = 0, distance = 0;
        bool negative = false;
    };
    auto s = Run("select Trips.Number, Trips.UnitID, Trips.StartDate, Trips.EndDate, Trips.StartOdometer,"
                 " TripLegs.ExitOdometer, TripLegs.TollMiles, TripLegs.NonTollMiles from Trips join TripLegs on"
                 " TripLegs.TripNumber = Trips.Number where Trips.StartDate >= '" + b.first +
                 "' and Trips.StartDate < '" + b.after + "' order by Trips.Number, TripLegs.LegSequence");
    if (!s) return "plain select failed";
    std::vector<Trip> trips;
    while (s->Fetch().code == 0) {
        if (trips.empty() || trips.back().number != s->GetText(0)) {
            trips.push_back({std::string(s->GetText(0)), std::string(s->GetText(1)), std::string(s->GetText(2)),
                             std::string(s->GetText(3)), s->GetDouble(4)});
        }
        Trip& trip = trips.back();
        trip.endOdometer = s->GetDouble(5);
        trip.distance += s->GetDouble(6) + s->GetDouble(7);
        trip.negative = trip.negative || s->GetDouble(6) < 0 || s->GetDouble(7) < 0;
    }
    s->Close();
    // The trips of the units, to find each trip's next one (as reports_generators_bench reads them).
    auto unitTrips = Run("select Trips.UnitID, Trips.Number, Trips.StartDate, Trips.EndDate from Trips "
                         "order by Trips.UnitID, Trips.StartDate, Trips.StartOdometer");
    if (!unitTrips) return "plain select failed";
    while (unitTrips->Fetch().code == 0) {
        for (int column = 0; column < 4; ++column) (void)unitTrips->GetText(column);
    }
    unitTrips->Close();
    gDatabase.CommitWork();
    std::map<std::string, std::vector<const Trip*>> byUnit;
    for (const Trip& trip : trips) byUnit[trip.unit].push_back(&trip);
    for (auto& [unit, list] : byUnit) {
        std::sort(list.begin(), list.end(), [](const Trip* a, const Trip* c) {
            return a->start != c->start ? a->start < c->start : a->startOdometer < c->startOdometer;
        });
    }
    long lines = 0;
    for (const Trip& trip : trips) {
        lines += trip.negative;
        lines += std::fabs(trip.endOdometer - trip.startOdometer - trip.distance) >= 0.1;
        const auto& list = byUnit[trip.unit];
        for (const Trip* other : list) {
            if (other == &trip || other->start < trip.end) continue;
            lines += trip.endOdometer - other->startOdometer >= 0.1;
            lines += other->startOdometer - trip.endOdometer >= 0.1;
            break;
        }
        for (const Trip* other : list) {
            if (other != &trip && other->start < trip.end && other->end >= trip.end) {
                ++lines;
                break;
            }
        }
    }
    return std::to_string(lines) + " conflict lines";
}

std::string PlainFuelConflicts(const QuarterBounds& b) {
    const std::string stops = "TripStops join Trips on Trips.Number = TripStops.TripNumber join Units on "
                              "Units.ID = Trips.UnitID where Trips.StartDate >= '" + b.first +
                              "' and Trips.StartDate < '" + b.after + "' and TripStops.Gallons > 0 and ";
    long lines = 0;
    for (const std::string& sql :
         {"select TripStops.Jurisdiction, Trips.Number, Trips.UnitID, TripStops.Taxable, TripStops.Gallons from " +
              // The legs found by their trip (an index by jurisdiction would read a jurisdiction's legs per purchase).
              stops + "not exists (select 1 from TripLegs where TripLegs.TripNumber = TripStops.TripNumber and "
              "TripLegs.Jurisdiction || '' = TripStops.Jurisdiction) order by Trips.Number, TripStops.Jurisdiction",
          "select TripStops.Jurisdiction, Trips.Number, Trips.UnitID, TripStops.Taxable, TripStops.Gallons from " +
              stops + "TripStops.Jurisdiction not in (select Abbreviation from Jurisdictions) "
              "order by Trips.Number, TripStops.Jurisdiction"}) {
        auto s = Run(sql);
        if (!s) return "plain select failed";
        while (s->Fetch().code == 0) {
            for (int column = 0; column < 5; ++column) (void)s->GetText(column);
            ++lines;
        }
    }
    gDatabase.CommitWork();
    return std::to_string(lines) + " conflict lines";
}

// ---- TXD

namespace {

// The distance in hundreds of miles: the report prints whole miles of sums added in another order, and a total
// of tenths of miles may end on a half.
std::string TxdOutcome(double distance, double fuel) {
    return "distance " + bench::Rounded(distance / 100, 0) + " hundred miles, fuel " + bench::Rounded(fuel, 0);
}

} // namespace

std::string PlainTxd(const QuarterBounds& b) {
    double distance = 0, fuel = 0;
    for (const std::string& sql :
         {"select TripLegs.Jurisdiction, sum(TripLegs.TollMiles), sum(TripLegs.NonTollMiles) from TripLegs"
          " join Trips on TripLegs.TripNumber=Trips.Number join Units on Trips.UnitID=Units.ID"
          " where TripLegs.EnterDate >= '" + b.first + "' and TripLegs.EnterDate < '" + b.after + "' and " +
              kQualified + " group by TripLegs.Jurisdiction",
          "select TripStops.Jurisdiction, Units.FuelType, sum(TripStops.Gallons) from TripStops"
          " join Trips on TripStops.TripNumber=Trips.Number join Units on Trips.UnitID=Units.ID"
          " where TripStops.StopDate >= '" + b.first + "' and TripStops.StopDate < '" + b.after + "' and " +
              kQualified + " group by TripStops.Jurisdiction, Units.FuelType"}) {
        auto s = Run(sql);
        if (!s) return "plain select failed";
        const bool legs = sql.find("TripLegs.Jurisdiction, sum") != std::string::npos;
        while (s->Fetch().code == 0) {
            if (legs) distance += s->GetDouble(1) + s->GetDouble(2);
            else fuel += s->GetDouble(2);
        }
    }
    gDatabase.CommitWork();
    return TxdOutcome(distance, fuel);
}

std::string ProgramTxd() {
    DV_Report report("TXD", 1);
    report.Generate();
    std::string text = "report failed";
    if (report.success && report.GetRowCount() > 0) {
        std::istringstream line(*report.GetRowText(report.GetRowCount() - 1));
        std::string cell;
        std::vector<double> cells;
        while (std::getline(line, cell, '\t')) cells.push_back(std::atof(cell.c_str()));
        if (cells.size() >= 10) {
            text = TxdOutcome(cells[4], cells[5] + cells[6] + cells[7] + cells[8] + cells[9]);
        }
    }
    report.DeleteNextParts();
    gDatabase.CommitWork();
    return text;
}

} // namespace quarterbench
