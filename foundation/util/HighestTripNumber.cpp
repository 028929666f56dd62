#include "foundation/util/HighestTripNumber.h"

#include <algorithm>
#include <memory>

#include "foundation/db/DBPrepared.h"
#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Query.h"
#include "foundation/util/TextScan.h"
#include "platform/os/Utf8Text.h"
#include "platform/sql/Engine.h"

namespace tripnumbers {

namespace {

// A LIKE pattern matching texts that begin with the prefix; '%', '_' and '!' of the prefix are escaped with '!'.
std::string PrefixPattern(std::string_view prefix) {
    std::string pattern;
    for (char c : prefix) {
        if (c == '%' || c == '_' || c == '!') {
            pattern += '!';
        }
        pattern += c;
    }
    pattern += '%';
    return pattern;
}

// The value of a number that begins with the prefix followed by a digit; nothing for any other number.
std::optional<long> ValueAfter(std::string_view number, const std::string& prefix) {
    if (number.size() <= prefix.size() || number.compare(0, prefix.size(), prefix) != 0 ||
        !textscan::IsDigit(number[prefix.size()])) {
        return std::nullopt;
    }
    return textscan::LeadingLong(number.substr(prefix.size()));
}

// The greatest value a number with this many digits can have, as far as it counts.
long LargestOfDigits(long digits) {
    if (digits >= 18) return kLargestCounted;
    long largest = 1;
    for (long i = 0; i < digits; ++i) largest *= 10;
    return largest - 1;
}

// The one value of a select of one row: its text, "" for none or NULL; nothing on an engine error.
std::optional<std::string> FirstValue(platform::sql::Statement& statement) {
    const auto answer = DBFirstText(statement);
    if (!answer) return std::nullopt;
    return answer->value_or(std::string());
}

std::unique_ptr<platform::sql::Statement> Prepared(const char* sql) {
    std::unique_ptr<platform::sql::Statement> statement;
    DBPrepareOnce(statement, sql);
    return statement;
}

} // namespace

long HighestOfAll(const std::string& prefix) {
    std::string where = "Number LIKE " + DBQuote(PrefixPattern(prefix)) + " ESCAPE '!'";
    // SQLite's LIKE ignores case, so it reads every trip number; the texts that begin with the prefix, compared
    // as SQLite compares them (byte by byte), lie between the prefix and the prefix with its last byte raised,
    // one step into the key.
    if (!prefix.empty() && static_cast<unsigned char>(prefix.back()) < 0x7F &&
        gDatabase.Dialect().Engine() == platform::sql::EngineKind::SQLite) {
        std::string after = prefix;
        ++after.back();
        where += " AND Number >= " + DBQuote(prefix) + " AND Number < " + DBQuote(after);
    }
    DB_Query query("Trips", "Number", where.c_str());
    long highest = 0;
    if (!query.RunSelect()) {
        return highest;
    }
    std::string number;
    while (query.FetchNext()) {
        query.GetString("Number", number);
        // LIKE ignores case on one engine: the prefix is compared here, exactly.
        const auto value = ValueAfter(number, prefix);
        if (value && *value > highest && *value <= kLargestCounted) {
            highest = *value;
        }
    }
    return highest;
}

std::optional<long> HighestOfLongest(const std::string& prefix) {
    // Each a single row, found by a step into the index: the greatest length, and the greatest number of a length
    // in a range (asked by its order, which a planner without statistics of Trips also takes through the index,
    // where it would answer a max() by reading the whole length).
    const auto longest = Prepared("select max(length(Number)) from Trips");
    const auto below = Prepared("select Number from Trips where length(Number) = ? and Number >= ? and Number < ? "
                                "order by Number desc limit 1");
    if (!longest || !below) return std::nullopt;
    const auto top = FirstValue(*longest);
    if (!top) return std::nullopt;
    if (top->empty()) return 0;  // no trips
    // Lengths count characters, as the engines' length() does.
    const long prefixLength = static_cast<long>(platform::os::Utf8Characters(prefix));
    // The numbers that begin with the prefix and a digit, byte by byte: from the prefix and "0" to before the
    // prefix and ":", the character after "9".
    const std::string first = prefix + '0', end = prefix + ':';
    long highest = 0;
    for (long length = textscan::LeadingLong(*top); length > prefixLength; --length) {
        if (LargestOfDigits(length - prefixLength) <= highest) break;
        std::string before = end;
        for (;;) {
            below->BindInt(0, length);
            below->BindText(1, first);
            below->BindText(2, before);
            const auto number = FirstValue(*below);
            if (!number) return std::nullopt;
            if (number->empty()) break;
            const auto value = ValueAfter(*number, prefix);
            if (!value || *number >= before) return std::nullopt;  // not ordered byte by byte after all
            const bool counted = *value <= kLargestCounted;
            if (counted && *value > highest) highest = *value;
            // A number of digits alone: every number of its length below it reads as no more than it does.
            const std::string_view digits = std::string_view(*number).substr(prefix.size());
            if (counted && std::all_of(digits.begin(), digits.end(), textscan::IsDigit)) break;
            before = *number;
        }
    }
    return highest;
}

bool LongestReadable() {
    // SQLite compares texts byte by byte; it knows its own indexes without a question to a server.
    if (gDatabase.Dialect().Engine() == platform::sql::EngineKind::SQLite) {
        const auto index = Prepared("select count(*) from sqlite_master where type = 'index' and "
                                    "name = 'TripsNumberLength'");
        const auto answer = index ? FirstValue(*index) : std::nullopt;
        return answer && *answer == "1";
    }
    // Byte by byte an upper-case letter comes before every lower-case one, and a hyphen before a full stop.
    const auto compared =
        Prepared("select 'B' < 'a' and '-1' < '.0' and to_regclass('tripsnumberlength') is not null");
    const auto answer = compared ? FirstValue(*compared) : std::nullopt;
    return answer && (*answer == "t" || *answer == "true" || *answer == "1");
}

long Highest(const std::string& prefix) {
    if (LongestReadable()) {
        if (const auto highest = HighestOfLongest(prefix)) return *highest;
    }
    return HighestOfAll(prefix);
}

} // namespace tripnumbers
