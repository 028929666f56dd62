// One stop or fuel purchase of a trip in memory, as the stops sheet keeps it: its volume in the row's own unit
// ("G" US gallons or "L" litres), its codes as stored, and the link to the next row of the sheet's list (whose
// order carries no meaning: each row carries its stop number).
#pragma once

#include <memory>
#include <optional>
#include <string>

struct StopRow {
    short StopSequence = -1; // -1 until the row is placed
    std::string Vendor, CityZip, Jurisdiction;
    std::string StopType = "FS";
    std::string StopDate; // date, one blank, time
    std::string Loaded = "Y";
    double Volume = 0; // in VolumeUnits
    double Cost = 0;   // in Currency
    std::string InvoiceNumber;
    std::string VolumeUnits = "G";
    std::string Currency = "US"; // "US", "CDN", or "UNK" for a NULL in the table
    std::string ValidReceipt = "Y", Taxable = "Y", TaxPaid = "Y";
    std::string Bulk = "N";
    std::string CloseOutQuarter, CloseOutYear, DateImport; // carried unchanged
    // The StopSequence the stop carries in the database (none for a stop not stored yet): a close-out stamped on the
    // stored row while the sheet was open belongs to this stop, whatever number inserts and deletes gave it since.
    std::optional<short> storedSequence;
    // Whether the routing server's place data knows CityZip (true while there is nothing to check against).
    bool placeFound = true;
    std::unique_ptr<StopRow> next;
};
