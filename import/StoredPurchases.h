// The fuel purchases the database holds, by unit and moment, read a month at a time: the fuel purchase import asks
// for every line whether its purchase is stored already, and one read of a month's stops costs less than a
// question a line, however many stops of the fleet share a moment (a card file without times puts every purchase
// of a day at its midnight).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/sql/Engine.h"

class StoredPurchases {
public:
    // Whether a stop of the unit at the moment (yyyymmddHHMMSS, see ImportMoment.h), or at any moment of its day when
    // `wholeDay` is set, holds the same volume in gallons (to a millionth), invoice and jurisdiction. nullopt when
    // the moment's month could not be read: the caller then asks the database itself, which reports the engine's
    // error.
    std::optional<bool> Holds(const std::string& unit, std::int64_t at, double gallons, std::string_view invoice,
                              std::string_view jurisdiction, bool wholeDay = false);
    // A purchase stored since its month was read joins it, so that the same purchase further down the file is
    // found too.
    void Add(const std::string& unit, std::int64_t at, double gallons, const std::string& invoice,
             const std::string& jurisdiction);

private:
    struct Purchase {
        std::int64_t at = 0;
        double gallons = 0;
        std::string invoice, jurisdiction;
    };
    // A unit's purchases in the order of their moments, held side by side: a card file's fifty thousand purchases
    // ask one unit's short list each, not a table of fifty thousand entries, and keep no entry of their own.
    using UnitPurchases = std::vector<Purchase>;
    // Reads the stops of every unit whose moment falls in the month; false when the engine refused.
    bool ReadMonth(std::int64_t at);
    // Puts a purchase among the unit's, after those of the same moment.
    static void Insert(UnitPurchases& purchases, Purchase purchase);

    std::unique_ptr<platform::sql::Statement> monthStops_; // prepared at the first month
    std::unordered_map<int, bool> months_;                  // yyyymm: read, or refused
    std::unordered_map<std::string, UnitPurchases> byUnit_;
};
