// The owner-operator tax base for one period and the selection of a report code, per unit and jurisdiction (New
// York's toll distance apart), over the trips of every unit. The period's legs and purchases
// are read once each, grouped, and summed into rows in memory; the rows go to the connection's OOTaxData (the
// caller empties it first) or stay with the builder for a caller that reads them at once. The work tables
// TmpOODist and TmpOOFuel are not used.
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
    // writes them. Throws xmsg: "No tax rates for selected period", "Unable to read data" (no options row for the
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
    // The trips, with the report code's trips, fleets and units joined in; the restriction terms go to `where`.
    std::string Joins(const char* detail, std::string& where) const;
    // Reads the period's legs and purchases into the rows; false when the select failed.
    bool Read();
    bool WriteRows();
    // The row of a unit, jurisdiction and toll flag, made when it is not there yet.
    OOTaxRow& RowOf(const std::string& unit, const std::string& state, bool toll);

    std::unique_ptr<DB_Record> options_;
    std::string code_;
    std::vector<OOTaxRow> rows_;
    // Each unit's rows: their places in rows_ by the jurisdiction and toll flag packed into a number.
    std::unordered_map<std::string, std::size_t> unitIndex_;
    std::vector<std::vector<std::pair<std::uint64_t, std::size_t>>> unitRows_;
};
