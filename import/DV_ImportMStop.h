// The multi-stop trip importer (kind 1, "Orig/Stops/Dest(*.trp)"): every line is one point of a trip (origin, a
// stop on the way, destination), possibly with a fuel purchase. The lines of a trip become one Trips row and its
// TripStops rows; the first line gives the origin and the start, the last one the destination and the end.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

#include "import/DV_Import.h"
#include "import/FuelPurchaseRecord.h"
#include "import/StatusClass.h"

class DV_ImportMStop : public DV_Import<FuelPurchaseRecord, StatusClass> {
public:
    // A line's problems: word and bit of each condition, in the order the report lists them.
    struct Condition {
        int word;
        std::uint32_t bit;
        int message; // string-table text; 0 for none of its own
        bool fatal;  // the line is not stored
    };
    static const Condition kConditions[38];
    // Condition numbers (1-based positions in kConditions) the importer raises by name.
    enum : int {
        kTripNotSpecified = 1, kUnitNotSpecified, kUnitMissing, kUnitDeleted, kInvalidDate, kInvalidTime,
        kDateNotSpecified, kTimeNotSpecified, kInvalidJurisdiction, kJurisdictionNotSpecified, kBadVolume,
        kTripNotCreated, kAnotherUnit, kNotStored, kDateOutOfRange, kCityNotSpecified, kStopTypeNotSpecified,
        kInvalidStopType, kVolumeNotSpecified, kUnknownVolumeUnits, kVolumeUnitsNotSpecified, kUnknownValidReceipt,
        kValidReceiptNotSpecified, kInvoiceNotSpecified, kBadCost, kCostNotSpecified, kVendorNotSpecified,
        kUnknownTaxable, kTaxableNotSpecified, kUnknownTaxPaid, kTaxPaidNotSpecified, kUnknownBulk,
        kBulkNotSpecified, kUnknownLoaded, kTripExists, kTrailerMissing, kTrailerNotSpecified, kTripNumberTooLong
    };

    // tripPrefix: the prefix of the trip numbers the import gives the trips it creates (none by default).
    DV_ImportMStop(ImportProgress& dialog, std::string inputPath, bool runAllowed, const ImportContext* context,
                   const ImportFormat& format, const char* tripPrefix = nullptr);

    // Cuts and checks one line into the record; false when the line must not be stored.
    bool ParseLine(const std::string& line, FuelPurchaseRecord& record) override;
    // Whether condition n (1-based) is raised on the current line.
    bool Raised(int condition) const;
    // The status words of the current line (for tests).
    std::uint32_t StatusWord(int word) const { return status_[static_cast<size_t>(word)]; }

protected:
    bool StoreRecord(FuelPurchaseRecord& record) override;
    bool AmountIsFuel(const FuelPurchaseRecord&) override { return true; }
    // The gallons the record's stop holds (litres converted), which the running total and the history count.
    double Amount(const FuelPurchaseRecord& record) override;
    void LogBadRecord(std::ostream& report, long lineNumber, const std::string& line,
                      const FuelPurchaseRecord& record) override;
    void LogGoodRecord(std::ostream& report, long lineNumber, const std::string& line,
                       const FuelPurchaseRecord& record) override;
    bool Prepare() override;
    void Finish(int result) override;

    virtual void ClearRecord(FuelPurchaseRecord& record);
    virtual bool ResolveTrip(const FuelPurchaseRecord& record, std::string& tripNumber);
    virtual bool TripExists(const std::string& tripNumber);
    virtual bool WriteTrip(const FuelPurchaseRecord& record, std::string& tripNumber);
    // The columns every trip a purchase opens has: its number (the next one when the unit's check named none), unit,
    // import date, start and end at the purchase (`when`), driver, fleet and trailer. False when the unit is refused.
    bool PrepareTrip(const FuelPurchaseRecord& record, std::string& tripNumber, std::string& when);
    virtual bool WriteStop(const FuelPurchaseRecord& record, const std::string& tripNumber);
    virtual bool IsFatalError() const;
    virtual bool ValidateUnit(const FuelPurchaseRecord& record, const std::string& tripNumber);

    void Raise(int condition);
    bool IsYesNo(const std::string& text) const;
    bool IsVolumeUnit(const std::string& text) const;
    bool IsStopType(const std::string& text) const;
    bool IsJurisdiction(const std::string& text) const;
    static std::string UpperCase(std::string text);

private:
    // The jurisdiction a city text names after its comma ("Springfield, IL"), or "" with no error for none.
    void JurisdictionFromCity(FuelPurchaseRecord& record);
    void CityWithJurisdiction(FuelPurchaseRecord& record);
    // The end step of one trip after the user saved: its destination and end from its last stop, which goes when it
    // bought no fuel. False when a statement failed (the trip is then left as imported, or with its end set).
    bool FinishTrip(const std::string& trip);

    std::unique_ptr<FuelPurchaseRecord> cleared_;
protected:
    // Fuel purchases: a volume field in use but empty is reported (either kind reports a fuel stop whose volume
    // field is not in use).
    bool volumeNeededWhenMapped_ = false;
private:
    std::string defaultDate_;
    bool defaultDateRead_ = false;
    // WriteStop's import stamp and the second it was written for.
    std::string stamp_;
    std::time_t stampSecond_ = -1;
    // The positions of the columns WriteStop sets in its stop row, found once the insert is prepared.
    struct StopColumns {
        int trip = -1, sequence = -1, jurisdiction = -1, gallons = -1, volumeUnits = -1, validReceipt = -1,
            loaded = -1, stopDate = -1, dateImport = -1, invoice = -1, cost = -1, currency = -1, vendor = -1,
            city = -1, taxable = -1, taxPaid = -1, bulk = -1, stopType = -1;
    };
    StopColumns stopColumns_;
    std::string stopDate_; // the stop's date and time, its storage kept from one stop to the next
};
