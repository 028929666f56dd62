// Proposals of new trip numbers: a prefix followed by the next number after the highest one in Trips.
#pragma once

#include <functional>
#include <string>
#include <string_view>

class TripNumberGenerator {
public:
    // Finds the highest of the trip numbers (Trips.Number) that are the prefix (compared exactly, case kept)
    // followed by a digit; the leading digits after the prefix give the highest number so far ("T12A" counts as 12).
    // A number of more than eighteen digits does not count: the proposals go on after the others. Only the longest
    // numbers are read where the database allows it (tripnumbers::Highest).
    explicit TripNumberGenerator(const char* prefix = nullptr);

    // The next proposal: the prefix followed by highest + 1. A number that another user has saved since (it
    // exists in Trips now) is passed over. When saving the proposed trip still meets a duplicate key, ask for the
    // next proposal and save again.
    void Next(std::string& number);
    // The same, asking `taken` whether a number is stored already (a caller that asked already answers at once).
    void Next(std::string& number, const std::function<bool(const std::string&)>& taken);
    // The number Next proposes first, nothing taken: the prefix followed by highest + 1.
    std::string Proposal() const;

    // Takes note of a number the user typed: the leading digits of the whole text (the prefix is not removed)
    // become the highest number when they are exactly highest + 1. Returns the number read.
    long Accept(std::string_view typed);

    const std::string& Prefix() const { return prefix_; }
    long Highest() const { return highest_; }

private:
    std::string prefix_;
    long highest_ = 0;
};
