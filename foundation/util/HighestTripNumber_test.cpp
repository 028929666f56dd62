// The highest trip number after a prefix, read from every number and from the longest ones alone: the two readings
// agree with each other and with the generator on numbers of different lengths, prefixes that begin other
// prefixes, tails that are not digits, leading zeros and numbers too long to count.
#include "foundation/util/HighestTripNumber.h"

#include <vector>

#include "foundation/util/TripNumberGenerator.h"
#include "testsupport/TestDatabase.h"

namespace {

class HighestTripNumberTest : public testsupport::DbTest {
protected:
    void TearDown() override {
        for (const auto& box : boxes.Shown()) ADD_FAILURE() << box.title << ": " << box.text;
        testsupport::DbTest::TearDown();
    }
};

struct Case {
    const char* prefix;
    std::vector<const char*> numbers;
    long highest;
    const char* why;
};

TEST_P(HighestTripNumberTest, BothReadingsFindTheSameHighest) {
    const Case cases[] = {
        {"", {}, 0, "no trips"},
        {"", {"9", "10", "99", "100", "0099"}, 100, "the longest number, 0099, is not the highest"},
        {"T", {"T7AAAA", "T500", "T12", "TX9999", "T"}, 500, "a longer number whose tail is not digits"},
        {"T", {"T99ZZ", "T123B", "T12A", "T9"}, 123, "tails that sort above a higher number of their length"},
        {"T", {"T1000T", "TT2000", "Tail77", "T1"}, 1000, "a prefix that begins another prefix"},
        {"TT", {"T1000T", "TT2000", "Tail77", "T1"}, 2000, "the longer prefix"},
        {"", {"A20", "B99", "5"}, 5, "numbers that begin with letters sort above the digits"},
        {"", {"1234567890123456789", "0000000000000000042", "77"}, 77,
         "nineteen digits: too large to count, or 42 with its zeros"},
        {"T", {"T1234567890123456789", "T999999999999999999", "T5"}, 999999999999999999L,
         "eighteen nines count below a number that does not"},
        {"\xC3\x89", {"\xC3\x89" "9", "\xC3\x89" "X123", "E99"}, 9, "a prefix of two bytes and one character"},
    };
    const bool byLength = tripnumbers::LongestReadable();
    if (!IsPostgres()) {
        EXPECT_TRUE(byLength) << "SQLite orders texts byte by byte, and a new database has the index";
    }
    for (const Case& c : cases) {
        Exec("delete from Trips");
        for (const char* number : c.numbers) Exec(std::string("insert into Trips (Number) values ('") + number + "')");
        SCOPED_TRACE(std::string("prefix '") + c.prefix + "': " + c.why);
        EXPECT_EQ(tripnumbers::HighestOfAll(c.prefix), c.highest);
        if (byLength) {
            EXPECT_EQ(tripnumbers::HighestOfLongest(c.prefix), c.highest);
        }
        EXPECT_EQ(TripNumberGenerator(c.prefix).Highest(), c.highest);
    }
}

TEST_P(HighestTripNumberTest, WithoutTheIndexEveryNumberIsRead) {
    // A database made before the index of the numbers by length: reading by length would pass over the whole table
    // once a length.
    for (const char* number : {"T7AAAA", "T500", "T12"}) {
        Exec(std::string("insert into Trips (Number) values ('") + number + "')");
    }
    Exec("drop index TripsNumberLength");
    EXPECT_FALSE(tripnumbers::LongestReadable());
    EXPECT_EQ(TripNumberGenerator("T").Highest(), 500);
}

} // namespace

DERVANE_DB_TEST_SUITE(HighestTripNumberTest);
