// The custom mileage importer (kind 3, "Custom-format/STA (*.mil)"): every line is the miles of one trip in one
// jurisdiction. Consecutive records make a trip (by trip number, or by unit when the file has none); the first
// record writes the trip, every record with miles a leg (Massachusetts' toll miles a leg of their own unless the
// file says what is taxable). After saving, each trip ends at its last record, and a last record without miles
// only marks that end.
#pragma once

#include <cstdint>
#include <string>

#include "import/DV_Import.h"
#include "import/MILStatusClass.h"

class DV_ImportMIL : public DV_Import<CustomSTARecord, MILStatusClass> {
public:
    DV_ImportMIL(ImportProgress& dialog, std::string inputPath, bool runAllowed, const ImportContext* context,
                 const ImportFormat& format);
    ~DV_ImportMIL() override;

    bool ParseLine(const std::string& line, CustomSTARecord& record) override;
    std::uint32_t StatusWord(int word) const { return status_[static_cast<size_t>(word)]; }

protected:
    bool StoreRecord(CustomSTARecord& record) override;
    bool AmountIsFuel(const CustomSTARecord&) override { return false; }
    double Amount(const CustomSTARecord& record) override { return record.tollMiles + record.nonTollMiles; }
    void LogBadRecord(std::ostream& report, long lineNumber, const std::string& line,
                      const CustomSTARecord& record) override;
    void LogGoodRecord(std::ostream& report, long lineNumber, const std::string& line,
                       const CustomSTARecord& record) override;
    bool Prepare() override;
    void Finish(int result) override;

    virtual void ClearRecord(CustomSTARecord& record);
    virtual bool ResolveTrip(const CustomSTARecord& record, std::string& tripNumber);
    virtual bool TripExists(const std::string& tripNumber);
    virtual bool WriteTrip(const CustomSTARecord& record, std::string& tripNumber);
    virtual bool WriteLeg(const CustomSTARecord& record, const std::string& tripNumber);
    virtual bool IsFatalError() const;
    virtual bool ValidateUnit(const CustomSTARecord& record, const std::string& tripNumber);

private:
    // Writes one leg of the record; the caller counts it once the record's legs are all written.
    bool InsertLeg(const CustomSTARecord& record, const std::string& tripNumber, short sequence, double exitOdometer,
                   double nonToll, double toll, const std::string& taxable, const std::string& loaded);
    // The end step of one trip after the user saved: its end from its last record, which goes when it has no
    // miles. False when a statement failed (the trip is then left as imported, or with its end set).
    bool FinishTrip(const std::string& trip);
    // The running odometer for a leg of the trip: a trip taken up again after another trip's records runs on from
    // its own last leg's exit odometer (its start odometer without legs), not from the other trip's. False when
    // its legs or its row could not be read (the database layer has told).
    bool ResumeOdometer(const std::string& tripNumber);

    std::string odometerTrip_; // the trip whose last reading the running odometer holds
};
