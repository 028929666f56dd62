// The trailer importer (kind 7, "Trailers(*.tra)"): every line is one trailer, inserted as a new row of Trailers.
// A trailer number that is already known is refused; any other flaw is reported and the trailer is stored with
// what was read. Only a missing trailer number keeps a line out.
#pragma once

#include <cstdint>
#include <string>

#include "import/DV_Import.h"
#include "import/TrailerRecord.h"
#include "import/UNTStatusClass.h"

using TRAStatusClass = NoTripsStatusClass<TrailerRecord>;

class DV_ImportTrailer : public DV_Import<TrailerRecord, TRAStatusClass> {
public:
    DV_ImportTrailer(ImportProgress& dialog, std::string inputPath, bool runAllowed, const ImportContext* context,
                     const ImportFormat& format);

    bool ParseLine(const std::string& line, TrailerRecord& record) override;
    std::uint32_t StatusWord(int word) const { return status_[static_cast<size_t>(word)]; }
    // A part of a trailer type's description matches too ("bulk" for "Dry Bulk"); case does not count.
    bool IsTrailerType(const std::string& text) const;
    static bool IsAgeLetter(const std::string& text);

protected:
    bool StoreRecord(TrailerRecord& record) override;
    bool AmountIsFuel(const TrailerRecord&) override { return false; }
    double Amount(const TrailerRecord&) override { return 0.0; }
    void LogBadRecord(std::ostream& report, long lineNumber, const std::string& line,
                      const TrailerRecord& record) override;
    void LogGoodRecord(std::ostream& report, long lineNumber, const std::string& line,
                       const TrailerRecord& record) override;
    bool Prepare() override;

    virtual void ClearRecord(TrailerRecord& record);
    virtual bool WriteTrailer(const TrailerRecord& record);
    virtual bool IsFatalError() const;
    // A model year or year acquired: a whole number the 16-bit column holds; false (0) otherwise.
    bool ParseYear(int& year, const std::string& text, int field);

private:
    std::string trailerTypes_;
    DB_Record trailers_{"Trailers", "*"};
};
