// quorv_fuelopt: a fuel plan computed here, in place of the maker's web service. The request's stops are routed
// with the trip library; fuel stops are candidate places every few miles along the route, priced by the shipped
// per-state diesel prices; the plan is the cheapest sequence of purchases that keeps the tank between a quarter of
// its capacity and its capacity (each stop also costs a fixed amount, so equal prices do not give extra stops).
#include "platform/routing/maker/MakerCore.h"
#include "platform/routing/maker/quorv_fuelopt.h"
#include "platform/routing/maker/quorv_geocode.h"
#include "platform/routing/maker/quorv_trip.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double kReserveShare = 0.25;   // the tank never falls below this share of its capacity
constexpr double kStopCost = 20.0;       // dollars of fuel that one more stop is worth
constexpr double kCandidateEvery = 20.0; // miles between candidate fuel stops
constexpr double kEarthMiles = 3958.8;
constexpr std::size_t kMaxRequest = 64 * 1024;
constexpr int kMaxStops = 100;

struct Prices {
    std::map<std::string, double> price;
    Prices() {
        std::ifstream in(QUORV_FUEL_PRICE_FILE);
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#')
                continue;
            std::istringstream fields(line);
            fields.imbue(std::locale::classic());
            std::string state;
            double rate = 0, value = 0;
            if (fields >> state >> rate >> value)
                price[state] = value;
        }
    }
};

const Prices& PriceTable() {
    static const Prices prices;
    return prices;
}

int Hex(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string Decode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && Hex(text[i + 1]) >= 0 && Hex(text[i + 2]) >= 0) {
            out += static_cast<char>(Hex(text[i + 1]) * 16 + Hex(text[i + 2]));
            i += 2;
        } else {
            out += text[i] == '+' ? ' ' : text[i];
        }
    }
    return out;
}

std::map<std::string, std::string> Form(const std::string& text) {
    std::map<std::string, std::string> values;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('&', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string pair = text.substr(start, end - start);
        const std::size_t equals = pair.find('=');
        if (equals != std::string::npos)
            values[Decode(pair.substr(0, equals))] = Decode(pair.substr(equals + 1));
        start = end + 1;
    }
    return values;
}

std::string Unescape(const std::string& text) {
    static const std::pair<const char*, char> entities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool replaced = false;
        if (text[i] == '&')
            for (const auto& [entity, c] : entities)
                if (text.compare(i, std::strlen(entity), entity) == 0) {
                    out += c;
                    i += std::strlen(entity) - 1;
                    replaced = true;
                    break;
                }
        if (!replaced)
            out += text[i];
    }
    return out;
}

bool Number(const std::map<std::string, std::string>& form, const std::string& key, double& value) {
    const auto it = form.find(key);
    if (it == form.end() || it->second.empty())
        return false;
    char* end = nullptr;
    const quorv::CNumbers numbers;  // the request's positions are written with a decimal point
    value = std::strtod(it->second.c_str(), &end);
    return end && *end == 0 && std::isfinite(value);
}

std::string Fixed(double value, int decimals) {
    char text[64];
    const quorv::CNumbers numbers;  // the plan's figures with a decimal point, as its readers take them
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Ten-thousandths of a degree, without sign.
std::string TenThousandths(std::int32_t millionths) {
    return std::to_string(std::llabs(static_cast<long long>(std::llround(millionths / 100.0))));
}

double Miles(double lat1, double lon1, double lat2, double lon2) {
    const double r = M_PI / 180.0;
    const double a = std::pow(std::sin((lat2 - lat1) * r / 2), 2) +
                     std::cos(lat1 * r) * std::cos(lat2 * r) * std::pow(std::sin((lon2 - lon1) * r / 2), 2);
    return 2 * kEarthMiles * std::asin(std::min(1.0, std::sqrt(a)));
}

struct Place {
    char type = 'F';
    double mile = 0;
    double price = 0;
    std::string name, city, state, zip;
    std::int32_t longitude = 0, latitude = 0;
};

struct Purchase {
    int station;
    double gallons;
    bool fill;
};

// Trip handle freed at the end of the scope.
struct TripHolder {
    int trip = Trip_New();
    ~TripHolder() { Trip_Delete(trip); }
};

// Cheapest purchases from the start (index 0, `level` gallons) to the destination (last index), the stations in
// between. The arrival fuel at a station is the reserve, the start's fuel less the way, or a full tank less the way
// since a filling station; every other purchase is never better, so those states are all the plan needs.
bool Plan(const std::vector<Place>& places, double capacity, double level, double mpg, std::vector<Purchase>& out) {
    const double reserve = capacity * kReserveShare;
    struct State {
        double fuel, cost;
        int from, fromState;
        double bought;
        bool fill;
    };
    std::vector<std::vector<State>> states(places.size());
    states[0].push_back({level, 0, -1, -1, 0, false});
    auto arrive = [&](std::size_t j, const State& s) {
        for (State& t : states[j])
            if (std::fabs(t.fuel - s.fuel) < 1e-6) {
                if (s.cost < t.cost)
                    t = s;
                return;
            }
        states[j].push_back(s);
    };
    const std::size_t last = places.size() - 1;
    for (std::size_t i = 0; i < last; ++i)
        for (std::size_t k = 0; k < states[i].size(); ++k) {
            const State s = states[i][k];
            for (std::size_t j = i + 1; j <= last; ++j) {
                const double need = (places[j].mile - places[i].mile) / mpg;
                if (need > capacity - reserve)
                    break;
                if (s.fuel - need >= reserve - 1e-9)
                    arrive(j, {s.fuel - need, s.cost, static_cast<int>(i), static_cast<int>(k), 0, false});
                if (places[i].price <= 0)
                    continue; // no fuel is sold here (the start, a stop in a state without a price)
                const double price = places[i].price;
                if (capacity - s.fuel > 1e-6)
                    arrive(j, {capacity - need, s.cost + (capacity - s.fuel) * price + kStopCost, static_cast<int>(i),
                               static_cast<int>(k), capacity - s.fuel, true});
                const double exact = reserve + need - s.fuel;
                if (exact > 1e-6 && reserve + need <= capacity)
                    arrive(j, {reserve, s.cost + exact * price + kStopCost, static_cast<int>(i), static_cast<int>(k),
                               exact, false});
            }
        }
    if (states[last].empty())
        return false;
    int best = 0;
    for (std::size_t k = 1; k < states[last].size(); ++k)
        if (states[last][k].cost < states[last][static_cast<std::size_t>(best)].cost)
            best = static_cast<int>(k);
    out.clear();
    for (int at = static_cast<int>(last), k = best; at > 0;) {
        const State& s = states[static_cast<std::size_t>(at)][static_cast<std::size_t>(k)];
        if (s.bought > 1e-6)
            out.push_back({s.from, s.bought, s.fill});
        at = s.from;
        k = s.fromState;
    }
    std::reverse(out.begin(), out.end());
    return true;
}

// The plan of a request as the answer's XML, or a negative failure.
int Answer(const std::string& request, std::string& xml) {
    if (request.size() > kMaxRequest)
        return -1;
    const std::size_t lineEnd = request.find('\n');
    const std::string address = request.substr(0, lineEnd);
    if (address.size() < 8 || !std::equal(address.begin(), address.begin() + 8, "https://",
                                          [](char a, char b) { return std::tolower(a) == b; }))
        return -2;
    const std::size_t query = address.find('?');
    if (query == std::string::npos)
        return -3;
    const auto form = Form(address.substr(query + 1));
    double capacity = 150, level = 75, mpg = 6;
    if (form.find("Vehicle") == form.end() &&
        (!Number(form, "Capacity", capacity) || !Number(form, "Level", level) || !Number(form, "MPG", mpg)))
        return -3;
    if (capacity <= 0 || capacity > 10000 || level < 0 || level > capacity || mpg <= 0 || mpg > 100)
        return -3;

    TripHolder holder;
    const int trip = holder.trip;
    Trip_Copy(trip, Trip_GetDefaultID("NA"), "NA");
    Trip_SetOption(trip, 0, form.count("RouteType") && form.at("RouteType") == "S" ? 1 : 0);
    std::vector<Place> requested;
    for (int n = 1; n <= kMaxStops; ++n) {
        double lat = 0, lon = 0;
        if (!Number(form, "Lat" + std::to_string(n), lat) || !Number(form, "Long" + std::to_string(n), lon))
            break;
        if (lat < 0 || lat > 90 || lon < 0 || lon > 180)
            return -3;
        QuorvStopInfo stop;
        Stop_Reset(&stop);
        const std::int32_t longitude = quorv::Millionths(-lon), latitude = quorv::Millionths(lat);
        if (Geo_FindMatchByLongLat(longitude, latitude, 0, &stop) < 0)
            return -3;
        stop.longitude = longitude;
        stop.latitude = latitude;
        Trip_StopAdd(trip, &stop);
        Place place;
        place.type = 'S';
        place.city = quorv::Narrow(stop.city, 32);
        place.state = quorv::Narrow(stop.state, 4);
        const auto postal = form.find("Postal" + std::to_string(n));
        place.zip =
            postal != form.end() && !postal->second.empty() ? postal->second : quorv::Narrow(stop.postalCode, 12);
        place.longitude = longitude;
        place.latitude = latitude;
        if (const auto price = PriceTable().price.find(place.state); price != PriceTable().price.end())
            place.price = price->second;
        requested.push_back(place);
    }
    if (requested.size() < 2)
        return -3;
    requested.front().type = 'O';
    requested.back().type = 'D';
    if (Trip_Run(trip, nullptr, 1, 0) != 0)
        return -4;
    for (std::size_t leg = 0; leg + 1 < requested.size(); ++leg) {
        std::int32_t d[8] = {};
        Trip_RptGetLegData(trip, static_cast<int>(leg), &d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6], &d[7]);
        requested[leg + 1].mile = d[1] / 1000.0;
    }
    const double total = requested.back().mile;

    // The route's shape with its mile posts, and the state of each stretch.
    const int count = Trip_GetLatLongsEnRoute(trip, nullptr, 0);
    std::vector<std::int32_t> shape(static_cast<std::size_t>(std::max(count, 0)) * 2);
    Trip_GetLatLongsEnRoute(trip, shape.data(), count);
    std::vector<double> posts(static_cast<std::size_t>(std::max(count, 0)), 0.0);
    for (int i = 1; i < count; ++i)
        posts[static_cast<std::size_t>(i)] =
            posts[static_cast<std::size_t>(i - 1)] +
            Miles(shape[2 * i - 1] / 1e6, shape[2 * i - 2] / 1e6, shape[2 * i + 1] / 1e6, shape[2 * i] / 1e6);
    const double scale = count > 1 && posts.back() > 0 ? total / posts.back() : 0;
    std::vector<std::pair<double, std::string>> stretches; // end mile, state
    double along = 0;
    for (int i = 0, n = Trip_RptNumSegments(trip, 1); i < n; ++i) {
        char state[3] = {};
        std::int32_t distance = 0;
        Trip_RptGetSegment(trip, 1, i, state, nullptr, nullptr, nullptr, &distance, nullptr, nullptr);
        along += distance / 1000.0;
        stretches.emplace_back(along, state);
    }
    const auto& prices = PriceTable().price;
    std::vector<Place> places{requested.front()};
    std::size_t nextRequested = 1, point = 1;
    for (double mile = kCandidateEvery; mile < total - kCandidateEvery / 2; mile += kCandidateEvery) {
        while (nextRequested + 1 < requested.size() && requested[nextRequested].mile <= mile)
            places.push_back(requested[nextRequested++]);
        while (point + 1 < posts.size() && posts[point] * scale < mile)
            ++point;
        if (scale <= 0 || point >= posts.size())
            break;
        const double a = posts[point - 1] * scale, b = posts[point] * scale;
        const double t = b > a ? std::clamp((mile - a) / (b - a), 0.0, 1.0) : 0.0;
        const std::int32_t longitude = static_cast<std::int32_t>(
            std::lround(shape[2 * point - 2] + t * (shape[2 * point] - shape[2 * point - 2])));
        const std::int32_t latitude = static_cast<std::int32_t>(
            std::lround(shape[2 * point - 1] + t * (shape[2 * point + 1] - shape[2 * point - 1])));
        const auto stretch = std::lower_bound(stretches.begin(), stretches.end(), std::make_pair(mile, std::string()));
        if (stretch == stretches.end())
            continue;
        QuorvStopInfo near;
        Stop_Reset(&near);
        if (Geo_FindMatchByLongLat(longitude, latitude, 0, &near) != 1)
            continue;
        Place place;
        place.state = quorv::Narrow(near.state, 4);
        const auto price = prices.find(place.state);
        if (place.state != stretch->second || price == prices.end())
            continue;
        place.mile = mile;
        place.price = price->second;
        place.city = quorv::Narrow(near.city, 32);
        place.zip = quorv::Narrow(near.postalCode, 12);
        place.name = "Fuel stop near " + place.city + ", " + place.state;
        place.longitude = longitude;
        place.latitude = latitude;
        places.push_back(place);
    }
    while (nextRequested < requested.size())
        places.push_back(requested[nextRequested++]);

    // Each leg between the request's stops is planned in turn, the tank carried over.
    std::vector<Purchase> purchases;
    double fuel = level;
    for (std::size_t from = 0; from + 1 < places.size();) {
        std::size_t to = from + 1;
        while (places[to].type == 'F')
            ++to;
        std::vector<Place> leg(places.begin() + static_cast<long>(from), places.begin() + static_cast<long>(to) + 1);
        std::vector<Purchase> bought;
        if (!Plan(leg, capacity, fuel, mpg, bought))
            return -5;
        for (Purchase& p : bought) {
            p.station += static_cast<int>(from);
            purchases.push_back(p);
        }
        double tank = fuel;
        double at = places[from].mile;
        for (const Purchase& p : bought) {
            tank -= (places[static_cast<std::size_t>(p.station)].mile - at) / mpg;
            at = places[static_cast<std::size_t>(p.station)].mile;
            tank += p.gallons;
        }
        fuel = tank - (places[to].mile - at) / mpg;
        from = to;
    }

    // The purchases again over the route through the chosen stops, whose legs differ a little from the first
    // route's mile posts: a filling stop fills the tank, any other buys what reaches the next stop with the reserve.
    std::vector<bool> stops(places.size(), false);
    for (const Purchase& p : purchases)
        stops[static_cast<std::size_t>(p.station)] = true;
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < places.size(); ++i)
        if (places[i].type != 'F' || stops[i])
            kept.push_back(i);
    if (!purchases.empty()) {
        TripHolder through;
        Trip_Copy(through.trip, trip, "NA");
        for (std::size_t i : kept) {
            QuorvStopInfo stop;
            Stop_Reset(&stop);
            Geo_FindMatchByLongLat(places[i].longitude, places[i].latitude, 0, &stop);
            stop.longitude = places[i].longitude;
            stop.latitude = places[i].latitude;
            Trip_StopAdd(through.trip, &stop);
        }
        if (Trip_Run(through.trip, nullptr, 1, 0) == 0) {
            for (std::size_t k = 1; k < kept.size(); ++k) {
                std::int32_t d[8] = {};
                Trip_RptGetLegData(through.trip, static_cast<int>(k - 1), &d[0], &d[1], &d[2], &d[3], &d[4], &d[5],
                                   &d[6], &d[7]);
                places[kept[k]].mile = d[1] / 1000.0;
            }
            const double reserve = capacity * kReserveShare;
            double tank = level;
            std::size_t next = 0;
            for (std::size_t k = 0; k + 1 < kept.size(); ++k) {
                if (k > 0)
                    tank -= (places[kept[k]].mile - places[kept[k - 1]].mile) / mpg;
                if (next >= purchases.size() || static_cast<std::size_t>(purchases[next].station) != kept[k])
                    continue;
                Purchase& p = purchases[next++];
                const double reach = reserve + (places[kept[k + 1]].mile - places[kept[k]].mile) / mpg;
                p.gallons = p.fill ? capacity - tank : std::min(capacity - tank, std::max(0.0, reach - tank));
                tank += p.gallons;
            }
        }
    }

    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << "<FuelPlan>\n";
    for (std::size_t i : kept) {
        const Place& p = places[i];
        out << "<stop><Type>" << p.type << "</Type><Name>" << quorv::XmlEscaped(p.name) << "</Name><City>"
            << quorv::XmlEscaped(p.city) << "</City><State>" << quorv::XmlEscaped(p.state) << "</State><Zip>"
            << quorv::XmlEscaped(p.zip) << "</Zip><Latitude>" << TenThousandths(p.latitude) << "</Latitude><Longitude>"
            << TenThousandths(p.longitude) << "</Longitude><Mile>" << Fixed(p.mile, 1) << "</Mile></stop>\n";
    }
    double gallons = 0, cost = 0;
    for (const Purchase& p : purchases) {
        const Place& place = places[static_cast<std::size_t>(p.station)];
        const double dollars = std::round(p.gallons * place.price * 100) / 100;
        gallons += p.gallons;
        cost += dollars;
        out << "<location><Name>" << quorv::XmlEscaped(place.name) << "</Name><Address>Mile " << Fixed(place.mile, 1)
            << " of the route</Address><City>" << quorv::XmlEscaped(place.city) << "</City><State>"
            << quorv::XmlEscaped(place.state) << "</State><Price>" << Fixed(place.price, 4) << "</Price><PurFuel>"
            << Fixed(p.gallons, 1) << "</PurFuel><Cost>" << Fixed(dollars, 2) << "</Cost><Fill>" << (p.fill ? "Y" : "N")
            << "</Fill></location>\n";
    }
    std::ostringstream status;
    status.imbue(std::locale::classic());
    status << "Fuel plan: " << purchases.size() << " fuel stop" << (purchases.size() == 1 ? "" : "s") << ", "
           << Fixed(gallons, 1) << " gallons for $" << Fixed(cost, 2) << " over " << Fixed(total, 1) << " miles\n"
           << "Tank " << Fixed(capacity, 1) << " gallons, " << Fixed(level, 1) << " at the start, kept above "
           << Fixed(capacity * kReserveShare, 1) << "; " << Fixed(mpg, 2) << " miles a gallon\n";
    out << "<status>" << quorv::XmlEscaped(status.str()) << "</status>\n</FuelPlan>\n";
    xml = out.str();
    return static_cast<int>(purchases.size());
}

// The text of element `number` (from 1) named `element`, or npos.
bool Element(const std::string& xml, const std::string& element, int number, std::string& body) {
    const std::string open = "<" + element + ">", close = "</" + element + ">";
    std::size_t at = 0;
    for (int n = 1;; ++n) {
        at = xml.find(open, at);
        if (at == std::string::npos)
            return false;
        const std::size_t end = xml.find(close, at + open.size());
        if (end == std::string::npos)
            return false;
        if (n == number) {
            body = xml.substr(at + open.size(), end - at - open.size());
            return true;
        }
        at = end + close.size();
    }
}

std::mutex lastMutex;
std::string lastRequest, lastAnswer;
int lastResult = 0;

} // namespace

QUORV_EXTERN_C int Fuel_GetXML(const char* request, char* buffer, int size) {
    if (!request || !buffer || size < 1)
        return -1;
    return quorv::Guard(-1, [&] {
        std::lock_guard<std::mutex> lock(lastMutex);
        // The growth protocol asks again with the same request: the plan is computed once.
        // Keyed by the address and query alone: the credentials of the body are not kept.
        const std::string key = std::string(request).substr(0, std::string(request).find('\n'));
        if (lastAnswer.empty() || lastRequest != key) {
            std::string xml;
            const int result = Answer(request, xml);
            if (result < 0)
                return result;
            lastRequest = key;
            lastAnswer = xml;
            lastResult = result;
        }
        const std::size_t needed = lastAnswer.size() + 1;
        if (needed > static_cast<std::size_t>(size))
            return -static_cast<int>(std::max<std::size_t>(needed, 1001));
        std::memcpy(buffer, lastAnswer.c_str(), needed);
        return lastResult;
    });
}

QUORV_EXTERN_C int Fuel_GetNumberOfElements(const char* xml, const char* element) {
    if (!xml || !element || !*element)
        return 0;
    return quorv::Guard(0, [&] {
        int n = 0;
        std::string body;
        while (Element(xml, element, n + 1, body))
            ++n;
        return n;
    });
}

QUORV_EXTERN_C int Fuel_GetLocation(int number, const char* xml, const char* element, const char* field, char* buffer,
                                    int size) {
    if (!xml || !element || !field || !buffer || size < 1 || number < 1)
        return 0;
    buffer[0] = 0;
    return quorv::Guard(0, [&] {
        std::string body, value;
        if (!Element(xml, element, number, body) || !Element(body, field, 1, value))
            return 0;
        quorv::CopyOut(Unescape(value), buffer, size);
        return 1;
    });
}

QUORV_EXTERN_C int Fuel_GetStatusReport(const char* xml, char* buffer, int size) {
    if (!xml || !buffer || size < 1)
        return -1;
    buffer[0] = 0;
    return quorv::Guard(-1, [&] {
        std::string body;
        Element(xml, "status", 1, body);
        return quorv::CopyOut(Unescape(body), buffer, size);
    });
}
