// The product version comparison: equal, minor mismatch (asked), major mismatch and unreadable versions (stop).
#include "shell/DV_VersionCheck.h"

#include <gtest/gtest.h>

#include "shell/DV_StartupFailure.h"

namespace {

struct VersionCase {
    const char* database;
    const char* program;
    const char* outcome; // "same", "minor" or the failure text
};

TEST(DV_VersionCheck, Outcomes)
{
    const VersionCase cases[] = {
        {"16.3", "16.3", "same"},
        {"16.1", "16.3", "minor"},
        {"16.3.1", "16.3", "minor"}, // the minors ".3.1" and ".3" differ
        {"16.30", "16.3", "minor"},
        {"15.9", "16.3", "Your database is not current, contact Quorv for assistance."},
        {"6.3", "16.3", "Your database is not current, contact Quorv for assistance."},
        {"163", "16.3", "Cannot read product version"},
        {"16.3", "163", "Cannot read product version"},
        {"", "16.3", "Cannot read product version"},
        {".3", ".3", "same"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.database) + " vs " + c.program);
        std::string outcome;
        try {
            outcome = DV_CompareVersions(c.database, c.program) == DV_VersionMatch::Same ? "same" : "minor";
        } catch (const DV_StartupFailure& failure) {
            outcome = failure.what();
        }
        EXPECT_EQ(outcome, c.outcome);
    }
}

} // namespace
