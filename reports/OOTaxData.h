// The owner-operator tax base for one period and the selection of a report code, per unit and jurisdiction (New
// York's toll distance apart), over the trips of every unit. The period's legs and purchases
// are read once each, grouped, and summed into rows in memory; the rows go to the connection's OOTaxData, and the
// groups they were summed from to its TmpOODist and TmpOOFuel (the caller empties the three first), or the rows stay
// with the builder for a caller that reads them at once.
#pragma once

#include "tax/TaxDataBase.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class DB_Record;
namespace platform::sql {
class Statement;
}

// One row of the base: a unit's figures in one jurisdiction, New York's toll distance on a row of its own (toll
// true). A sum over no value is absent (NULL in OOTaxData): a unit with fuel only has no distance, one whose legs
// there were all not taxable no taxable distance.
struct OOTaxRow {
    std::string unit;
    std::string state;
    bool toll = false;
    std::optional<double> totalMiles;
    std::optional<double> taxableMiles;
    std::optional<double> loadedMiles;
    std::optional<double> taxableGallons;
    std::optional<double> taxPaidGallons;
};

class OOTaxData : public TaxDataBase {
public:
    // Where the rows go: into OOTaxData, or only into Rows().
    enum class Target { Table, Rows };

    // Builds over the rate table "TaxRates" with the rate check on, then reads the rows and, for Target::Table,
    // writes them and their groups. Throws xmsg: "No tax rates for selected period", "Unable to read data" (no options row for the
    // code), "Unable to select data" (the legs or the purchases cannot be read), "Unable to prepare tax data"
    // (the rows cannot be written).
    OOTaxData(std::string_view periodStart, std::string_view periodEnd, const std::string& fleetRestriction,
              const std::string& selectionCode, const std::string& unitRestriction, const std::string& jurisdiction,
              DB_General& db = gDatabase, Target target = Target::Table);
    ~OOTaxData() override;

    // The rows, each unit and jurisdiction once per toll flag, in no particular order.
    const std::vector<OOTaxRow>& Rows() const { return rows_; }
    std::vector<OOTaxRow> TakeRows() { return std::move(rows_); }

private:
    // A group of legs (unit, jurisdiction, taxable and loaded flags, distance, toll flag) or of purchases (unit,
    // jurisdiction, taxable and tax-paid flags, fuel), as TmpOODist and TmpOOFuel hold them.
    struct Group {
        std::string unit, state, first, second;
        double value = 0;
        bool toll = false;
    };

    // The trips, with the report code's trips, fleets and units joined in; the restriction terms go to `where`.
    std::string Joins(const char* detail, std::string& where) const;
    // Reads the period's legs and purchases into the rows; false when the select failed.
    bool Read();
    bool WriteRows();
    bool WriteGroups();
    // Keeps the fetched group (its flags in the select's fourth and fifth columns) for TmpOODist or TmpOOFuel.
    static void KeepGroup(std::vector<Group>& groups, const platform::sql::Statement& statement,
                          const std::string& unit, const std::string& state, double value, bool toll);
    // The row of a unit, jurisdiction and toll flag, made when it is not there yet.
    OOTaxRow& RowOf(const std::string& unit, const std::string& state, bool toll);

    std::unique_ptr<DB_Record> options_;
    bool keepGroups_ = false;
    std::vector<Group> distanceGroups_, fuelGroups_;
    std::string code_;
    std::vector<OOTaxRow> rows_;
    // Each unit's rows: their places in rows_ by the jurisdiction and toll flag packed into a number.
    std::unordered_map<std::string, std::size_t> unitIndex_;
    std::vector<std::vector<std::pair<std::uint64_t, std::size_t>>> unitRows_;
};
