#include "foundation/util/JurisdictionCodes.h"

#include <gtest/gtest.h>

TEST(JurisdictionCodes, OldCodesReadAsTodays) {
    struct Case {
        const char* code;
        const char* current;
        const char* old;
        const char* other;
    } cases[] = {
        {"PQ", "QC", "", "QC"}, {"QC", "QC", "PQ", "PQ"}, {"NF", "NL", "", "NL"},
        {"NL", "NL", "NF", "NF"}, {"ON", "ON", "", ""},   {"", "", "", ""},
        {"pq", "pq", "", ""},  // codes are stored upper-case; a lower-case one is no code of either province
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(CurrentJurisdictionCode(c.code), c.current);
        EXPECT_EQ(OldJurisdictionCode(c.code), c.old);
        EXPECT_EQ(OtherJurisdictionCode(c.code), c.other);
        EXPECT_EQ(IsOldJurisdictionCode(c.code), std::string_view(c.current) != c.code);
    }
    EXPECT_TRUE(SameJurisdictionCode("PQ", "QC"));
    EXPECT_TRUE(SameJurisdictionCode("NL", "NF"));
    EXPECT_TRUE(SameJurisdictionCode("ON", "ON"));
    EXPECT_FALSE(SameJurisdictionCode("PQ", "NF"));
    EXPECT_FALSE(SameJurisdictionCode("QC", "ON"));
    EXPECT_EQ(CurrentJurisdictionCodeSql("TripLegs.Jurisdiction"),
              "CASE TripLegs.Jurisdiction WHEN 'PQ' THEN 'QC' WHEN 'NF' THEN 'NL' ELSE TripLegs.Jurisdiction END");
}
