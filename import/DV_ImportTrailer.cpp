/*
 * Turns lines of a trailer data file into rows of the Trailers table. ParseLine fills a record
 * from the mapped fields and notes what is wrong as bits in the status words. Only a missing or
 * overlong number makes it return false; other faults leave the field at its cleared value.
 * StoreRecord then refuses a number already there or inserts the row through the statement set up
 * in Prepare. The two log methods write to the report, the one for bad records by translating the
 * status bits into messages.
 */
#include "import/DV_ImportTrailer.h"

#include <cctype>
#include <limits>

#include "foundation/util/DbLookups.h"
#include "import/DV_ImportRouting.h"
#include "import/ImportFieldReader.h"
#include "platform/os/Utf8Text.h"

// Explicit instantiation generates the base template's members for this pair of types here, so
// their definitions must be visible at this point.
template class DV_Import<TrailerRecord, TRAStatusClass>;

namespace {

constexpr std::uint32_t kNumberMissing = 1, kNotWritten = 256; // word 0
// Word 2: a number longer than a trailer's number holds (refused, not cut: two numbers alike in their first 20
// characters would be one trailer).
constexpr std::uint32_t kNumberTooLong2 = 1;
constexpr std::size_t kTrailerNumberChars = 20;  // Trailers.Number
struct Message {
    int word;
    std::uint32_t bit;
    int message;
};
// Ties each status bit to its message number. kNotWritten has no entry, which LogBadRecord relies
// on. A new bit needs a row here, or it is not reported by name.
constexpr Message kMessages[] = {
    {0, kNumberMissing, 758}, {1, 2, 759},     {1, 4, 366},     {1, 8, 367},         {1, 16, 752},
    {1, 32, 760},             {1, 64, 761},    {1, 128, 753},   {1, 256, 762},       {1, 512, 763},
    {1, 1024, 755},           {1, 2048, 764},  {1, 4096, 364},  {1, 8192, 754},      {1, 16384, 765},
    {1, 32768, 766},          {1, 65536, 767},  {2, kNumberTooLong2, 1265},
};

std::string Upper(std::string text) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // bytes above 127 can be where char is signed.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

DV_ImportTrailer::DV_ImportTrailer(ImportProgress& dialog, std::string inputPath, bool runAllowed,
                                   const ImportContext* context, const ImportFormat& format)
    : DV_Import(dialog, std::move(inputPath), runAllowed, context, format) {
    // The types are read once, so checking a line costs no query. If the select fails the list
    // stays empty and a non-empty type gets bit 32768.
    DB_Query types("TrailerTypes", "Description");
    if (types.RunSelect()) {
        std::string description;
        while (types.FetchNext()) {
            types.GetString(0, description);
            // The space keeps neighbours apart: without it the end of one description and the
            // start of the next could match as one type.
            trailerTypes_ += description + " ";
        }
        types.CloseTable();
    }
    trailerTypes_ = Upper(trailerTypes_);
}

bool DV_ImportTrailer::Prepare() {
    PrepareInsert(trailers_);
    return true;
}

bool DV_ImportTrailer::IsTrailerType(const std::string& text) const {
    return trailerTypes_.find(Upper(text)) != std::string::npos;
}

// Looks at the first character only, in either case: "new" passes as N, and WriteTrailer later
// stores just its "n". Empty text is refused before text[0] is read.
bool DV_ImportTrailer::IsAgeLetter(const std::string& text) {
    return !text.empty() && std::string("NU").find(static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])))) !=
                                std::string::npos;
}

bool DV_ImportTrailer::IsFatalError() const {
    return (status_[0] & kNumberMissing) != 0 || (status_[2] & kNumberTooLong2) != 0;
}

void DV_ImportTrailer::ClearRecord(TrailerRecord& record) { record = TrailerRecord{}; }

// On failure the year is set to 0, so no half-accepted value reaches the record: 32767 passes,
// 32768 gives 0 and false.
bool DV_ImportTrailer::ParseYear(int& year, const std::string& text, int field) {
    // The column holds 16 bits: a larger number would be stored as another year, so it is no valid year.
    if (ParseIntField(year, text, field) && year <= std::numeric_limits<std::int16_t>::max()) return true;
    year = 0;
    return false;
}

bool DV_ImportTrailer::ParseLine(const std::string& line, TrailerRecord& record) {
    // The status words outlive a line, so they are cleared first; otherwise the faults of the
    // previous line would be reported again.
    for (int word = 0; word < 4; ++word) SetStatus(word, 0, "=");
    ClearRecord(record);
    ImportFieldReader reader(line, format_);
    // A trailer is known by its number alone: a format that does not give it stores none (the first such trailer
    // would take an empty number and every later one be refused as already there).
    if (!format_.IsMapped(0)) SetStatus(0, kNumberMissing, "|");
    for (int field = 0; field <= 9; ++field) {
        // A field the format does not map sets no bit; only a mapped field that is absent counts
        // as missing.
        if (!format_.IsMapped(field)) continue;
        const bool present = reader.GetField(field);
        const std::string& text = reader.Text();
        const auto bit = [this](std::uint32_t value) { SetStatus(1, value, "|"); };
        switch (field) {
        case 0:
            if (present) record.Number = text;
            else SetStatus(0, kNumberMissing, "|");
            // The limit counts characters, not bytes, so accented letters do not use up the length
            // twice.
            if (platform::os::Utf8Characters(record.Number) > kTrailerNumberChars) SetStatus(2, kNumberTooLong2, "|");
            break;
        // Both branches of the conditional must have the same type; the cast to void matches the
        // assignment to the lambda's result.
        case 1: present ? void(record.Owner = text) : bit(2); break;
        case 4: present ? void(record.SerialNumber = text) : bit(64); break;
        case 8: present ? void(record.LicensePlate = text) : bit(4096); break;
        case 2:
            if (!present) bit(4);
            else if (!ParseYear(record.ModelYear, text, field)) bit(8);
            break;
        case 7:
            if (!present) bit(1024);
            else if (!ParseYear(record.YearAcquired, text, field)) bit(2048);
            break;
        case 5:
            if (!present) bit(128);
            else if (!ParseLongField(record.PurchasePrice, text, field)) bit(256);
            break;
        case 9:
            if (!present) bit(8192);
            else if (!ParseLongField(record.CostNew, text, field)) bit(16384);
            break;
        case 3:
            if (!present) bit(16);
            else if (IsAgeLetter(text)) record.Age = text;
            else bit(32);
            break;
        case 6:
            if (!present) bit(512);
            else if (IsTrailerType(text)) record.TrailerType = text;
            else bit(32768);
            break;
        default: break;
        }
    }
    return !IsFatalError();
}

bool DV_ImportTrailer::StoreRecord(TrailerRecord& record) {
    // The check runs before the insert so that a duplicate gets its own message, 767, rather than
    // a database error.
    if (TrailerExists(record.Number)) {
        SetStatus(1, 65536, "|");
        return false;
    }
    return WriteTrailer(record);
}

bool DV_ImportTrailer::WriteTrailer(const TrailerRecord& record) {
    trailers_.SetString("Number", record.Number);
    trailers_.SetString("Owner", record.Owner);
    // ParseYear has already held the year to at most 32767, so the cast does not turn a large
    // number into another year.
    trailers_.SetShort("ModelYear", static_cast<short>(record.ModelYear));
    trailers_.SetString("Age", record.Age.substr(0, 1));
    trailers_.SetString("SerialNumber", record.SerialNumber);
    trailers_.SetLong("PurchasePrice", record.PurchasePrice);
    trailers_.SetString("TrailerType", record.TrailerType);
    trailers_.SetShort("YearAcquired", static_cast<short>(record.YearAcquired));
    trailers_.SetString("LicensePlate", record.LicensePlate);
    trailers_.SetLong("CostNew", record.CostNew);
    if (!trailers_.Execute()) {
        SetStatus(0, kNotWritten, "|");
        return false;
    }
    return true;
}

void DV_ImportTrailer::LogBadRecord(std::ostream& report, long lineNumber, const std::string& line,
                                    const TrailerRecord&) {
    if (!AnyStatus()) return;
    bool written = false;
    // Each set bit gives its own log line, in table order: a missing owner (bit 2) with an unknown
    // type (bit 32768) writes messages 759 and 766 for the same input line.
    for (const Message& m : kMessages) {
        if (status_[static_cast<size_t>(m.word)] & m.bit) {
            WriteLogLine(report, lineNumber, m.message, line);
            written = true;
        }
    }
    // A failed insert alone has no message of its own: the bare line says so (the database error was shown).
    if (!written) report << "Unknown error. " << "\n";
}

void DV_ImportTrailer::LogGoodRecord(std::ostream& report, long lineNumber, const std::string& line,
                                     const TrailerRecord&) {
    WriteLogLine(report, lineNumber, 123, line);
}
