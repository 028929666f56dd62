// One line of a multi-stop trip or fuel-purchase file: a point of a trip, possibly with a fuel purchase. The
// members follow the kind's field list (the comment gives each field's position).
#pragma once

#include <string>

struct FuelPurchaseRecord {
    std::string tripNumber;    // 0
    std::string unitID;        // 1
    std::string vendor;        // 2
    std::string city;          // 3 city or postal code
    std::string jurisdiction;  // 4
    std::string stopType;      // 5
    std::string date;          // 6 month/day/year once parsed
    std::string time;          // 7 hour:minutes am/pm once parsed
    double volume = 0;         // 8
    double cost = 0;           // 9
    std::string invoiceNumber; // 10
    std::string volumeUnits;   // 11
    std::string validReceipt;  // 12
    std::string taxable;       // 13
    std::string taxPaid;       // 14
    std::string bulk;          // 15
    std::string trailerNumber; // 16
    std::string loaded;        // 17
    std::string currency = "US";
    bool timeRead = false;     // the time is the line's own, not the format's default
};

// Field positions of the kind's field list.
namespace fpfield {
inline constexpr int kTrip = 0, kUnit = 1, kVendor = 2, kCity = 3, kJurisdiction = 4, kStopType = 5, kDate = 6,
                     kTime = 7, kVolume = 8, kCost = 9, kInvoice = 10, kVolumeUnits = 11, kValidReceipt = 12,
                     kTaxable = 13, kTaxPaid = 14, kBulk = 15, kTrailer = 16, kLoaded = 17;
}
