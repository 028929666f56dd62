#include "import/StoredPurchases.h"

#include <cmath>

#include "foundation/db/DB_General.h"
#include "import/ImportMonth.h"
#include "platform/sql/DateText.h"

std::string StoredPurchases::Key(std::string_view unit, std::string_view at) {
    std::string key;
    key.reserve(unit.size() + at.size() + 1);
    key.append(unit).push_back('\x1f');
    key.append(at);
    return key;
}

bool StoredPurchases::ReadMonth(const std::string& at) {
    const ImportMonth span = ImportMonthOf(at);
    const auto known = months_.find(span.month);
    if (known != months_.end()) {
        return known->second;
    }
    bool& read = months_[span.month] = false;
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
    platform::sql::Statement& stops = *monthStops_;
    // The first days in the stored form of a midnight ("yyyy-mm-dd"), which SQLite compares as text.
    stops.BindText(0, span.first);
    stops.BindText(1, span.next);
    std::unordered_map<std::string, std::vector<Purchase>> found;
    platform::sql::Result fetched = stops.Open(false);
    while (!fetched.IsError()) {
        fetched = stops.Fetch();
        if (fetched.code != 0) break;
        // A moment the program cannot read equals no purchase's.
        const auto moment = platform::sql::NormalizeDateTime(stops.GetText(1));
        if (!moment) continue;
        found[Key(stops.GetText(0), *moment)].push_back(
            {stops.GetDouble(2), std::string(stops.GetText(3)), std::string(stops.GetText(4))});
    }
    stops.Close();
    if (fetched.IsError()) {
        return false;
    }
    for (auto& [key, purchases] : found) {
        auto& into = byMoment_[key];
        into.insert(into.end(), std::make_move_iterator(purchases.begin()), std::make_move_iterator(purchases.end()));
    }
    read = true;
    return true;
}

std::optional<bool> StoredPurchases::Holds(const std::string& unit, const std::string& at, double gallons,
                                           std::string_view invoice, std::string_view jurisdiction) {
    if (!ReadMonth(at)) {
        return std::nullopt;
    }
    const auto stored = byMoment_.find(Key(unit, at));
    if (stored == byMoment_.end()) {
        return false;
    }
    for (const Purchase& p : stored->second) {
        if (std::fabs(p.gallons - gallons) < 1e-6 && p.invoice == invoice && p.jurisdiction == jurisdiction) {
            return true;
        }
    }
    return false;
}

void StoredPurchases::Add(const std::string& unit, const std::string& at, double gallons, const std::string& invoice,
                          const std::string& jurisdiction) {
    const auto month = months_.find(at.substr(0, 7));
    if (month == months_.end() || !month->second) {
        // Read with its month, when the month is first asked about.
        return;
    }
    byMoment_[Key(unit, at)].push_back({gallons, invoice, jurisdiction});
}
