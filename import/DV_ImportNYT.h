// The New York toll importer (kind 6, "NY/Toll(*.nyt)"): a month's toll records split the New York legs of the
// units' trips into toll and non-toll miles. The month's New York legs first get their toll miles back as
// non-toll miles, so that importing the same month again gives the same legs. A record merges the New York legs of
// one trip and loaded state into one leg that keeps all their miles (non-toll less the record's toll miles, toll
// plus them); the trip's later legs close up and its exit odometers run on again. A filed leg is never reset,
// merged or deleted: its record is reported instead.
#pragma once

#include <cstdint>
#include <string>

#include "import/DV_Import.h"
#include "import/NYTollRecord.h"
#include "import/UNTStatusClass.h"

using NYTStatusClass = NoTripsStatusClass<NYTollRecord>;

class DV_ImportNYT : public DV_Import<NYTollRecord, NYTStatusClass> {
public:
    // month 1-12 and a four-digit year: the month the file's records belong to (the import dialog asks for it).
    DV_ImportNYT(ImportProgress& dialog, std::string inputPath, bool runAllowed, const ImportContext* context,
                 const ImportFormat& format, int month, int year);

    bool ParseLine(const std::string& line, NYTollRecord& record) override;
    std::uint32_t StatusWord(int word) const { return status_[static_cast<size_t>(word)]; }
    const std::string& TollMonthStart() const { return tollMonthStart_; }
    const std::string& TollMonthEnd() const { return tollMonthEnd_; }

protected:
    bool StoreRecord(NYTollRecord& record) override;
    bool AmountIsFuel(const NYTollRecord&) override { return false; }
    double Amount(const NYTollRecord&) override { return 0.0; }
    void LogBadRecord(std::ostream& report, long lineNumber, const std::string& line,
                      const NYTollRecord& record) override;
    void LogGoodRecord(std::ostream&, long, const std::string&, const NYTollRecord&) override {}
    bool Prepare() override;

    virtual void ClearRecord(NYTollRecord& record);
    virtual bool IsFatalError() const;

private:
    // The condition on EnterDate of the chosen month, to its last second.
    std::string InMonth() const;
    bool UpdateNYTollMiles();
    bool IsDateInMonth(const NYTollRecord& record) const;
    bool FindTollTrip(const NYTollRecord& record, std::string& tripNumber);
    bool ApplyTollMiles(const NYTollRecord& record, const std::string& tripNumber);
    bool RecomputeExitOdometers(const std::string& tripNumber);

    std::string tollMonthStart_, tollMonthEnd_;
};
