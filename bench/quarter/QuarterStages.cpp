#include "bench/quarter/QuarterStages.h"

#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <vector>

#include "bench/common/SavingProgress.h"
#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Query.h"
#include "foundation/db/DB_Record.h"
#include "import/DV_ImportFP.h"
#include "import/DV_ImportSTA.h"
#include "import/DV_ImportUnit.h"
#include "import/ImportFormat.h"
#include "import/ImportKinds.h"
#include "import/ImportProgress.h"
#include "reports/DV_Report.h"
#include "shell/DV_TKVServer.h"
#include "tax/BookFormSheet.h"
#include "tax/DV_TaxCalcs.h"
#include "tax/DV_TaxFormWindow.h"
#include "tax/TaxForm.h"
#include "tools/fleetquarter/FleetQuarterFormats.h"
#include "tools/fleetquarter/FleetQuarterPlaces.h"

namespace fs = std::filesystem;

namespace quarterbench {

namespace {

std::string Fixed(double value, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

bool Exec(const std::string& sql) {
    DB_Query query;
    query.SetStatement(sql);
    return query.RunStatement() && gDatabase.CommitWork();
}

double SumOf(const char* table, const char* column) {
    DB_Query query(table, column);
    double sum = 0;
    if (query.RunSelect() && query.FetchNext()) query.GetDouble(0, sum);
    query.CloseTable();
    return sum;
}

// The figures a return's own formulas compute: its distance and its tax, by the names the forms give them.
std::string ReturnFigure(platform::ss::Book& book) {
    BookFormSheet sheet(book);
    std::string text;
    for (const auto& names : {std::vector<const char*>{"SubTotalDist", "TotalMiles", "TaxableMiles", "OWStateDist1",
                                                       "StateNetDist1"},
                              std::vector<const char*>{"WeightDistanceTax", "Schedule1Tax", "WeightMileTax",
                                                       "SubTotalTaxDue", "GrandTotalDue", "TotalDue"}}) {
        for (const char* name : names) {
            if (!sheet.HasName(name)) continue;
            text += (text.empty() ? "" : " ") + std::string(name) + " " + Fixed(sheet.Number(name), 2);
            break;
        }
    }
    return text.empty() ? "filled" : text;
}

} // namespace

QuarterRun::QuarterRun(const FleetQuarterManifest& manifest, std::string programFolder, std::string taxFormsFolder)
    : manifest_(manifest), programFolder_(std::move(programFolder)), taxFormsFolder_(std::move(taxFormsFolder)) {}

QuarterRun::~QuarterRun() {
    if (server_ && serverId_ > 0) server_->TKVSCloseServer(serverId_);
    if (library_) dlclose(library_);
}

bool QuarterRun::Prepare() {
    const auto& o = manifest_.options;
    // The routing server open all along, as in the running program: its road network is loaded before the
    // reduction is timed.
    return OpenRoutingServer() && Exec("insert into Company (Name, Address1, City, Jurisdiction) values ('Prairie Freight', '1 Main St', "
                "'Springfield', " + DBQuote(o.baseJurisdiction) + ")") &&
           Exec("update SelectionOptions set RestrictByDate = 'Q', TaxQuarter = " + std::to_string(o.quarter) +
                ", TaxYear = " + std::to_string(o.year)) &&
           StoreFleetCardFormat();
}

std::vector<std::string> QuarterRun::WeightDistanceJurisdictions() const {
    std::set<std::string> driven;
    for (const auto& trip : manifest_.trips) {
        for (const auto& leg : trip.legs) driven.insert(leg.jurisdiction);
    }
    std::vector<std::string> codes;
    for (const auto code : FleetQuarterWeightDistanceJurisdictions()) {
        if (driven.count(std::string(code))) codes.emplace_back(code);
    }
    return codes;
}

std::vector<Stage> QuarterRun::Stages() {
    return {
        {"ping reduction (TKVSReduceTrip)", [this] { return ReducePings(); }},
        {"unit import", [this] { return ImportUnits(); }},
        {"state-mileage import", [this] { return ImportStateMileage(); }},
        {"fuel purchase import", [this] { return ImportFuel(); }},
        {"trip conflicts (TCN)", [this] { return Report("TCN"); }},
        {"fuel conflicts (FCN)", [this] { return Report("FCN"); }},
        {"tax base", [this] { return TaxBase(); }},
        {"returns (IFTA and weight-distance)", [this] { return Returns(); }},
        {"distance and fuel report (TXD)", [this] { return Report("TXD"); }},
    };
}

bool QuarterRun::OpenRoutingServer() {
    server_ = std::make_unique<DV_TKVServer>(DV_TKVServer::kFirstName, programFolder_);
    if (!server_->IsValid()) {
        std::fprintf(stderr, "routing server: %s\n", server_->Problem().c_str());
        return false;
    }
    library_ = dlopen((fs::path(programFolder_) / DV_TKVServer::FileName(DV_TKVServer::kFirstName)).c_str(),
                      RTLD_NOW | RTLD_NOLOAD);
    reduce_ = library_ ? reinterpret_cast<ReduceFn>(dlsym(library_, "TKVSReduceTrip")) : nullptr;
    serverId_ = reduce_ ? server_->TKVSOpenServer(0, 0) : 0;
    if (serverId_ <= 0) {
        std::fprintf(stderr, "routing server: TKVSReduceTrip is not there or the server did not open\n");
        return false;
    }
    // One route across the continent, so that the road network is read before anything is timed.
    const std::int32_t trip = server_->TKVSNewTrip(serverId_);
    server_->TKVSAddStop(trip, "Los Angeles, CA");
    server_->TKVSAddStop(trip, "Boston, MA");
    const bool routed = server_->TKVSCalculate(trip) > 0;
    server_->TKVSDeleteTrip(trip);
    return routed;
}

std::string QuarterRun::ReducePings() {
    if (serverId_ <= 0) return {};
    const FleetQuarterPingLayout& l = manifest_.pingLayout;
    long files = 0, headers = 0;
    for (const auto& pings : manifest_.pingFiles) {
        if (reduce_(serverId_, pings.c_str(), l.vehicleColumn, l.vehicleLength, l.timeColumn, l.timeLength, l.dateColumn,
                   l.dateLength, l.positionColumn, l.positionLength, l.spanHours, l.tolerance, l.reduce) != 1) {
            std::fprintf(stderr, "routing server: %s was not reduced\n", pings.c_str());
            break;
        }
        ++files;
        std::FILE* sta = std::fopen(fs::path(pings).replace_extension(".sta").c_str(), "r");
        char line[512];
        while (sta && std::fgets(line, sizeof line, sta)) headers += std::string(line).find(", ") != std::string::npos;
        if (sta) std::fclose(sta);
    }
    if (files != static_cast<long>(manifest_.pingFiles.size())) return {};
    return std::to_string(files) + " files, " + std::to_string(headers) + " trips";
}

std::string QuarterRun::ImportUnits() {
    bench::SavingProgress progress;
    const ImportFormat format("Default", importkind::kUnits);
    DV_ImportUnit importer(progress, manifest_.unitFile.string(), false, nullptr, format);
    if (importer.Run() != 1) return {};
    return std::to_string(DBCountRows("Units")) + " units, " + std::to_string(importer.BadCount()) + " refused";
}

std::string QuarterRun::ImportStateMileage() {
    bench::SavingProgress progress;
    ImportFormat format("Reduced GPS", importkind::kStateMileage);
    format.CommaSeparated = format.PlacesValuesOnly();
    long bad = 0;
    for (const auto& pings : manifest_.pingFiles) {
        DV_ImportSTA importer(progress, fs::path(pings).replace_extension(".sta").string(), false, nullptr, format);
        if (importer.Run() != 1) return {};
        bad += importer.BadCount();
    }
    return std::to_string(DBCountRows("Trips")) + " trips, " + std::to_string(DBCountRows("TripLegs")) + " legs, " +
           Fixed(SumOf("TripLegs", "SUM(TollMiles + NonTollMiles)"), 0) + " miles, " + std::to_string(bad) +
           " refused";
}

std::string QuarterRun::ImportFuel() {
    bench::SavingProgress progress;
    const ImportFormat format(kFleetCardFormat, importkind::kFuelPurchases);
    long bad = 0;
    for (const auto& fuel : manifest_.fuelFiles) {
        DV_ImportFP importer(progress, fuel.string(), false, nullptr, format);
        if (importer.Run() != 1) return {};
        bad += importer.BadCount();
    }
    return std::to_string(DBCountRows("TripStops")) + " purchases, " +
           Fixed(SumOf("TripStops", "SUM(Gallons)"), 1) + " gallons, " + std::to_string(bad) + " lines reported";
}

std::string QuarterRun::Report(const char* code) {
    DV_Report report(code, 1);
    report.Generate();
    long rows = 0;
    for (const DV_Report* part = &report; part != nullptr; part = part->next) rows += part->GetRowCount();
    report.DeleteNextParts();
    gDatabase.CommitWork();
    // The conflict reports clear their success flag when they find nothing.
    if (!report.success && std::string(code) == "TXD") return {};
    return std::to_string(rows) + " lines";
}

std::string QuarterRun::TaxBase() {
    const auto& o = manifest_.options;
    calcs_ = std::make_shared<DV_TaxCalcs>(static_cast<short>(o.quarter), o.year, false);
    calcs_->ReadBusinessData();
    if (!calcs_->Compute()) return {};
    double miles = 0, fuel = 0;
    for (const FuelTypeTotals& totals : calcs_->FuelTotals) {
        miles += totals.NonTollDist + totals.TollDist;
        fuel += totals.BulkFuel + totals.RetailFuel;
    }
    gDatabase.CommitWork();
    return Fixed(miles, 0) + " miles, " + Fixed(fuel, 0) + " gallons";
}

std::string QuarterRun::Returns() {
    if (!calcs_) return {};
    // What the tax-forms dialog opens: the base's IFTA returns (and the forms they refer to), and the
    // weight-distance return of every state the fleet drove in, its classes computed first.
    std::vector<std::pair<std::string, bool>> jurisdictions{{manifest_.options.baseJurisdiction, true}};
    for (const auto& code : WeightDistanceJurisdictions()) jurisdictions.emplace_back(code, false);
    std::string figures;
    for (const auto& [jurisdiction, ifta] : jurisdictions) {
        std::vector<TaxForm> forms;
        TaxForm form;
        for (const char* first = jurisdiction.c_str(); calcs_->ReadTaxForms(&form, first); first = nullptr) {
            forms.push_back(form);
        }
        for (const TaxForm& each : forms) {
            if ((each.FormID.find("ifta") != std::string::npos) != ifta) continue;
            if (!ifta && !calcs_->CalcWeightDistance(jurisdiction, true)) return {};
            DV_TaxFormWindow window(jurisdiction, each, each.FuelSeparated ? "D" : "");
            if (!window.OpenTemplate(taxFormsFolder_)) {
                std::fprintf(stderr, "no template for %s\n", each.FormID.c_str());
                return {};
            }
            const int filled = window.FillForm(calcs_);
            if (filled < 0) return {};
            figures += (figures.empty() ? "" : "; ") + jurisdiction + " " + each.FormID + " " +
                       (filled == 1 && window.GetBook() ? ReturnFigure(*window.GetBook()) : "no data");
        }
    }
    gDatabase.CommitWork();
    return figures;
}

} // namespace quarterbench
