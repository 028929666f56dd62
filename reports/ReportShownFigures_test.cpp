// The figures a report window shows, generated from the main window's report selection sheet on both engines: a
// distance or an amount that stands on a half of the style's last place is shown rounded away from zero, as the
// returns and the sheet's ROUND round it, whether or not binary holds the half exactly.
#include "reports/ReportWindowFixture.h"

#include "platform/spreadsheet/Book.h"

#include <cstdlib>
#include <map>

using namespace reports::test;

namespace {

class ReportShownFiguresTest : public ReportWindowTest {
protected:
    // Every cell of the window's sheet holding a number, keyed by the number as its fifteen digits read, with the
    // text the window shows for it.
    static std::multimap<std::string, std::string> Shown(RPT_Win& window) {
        std::multimap<std::string, std::string> shown;
        const platform::ss::Book* book = window.Sheet().Handle();
        if (book == nullptr) return shown;
        const auto& workbook = book->GetWorkbook();
        for (int r = 1; r <= book->GetMaxRow(); ++r) {
            for (int c = 1; c <= book->GetMaxCol(); ++c) {
                const std::string value = workbook.GetEditText(book->CurrentSheet(), r, c);
                char* end = nullptr;
                if (value.empty() || (std::strtod(value.c_str(), &end), *end != '\0')) continue;
                shown.emplace(value, workbook.GetDisplayText(book->CurrentSheet(), r, c));
            }
        }
        return shown;
    }
};

TEST_P(ReportShownFiguresTest, TripDetailsShowHalfTenthsOfAMileRoundedUp) {
    // T1's first leg: 10.25 toll miles (a half held exactly) and 90.35 non-toll (held a hair below the half);
    // the leg's 100.6 and the trip's 350.6 have no half.
    Exec("update TripLegs set TollMiles=10.25, NonTollMiles=90.35 where TripNumber='T1' and LegSequence=1");
    Exec("update TripLegs set NonTollMiles=0.05 where TripNumber='T1' and LegSequence=3");
    gDatabase.CommitWork();
    const auto windows = GenerateForNorth("Trip Details", 2, "2026");
    ASSERT_FALSE(windows.empty());
    const auto shown = Shown(*windows.back());
    const struct {
        const char* value;
        const char* text;
    } cases[] = {{"10.25", "10.3"}, {"90.35", "90.4"}, {"100.6", "100.6"}, {"0.05", "0.1"}};
    for (const auto& c : cases) {
        const auto [first, last] = shown.equal_range(c.value);
        ASSERT_NE(first, last) << c.value;
        for (auto it = first; it != last; ++it) EXPECT_EQ(it->second, c.text) << c.value;
    }
}

DERVANE_DB_TEST_SUITE(ReportShownFiguresTest);

} // namespace
