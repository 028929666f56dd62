// Proposals of new trip numbers after a prefix, typed numbers, and numbers taken by another user meanwhile.
#include "foundation/util/TripNumberGenerator.h"

#include "testsupport/TestDatabase.h"

class TripNumberGeneratorTest : public testsupport::DbTest {
protected:
    // No database error box may come up in these tests: each would be a statement the engines refused.
    void TearDown() override {
        for (const auto& box : boxes.Shown()) {
            ADD_FAILURE() << box.title << ": " << box.text;
        }
        testsupport::DbTest::TearDown();
    }
    void Trips(std::initializer_list<const char*> numbers) {
        for (const char* number : numbers) {
            Exec(std::string("insert into Trips (Number) values ('") + number + "')");
        }
    }
};

TEST_P(TripNumberGeneratorTest, HighestAfterThePrefix) {
    Trips({"T7", "T12", "T12A", "TX3", "S99", "t50"});
    TripNumberGenerator generator("T");
    EXPECT_EQ(generator.Highest(), 12) << "T12A counts as 12; TX3, S99 and t50 do not match";
    std::string number;
    generator.Next(number);
    EXPECT_EQ(number, "T13");
    generator.Next(number);
    EXPECT_EQ(number, "T14");
}

TEST_P(TripNumberGeneratorTest, EmptyPrefixAndTypedNumbers) {
    Trips({"5", "17", "A20"});
    TripNumberGenerator generator(nullptr);
    EXPECT_EQ(generator.Highest(), 17);
    EXPECT_EQ(generator.Accept("18"), 18);
    EXPECT_EQ(generator.Highest(), 18);
    EXPECT_EQ(generator.Accept("25"), 25);
    EXPECT_EQ(generator.Highest(), 18) << "only the very next number moves it";
    std::string number;
    generator.Next(number);
    EXPECT_EQ(number, "19");

    TripNumberGenerator prefixed("T");
    EXPECT_EQ(prefixed.Accept("T1"), 0) << "the prefix is not removed: a typed T1 reads as 0";
    EXPECT_EQ(prefixed.Highest(), 0);
}

TEST_P(TripNumberGeneratorTest, NumbersTooLargeToCountOnFromAreLeftOut) {
    // A trip number holds 20 characters: more digits than a long holds, and numbers at the end of its range.
    Trips({"41", "99999999999999999999", "T9223372036854775807", "T999999999999999999", "T1000000000000000000"});
    TripNumberGenerator plain(nullptr);
    EXPECT_EQ(plain.Highest(), 41);
    std::string number;
    plain.Next(number);
    EXPECT_EQ(number, "42");
    EXPECT_EQ(plain.Accept("9223372036854775807"), 9223372036854775807L);
    EXPECT_EQ(plain.Highest(), 42);

    TripNumberGenerator prefixed("T");
    EXPECT_EQ(prefixed.Highest(), 999999999999999999L) << "eighteen nines count; a nineteenth digit does not";
    prefixed.Next(number);
    EXPECT_EQ(number, "T1000000000000000001") << "T1000000000000000000 is taken";
    EXPECT_EQ(prefixed.Accept("1000000000000000002"), 1000000000000000002L);
    EXPECT_EQ(prefixed.Proposal(), "T1000000000000000002") << "a typed number past the largest moves nothing";
}

TEST_P(TripNumberGeneratorTest, PrefixWithPatternCharacters) {
    Trips({"A_1", "AB2", "A%7", "A_9X"});
    EXPECT_EQ(TripNumberGenerator("A_").Highest(), 9) << "'_' is no wildcard: AB2 does not count";
    EXPECT_EQ(TripNumberGenerator("A%").Highest(), 7);
    EXPECT_EQ(TripNumberGenerator("Z").Highest(), 0);
}

TEST_P(TripNumberGeneratorTest, OnlyNumbersThatBeginWithThePrefixCount) {
    // Neighbours of the prefix on either side in byte order, other cases, and the prefix alone.
    Trips({"FP-9", "FP-10", "FP-3X", "FP-", "FP,70", "FP.80", "fp-99", "Fp-98", "FQ-1", "FP", "F-90", "FP-~"});
    EXPECT_EQ(TripNumberGenerator("FP-").Highest(), 10);
    Trips({"FP~~5", "FP~6", "FP~~"});
    EXPECT_EQ(TripNumberGenerator("FP~").Highest(), 6) << "a prefix ending in the last plain character";
    EXPECT_EQ(TripNumberGenerator("FP~~").Highest(), 5);
}

TEST_P(TripNumberGeneratorTest, NumberTakenByAnotherUserIsPassedOver) {
    Trips({"T1", "T2"});
    TripNumberGenerator generator("T");
    Trips({"T3", "T4"}); // saved by someone else after the scan
    std::string number;
    generator.Next(number);
    EXPECT_EQ(number, "T5");
    EXPECT_TRUE(boxes.Shown().empty());
}

DERVANE_DB_TEST_SUITE(TripNumberGeneratorTest);
