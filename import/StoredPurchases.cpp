#include "import/StoredPurchases.h"

#include <algorithm>
#include <cmath>

#include "foundation/db/DBPrepared.h"
#include "foundation/db/DB_General.h"
#include "import/ImportMoment.h"

bool StoredPurchases::ReadMonth(std::int64_t at) {
    const auto known = months_.find(MonthNumber(at));
    if (known != months_.end()) {
        return known->second;
    }
    bool& read = months_[MonthNumber(at)] = false;
    // The stops by their moment's index, each joined to its trip for the unit: a month's stops in one pass.
    if (!DBPrepareOnce(monthStops_,
                       "select Trips.UnitID, TripStops.StopDate, TripStops.Gallons, TripStops.InvoiceNumber, "
                       "TripStops.Jurisdiction from TripStops inner join Trips on Trips.Number = TripStops.TripNumber "
                       "where TripStops.StopDate >= ? and TripStops.StopDate < ?")) {
        return false;
    }
    const ImportMonth span = ImportMonthOf(at);
    platform::sql::Statement& stops = *monthStops_;
    // The first days in the stored form of a midnight ("yyyy-mm-dd"), which SQLite compares as text.
    stops.BindText(0, span.first);
    stops.BindText(1, span.next);
    std::vector<std::pair<std::string, Purchase>> found;
    platform::sql::Result fetched = stops.Open(false);
    while (!fetched.IsError()) {
        fetched = stops.Fetch();
        if (fetched.code != 0) break;
        // A moment the program cannot read equals no purchase's.
        const auto moment = MomentOf(stops.GetText(1));
        if (!moment) continue;
        found.push_back({std::string(stops.GetText(0)), Purchase{*moment, stops.GetDouble(2),
                                                                  std::string(stops.GetText(3)),
                                                                  std::string(stops.GetText(4))}});
    }
    stops.Close();
    if (fetched.IsError()) {
        return false;
    }
    for (auto& [unit, purchase] : found) Insert(byUnit_[unit], std::move(purchase));
    read = true;
    return true;
}

void StoredPurchases::Insert(UnitPurchases& purchases, Purchase purchase) {
    // Mostly at the end: a unit's purchases come in the order they were bought.
    const auto at = std::upper_bound(purchases.begin(), purchases.end(), purchase.at,
                                     [](std::int64_t moment, const Purchase& p) { return moment < p.at; });
    purchases.insert(at, std::move(purchase));
}

std::optional<bool> StoredPurchases::Holds(const std::string& unit, std::int64_t at, double gallons,
                                           std::string_view invoice, std::string_view jurisdiction, bool wholeDay) {
    if (!ReadMonth(at)) {
        return std::nullopt;
    }
    const auto found = byUnit_.find(unit);
    if (found == byUnit_.end()) {
        return false;
    }
    const UnitPurchases& purchases = found->second;
    // yyyymmddHHMMSS: a day's moments share the number's first eight digits.
    constexpr std::int64_t kDay = 1000000;
    const std::int64_t first = wholeDay ? at / kDay * kDay : at, last = wholeDay ? first + kDay - 1 : at;
    auto p = std::lower_bound(purchases.begin(), purchases.end(), first,
                              [](const Purchase& q, std::int64_t moment) { return q.at < moment; });
    for (; p != purchases.end() && p->at <= last; ++p) {
        if (std::fabs(p->gallons - gallons) < 1e-6 && p->invoice == invoice && p->jurisdiction == jurisdiction) {
            return true;
        }
    }
    return false;
}

void StoredPurchases::Add(const std::string& unit, std::int64_t at, double gallons, const std::string& invoice,
                          const std::string& jurisdiction) {
    const auto month = months_.find(MonthNumber(at));
    if (month == months_.end() || !month->second) {
        // Read with its month, when the month is first asked about.
        return;
    }
    Insert(byUnit_[unit], Purchase{at, gallons, invoice, jurisdiction});
}
