// quorv_trip: the reports of a run trip, its segments and its leg objects (TM_GetTrip, GP_Trip, GP_Leg).
#include "platform/routing/maker/MakerCore.h"
#include "platform/routing/maker/TripInternal.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace quorv {
namespace {

// A result longer than 511 characters is cut to fit the buffer. Row joins its cells itself, so
// that limit holds for each cell and not for a whole report line. The format attribute lets the
// compiler check the arguments against the format text.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    // It has to be alive when vsnprintf runs, so it stands before that call although nothing reads
    // it by name.
    const CNumbers numbers;  // distances, hours and money with a decimal point: the report's readers take no other
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// Takes an amount in cents: 1250 becomes "$12.50".
std::string Money(double cents) {
    return Format("$%.2f", cents / 100.0);
}

std::string UnitWord(const Trip& t) {
    return t.InKilometres() ? "kilometers" : "miles";
}

// A report line: its kind character (detailed report: '1' leg start, '5' segment, '6' leg end and total; ' '
// elsewhere), a blank, then the tab-separated cells.
std::string Row(char kind, std::initializer_list<std::string> cells) {
    // The braces matter: they make a text of these two characters. With parentheses the kind would
    // be taken as a count, and '1' would give 49 blanks.
    std::string line{kind, ' '};
    bool first = true;
    for (const std::string& c : cells) {
        // The flag, and not the length of the line, decides on the tab, so empty cells keep their
        // place and the columns stay aligned.
        if (!first)
            line += '\t';
        line += c;
        first = false;
    }
    return line;
}

// The trip's distance in tenths of its unit as the routing server reports it: the distance the adapter's route
// reads (Trip_GetDistance in thousandths of a mile, in kilometres the product with 1.609344 truncated; without
// library option 14 the last leg's running total), made tenths as the server makes them, (d + 0.05) x 10 through a
// 4-byte float, truncated.
long ReportedTenths(const Trip& t) {
    const bool km = t.InKilometres();
    double thousandths = 0;
    if (t.Option(14)) {
        // The division brings a kilometre distance back to miles, because the thousandths are cut
        // in miles first and converted afterwards. For 160.9344 km that is 100000 thousandths of a
        // mile, then 160934 after the product is truncated, and 1609 tenths in the end. A distance
        // that Thousandths gives no value for counts as 0.
        thousandths = Thousandths(t.result.distance / (km ? routing::kKmPerMile : 1.0)).value_or(0);
        if (km)
            thousandths = std::trunc(thousandths * 1.609344);
    } else {
        double total = 0;
        for (const LegFigures& f : t.legs)
            total += f.distance;
        thousandths = Thousandths(total).value_or(0);
    }
    const float d = static_cast<float>(thousandths / 1000.0);
    // Written as a negated test so that a NaN is answered with 0 as well as zero and negative
    // distances.
    if (!(d > 0))
        return 0;
    // The product is rounded to a float before it is truncated, and this can change the last
    // digit. For 0.95 the float lies just below 0.95 and the product is 9.9999999 in double, which
    // would truncate to 9; as a float it is 10, so the report says 1.0.
    return static_cast<long>(static_cast<float>((static_cast<double>(d) + 0.05) * 10.0));
}

// Expects zero or more, as ReportedTenths and Apportion deliver: 123 becomes "12.3", but -5 would
// come out as "0.-5".
std::string TenthsText(long tenths) {
    return Format("%ld.%ld", tenths / 10, tenths % 10);
}

// The 13 columns: state, toll, direction, route, distance, hours, break, interchange, leg distance, leg hours,
// total distance, total hours, tolls.
std::vector<std::string> Detailed(const Trip& t) {
    std::vector<std::string> out;
    const auto& r = t.result;
    double totalDist = 0, totalMin = 0, toll = 0;
    // The distance after the last leg is the trip's, as the routing server reports it.
    const std::string reported = TenthsText(ReportedTenths(t));
    // Runs on through all legs and is not reset, so the segments must be in leg order. A segment
    // out of order would stop the inner loop for its own leg and those after it.
    size_t seg = 0;
    for (size_t l = 0; l < r.legs.size(); ++l) {
        const LegFigures& f = t.legs[l];
        // The minutes the leg's figures hold beyond the routed time of the same leg; they fill the
        // break column of the arrival row when they come to more than half a minute.
        const double waits = f.minutes - r.legs[l].minutes;
        // The departure text names its place and state and runs on over the empty fields after it.
        out.push_back(Row('1', {"Depart: " + r.legs[l].from, "", "", "", "", "", "", "", "0.0", "0:00",
                                Format("%.1f", totalDist), HoursText(totalMin), Money(toll)}));
        double legDist = 0, legMin = 0;
        for (; seg < r.segments.size() && r.segments[seg].leg == static_cast<int>(l); ++seg) {
            const routing::RouteSegment& s = r.segments[seg];
            legDist += s.distance;
            legMin += s.minutes;
            // The running totals here are those before this leg plus what its segments have added
            // so far. The toll still excludes the current leg, since a leg's toll is added as one
            // sum on arrival.
            out.push_back(Row('5', {s.state, s.toll ? "T" : "", s.direction, s.road, Format("%.1f", s.distance),
                                    HoursText(s.minutes), "", s.interchange, Format("%.1f", legDist), HoursText(legMin),
                                    Format("%.1f", totalDist + legDist), HoursText(totalMin + legMin), Money(toll)}));
        }
        // The totals grow by the leg's own figures and not by the sum of its segments, so waiting
        // time enters here and small differences in the segments don't carry into the next leg.
        totalDist += f.distance;
        totalMin += f.minutes;
        toll += f.toll;
        // The last arrival takes the same text as the Total row below it; formatting totalDist
        // here could differ from that row by a tenth.
        const std::string totalText = l + 1 == r.legs.size() ? reported : Format("%.1f", totalDist);
        const std::string toState = Narrow(t.stops[l + 1].info.state, 4);
        out.push_back(
            Row('6', {toState, "", "", "Arrive: " + r.legs[l].to, "", "", waits > 0.5 ? HoursText(waits) : "", "",
                      Format("%.1f", f.distance), HoursText(f.minutes), totalText, HoursText(totalMin), Money(toll)}));
    }
    out.push_back(Row('6', {"", "", "", "Total", reported, HoursText(totalMin), "", "", "", "", reported,
                            HoursText(totalMin), Money(toll)}));
    return out;
}

// Whole tenths for `exact` figures that add up to `target` tenths: each figure's tenths rounded down, then the
// tenths left over go one each to the figures with the largest remainders (taken back from the smallest when the
// figures hold more than the target), so the parts always add up to the whole they were cut from.
std::vector<long> Apportion(const std::vector<double>& exact, long target) {
    // Example: 1.22, 2.38 and 0.40 with a target of 40 are 12.2, 23.8 and 4.0 tenths. Rounded down
    // they make 12 + 23 + 4 = 39, and the missing tenth goes to the second figure with its
    // remainder of 0.8, which gives 12, 24 and 4.
    std::vector<long> tenths(exact.size());
    std::vector<double> rest(exact.size());
    long sum = 0;
    for (size_t i = 0; i < exact.size(); ++i) {
        const double scaled = std::max(0.0, exact[i] * 10.0);
        // The small addition keeps a figure such as 2.9999999999, short of 3 only through binary
        // rounding, from losing a whole tenth. Negative figures have been raised to 0 above.
        tenths[i] = static_cast<long>(std::floor(scaled + 1e-9));
        rest[i] = scaled - static_cast<double>(tenths[i]);
        sum += tenths[i];
    }
    std::vector<size_t> order(exact.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorts positions and not the figures, so the result stays in the order of the input. Being
    // stable, it lets the earlier figure win when remainders are equal, and the same trip gives
    // the same report each time.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return rest[a] > rest[b]; });
    // Goes round again while tenths are left, so a shortage larger than the number of figures is
    // also spread: 0 and 0 with a target of 5 become 3 and 2. With no figures the loop would never
    // end, hence the test for an empty order.
    while (sum < target && !order.empty())
        for (size_t k = 0; k < order.size() && sum < target; ++k, ++sum)
            ++tenths[order[k]];
    // Figures already at 0 are passed over, so none turns negative. As sum is the total of all the
    // tenths, a sum above 0 means some figure can still give one up, and the loop ends.
    while (sum > target && sum > 0)
        for (size_t k = order.size(); k > 0 && sum > target; --k)
            if (tenths[order[k - 1]] > 0) {
                --tenths[order[k - 1]];
                --sum;
            }
    return tenths;
}

// The exact figures of one jurisdiction. Total, toll and free come from the route's jurisdictions;
// State adds minutes, loaded and empty from the segments, while XmlLines leaves those three at 0.
struct StateFigures {
    std::string code, country;
    double total = 0, toll = 0, free = 0, minutes = 0, loaded = 0, empty = 0;
};

// A line of the state report; its distances in whole tenths, which add up as the report's reader adds them.
struct StateTenths {
    long total = 0, toll = 0, free = 0, loaded = 0, empty = 0;
    double minutes = 0;
};

// Cells are parted by blanks here, not tabs, and the mark stands directly before the code. Hours
// are decimal: 90 minutes print as 1.50.
std::string StateLine(const char* mark, const std::string& code, const StateTenths& s) {
    return Format("%s%s %s %s %s %.2f %s %s", mark, code.c_str(), TenthsText(s.total).c_str(),
                  TenthsText(s.toll).c_str(), TenthsText(s.free).c_str(), s.minutes / 60.0,
                  TenthsText(s.loaded).c_str(), TenthsText(s.empty).c_str());
}

// The jurisdictions' distances in tenths: their totals add up to the trip's distance as the routing server reports
// it, and each one's toll and non-toll distance, and its loaded and empty distance, to its total.
std::vector<StateTenths> StatesInTenths(const Trip& t, const std::vector<StateFigures>& states) {
    std::vector<double> totals;
    double exactSum = 0;
    for (const StateFigures& s : states) {
        totals.push_back(s.total);
        exactSum += s.total;
    }
    // The route's distance when the jurisdictions hold all of it; else (a stretch in none of them) their own sum.
    const long reported = ReportedTenths(t);
    // With a sum of 123.46 and 1235 tenths reported, the gap to 1234.6 is under one tenth, so 1235
    // is used. If 5 of those miles lay in no jurisdiction, the sum would be 118.46 and the target
    // 1185; forcing 1235 on the lines would credit the jurisdictions with distance driven
    // elsewhere.
    const long target =
        std::abs(static_cast<double>(reported) - exactSum * 10.0) < 1.0 ? reported : std::lround(exactSum * 10.0);
    const std::vector<long> whole = Apportion(totals, target);
    std::vector<StateTenths> out(states.size());
    for (size_t i = 0; i < states.size(); ++i) {
        const StateFigures& s = states[i];
        StateTenths& o = out[i];
        o.total = whole[i];
        // Both splits are cut from the same rounded total, so toll plus free equals loaded plus
        // empty on every line, even where rounding each figure by itself would not agree.
        const std::vector<long> split = Apportion({s.toll, s.free}, o.total);
        o.toll = split[0];
        o.free = split[1];
        const std::vector<long> load = Apportion({s.loaded, s.empty}, o.total);
        o.loaded = load[0];
        o.empty = load[1];
        o.minutes = s.minutes;
    }
    return out;
}

// One line per jurisdiction (order of entry, or alphabetical with option 13), marked ' ', then "US" and "CAN"
// (marked 'U') and "TOTAL" (marked 'T').
std::vector<std::string> State(const Trip& t) {
    const auto& r = t.result;
    std::vector<StateFigures> states;
    for (const auto& j : r.jurisdictions)
        states.push_back({j.code, j.country, j.total, j.toll, j.free});
    auto find = [&](const std::string& code) {
        return std::find_if(states.begin(), states.end(), [&](const auto& s) { return s.code == code; });
    };
    for (const routing::RouteSegment& s : r.segments) {
        auto st = find(s.state);
        // A segment whose state is not among the jurisdictions adds neither time nor distance to
        // the report.
        if (st == states.end())
            continue;
        st->minutes += s.minutes;
        // A segment's leg number is also the index of the stop the leg starts from, so the load
        // setting of the departure stop holds for the whole leg.
        const bool loaded = t.stops[static_cast<size_t>(s.leg)].options[2] != 0;
        (loaded ? st->loaded : st->empty) += s.distance;
    }
    // Has to happen before the tenths are cut: lines and tenths are matched by index below, and
    // the order also settles who gets a spare tenth when remainders are equal.
    if (t.Option(13) == 1)
        std::stable_sort(states.begin(), states.end(), [](const auto& a, const auto& b) { return a.code < b.code; });
    std::vector<std::string> out;
    const std::vector<StateTenths> tenths = StatesInTenths(t, states);
    StateTenths us, ca, all;
    for (size_t i = 0; i < states.size(); ++i) {
        const StateFigures& s = states[i];
        const StateTenths& line = tenths[i];
        out.push_back(StateLine(" ", s.code, line));
        // Adds the rounded lines and not the exact figures, so the printed columns add up. A
        // country other than US or CA has no sum of its own and counts in TOTAL only.
        for (StateTenths* sum : {&all, s.country == "US" ? &us : s.country == "CA" ? &ca : nullptr}) {
            if (!sum)
                continue;
            sum->total += line.total;
            sum->toll += line.toll;
            sum->free += line.free;
            sum->minutes += line.minutes;
            sum->loaded += line.loaded;
            sum->empty += line.empty;
        }
    }
    // These three lines are written even when nothing was driven in a country; its figures are
    // then zeros.
    out.push_back(StateLine("U", "US", us));
    out.push_back(StateLine("U", "CAN", ca));
    out.push_back(StateLine("T", "TOTAL", all));
    return out;
}

std::vector<std::string> Mileage(const Trip& t) {
    std::vector<std::string> out;
    double total = 0, totalMin = 0;
    // One row for each stop: stop i closes leg i - 1, and the first stop has no leg behind it and
    // shows zeros. Its label comes from the first leg, so the trip must have at least one.
    for (size_t i = 0; i < t.stops.size(); ++i) {
        const double leg = i == 0 ? 0 : t.legs[i - 1].distance;
        const double min = i == 0 ? 0 : t.legs[i - 1].minutes;
        total += leg;
        totalMin += min;
        const std::string label = i == 0 ? t.result.legs.front().from : t.result.legs[i - 1].to;
        out.push_back(
            Row(' ', {label, Format("%.1f", leg), Format("%.1f", total), HoursText(min), HoursText(totalMin)}));
    }
    return out;
}

std::vector<std::string> XmlLines(const Trip& t) {
    const auto& r = t.result;
    double toll = 0;
    for (const LegFigures& f : t.legs)
        toll += f.toll;
    const long distance = ReportedTenths(t);
    std::vector<std::string> out{"<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
                                 Format("<Trip unit=\"%s\" distance=\"%s\" minutes=\"%.0f\" toll=\"%.2f\">",
                                        UnitWord(t).c_str(), TenthsText(distance).c_str(), r.minutes, toll / 100.0)};
    // Place names go into quoted attributes, so they pass through XmlEscaped; a quote or ampersand
    // in a name would otherwise break the document. The tolls are in cents and are written without
    // a currency sign.
    for (size_t l = 0; l < r.legs.size(); ++l)
        out.push_back(Format("<Leg from=\"%s\" to=\"%s\" distance=\"%.1f\" minutes=\"%.0f\" toll=\"%.2f\"/>",
                             XmlEscaped(r.legs[l].from).c_str(), XmlEscaped(r.legs[l].to).c_str(), t.legs[l].distance,
                             t.legs[l].minutes, t.legs[l].toll / 100.0));
    std::vector<StateFigures> states;
    for (const auto& j : r.jurisdictions)
        states.push_back({j.code, j.country, j.total, j.toll, j.free});
    // The same cut as in the state report, so both give a jurisdiction the same total unless a
    // different line order decides a tie. The lines keep the order of entry here; option 13 is not
    // looked at.
    const std::vector<StateTenths> tenths = StatesInTenths(t, states);
    for (size_t i = 0; i < states.size(); ++i)
        out.push_back(Format("<State code=\"%s\" total=\"%s\" toll=\"%s\" free=\"%s\"/>", states[i].code.c_str(),
                             TenthsText(tenths[i].total).c_str(), TenthsText(tenths[i].toll).c_str(),
                             TenthsText(tenths[i].free).c_str()));
    out.push_back("</Trip>");
    return out;
}

std::vector<std::string> StreetNames(const Trip& t) {
    std::vector<std::string> out;
    std::string road;
    double distance = 0;
    // Writes the stretch gathered so far. Stretches without a road name are left out, and so is
    // their distance.
    auto flush = [&] {
        if (!road.empty())
            out.push_back(Row(' ', {road, Format("%.1f", distance)}));
    };
    for (const routing::RouteSegment& s : t.result.segments) {
        // Only neighbouring segments on the same road are joined. A for 2.0 and 3.5, B for 1.0 and
        // A again for 4.0 give three lines: A 5.5, B 1.0, A 4.0.
        if (s.road != road) {
            flush();
            road = s.road;
            distance = 0;
        }
        distance += s.distance;
    }
    // The loop writes a road when the next one begins, so the last road is still pending here.
    flush();
    return out;
}

std::vector<std::string> RoadTypes(const Trip& t) {
    const routing::RoutingData* data = Data();
    const auto& r = t.result;
    double byClass[4] = {0, 0, 0, 0};
    const double k = t.InKilometres() ? routing::kKmPerMile : 1.0;
    for (size_t i = 1; i < r.shape.size(); ++i) {
        // The shape's miles are running totals, so one step is the difference of two neighbours;
        // the link at index i belongs to the step that ends at point i.
        const double miles = r.shapeMiles[i] - r.shapeMiles[i - 1];
        // Steps without a link, and links that can't be looked up, count as local road.
        int cls = 3;
        if (data && r.shapeLink[i] >= 0) {
            // A link id holds its start node above the low 8 bits and the edge's position among
            // that node's edges in them: 4611 is node 18, edge 3. BuildLegObjects takes ids apart
            // the same way.
            const int node = static_cast<int>(r.shapeLink[i] >> 8);
            const auto edges = data->Network().EdgesFrom(node);
            const size_t index = static_cast<size_t>(r.shapeLink[i] & 0xFF);
            if (index < edges.size())
                cls = static_cast<int>(data->Network().RoadOf(edges[index]).roadClass);
        }
        // Classes below 1 are counted with Interstate and those above 3 with Local, so no distance
        // is lost; entry 0 stays unused.
        byClass[std::clamp(cls, 1, 3)] += miles * k;
    }
    return {Format("Interstate\t%.1f", byClass[1]), Format("Highway\t%.1f", byClass[2]),
            Format("Local\t%.1f", byClass[3])};
}

std::vector<std::string> Summary(const Trip& t) {
    double minutes = 0, cost = 0, toll = 0;
    for (const LegFigures& f : t.legs) {
        minutes += f.minutes;
        cost += f.cost;
        toll += f.toll;
    }
    return {Row(' ', {"Stops", Format("%zu", t.stops.size())}),
            Row(' ', {"Distance", Format("%.1f", t.result.distance)}), Row(' ', {"Time", HoursText(minutes)}),
            Row(' ', {"Cost", Money(cost)}), Row(' ', {"Tolls", Money(toll)})};
}

} // namespace

const std::vector<std::string>& ReportLines(Trip& t, int type) {
    if (t.run && !t.reportsBuilt) {
        // The order of this list is the numbering of the report types, 0 to 6, and must match the
        // header tables in HeaderLines. All seven are built on the first request and kept in the
        // trip.
        t.lines = {Summary(t), Detailed(t), State(t), Mileage(t), XmlLines(t), StreetNames(t), RoadTypes(t)};
        // Set only after every report is in place, so a failure on the way leaves the trip ready
        // for another try.
        t.reportsBuilt = true;
    }
    // The index is not checked here; callers must have limited type to 0 to 6. The reference
    // points into the trip, so it is used only while the trip is held.
    return t.lines[static_cast<size_t>(type)];
}

// Needs no run, only the trip's unit. Type 4, the XML report, has no header lines, as its text
// carries its own opening.
const std::vector<std::string>& HeaderLines(int type, const Trip& t) {
    static const std::vector<std::string> none;
    static const std::array<std::vector<std::string>, 7> miles{{
        {"Trip summary (miles)"},
        {"State\tToll\tDir\tRoute\tMiles\tHours\tBreak\tInterchange\tLeg Miles\tLeg Hours\tTotal Miles\tTotal "
         "Hours\tTolls"},
        {"State Total Toll Non-Toll Hours Loaded Empty"},
        {"Trip mileage (miles)", "Stop\tLeg Miles\tTotal Miles\tLeg Hours\tTotal Hours"},
        {},
        {"Route\tMiles"},
        {"Road type\tMiles"},
    }};
    static const std::array<std::vector<std::string>, 7> km{{
        {"Trip summary (kilometers)"},
        {"State\tToll\tDir\tRoute\tKm\tHours\tBreak\tInterchange\tLeg Km\tLeg Hours\tTotal Km\tTotal Hours\tTolls"},
        {"State Total Toll Non-Toll Hours Loaded Empty"},
        {"Trip mileage (kilometers)", "Stop\tLeg Km\tTotal Km\tLeg Hours\tTotal Hours"},
        {},
        {"Route\tKm"},
        {"Road type\tKm"},
    }};
    if (type < 0 || type > 6)
        return none;
    return (t.InKilometres() ? km : miles)[static_cast<size_t>(type)];
}

// Does its work once per run and does nothing for a trip that has not been run. A rebuild replaces
// the leg objects, so a GP_Leg or list pointer taken earlier can't be relied on after it.
void BuildLegObjects(Trip& t) {
    if (!t.run || t.gpBuilt)
        return;
    const routing::RoutingData* data = Data();
    const auto& r = t.result;
    t.gpLegs.assign(r.legs.size(), GP_Leg{});
    for (size_t l = 0; l < r.legs.size(); ++l) {
        GP_Leg& leg = t.gpLegs[l];
        const size_t first = r.legShapeStart[l];
        // One past the leg's last shape point: the next leg's start, or the end of the shape for
        // the last leg. Each leg needs at least one point, since its first and last are read
        // without a test.
        const size_t end = l + 1 < r.legShapeStart.size() ? r.legShapeStart[l + 1] : r.shape.size();
        double startConnector = 0, endConnector = 0;
        bool seenLink = false;
        auto point = [](routing::LatLon p) { return QuorvPoint32{Millionths(p.lon), Millionths(p.lat)}; };
        // The list is the leg's first point, the start point of each link, the end of the last
        // link and the leg's last point. With points P0 to P4 and links on the two middle steps it
        // is P0, P1, P2, P3, P4: links plus three. A leg that starts or ends right on a link has
        // that end point twice, and a leg without links has just two entries.
        leg.coords_.push_back(point(r.shape[first]));
        for (size_t i = first + 1; i < end; ++i) {
            const double miles = r.shapeMiles[i] - r.shapeMiles[i - 1];
            const double minutes = r.shapeMinutes[i] - r.shapeMinutes[i - 1];
            // Distance off the links belongs to the start connector until the first link is seen,
            // and to the end connector after it.
            if (r.shapeLink[i] < 0) {
                (seenLink ? endConnector : startConnector) += miles;
                continue;
            }
            seenLink = true;
            // Each link clears it, so only the stretch after the last link remains; a gap between
            // two links counts in neither connector.
            endConnector = 0;
            GP_LinkData link{};
            const auto id = static_cast<std::uint32_t>(r.shapeLink[i]);
            link.linkId = id;
            link.fromNode = static_cast<int32_t>(id >> 8);
            link.startPos = 0;
            link.endPos = 10000;
            // Thousandths of a mile, while the travel time below is in thousandths of an hour:
            // 0.25 miles become 250, and 1.5 minutes become 25.
            link.length = static_cast<int32_t>(std::lround(miles * 1000));
            link.travelTime = minutes / 60.0 * 1000.0;
            // Taken before the link's start point is added, so it is the index that point is about
            // to get in coords_.
            link.firstShapePoint = static_cast<uint16_t>(leg.coords_.size());
            if (data) {
                const auto edges = data->Network().EdgesFrom(link.fromNode);
                // Without a matching edge the link is still listed, with its length and time, but
                // its end node, road, toll and class keep their initial values.
                if ((id & 0xFF) < edges.size()) {
                    const routing::RoadEdge& e = edges[id & 0xFF];
                    link.toNode = static_cast<int32_t>(e.to);
                    link.road = static_cast<int32_t>(e.road);
                    link.toll = e.toll ? 1 : 0;
                    link.roadClass = static_cast<uint16_t>(data->Network().RoadOf(e).roadClass);
                }
            }
            leg.coords_.push_back(point(r.shape[i - 1]));
            leg.links_.push_back(link);
        }
        if (!leg.links_.empty()) { // the last link's end point
            size_t lastLinkEnd = end - 1;
            // Steps back over the unlinked tail to the point where the last link ends.
            while (lastLinkEnd > first && r.shapeLink[lastLinkEnd] < 0)
                --lastLinkEnd;
            leg.coords_.push_back(point(r.shape[lastLinkEnd]));
        }
        leg.coords_.push_back(point(r.shape[end - 1]));
        leg.stopA_ = t.stops[l].info;
        leg.stopB_ = t.stops[l + 1].info;
        // The connector lengths go into the leg's own stop data, in thousandths of a mile.
        leg.stopA_.cleanupThird[0] = static_cast<int32_t>(std::lround(startConnector * 1000));
        leg.stopB_.cleanupThird[0] = static_cast<int32_t>(std::lround(endConnector * 1000));
        const auto& js = r.legs[l].jurisdictions;
        // The leg is cross-country when any later jurisdiction lies in another country than the
        // first. A leg with no jurisdictions, or just one, is not.
        for (size_t j = 1; j < js.size(); ++j)
            leg.crossCountry_ = leg.crossCountry_ || js[j].country != js[0].country;
    }
    t.gpBuilt = true;
}

} // namespace quorv

using namespace quorv;

namespace {

// Finds the trip, keeps it held while the work runs and answers -1 when the handle gives none. It
// does not test whether the trip has been run, so work that reads the route checks t.run itself.
template <typename F> int WithRunTrip(int handle, F&& work) {
    return Guard(-1, [&] {
        HeldTrip t = HoldTrip(handle);
        return t ? work(*t) : -1;
    });
}

} // namespace

QUORV_EXTERN_C int Trip_RptNumLines(int type, int trip, int) {
    if (type < 0 || type > 6)
        return -1;
    // Asking for the count is enough to build all the reports, so a later Trip_RptGetLine finds
    // them ready.
    return WithRunTrip(trip, [&](Trip& t) { return static_cast<int>(ReportLines(t, type).size()); });
}

QUORV_EXTERN_C int Trip_RptNumHdrLines(int type, int trip) {
    if (type < 0 || type > 6)
        return -1;
    return WithRunTrip(trip, [&](Trip& t) { return static_cast<int>(HeaderLines(type, t).size()); });
}

QUORV_EXTERN_C int Trip_RptGetLine(int type, int trip, int index, char* buffer, int length) {
    if (type < 0 || type > 6 || !buffer || length < 1)
        return -1;
    return WithRunTrip(trip, [&](Trip& t) {
        const auto& lines = ReportLines(t, type);
        // Lines count from 0, and an index past the end is answered with -1, the same as a bad
        // type or handle.
        if (index < 0 || index >= static_cast<int>(lines.size()))
            return -1;
        return CopyOut(lines[static_cast<size_t>(index)], buffer, length);
    });
}

QUORV_EXTERN_C int Trip_RptGetHdrLine(int type, int trip, int index, char* buffer, int length) {
    if (type < 0 || type > 6 || !buffer || length < 1)
        return -1;
    return WithRunTrip(trip, [&](Trip& t) {
        const auto& lines = HeaderLines(type, t);
        if (index < 0 || index >= static_cast<int>(lines.size()))
            return -1;
        return CopyOut(lines[static_cast<size_t>(index)], buffer, length);
    });
}

QUORV_EXTERN_C int Trip_RptNumSegments(int trip, int) {
    // A trip that has not been run has 0 segments; -1 is kept for a handle without a trip.
    return WithRunTrip(trip, [](Trip& t) { return t.run ? static_cast<int>(t.result.segments.size()) : 0; });
}

// Any of the output pointers may be null and is then skipped. The state and direction buffers must
// hold 3 bytes, road and interchange 33. Distance and time are in thousandths: 12.5 gives 12500,
// and 90 minutes give 1500.
QUORV_EXTERN_C int Trip_RptGetSegment(int trip, int, int index, char* state, int32_t* toll, char* direction, char* road,
                                      int32_t* distance, int32_t* time, char* interchange) {
    return WithRunTrip(trip, [&](Trip& t) {
        if (!t.run || index < 0 || index >= static_cast<int>(t.result.segments.size()))
            return -1;
        const routing::RouteSegment& s = t.result.segments[static_cast<size_t>(index)];
        if (state)
            CopyOut(s.state, state, 3);
        if (toll)
            *toll = s.toll ? 1 : 0;
        if (direction)
            CopyOut(s.direction, direction, 3);
        if (road)
            CopyOut(s.road, road, 33);
        const std::optional<int32_t> miles = Thousandths(s.distance), hours = Thousandths(s.minutes / 60.0);
        // When a figure has no value in thousandths the call ends with -1, but state, toll,
        // direction and road may already have been written, so the caller must not use them
        // without looking at the result.
        if (!miles || !hours)
            return -1;
        if (distance)
            *distance = *miles;
        if (time)
            *time = *hours;
        if (interchange)
            CopyOut(s.interchange, interchange, 33);
        return 1;
    });
}

// The object is a part of the trip itself, so the caller doesn't own it and must not delete it.
QUORV_EXTERN_C GP_Trip* TM_GetTrip(int trip) {
    return Guard(static_cast<GP_Trip*>(nullptr), [&]() -> GP_Trip* {
        HeldTrip t = HoldTrip(trip);
        return t ? &t->object : nullptr;
    });
}

// Like the other GP_Trip methods that read the trip, it looks the trip up by handle on each call;
// a handle that no longer finds one reads as not run.
bool GP_Trip::IsRun() const {
    HeldTrip t = HoldTrip(handle_);
    return t && t->run;
}

int GP_Trip::NumLegs() const {
    HeldTrip t = HoldTrip(handle_);
    return t && t->run ? static_cast<int>(t->legs.size()) : 0;
}

GP_Leg* GP_Trip::GetLeg(int index) {
    return Guard(static_cast<GP_Leg*>(nullptr), [&]() -> GP_Leg* {
        HeldTrip t = HoldTrip(handle_);
        if (!t || !t->run || index < 0 || index >= static_cast<int>(t->legs.size()))
            return nullptr;
        // The leg objects are made on the first request for any leg, all of them together; the
        // pointer returned leads into the trip's own list.
        BuildLegObjects(*t);
        return &t->gpLegs[static_cast<size_t>(index)];
    });
}

int GP_Trip::GetRoadSpeed(int, int, int) const {
    return 45;
}
bool GP_Trip::HasRoadSpeeds() const {
    return false;
}
int GP_Trip::GetOptionArray(int array, int index) const {
    return array == 1 && index == 8 ? 40 : 0;
}

const QuorvStopInfo& GP_Leg::StopA() const {
    return stopA_;
}
const QuorvStopInfo& GP_Leg::StopB() const {
    return stopB_;
}
int GP_Leg::StopACleanupIndex(int) const {
    return 0;
}
int GP_Leg::StopBCleanupIndex(int) const {
    return 0;
}
bool GP_Leg::IsLegCrossCountry() const {
    return crossCountry_;
}

// Returns the number of links and, if asked, a pointer to the leg's own array, which the caller
// only reads. A null pointer asks for the count alone.
int GP_Leg::GetTraceBackList(const GP_LinkData** links) const {
    if (links)
        *links = links_.data();
    return static_cast<int>(links_.size());
}

// The array that each link's firstShapePoint counts into.
int GP_Leg::GetTraceBackCoordList(int, const QuorvPoint32** points) const {
    if (points)
        *points = coords_.data();
    return static_cast<int>(coords_.size());
}

// Returns the leg's full number of links, however many were copied: with 120 links and a count of
// 50, 50 are copied and 120 is returned. Calling with null links first tells how large the array
// has to be; a count of 0 or less copies nothing.
QUORV_EXTERN_C int Trip_GetTraceBackLinks(int trip, int leg, GP_LinkData* links, int count) {
    return WithRunTrip(trip, [&](Trip& t) {
        if (!t.run || leg < 0 || leg >= static_cast<int>(t.legs.size()))
            return -1;
        BuildLegObjects(t);
        const auto& all = t.gpLegs[static_cast<size_t>(leg)].links_;
        for (size_t i = 0; links && i < all.size() && static_cast<int>(i) < count; ++i)
            links[i] = all[i];
        return static_cast<int>(all.size());
    });
}
