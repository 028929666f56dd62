// The origin/destination (kind 0, "Orig/Dest Pairs(*.ods)") and state-mileage (kind 2, "Trakvel batch (*.sta)")
// importer. Kind 0: every line is one trip with an origin and a destination, which the user may have routed after
// saving. Kind 2: a header line opens a trip and the jurisdiction lines under it add one leg each with its toll and
// non-toll miles (Massachusetts' toll miles as a leg of their own, not taxable); nothing is routed.
//
// A trip the file names by number is refused when that number is stored; a trip without a number (numbered by the
// format's prefix) is refused when its unit has a trip stored that starts and ends at the same moments.
//
// In a state-mileage file with fixed columns, header lines are those as long as the first line (trailing blanks
// removed); in a comma-separated one (the files the routing server's GPS reduction writes), those with as many
// values as the first line.
#pragma once

#include <cstdint>
#include <string>

#include "import/DV_Import.h"
#include "import/NewTripLookup.h"
#include "import/STARecord.h"
#include "import/STAStatusClass.h"

class DV_ImportSTA : public DV_Import<STARecord, STAStatusClass> {
public:
    DV_ImportSTA(ImportProgress& dialog, std::string inputPath, bool runAllowed, const ImportContext* context,
                 const ImportFormat& format);
    ~DV_ImportSTA() override;

    bool ParseLine(const std::string& line, STARecord& record) override;
    bool IsHeaderLine(const std::string& line) const;
    std::uint32_t StatusWord(int word) const { return status_[static_cast<size_t>(word)]; }

protected:
    bool StoreRecord(STARecord& record) override;
    bool AmountIsFuel(const STARecord&) override { return false; }
    double Amount(const STARecord& record) override { return record.tollMiles + record.nonTollMiles; }
    void LogBadRecord(std::ostream& report, long lineNumber, const std::string& line,
                      const STARecord& record) override;
    void LogGoodRecord(std::ostream& report, long lineNumber, const std::string& line,
                       const STARecord& record) override;
    bool Prepare() override;
    // A line refused unread may be a trip's header: the lines after it join no trip (not the one before it), as
    // under a header refused for its values.
    void LineRefused() override;
    virtual bool IsFatalError() const;

private:
    void ClearRecord(STARecord& record) const;
    void ParseHeaderLine(const std::string& line, STARecord& record);
    void ParseJurisdictionLine(const std::string& line, STARecord& record);
    [[nodiscard]] bool WriteTrip(STARecord& record);
    // Whether a trip of the unit starting and ending at these moments is stored already (a file without trip
    // numbers imported again, or run again after the program was stopped once its import was saved).
    static bool UnitTripStored(const std::string& unit, const std::string& start, const std::string& end);
    [[nodiscard]] bool WriteLeg(const STARecord& record);
    bool InsertLeg(const STARecord& record, short sequence, double exitOdometer, double nonToll, double toll,
                   const char* taxable);
    // "Springfield   IL" -> "Springfield, IL" unless the format says city and state are already separated by a
    // comma; a postal code and its state are left as they are.
    std::string PlaceText(const std::string& text) const;
    std::string PositionPlace(const std::string& line, int field, const std::string& text) const;

    // The format's default start date ("2026/05/04") in the form the file's dates are read into ("5/4/2026"), so
    // that a trip whose start date is missing or does not read is stored on it.
    std::string defaultStartDate_;
    std::size_t firstLineLength_ = 0;
    std::size_t firstLineValues_ = 0;
    bool jurisdictionLine_ = false;
    std::string dateImport_;  // when the current trip was imported; its legs take the same moment
    std::string createdMessage_;
    // What each trip asks before it is written, in one statement prepared once per file.
    NewTripLookup lookup_;
};
