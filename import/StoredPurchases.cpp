#include "import/StoredPurchases.h"

#include <cmath>

#include "foundation/db/DB_General.h"
#include "import/ImportMoment.h"

bool StoredPurchases::ReadMonth(std::int64_t at) {
    const auto known = months_.find(MonthNumber(at));
    if (known != months_.end()) {
        return known->second;
    }
    bool& read = months_[MonthNumber(at)] = false;
    if (!monthStops_) {
        // The stops by their moment's index, each joined to its trip for the unit: a month's stops in one pass.
        const std::string sql = gDatabase.Dialect().Markers(
            "select Trips.UnitID, TripStops.StopDate, TripStops.Gallons, TripStops.InvoiceNumber, "
            "TripStops.Jurisdiction from TripStops inner join Trips on Trips.Number = TripStops.TripNumber "
            "where TripStops.StopDate >= ? and TripStops.StopDate < ?");
        if (gDatabase.Connection()->Prepare(sql, monthStops_).IsError()) {
            monthStops_.reset();
            return false;
        }
    }
    const ImportMonth span = ImportMonthOf(at);
    platform::sql::Statement& stops = *monthStops_;
    // The first days in the stored form of a midnight ("yyyy-mm-dd"), which SQLite compares as text.
    stops.BindText(0, span.first);
    stops.BindText(1, span.next);
    std::vector<std::pair<Moment, Purchase>> found;
    platform::sql::Result fetched = stops.Open(false);
    while (!fetched.IsError()) {
        fetched = stops.Fetch();
        if (fetched.code != 0) break;
        // A moment the program cannot read equals no purchase's.
        const auto moment = MomentOf(stops.GetText(1));
        if (!moment) continue;
        found.push_back({Moment{std::string(stops.GetText(0)), *moment},
                         Purchase{stops.GetDouble(2), std::string(stops.GetText(3)), std::string(stops.GetText(4))}});
    }
    stops.Close();
    if (fetched.IsError()) {
        return false;
    }
    for (auto& [moment, purchase] : found) byMoment_[moment].push_back(std::move(purchase));
    read = true;
    return true;
}

std::optional<bool> StoredPurchases::Holds(const std::string& unit, std::int64_t at, double gallons,
                                           std::string_view invoice, std::string_view jurisdiction) {
    asked_ = nullptr;
    if (!ReadMonth(at)) {
        return std::nullopt;
    }
    // The moment's entry is made when the database holds none, for Add to fill.
    askedMoment_.unit = unit;
    askedMoment_.at = at;
    asked_ = &byMoment_[askedMoment_];
    for (const Purchase& p : *asked_) {
        if (std::fabs(p.gallons - gallons) < 1e-6 && p.invoice == invoice && p.jurisdiction == jurisdiction) {
            return true;
        }
    }
    return false;
}

void StoredPurchases::Add(const std::string& unit, std::int64_t at, double gallons, const std::string& invoice,
                          const std::string& jurisdiction) {
    if (asked_ && askedMoment_.at == at && askedMoment_.unit == unit) {
        // The purchase Holds was last asked about (the import's every line).
        asked_->push_back({gallons, invoice, jurisdiction});
        return;
    }
    const auto month = months_.find(MonthNumber(at));
    if (month == months_.end() || !month->second) {
        // Read with its month, when the month is first asked about.
        return;
    }
    byMoment_[Moment{unit, at}].push_back({gallons, invoice, jurisdiction});
}
