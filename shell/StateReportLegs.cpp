#include "shell/StateReportLegs.h"

#include <array>
#include <sstream>
#include <string_view>

#include "foundation/util/NumberText.h"

namespace {

bool EndsJurisdictions(const std::string& code)
{
    static constexpr std::array<std::string_view, 7> kEndWords{"TOT", "Total", "TOTAL", "US", "CAN", "CANADA", "MEX"};
    for (const auto word : kEndWords) {
        if (code == word) {
            return true;
        }
    }
    return false;
}

} // namespace

std::vector<StateReportLeg> ReadStateReportLegs(int firstLine, int lineCount,
                                                const std::function<std::string(int)>& line, double startOdometer)
{
    std::vector<StateReportLeg> legs;
    double odometer = startOdometer;
    for (int number = firstLine; number < lineCount; ++number) {
        const std::string text = line(number);
        if (text.empty()) {
            continue;
        }
        std::istringstream fields(text);
        std::string code, total, toll, nonToll;
        fields >> code >> total >> toll >> nonToll;
        if (EndsJurisdictions(code)) {
            break;
        }
        if (ParseDecimal(total) == 0) {
            continue;
        }
        StateReportLeg leg;
        leg.sequence = static_cast<short>(legs.size() + 1);
        leg.jurisdiction = code;
        leg.tollMiles = ParseDecimal(toll);
        leg.nonTollMiles = ParseDecimal(nonToll);
        // Massachusetts' toll miles are not taxable: they make a leg of their own, the rest follows as another.
        bool split = false;
        if (code == "MA" && leg.tollMiles > 0) {
            leg.taxable = "N";
            split = leg.nonTollMiles > 0;
        }
        StateReportLeg rest = leg;
        if (split) {
            leg.nonTollMiles = 0;
            rest.sequence = static_cast<short>(leg.sequence + 1);
            rest.tollMiles = 0;
            rest.taxable = "Y";
        }
        odometer += leg.tollMiles + leg.nonTollMiles;
        leg.exitOdometer = odometer;
        legs.push_back(leg);
        if (split) {
            odometer += rest.nonTollMiles;
            rest.exitOdometer = odometer;
            legs.push_back(rest);
        }
    }
    return legs;
}
