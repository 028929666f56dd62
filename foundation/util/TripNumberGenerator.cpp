#include "foundation/util/TripNumberGenerator.h"

#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Query.h"
#include "foundation/util/DbLookups.h"
#include "foundation/util/TextScan.h"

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

// The largest number counted on from. A trip number may hold 20 characters, more digits than a long holds: a
// number beyond this one (eighteen nines) is left out of the highest, so that counting on from the highest can never
// run past the largest long, and the proposals go on after the trips numbered as usual.
constexpr long kLargestCounted = 999'999'999'999'999'999L;

} // namespace

TripNumberGenerator::TripNumberGenerator(const char* prefix) : prefix_(prefix ? prefix : "") {
    std::string where = "Number LIKE " + DBQuote(PrefixPattern(prefix_)) + " ESCAPE '!'";
    // SQLite's LIKE ignores case, so it reads every trip number; the texts that begin with the prefix, compared
    // as SQLite compares them (byte by byte), lie between the prefix and the prefix with its last byte raised,
    // one step into the key.
    if (!prefix_.empty() && static_cast<unsigned char>(prefix_.back()) < 0x7F &&
        gDatabase.Dialect().Engine() == platform::sql::EngineKind::SQLite) {
        std::string after = prefix_;
        ++after.back();
        where += " AND Number >= " + DBQuote(prefix_) + " AND Number < " + DBQuote(after);
    }
    DB_Query query("Trips", "Number", where.c_str());
    if (!query.RunSelect()) {
        return;
    }
    std::string number;
    while (query.FetchNext()) {
        query.GetString("Number", number);
        // LIKE ignores case on one engine: the prefix is compared here, exactly.
        if (number.size() <= prefix_.size() || number.compare(0, prefix_.size(), prefix_) != 0 ||
            !textscan::IsDigit(number[prefix_.size()])) {
            continue;
        }
        const long value = textscan::LeadingLong(std::string_view(number).substr(prefix_.size()));
        if (value > highest_ && value <= kLargestCounted) {
            highest_ = value;
        }
    }
}

void TripNumberGenerator::Next(std::string& number) {
    Next(number, [](const std::string& proposal) { return TripNumberExists(proposal); });
}

void TripNumberGenerator::Next(std::string& number, const std::function<bool(const std::string&)>& taken) {
    do {
        number = Proposal();
        ++highest_;
    } while (taken(number));
}

std::string TripNumberGenerator::Proposal() const {
    return prefix_ + std::to_string(static_cast<unsigned long>(highest_ + 1));
}

long TripNumberGenerator::Accept(std::string_view typed) {
    const long value = textscan::LeadingLong(typed);
    if (value == highest_ + 1 && value <= kLargestCounted) {
        highest_ = value;
    }
    return value;
}
