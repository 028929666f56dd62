#include "foundation/util/TripNumberGenerator.h"

#include "foundation/util/DbLookups.h"
#include "foundation/util/HighestTripNumber.h"
#include "foundation/util/TextScan.h"

TripNumberGenerator::TripNumberGenerator(const char* prefix)
    : prefix_(prefix ? prefix : ""), highest_(tripnumbers::Highest(prefix_)) {}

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
    if (value == highest_ + 1 && value <= tripnumbers::kLargestCounted) {
        highest_ = value;
    }
    return value;
}
