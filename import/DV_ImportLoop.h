// The import engine's read loop, report and history lines and numeric field parsers (definitions of DV_Import;
// included by the files that instantiate it).
#pragma once

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "foundation/util/Messages.h"
#include "foundation/util/TextFormat.h"
#include "import/DV_Import.h"
#include "import/ImportLineReader.h"
#include "platform/os/ByteOrderMark.h"
#include "resources/StringTable.h"

namespace importloop {

inline std::string Message(int id) {
    return std::string(resources::LoadStringText(id).value_or(""));
}

inline std::string TodayYMD() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return FormatText("%4d/%02d/%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

} // namespace importloop

template <class R, class S>
DV_Import<R, S>::DV_Import(ImportProgress& dialog, std::string inputPath, bool runAllowed,
                           const ImportContext* context, const ImportFormat& format, std::unique_ptr<S> status,
                           const char* tripPrefix)
    : format_(format), runAllowed_(runAllowed), context_(context), reportPath_(inputPath),
      inputPath_(std::move(inputPath)), statusObject_(status ? std::move(status) : std::make_unique<S>()),
      dialog_(dialog), tripNumbers_(std::make_unique<TripNumberGenerator>(tripPrefix)) {
    DB_Query codes("Jurisdictions", "Abbreviation");
    if (codes.RunSelect()) {
        std::string code;
        while (codes.FetchNext()) {
            codes.GetString(0, code);
            jurisdictions_ += code + " ";
        }
        codes.CloseTable();
    }
}

template <class R, class S>
int DV_Import<R, S>::Import() {
    std::ifstream input(inputPath_);
    platform::os::SkipByteOrderMark(input);
    long lineNumber = 0;
    double total = 0.0;
    bool firstStored = true;
    bool isFuel = false;
    good_ = bad_ = unfinishedTrips_ = 0;
    if (!input || !statusObject_->WorkTableReady() || !Prepare()) {
        return -1;
    }
    reportPath_ = ImportReportPath(inputPath_);
    std::ofstream report;
    const bool reportOpened = OpenReport(report, std::ios::trunc, true);
    if (context_ && !context_->historyFile.empty()) {
        OpenHistory();
        WriteHistoryHeader();
    }
    std::string line;
    bool cancel = false;
    R record{};
    // At most 511 characters of a line are kept; the rest of a longer line is passed over.
    ImportLineReader lines(input, kMaxLine);
    while (!cancel && lines.Next(line)) {
        created_ = false;
        for (int word = 0; word < 4; ++word) SetStatus(word, 0, "=");
        ++lineNumber;
        if (line.empty()) {
            continue;
        }
        if (lines.Cut()) {
            // Not parsed: its fields past the cut are not in the line. It is reported and counted bad.
            WriteLogLine(report, lineNumber, kLineTooLongMessage, line);
            LineRefused();
            ++bad_;
            cancel = dialog_.UpdateCounts(good_, bad_, isFuel ? total : -1.0, good_ + bad_);
            continue;
        }
        record = R{};
        const bool stored = ParseLine(line, record) && StoreRecord(record);
        if (stored) {
            if (firstStored) {
                firstStored = false;
                isFuel = AmountIsFuel(record);
                dialog_.ShowFuelLabel(isFuel);
            }
            total += Amount(record);
        } else if (!AnyStatus()) {
            // A line that was not stored is always reported, never counted good.
            SetStatus(0, 0x100, "|");
        }
        if (IsCreated()) {
            LogGoodRecord(report, lineNumber, line, record);
        }
        if (AnyStatus()) {
            LogBadRecord(report, lineNumber, line, record);
            ++bad_;
        } else {
            ++good_;
        }
        cancel = dialog_.UpdateCounts(good_, bad_, isFuel ? total : -1.0, good_ + bad_);
    }

    statusObject_->SaveTrip();
    WriteSummary(report);
    statusObject_->SaveTrip();
    report.close();
    // Opened but cut short (the disk filled): the user must not take what is there for the whole report. A report
    // that could not be opened was told already.
    if (reportOpened && report.fail()) {
        ShowError("The import report '%s' could not be written.", reportPath_);
    }
    if (history_.is_open()) {
        if (isFuel) {
            WriteHistoryGallons(total);
        } else if (total != 0.0) {
            WriteHistoryMiles(total);
        }
    }
    // The user's decision. Nothing is committed until the importer's finishing step (the trips' ends and
    // destinations) is written too: the import is stored whole in one commit, so a program stopped at any moment
    // leaves either all of it or none, never trips still carrying the records that only mark their ends.
    int result = 0;
    switch (dialog_.WaitForDecision()) {
    case 0: result = 1; break;
    case 1: result = 2; break;
    default: result = 0; break;
    }
    Finish(result);
    // What Finish wrote belongs to the saved import: it is committed before the trips are run, so that a cancel
    // of the routing keeps it.
    if (result != 0 && !dialog_.CommitImported()) {
        // The user chose to save and the database refused: the history says so, not that the user declined.
        result = 0;
        if (history_.is_open()) WriteHistoryNotStored();
    } else if (result == 0 && history_.is_open()) {
        WriteHistoryNotSaved();
    }
    history_.close();
    return result;
}

template <class R, class S>
bool DV_Import<R, S>::ParseDecimalField(double& value, const std::string& text, int field) {
    bool commas = false;
    bool point = false;
    for (char c : text) {
        if (c == ',') {
            commas = true;
        } else if (c == '.') {
            point = true;
        } else if (!std::isdigit(static_cast<unsigned char>(c))) {
            value = 0.0;
            return false;
        }
    }
    std::string digits;
    if (commas) {
        for (char c : text)
            if (c != ',') digits += c;
    }
    const std::string_view number = commas ? std::string_view(digits) : std::string_view(text);
    // Read in the C locale's form whatever locale the program runs in (a decimal comma locale would otherwise
    // stop at the point); reading stops at a second point. Nothing read (no digit) is 0.
    value = 0.0;
    if (std::from_chars(number.data(), number.data() + number.size(), value).ec == std::errc::result_out_of_range) {
        value = 0.0;  // more digits than any amount has
        return false;
    }
    if (value < 0) {
        return false;
    }
    if (!point) {
        const ImpField* f = format_.Field(field);
        const long places = f ? std::strtol(f->FormatString.c_str(), nullptr, 10) : 0;
        for (long i = 0; i < places && i < 15; ++i) {
            value *= 0.1;
        }
    }
    return true;
}

template <class R, class S>
bool DV_Import<R, S>::ParseIntField(int& value, const std::string& text, int field) {
    long wide = 0;
    const bool ok = ParseLongField(wide, text, field);
    value = ok ? static_cast<int>(wide) : 0;
    return ok;
}

template <class R, class S>
bool DV_Import<R, S>::ParseLongField(long& value, const std::string& text, int) {
    value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    // Leading zeros do not count toward the 32-bit range ("000000002019" is 2019); a value beyond it fails.
    const auto first = text.find_first_not_of('0');
    if (first == std::string::npos) return true;
    if (text.size() - first > 10) return false;
    const long long wide = std::strtoll(text.c_str() + first, nullptr, 10);
    if (wide > 2147483647LL) return false;
    value = static_cast<long>(wide);
    return true;
}

template <class R, class S>
void DV_Import<R, S>::SetStatus(int word, std::uint32_t value, const char* op) {
    if (word < 0 || word > 3) return;
    if (std::string_view(op) == "=") status_[word] = value;
    else status_[word] |= value;
}

template <class R, class S>
bool DV_Import<R, S>::TestStatus(int word, std::uint32_t value, const char* op) const {
    if (word < 0 || word > 3) return false;
    return std::string_view(op) == "&" ? (status_[word] & value) != 0 : status_[word] == value;
}

template <class R, class S>
bool DV_Import<R, S>::PrepareInsert(DB_Query& record) {
    record.SetWhere("1 = 0");
    if (record.RunSelect()) {
        record.DefaultRecord();
    }
    record.CloseTable();
    record.BuildInsert();
    return record.Prepare();
}

template <class R, class S>
void DV_Import<R, S>::WriteLogLine(std::ostream& report, long lineNumber, int message, const std::string& line) {
    WriteLogText(report, lineNumber, importloop::Message(message), line);
}

template <class R, class S>
void DV_Import<R, S>::WriteLogText(std::ostream& report, long lineNumber, const std::string& message,
                                   const std::string& line) {
    report << "Line " << lineNumber << "\t : " << FormatText("%40s", message) << " : " << line << "\n";
}

template <class R, class S>
void DV_Import<R, S>::WriteTripLine(std::ostream& report, const std::string& trip, int message,
                                    const std::string& text, int kind) {
    const char* what = kind == 1 ? "Origin" : kind == -1 ? "Destination" : "Stop";
    report << "Trip " << trip << " : " << FormatText(importloop::Message(message), what) << "\t " << text << "\n";
}

template <class R, class S>
void DV_Import<R, S>::WriteTripStatus(std::ostream& report, const std::string& trip) {
    int message = 0;
    if (status_[1] & 16) message = 403;
    else if (status_[1] & 1) message = 386;
    else if (status_[0] & 4096) message = 280;
    if (message != 0) {
        report << "Trip " << trip << " : " << importloop::Message(message) << "\n";
    }
}

template <class R, class S>
void DV_Import<R, S>::ReportUnfinishedTrip(const std::string& trip, int message) {
    ++unfinishedTrips_;
    std::ofstream report;
    OpenReport(report, std::ios::app, false);
    report << "Trip " << trip << " : " << importloop::Message(message) << "\n";
}

template <class R, class S>
bool DV_Import<R, S>::OpenReport(std::ofstream& report, std::ios::openmode mode, bool tell) {
    std::error_code same;
    if (std::filesystem::equivalent(reportPath_, inputPath_, same)) {
        if (tell) ShowError("The import report '%s' would be written over the file being imported.", reportPath_);
        return false;
    }
    report.open(reportPath_, mode);
    if (!report.is_open() && tell) {
        ShowError("The import report '%s' could not be written.", reportPath_);
    }
    return report.is_open();
}

template <class R, class S>
bool DV_Import<R, S>::OpenHistory() {
    history_.open(context_->historyFile, std::ios::app);
    if (!history_.is_open()) {
        ShowError("The import history '%s' could not be written.", context_->historyFile);
    }
    return history_.is_open();
}

template <class R, class S>
void DV_Import<R, S>::WriteHistoryLine(const std::string& text) {
    if (!history_.is_open()) {
        return;
    }
    history_ << text << "\n";
    history_.flush();
    if (history_.fail()) {
        // Told once: the history is closed, so that no later line is tried.
        history_.close();
        ShowError("The import history '%s' could not be written.", context_->historyFile);
    }
}

template <class R, class S>
void DV_Import<R, S>::WriteHistoryHeader() {
    WriteHistoryLine(inputPath_ + " was imported on " + importloop::TodayYMD() + ". ");
}

template <class R, class S>
void DV_Import<R, S>::WriteHistoryGallons(double amount) {
    WriteHistoryLine(FormatText("The above importing process added %.1f gallons to the database. ", amount));
}

template <class R, class S>
void DV_Import<R, S>::WriteHistoryMiles(double amount) {
    WriteHistoryLine(FormatText("The above importing process added %.1f miles to the database. ", amount));
}

template <class R, class S>
void DV_Import<R, S>::WriteHistoryNotSaved() {
    WriteHistoryLine("You chose NOT to save the results to the database. ");
}

template <class R, class S>
void DV_Import<R, S>::WriteHistoryNotStored() {
    WriteHistoryLine("The imported data could not be saved to the database. ");
}
