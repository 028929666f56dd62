// The import engine: the class template behind ImportInterface, compiled once per line record R with its status
// class S (derived from DV_StatusClass<R>). It owns the read loop with its counts and progress, the import report
// beside the input file, the import history, the user's decision, the numeric field parsers, and the routing of
// the imported trips with the odometer update. Each importer derives from one instance and supplies parsing,
// storing, logging and preparing for its kind.
//
// Everything the engine and the importers write goes into the connection's open transaction; the progress dialog
// commits when the user saves and rolls back otherwise.
#pragma once

#include <array>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "foundation/db/DB_Record.h"
#include "foundation/util/TripNumberGenerator.h"
#include "import/ImportContext.h"
#include "import/ImportFormat.h"
#include "import/ImportInterface.h"
#include "import/ImportProgress.h"

// The path of the import report of an input file: the file's name with its extension (from the last '.' of the
// name) replaced by ".log", or ".log" appended when the name has none; folders are left alone.
std::string ImportReportPath(const std::string& inputPath);
// The file name of the path without folder and extension ("trips" for "/old.data/trips.trp").
std::string ImportBaseName(const std::string& path);

// The most characters a trip number holds (Trips.Number). A longer one in a line is refused with this message, not
// cut: two numbers that differ after the cut would be one trip.
inline constexpr std::size_t kTripNumberChars = 20;
inline constexpr int kTripNumberTooLongMessage = 1263;
// A line longer than the import reads is refused with this message, not cut: a value past the cut would be stored
// short (a cost of 45000 as 4) or missing.
inline constexpr int kLineTooLongMessage = 1269;

template <class R, class S>
class DV_Import : public ImportInterface {
public:
    // status: the importer's own status object, or null for the instance's default S. context: the running
    // program (null: no history, no routing). tripPrefix: the prefix of the trip numbers the import proposes.
    DV_Import(ImportProgress& dialog, std::string inputPath, bool runAllowed, const ImportContext* context,
              const ImportFormat& format, std::unique_ptr<S> status = nullptr, const char* tripPrefix = nullptr);
    ~DV_Import() override = default;

    int Import() override;
    int RunTrips() override;

    const std::string& ReportPath() const { return reportPath_; }
    long GoodCount() const { return good_; }
    long BadCount() const { return bad_; }
    // Trips whose end step after the user's decision (Finish) or odometer update failed; each has its line in the
    // report.
    long UnfinishedTrips() const { return unfinishedTrips_; }

protected:
    static constexpr size_t kMaxLine = 511;

    // Told of a line refused unread (its values ran past kMaxLine): an importer whose lines belong to the one
    // before them ends what that line would have begun or continued.
    virtual void LineRefused() {}
    virtual bool ParseLine(const std::string& line, R& record) = 0;
    [[nodiscard]] virtual bool StoreRecord(R& record) = 0;
    virtual bool AmountIsFuel(const R& record) = 0;
    virtual double Amount(const R& record) = 0;
    virtual void LogBadRecord(std::ostream& report, long lineNumber, const std::string& line, const R& record) = 0;
    virtual void LogGoodRecord(std::ostream& report, long lineNumber, const std::string& line, const R& record) = 0;
    virtual bool Prepare() = 0;
    virtual void Finish(int result) { (void)result; }
    virtual void UpdateOdometers(int flag);
    virtual void WriteSummary(std::ostream& report) { (void)report; }
    // Deletes one leg of a trip (the first of a line's two legs when the second is refused); false when the database
    // refuses, which the layer has told.
    static bool DeleteLeg(const std::string& trip, short sequence) {
        std::string where;
        DB_Query::MakeCondition(where, "TripNumber", trip);
        DB_Query::AddCondition(where, "LegSequence", static_cast<long>(sequence));
        DB_Query gone("TripLegs", "*", where.c_str());
        gone.BuildDelete();
        return gone.RunStatement();
    }
    virtual bool ParseDecimalField(double& value, const std::string& text, int field);
    virtual bool ParseIntField(int& value, const std::string& text, int field);
    virtual bool ParseLongField(long& value, const std::string& text, int field);

    // The four status words of the current line (or trip): "=" assigns, any other operator ORs.
    void SetStatus(int word, std::uint32_t value, const char* op);
    // "&": whether the value and the word share a bit; any other operator: whether they are equal.
    bool TestStatus(int word, std::uint32_t value, const char* op) const;
    bool AnyStatus() const { return status_[0] || status_[1] || status_[2] || status_[3]; }
    void SetCreated(bool created) { created_ = created; }
    bool IsCreated() const { return created_; }
    // Learns the record's columns, fills them with their defaults and prepares its INSERT.
    bool PrepareInsert(DB_Query& record);

    // Report lines.
    void WriteLogLine(std::ostream& report, long lineNumber, int message, const std::string& line);
    void WriteLogText(std::ostream& report, long lineNumber, const std::string& message, const std::string& line);
    void WriteTripLine(std::ostream& report, const std::string& trip, int message, const std::string& text, int kind);
    void WriteTripStatus(std::ostream& report, const std::string& trip);
    // A trip whose end step or odometer update failed: a line in the report with the message (found closed, it is
    // appended to) and one more unfinished trip.
    void ReportUnfinishedTrip(const std::string& trip, int message = 1266);
    // History lines.
    void WriteHistoryHeader();
    void WriteHistoryGallons(double amount);
    void WriteHistoryMiles(double amount);
    void WriteHistoryNotSaved();
    void WriteHistoryNotStored();

    const ImportFormat& format_;
    bool runAllowed_;
    const ImportContext* context_;
    std::string reportPath_;
    std::string inputPath_;
    std::unique_ptr<S> statusObject_;
    ImportProgress& dialog_;
    std::array<std::uint32_t, 4> status_{};
    bool created_ = false;
    std::string jurisdictions_;
    std::string stopTypes_ = "FS PU DO RV FP";
    std::string volumeUnits_ = "LlGg";
    std::unique_ptr<TripNumberGenerator> tripNumbers_;
    DB_Record trips_{"Trips", "*"};
    DB_Record stops_{"TripStops", "*"};
    DB_Record legs_{"TripLegs", "*"};

private:
    // Opens the import report (emptied, or to append to); false, told to the user when `tell`, when it cannot be
    // written or is the file being imported: a data file named as its report ("may.log") is read, never written.
    bool OpenReport(std::ofstream& report, std::ios::openmode mode, bool tell);
    // Opens the history file for appending; false (told to the user) when it cannot be written.
    bool OpenHistory();
    void WriteHistoryLine(const std::string& text);

    std::ofstream history_;
    long good_ = 0;
    long bad_ = 0;
    long unfinishedTrips_ = 0;
};
