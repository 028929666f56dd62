// Every report under every option its selection pages offer, on one awkward quarter, on SQLite and PostgreSQL:
// the engines give the same text file and the same rows on screen, nothing fails, and each option does what it
// says (see ReportOptionsMatrix.h for the cases).
#include "reports/ReportOptionsMatrix.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace reports::test;
using testsupport::Engine;

namespace {

using Outcomes_t = std::map<std::pair<std::string, std::string>, ReportOutcome>;

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A shown figure as a number: "1,234.5", "$3.00", "(10.93)", "." (zero), "= 300", "79.251 "; false for a text.
bool Figure(const std::string& cell, double& value, int* decimals = nullptr) {
    std::string t = Trim(cell);
    if (t.rfind("= ", 0) == 0)
        t = Trim(t.substr(2));
    bool negative = false;
    if (t.size() > 2 && t.front() == '(' && t.back() == ')') {
        negative = true;
        t = t.substr(1, t.size() - 2);
    }
    if (!t.empty() && t.front() == '$')
        t = t.substr(1);
    if (t == ".") {
        value = 0;
        if (decimals != nullptr)
            *decimals = 0;
        return true;
    }
    std::string digits;
    for (char c : t) {
        if (c != ',')
            digits += c;
    }
    if (digits.empty() || digits.find_first_not_of("0123456789.-") != std::string::npos)
        return false;
    if (std::count(digits.begin(), digits.end(), '.') > 1 || digits == "-" || digits == ".")
        return false;
    char* end = nullptr;
    value = std::strtod(digits.c_str(), &end);
    if (end == nullptr || *end != '\0')
        return false;
    if (negative)
        value = -value;
    if (decimals != nullptr) {
        const auto point = digits.find('.');
        *decimals = point == std::string::npos ? 0 : static_cast<int>(digits.size() - point - 1);
    }
    return true;
}

bool IsTotal(const std::vector<std::string>& row) {
    if (row.empty())
        return false;
    const std::string first = Trim(row[0]);
    return first.rfind("Total", 0) == 0 || first.rfind("UNIT TOTAL", 0) == 0 || first == "Grand Total";
}

// The column whose last heading reads one of `names` (and whose first heading reads `over`, when given).
int Column(const ReportOutcome& o, std::initializer_list<const char*> names, const char* over = nullptr) {
    if (o.headings.empty())
        return -1;
    const auto& last = o.headings.back();
    for (std::size_t i = 0; i < last.size(); ++i) {
        for (const char* name : names) {
            if (Trim(last[i]) != name)
                continue;
            if (over != nullptr &&
                (o.headings.size() < 2 || i >= o.headings.front().size() || Trim(o.headings.front()[i]) != over)) {
                continue;
            }
            return static_cast<int>(i);
        }
    }
    return -1;
}
int UnitColumn(const ReportOutcome& o) {
    return Column(o, {"Unit ID", "Truck"});
}
int TripColumn(const ReportOutcome& o) {
    const int number = Column(o, {"Number"}, "Trip");
    return number >= 0 ? number : Column(o, {"ID"}, "Trip");
}
int JurisdictionColumn(const ReportOutcome& o) {
    return Column(o, {"Jurisdiction", "State"});
}

// The rows with the section they stand in ("Jurisdiction: OH", "State: NL", "Owner: ..."), one text each.
std::vector<std::string> RowsInSections(const ReportOutcome& o, bool withTotals) {
    std::vector<std::string> rows;
    std::string section;
    for (const auto& row : o.rows) {
        std::string text;
        for (const auto& cell : row)
            text += cell + "\t";
        const std::string first = row.empty() ? std::string() : Trim(row[0]);
        if (first.rfind("Jurisdiction:", 0) == 0 || first.rfind("State:", 0) == 0 || first.rfind("Owner:", 0) == 0) {
            section = text;
        }
        if (!withTotals && IsTotal(row))
            continue;
        rows.push_back(section + "|" + text);
    }
    return rows;
}

std::vector<std::string> Sorted(std::vector<std::string> rows) {
    std::sort(rows.begin(), rows.end());
    return rows;
}

bool HasData(const ReportOutcome& o) {
    for (const auto& row : o.rows) {
        const std::string first = row.empty() ? std::string() : Trim(row[0]);
        if (first == "No Data" || first == "No data" || first.empty())
            continue;
        return true;
    }
    return false;
}

const ReportOutcome* Find(const Outcomes_t& outcomes, const std::string& code, const std::string& name) {
    auto found = outcomes.find({code, name});
    return found == outcomes.end() ? nullptr : &found->second;
}

// The shown figure b is a converted by `factor` (or by its inverse, for figures per distance or volume) within
// what the rounding of both shown figures allows (the program's gallon is 3.7854118 litres, a hair off the exact
// 3.785411784: a relative 1e-7) and `looseness`.
bool Converted(const std::string& a, const std::string& b, double factor, double looseness = 0) {
    double x = 0, y = 0;
    int da = 0, db = 0;
    if (!Figure(a, x, &da) || !Figure(b, y, &db)) {
        // A label of the unit: "Total Miles" reads "Total KMs", "MPG" "KPG" or "MPL".
        std::string relabelled = a;
        for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
                 {"Miles", "KMs"}, {"MPG", "KPG"}, {"MPG", "MPL"}, {"Gallons", "Liters"}}) {
            if (a.find(from) != std::string::npos && b.find(to) != std::string::npos) {
                relabelled = a.substr(0, a.find(from)) + to + a.substr(a.find(from) + from.size());
            }
        }
        return relabelled == b;
    }
    if (x == y && x == 0)
        return true;
    for (double f : {factor, 1 / factor, 1.0}) {
        const double slack =
            0.5 * std::pow(10.0, -db) + 0.5 * std::pow(10.0, -da) * f + 1e-7 * std::fabs(y) + looseness;
        if (std::fabs(y - x * f) <= slack)
            return true;
    }
    return false;
}

const std::set<std::string> kNorthUnits{"U1", "U2", "U3", "U4", "U6", "U7"};

const Outcomes_t& OnSQLite() {
    std::string problem;
    const auto& outcomes = Outcomes(Engine::SQLite, &problem);
    EXPECT_EQ(problem, "");
    return outcomes;
}

// The same report under the same options reads alike on both engines, byte for byte: the text file, the lines the
// window's sheet shows, the rows, the message boxes and whether the report is shown at all.
TEST(ReportOptionsMatrix, BothEnginesGiveTheSameReports) {
    if (std::getenv("DERVANE_PG_PORT") == nullptr)
        GTEST_SKIP() << "no PostgreSQL test cluster";
    const auto& sqlite = OnSQLite();
    std::string problem;
    const auto& postgres = Outcomes(Engine::PostgreSQL, &problem);
    ASSERT_EQ(problem, "");
    ASSERT_EQ(sqlite.size(), postgres.size());
    for (const auto& [key, s] : sqlite) {
        const ReportOutcome* p = Find(postgres, key.first, key.second);
        ASSERT_NE(p, nullptr) << key.first << " " << key.second;
        const std::string what = key.first + " / " + key.second;
        EXPECT_EQ(s.success, p->success) << what;
        EXPECT_EQ(s.boxes, p->boxes) << what;
        EXPECT_EQ(s.text, p->text) << what;
        EXPECT_EQ(s.shown, p->shown) << what;
    }
}

// No option makes a report fail: no database or error box, a report shown wherever its data exist (the conflict
// reports say when there is no conflict), and every report has rows over the two quarters and without dates, but
// the Prince Edward Island report (no rates shipped), the bulk fuel report (no bulk purchase) and the archive
// history (no archive).
TEST(ReportOptionsMatrix, NoOptionMakesAReportFail) {
    const std::set<std::string> withoutData{"PEI", "BFU", "ARC"};
    for (const auto& [key, o] : OnSQLite()) {
        const std::string what = key.first + " / " + key.second;
        for (const auto& box : o.boxes) {
            EXPECT_EQ(box.find("Error"), std::string::npos) << what << ": " << box;
            EXPECT_EQ(box.find("cancelled"), std::string::npos) << what << ": " << box;
        }
        if (key.first == "TCN" || key.first == "FCN") {
            EXPECT_TRUE(o.success || (o.boxes.size() == 1 && o.boxes[0].find("conflicts found") != std::string::npos))
                << what;
        } else {
            EXPECT_TRUE(o.success) << what;
        }
        for (const auto& row : o.rows) {
            EXPECT_FALSE(!row.empty() && row[0] == "The user cancelled report generation") << what;
        }
        if ((key.second == "Q2+Q3" || key.second == "no dates") && !withoutData.count(key.first)) {
            EXPECT_TRUE(HasData(o)) << what;
        }
    }
}

// A sort option changes the order of the rows only, and orders them as it says: by the day of the date column, the
// unit, the trip or the jurisdiction, within each section of the report.
TEST(ReportOptionsMatrix, ASortReordersTheRowsAsItSays) {
    const auto& outcomes = OnSQLite();
    for (const auto& [key, o] : outcomes) {
        if (key.second.rfind("sort ", 0) != 0)
            continue;
        const std::string what = key.first + " / " + key.second;
        const std::string sort = key.second.substr(5, 3);
        const std::string rest = key.second.substr(8); // "", "+km", "+page break"
        const ReportOutcome* reference = Find(outcomes, key.first, rest.empty() ? "base" : rest.substr(1));
        ASSERT_NE(reference, nullptr) << what;
        EXPECT_EQ(Sorted(RowsInSections(o, true)), Sorted(RowsInSections(*reference, true))) << what;

        int column = -1;
        if (sort == "UNT")
            column = UnitColumn(o);
        if (sort == "TRP")
            column = TripColumn(o);
        if (sort == "JUR")
            column = JurisdictionColumn(o);
        if (sort == "DTE")
            column = Column(o, {"Date", "Start date", "Enter Date", "Assignment Date"});
        if (column < 0)
            continue; // the sort is the report's sections (per jurisdiction, per unit)
        std::string previous;
        for (const auto& row : o.rows) {
            const std::string value =
                static_cast<std::size_t>(column) < row.size() ? Trim(row[column]).substr(0, 10) : std::string();
            // Jurisdictions by name come before the codes no jurisdiction has ("Unknown"), as the summaries list
            // them.
            if (value == "Unknown")
                continue;
            if (value.empty() || IsTotal(row) || row[0].find(':') != std::string::npos ||
                Trim(row[0]).rfind("Entire company", 0) == 0) {
                previous.clear(); // a new section or a row of the group above
                continue;
            }
            EXPECT_LE(previous, value) << what << ": " << row[0] << " " << value;
            previous = value;
        }
    }
}

// A restriction keeps to its rows: in the list reports every row of a restricted report is a row of the
// unrestricted one, and every unit, trip and jurisdiction shown is one of those chosen.
TEST(ReportOptionsMatrix, ARestrictionKeepsToTheRowsChosen) {
    const auto& outcomes = OnSQLite();
    // Reports whose rows stand for single records or units, the same whatever else is listed; TDT's rows carry
    // the trip's running total and TCN's the next trip, which a restriction to trips or to one jurisdiction
    // changes; the jurisdiction summaries are checked by their figures.
    const std::set<std::string> lists{"TSM", "FDT", "EQP", "EQI", "TPM", "UHY", "TRO",
                                      "FPS", "BFU", "JTR", "JTL", "TRA", "WDT"};
    for (const auto& [key, o] : outcomes) {
        const std::string& option = key.second;
        const bool cote = option.rfind("fleet C", 0) == 0;
        if (option != "fleet" && option != "units" && option != "units+fleet" && option != "trips" &&
            option != "jurisdictions" && option != "trailers" && !cote) {
            continue;
        }
        const std::string what = key.first + " / " + option;
        const ReportOutcome* base = Find(outcomes, key.first, "base");
        ASSERT_NE(base, nullptr);
        if (lists.count(key.first) || (key.first == "TCN" && option != "trips") ||
            (key.first == "TDT" && option != "trips" && option != "jurisdictions")) {
            const auto all = Sorted(RowsInSections(*base, false));
            for (const auto& row : RowsInSections(o, false)) {
                // A weight-distance section of a jurisdiction without weight-distance tax says so ("N/A").
                if (key.first == "WDT" && row.find("N/A") != std::string::npos)
                    continue;
                if (row.find("No Data") != std::string::npos || row.find("No data") != std::string::npos)
                    continue;
                EXPECT_TRUE(std::binary_search(all.begin(), all.end(), row)) << what << ": " << row;
            }
        }
        if (key.first == "TXD" || key.first == "JSM") {
            std::map<std::string, std::vector<std::string>> unrestricted;
            for (const auto& row : base->rows) {
                if (!row.empty())
                    unrestricted[row[0]] = row;
            }
            for (const auto& row : o.rows) {
                if (row.empty())
                    continue;
                const auto& all = unrestricted[row[0]];
                for (std::size_t c = 2; c < row.size(); ++c) {
                    double a = 0, b = 0;
                    if (Figure(row[c], a) && c < all.size() && Figure(all[c], b)) {
                        EXPECT_LE(a, b + 1e-9) << what << ": " << row[0] << " column " << c;
                    } else {
                        EXPECT_TRUE(c < all.size() && row[c] == all[c]) << what << ": " << row[0] << " column " << c;
                    }
                }
            }
        }
        const int unit = UnitColumn(o), trip = TripColumn(o), jurisdiction = JurisdictionColumn(o);
        std::string section;
        for (const auto& row : o.rows) {
            if (row.empty() || IsTotal(row) || !HasData(ReportOutcome{.rows = {row}}))
                continue;
            // The IRP report's unit details list every jurisdiction a unit drove in, whatever the restriction.
            if (key.first == "IRP" && Trim(row[0]).rfind("Unit:", 0) == 0)
                break;
            if (Trim(row[0]).rfind("Jurisdiction:", 0) == 0 || Trim(row[0]).rfind("State:", 0) == 0) {
                section = Trim(row[0].substr(row[0].find(':') + 1)).substr(0, 2);
            }
            if (row[0].find(':') != std::string::npos)
                continue; // a section's heading
            auto cell = [&](int column) {
                return column >= 0 && static_cast<std::size_t>(column) < row.size() ? Trim(row[column]) : std::string();
            };
            const std::string u = cell(unit), t = cell(trip), j = cell(jurisdiction);
            if (option == "units" || option == "units+fleet") {
                if (!u.empty()) {
                    EXPECT_TRUE(u == "U1" || u == "O'NEIL") << what << ": unit " << u;
                }
            }
            // The odometer report reads the unit list alone: its fleet option restricts nothing.
            if (option == "fleet" && !u.empty() && key.first != "UHY" && key.first != "TRO") {
                EXPECT_TRUE(kNorthUnits.count(u)) << what << ": unit " << u;
            }
            if (cote && !u.empty() && key.first != "UHY" && key.first != "TRO") {
                EXPECT_EQ(u, "O'NEIL") << what;
            }
            if (option == "trips" && !t.empty() && t.find(' ') == std::string::npos) {
                EXPECT_TRUE(t == "T1" || t == "T3" || t == "K1" || t == "C1") << what << ": trip " << t;
            }
            if (option == "jurisdictions") {
                if (!j.empty() && j.size() <= 3) {
                    EXPECT_EQ(j, "OH") << what;
                }
                if (!section.empty()) {
                    EXPECT_EQ(section, "OH") << what;
                }
            }
        }
    }
}

// Kilometres are miles converted (1.609344 km a mile) and litres gallons converted (3.785411784 litres a gallon),
// row by row and figure by figure as the report shows them, and nothing else changes.
TEST(ReportOptionsMatrix, KilometresAndLitresAreMilesAndGallonsConverted) {
    const auto& outcomes = OnSQLite();
    struct Pair {
        const char* converted;
        const char* reference;
        double factor;
    };
    for (const auto& [key, o] : outcomes) {
        for (const Pair& p :
             {Pair{"km", "base", 1.609344}, Pair{"km+CDN", "CDN", 1.609344}, Pair{"litres", "base", 3.785411784}}) {
            if (key.second != p.converted)
                continue;
            // The owner-operator reports round distances (to whole or tenth miles or kilometres) and fuel (to whole
            // gallons or litres) after converting, and take their averages from those: a kilometre figure within
            // a rounding of the miles converted, and their litres no conversion of their rounded gallons.
            const bool owner = key.first == "OOR" || key.first == "OVU";
            if (owner && p.factor != 1.609344)
                continue;
            const double looseness = owner ? 0.5 * p.factor : 0;
            const std::string what = key.first + " / " + key.second;
            const ReportOutcome* reference = Find(outcomes, key.first, p.reference);
            ASSERT_NE(reference, nullptr) << what;
            ASSERT_EQ(o.rows.size(), reference->rows.size()) << what;
            for (std::size_t i = 0; i < o.rows.size(); ++i) {
                ASSERT_EQ(o.rows[i].size(), reference->rows[i].size()) << what << " row " << i;
                for (std::size_t c = 0; c < o.rows[i].size(); ++c) {
                    EXPECT_TRUE(Converted(reference->rows[i][c], o.rows[i][c], p.factor, looseness))
                        << what << " row " << i << " column " << c << ": " << reference->rows[i][c] << " -> "
                        << o.rows[i][c];
                }
            }
        }
    }
}

// A period of two quarters lists what the two quarters list: the same rows in the list reports that place a row by
// its trip's start, and the sums of the quarters in the jurisdiction summaries.
TEST(ReportOptionsMatrix, TwoQuartersAreTheirQuartersTogether) {
    const auto& outcomes = OnSQLite();
    for (const char* code : {"TDT", "FDT", "TSM", "TPM", "UHY"}) {
        const ReportOutcome* both = Find(outcomes, code, "Q2+Q3");
        const ReportOutcome* second = Find(outcomes, code, "base");
        const ReportOutcome* third = Find(outcomes, code, "Q3");
        ASSERT_TRUE(both && second && third) << code;
        // Fuel details convert a purchase in Canadian dollars at the rate of the period's last quarter: its cost
        // and price are left out here.
        auto rows = [code](ReportOutcome o) {
            if (std::string(code) == "FDT") {
                for (auto& row : o.rows) {
                    for (std::size_t c = 8; c < 10 && c < row.size(); ++c)
                        row[c].clear();
                }
            }
            std::vector<std::string> kept;
            for (const auto& row : RowsInSections(o, false)) {
                // Rows of data only: a section's heading stands once for both quarters.
                if (row.find("No Data") == std::string::npos && row.find("No data") == std::string::npos &&
                    row.find_first_of("0123456789") != std::string::npos) {
                    kept.push_back(row);
                }
            }
            return kept;
        };
        auto together = rows(*second);
        const auto more = rows(*third);
        together.insert(together.end(), more.begin(), more.end());
        together = Sorted(together);
        const auto all = Sorted(rows(*both));
        std::vector<std::string> missing, extra;
        std::set_difference(together.begin(), together.end(), all.begin(), all.end(), std::back_inserter(missing));
        std::set_difference(all.begin(), all.end(), together.begin(), together.end(), std::back_inserter(extra));
        EXPECT_TRUE(missing.empty() && extra.empty()) << code << ": missing " << ::testing::PrintToString(missing)
                                                      << " extra " << ::testing::PrintToString(extra);
    }
    for (const char* code : {"TXD", "JSM"}) {
        const ReportOutcome* both = Find(outcomes, code, "Q2+Q3");
        const ReportOutcome* second = Find(outcomes, code, "base");
        const ReportOutcome* third = Find(outcomes, code, "Q3");
        ASSERT_TRUE(both && second && third) << code;
        // Jurisdictions of no row are listed only where the period has rows in them (XX, ZZ).
        auto byCode = [](const ReportOutcome& o) {
            std::map<std::string, std::vector<double>> lines;
            for (const auto& row : o.rows) {
                for (std::size_t c = 2; c < row.size(); ++c) {
                    double value = 0;
                    if (Figure(row[c], value)) {
                        lines[row[0]].resize(row.size());
                        lines[row[0]][c] = value;
                    }
                }
            }
            return lines;
        };
        auto quarters = byCode(*second);
        for (const auto& [key, values] : byCode(*third)) {
            auto& sum = quarters[key];
            sum.resize(std::max(sum.size(), values.size()));
            for (std::size_t c = 0; c < values.size(); ++c)
                sum[c] += values[c];
        }
        for (const auto& [key, values] : byCode(*both)) {
            auto sum = quarters[key];
            sum.resize(values.size());
            for (std::size_t c = 0; c < values.size(); ++c) {
                EXPECT_NEAR(values[c], sum[c], 1e-6) << code << ": " << key << " column " << c;
            }
        }
    }
}

// A total line is the sum of the lines above it (of its section): the distance and fuel columns of the list and
// summary reports.
TEST(ReportOptionsMatrix, TotalsAreTheSumsOfTheirRows) {
    for (const auto& [key, o] : OnSQLite()) {
        if (key.first == "OOR" || key.first == "OVU" || key.first == "WDT" || key.first == "IRP")
            continue;
        const std::string what = key.first + " / " + key.second;
        std::vector<double> sums;
        std::vector<int> decimals;
        for (const auto& row : o.rows) {
            if (!row.empty() && (row[0].find(':') != std::string::npos)) {
                sums.clear();
                decimals.clear();
                continue;
            }
            if (IsTotal(row)) {
                for (std::size_t c = 1; c < row.size() && c < sums.size(); ++c) {
                    std::string heading;
                    for (const auto& line : o.headings) {
                        if (c < line.size())
                            heading += Trim(line[c]) + " ";
                    }
                    // Figures per distance or volume and running totals are not summed.
                    if (heading.find('/') != std::string::npos || heading.find("MPG") != std::string::npos ||
                        heading.find("KPG") != std::string::npos || heading.find("MPL") != std::string::npos ||
                        heading.find("Cumulative") != std::string::npos || decimals[c] < 0) {
                        continue;
                    }
                    double total = 0;
                    int d = 0;
                    if (!Figure(row[c], total, &d))
                        continue;
                    const double slack = 0.5 * std::pow(10.0, -d) * (1 + sums.size()) + 0.5 * std::pow(10.0, -d);
                    EXPECT_NEAR(total, sums[c], std::max(slack, 0.011))
                        << what << " column " << c << " (" << heading << ")";
                }
                sums.clear();
                decimals.clear();
                continue;
            }
            if (sums.size() < row.size()) {
                sums.resize(row.size(), 0);
                decimals.resize(row.size(), 0);
            }
            for (std::size_t c = 1; c < row.size(); ++c) {
                double value = 0;
                if (Figure(row[c], value))
                    sums[c] += value;
                else if (!Trim(row[c]).empty())
                    decimals[c] = -1; // a text column
            }
        }
    }
}

// The owner-operator report without unit details is the detailed report without its jurisdiction lines: the unit,
// owner and grand totals the same, row for row.
TEST(ReportOptionsMatrix, TheOwnerOperatorSummaryIsTheDetailWithoutItsLines) {
    const auto& outcomes = OnSQLite();
    for (const auto& [summary, detail] : std::vector<std::pair<std::string, std::string>>{
             {"summary", "base"}, {"summary+km", "km"}, {"summary+page break", "page break"}}) {
        const ReportOutcome* s = Find(outcomes, "OOR", summary);
        const ReportOutcome* d = Find(outcomes, "OOR", detail);
        ASSERT_TRUE(s && d) << summary;
        std::vector<std::vector<std::string>> kept;
        int lines = 0;
        for (const auto& row : d->rows) {
            const std::string first = row.empty() ? std::string() : Trim(row[0]);
            const bool line =
                !first.empty() && first.find(':') == std::string::npos && first.find("TOTAL") == std::string::npos;
            if (line) {
                ++lines;
            } else {
                kept.push_back(row);
            }
        }
        EXPECT_GT(lines, 5) << detail;
        EXPECT_EQ(s->rows, kept) << summary;
    }
}

// The late data report's three sections chosen one at a time are the report with all three, section by section.
TEST(ReportOptionsMatrix, TheLateDataSectionsMakeTheWholeReport) {
    const auto& outcomes = OnSQLite();
    const ReportOutcome* all = Find(outcomes, "LAT", "base");
    ASSERT_NE(all, nullptr);
    std::vector<std::vector<std::string>> together;
    for (const char* section : {"section 1", "section 2", "section 3"}) {
        const ReportOutcome* one = Find(outcomes, "LAT", section);
        ASSERT_NE(one, nullptr) << section;
        together.insert(together.end(), one->rows.begin(), one->rows.end());
    }
    EXPECT_EQ(all->rows, together);
}

} // namespace
