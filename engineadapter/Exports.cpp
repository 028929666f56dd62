// The adapter's plain exports: route geometry, custom places, avoid/favor links, toll programs, the distance
// cache and the point-of-interest categories.
#include "engineadapter/Adapter.h"
#include "engineadapter/PositionText.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

using namespace adapter;

namespace {

// Runs the body of an export: no exception leaves the adapter.
template <typename T, typename F> T Safe(T failure, F&& work) noexcept {
    try {
        return work();
    } catch (...) {
        return failure;
    }
}

const char* const kTollPrograms[] = {"Cash",        "407 ETR Transponder",
                                     "B-Pass",      "Cruise Card",
                                     "E-Pass",      "E-Pass Canada",
                                     "EXpressToll", "EZ Tag",
                                     "EZPass",      "FAST LANE",
                                     "FasTrak",     "I-PASS",
                                     "K-TAG",       "Laredo Trade Tag",
                                     "MACPASS",     "Palmetto Pass",
                                     "PikePass",    "Smart Tag",
                                     "StraitPASS",  "SunPass",
                                     "TollTag",     "TxTag",
                                     "I-Zoom",      "Good To Go",
                                     "BreezeBy",    "EZPass-WV",
                                     "GeauxPass",   "GO-PASS",
                                     "Quickpass",   "C-Pass",
                                     "LeeWay",      "Wabash Pass"};

std::int32_t Copy(const std::string& text, char* buffer, std::int32_t length) {
    if (!buffer || length < 1)
        return -1;
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(length - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return static_cast<std::int32_t>(n);
}

// Whether a custom place's name is the given one, case ignored: the points-of-interest library keeps names without
// their leading and trailing blanks, so the given name is taken without them too.
bool SameAliasName(const char* kept, const char* given) {
    return SameText(Trim(kept), Trim(given));
}

int TripOf(IRoute* route) {
    return route ? route->GetTripHandle() : -1;
}

std::string Dms(double value, char positive, char negative) {
    const char letter = value < 0 ? negative : positive;
    value = std::fabs(value);
    const int degrees = static_cast<int>(value);
    const double minutesAll = (value - degrees) * 60;
    const int minutes = static_cast<int>(minutesAll);
    const double secondsAll = (minutesAll - minutes) * 60;
    int seconds = static_cast<int>(secondsAll);
    if (secondsAll - seconds > 0.5)
        ++seconds;
    char text[32];
    std::snprintf(text, sizeof text, "%03d%02d%02d%c", degrees, minutes, seconds, letter);
    return text;
}

// The position text of a run route `at` thousandths of its unit (of an hour when `byTime`) from its start.
std::int32_t PositionAlong(IRoute* route, double at, bool byTime, bool walkPoints, char* buffer) {
    if (!TheEngine() || !TheDataServer() || !route || !buffer)
        return 0;
    QuorvPoint32 where{};
    if (!PositionAlongRoute(TripOf(route), at, byTime, walkPoints, where))
        return 0;
    const double lat = where.latitude / 1e6, lon = where.longitude / 1e6;
    const std::string text = FixedDecimal(std::fabs(lat), 3) + (lat > 0 ? 'n' : 's') + ',' +
                             FixedDecimal(std::fabs(lon), 3) + (lon > 0 ? 'e' : 'w');
    return std::snprintf(buffer, 64, "%s", text.c_str());
}

std::int32_t PlaceAlong(IRoute* route, double at, bool byTime, char* buffer, std::int32_t length) {
    char position[64] = {};
    const std::int32_t n = PositionAlong(route, at, byTime, true, position);
    if (n < 1)
        return n;
    IGeoCode* geocoder = TheEngine()->GetGeoCoder(nullptr, 0);
    if (!geocoder)
        return n;
    IGeoResults* results = geocoder->LookupByType(position, 0, 0, route->GetOptions(), 0, 0);
    IBaseStop* stop = results ? geocoder->MakeStop(0, results) : nullptr;
    delete results;
    if (!stop)
        return n;
    const std::int32_t named = geocoder->LatLongToPlace(stop, 0);
    const std::string name = Narrow(reinterpret_cast<const quorv_char16*>(stop->GetName()), 255);
    delete stop;
    if (byTime && named <= 0)
        return n;
    const auto blank = name.find(' ');
    if (blank == std::string::npos)
        return n;
    const std::string distance = name.substr(0, blank);
    const std::string direction = name.substr(blank + 1, 2);
    const std::string place = name.size() > blank + 4 ? name.substr(blank + 4) : "";
    return Copy(distance + "," + direction + "," + place, buffer, length);
}

// Removes (and with `add` adds again) every link of the route's legs in the active link set, and writes every set:
// 1, 0 for a route not run or no active set, -1 when the sets could not be written.
std::int32_t MarkLinks(IRoute* route, bool add, bool favor) {
    GP_Trip* trip = route ? TM_GetTrip(TripOf(route)) : nullptr;
    if (!trip || !trip->IsRun())
        return 0;
    int active = -1;
    for (int i = 0; i < AF_LinkSetCount() && active < 0; ++i)
        if (AF_LinkSetIsActive(AF_LinkSetGet(i, nullptr, 0)))
            active = i;
    if (active < 0)
        return 0;
    for (int leg = 0; leg < trip->NumLegs(); ++leg) {
        const GP_LinkData* links = nullptr;
        const int n = trip->GetLeg(leg) ? trip->GetLeg(leg)->GetTraceBackList(&links) : 0;
        for (int i = 0; i < n; ++i) {
            AF_LinkDelete(active, links[i].linkId, links[i].linkValue, 3);
            if (add)
                AF_LinkAdd(active, links[i].linkId, links[i].linkValue, 3, favor ? 2 : 1, 1, 0);
        }
    }
    const std::string folder = LinkSetFolder();
    if (folder.empty())
        return -1;
    return AF_LinkSetWriteAll(folder.c_str(), "afindex.dat") == 1 ? 1 : -1;
}

} // namespace

ADAPTER_EXPORT std::int32_t PlaceToLatLong(IDataServer* data, IRouteEngine* engine, const char* place, char* buffer,
                                           std::int32_t length, std::int32_t);

ADAPTER_EXPORT float AirDistToRte(IRoute* route, const char* place, std::int32_t leg, char* direction, std::int32_t) {
    return Safe<float>(-1.0f, [&]() -> float {
        if (!TheEngine() || !TheDataServer() || !route)
            return -1.0f;
        if (leg > route->NumStops() - 2)
            return 0.0f;
        IGeoCode* geocoder = TheEngine()->GetGeoCoder(route->GetRegion(), 0);
        IRegionData* region = TheDataServer()->FindRegion2(route->GetRegion());
        if (!geocoder || !region || !region->GetProjection())
            return -1.0f;
        char text[256] = {};
        double lat = 0, lon = 0;
        if (PlaceToLatLong(TheDataServer(), TheEngine(), place, text, 255, 0) > 0)
            ReadPositionText(text, lat, lon);
        const auto latitude = static_cast<std::int32_t>(lat * 1000000);
        const auto longitude = static_cast<std::int32_t>(lon * 1000000);
        std::int32_t nearLon = 0, nearLat = 0;
        const int d = Trip_DistanceToLeg(TripOf(route), leg, longitude, latitude, &nearLon, &nearLat);
        if (d < 0)
            return -1.0f;
        if (direction) {
            QuorvStopInfo centre, point;
            Stop_Reset(&centre);
            Stop_Reset(&point);
            centre.longitude = nearLon;
            centre.latitude = nearLat;
            point.longitude = longitude;
            point.latitude = latitude;
            DistanceAndDirection(centre, point, direction);
        }
        return static_cast<float>(d / 1000.0);
    });
}

ADAPTER_EXPORT float CalcDistToRoute(IRoute* route, const char* place) {
    return Safe<float>(-1.0f, [&]() -> float {
        if (!route || route->NumStops() < 2)
            return -1.0f;
        float least = -1.0f;
        for (int leg = 0; leg <= route->NumStops() - 2; ++leg) {
            const float d = AirDistToRte(route, place, leg, nullptr, 0);
            if (d < 0)
                return -1.0f;
            if (least < 0 || d < least)
                least = d;
        }
        return least;
    });
}

ADAPTER_EXPORT std::int32_t PlaceToLatLong(IDataServer* data, IRouteEngine* engine, const char* place, char* buffer,
                                           std::int32_t length, std::int32_t) {
    return Safe<std::int32_t>(-1, [&]() -> std::int32_t {
        if (!buffer || !data || !engine)
            return -1;
        IGeoCode* geocoder = engine->GetGeoCoder(nullptr, 0);
        IRegionData* region = data->IsRegionReady();
        if (!geocoder || !region || !region->GetDefaultOptions())
            return -1;
        const bool splc = place && std::strlen(place) >= 4 && SameText(std::string(place, 4), "SPLC");
        IGeoResults* results = geocoder->Lookup(place, 0, splc ? 1 : 0, region->GetDefaultOptions(), 0, 0);
        IBaseStop* stop = results ? geocoder->MakeStop(0, results) : nullptr;
        delete results;
        if (!stop)
            return -1;
        const std::int32_t* pair = stop->GetPosition();
        const double lon = pair[0] / 1e6, lat = pair[1] / 1e6;
        delete stop;
        std::string text;
        if (data->LatLonFormatDecimal()) {
            text = FixedDecimal(std::fabs(lat), 6) + (lat > 0 ? 'N' : 'S') + ',' + FixedDecimal(std::fabs(lon), 6) +
                   (lon > 0 ? 'E' : 'W');
        } else {
            if (!region->GetProjection())
                return -1;
            text = Dms(lat, 'N', 'S') + "," + Dms(lon, 'E', 'W');
        }
        return Copy(text, buffer, length);
    });
}

ADAPTER_EXPORT double AirDistToLinks(void*, void*, void*, void*) {
    return Safe<double>(0.0, [&]() -> double { return 0.0; });
}

namespace {
// Thousandths of the unit in tenths, and of an hour in minutes, rounded (0 below 1).
double Thousandths(std::int32_t tenths) {
    return tenths < 1 ? 0.0 : std::floor(tenths / 10.0 * 1000 + 0.5);
}
double HourThousandths(std::int32_t minutes) {
    return minutes < 1 ? 0.0 : std::floor(minutes * 1000.0 / 60 + 0.5);
}
} // namespace

ADAPTER_EXPORT std::int32_t LatLongAtMiles(IRoute* route, std::int32_t tenths, char* buffer, std::int32_t walk) {
    return Safe<std::int32_t>(
        0, [&]() -> std::int32_t { return PositionAlong(route, Thousandths(tenths), false, walk != 0, buffer); });
}

ADAPTER_EXPORT std::int32_t LatLongAtMinutes(IRoute* route, std::int32_t minutes, char* buffer, std::int32_t) {
    return Safe<std::int32_t>(
        0, [&]() -> std::int32_t { return PositionAlong(route, HourThousandths(minutes), true, true, buffer); });
}

ADAPTER_EXPORT std::int32_t GetLocAtMiles(IRoute* route, std::int32_t tenths, char* buffer, std::int32_t length) {
    return Safe<std::int32_t>(
        0, [&]() -> std::int32_t { return PlaceAlong(route, Thousandths(tenths), false, buffer, length); });
}

ADAPTER_EXPORT std::int32_t GetLocAtMinutes(IRoute* route, std::int32_t minutes, char* buffer, std::int32_t length) {
    return Safe<std::int32_t>(
        0, [&]() -> std::int32_t { return PlaceAlong(route, HourThousandths(minutes), true, buffer, length); });
}

ADAPTER_EXPORT std::int32_t LatLongsEnRoute(IRoute* route, double* pairs, std::int32_t count, std::int32_t) {
    return Safe<std::int32_t>(-1, [&]() -> std::int32_t {
        const int trip = TripOf(route);
        if (!pairs)
            return Trip_GetLatLongsEnRoute(trip, nullptr, 0);
        std::vector<std::int32_t> work(static_cast<size_t>(std::max(count, 0)) * 2);
        const int n = Trip_GetLatLongsEnRoute(trip, work.data(), count);
        if (n > 0)
            for (int i = 0; i < count && i < n; ++i) {
                pairs[2 * i] = work[static_cast<size_t>(2 * i)] / 1000000.0;
                pairs[2 * i + 1] = work[static_cast<size_t>(2 * i + 1)] / 1000000.0;
            }
        return n;
    });
}

ADAPTER_EXPORT std::int32_t AddCustomPlace(IRoute* route, const char* place, std::int32_t) {
    return Safe<std::int32_t>(0, [&]() -> std::int32_t {
        if (!TheEngine() || !route || !place)
            return 0;
        IGeoCode* geocoder = TheEngine()->GetGeoCoder(nullptr, 0);
        if (!geocoder)
            return 0;
        IGeoResults* results = geocoder->LookupByType(place, 0, 0, route->GetOptions(), 0, 0);
        std::int32_t result = 0;
        IGeoPickList* list = results ? results->GetPickList() : nullptr;
        auto* match = list && list->Count() > 0 ? dynamic_cast<PlaceImpl*>(list->GetMatch(0)) : nullptr;
        if (match) {
            for (int i = 0; i < POI_GetNumAliases(); ++i) {
                QuorvPOIFeature feature{};
                if (POI_GetAlias(i, &feature) == 1 && SameAliasName(feature.name, place)) {
                    POI_DeleteAlias(i);
                    result = 1;
                    break;
                }
            }
            QuorvAliasRecord record{};
            record.number = match->record_.cleanupFirst[0];
            record.longitude = match->record_.longitude;
            record.latitude = match->record_.latitude;
            record.stateCode = static_cast<std::int16_t>(
                RegionMgr_Abbrev2Code(route->GetRegion(), Narrow(match->record_.state, 4).c_str(), 0, 0));
            record.kind = 15;
            // A custom place that was not stored is a failure, not an addition (nor a replacement).
            if (POI_InsertAlias(&record, place, Narrow(match->record_.address, 63).c_str(), "",
                                Narrow(match->record_.city, 31).c_str(), Narrow(match->record_.county, 31).c_str(),
                                Narrow(match->record_.postalCode, 11).c_str(), "") == 1)
                ++result;
            else
                result = -1;
        }
        delete results;
        return result;
    });
}

ADAPTER_EXPORT std::int32_t DeleteCustomPlace(std::int32_t, const char* name) {
    return Safe<std::int32_t>(0, [&]() -> std::int32_t {
        if (!name)
            return 0;
        for (int i = 0; i < POI_GetNumAliases(); ++i) {
            QuorvPOIFeature feature{};
            if (POI_GetAlias(i, &feature) == 1 && SameAliasName(feature.name, name))
                return POI_DeleteAlias(i) == 1 ? 1 : -1; // found, but the list could not be written without it
        }
        return 0;
    });
}

ADAPTER_EXPORT std::int32_t AFLoadForRegion(const char* path, std::int32_t) {
    return Safe<std::int32_t>(-1, [&]() -> std::int32_t {
        if (!path)
            return -1;
        for (int set = 0; set < AF_LinkSetCount(); ++set)
            for (int group = 0; group < AF_LinkSetGroupCount(set); ++group) {
                const int flags = AF_LinkSetGroupGet(set, group);
                if (flags > 0 && (flags & 0x3))
                    AF_LinkSetGroupDelete(set, group, flags);
            }
        int last = -1;
        for (int set = 0; set < AF_LinkSetCount(); ++set) {
            char name[128] = {};
            AF_LinkSetGet(set, name, sizeof name);
            if (SameText(name, "Default"))
                last = set;
        }
        if (last < 0)
            return -1;
        AF_LinkSetActivate(last, 1);
        // A folder (or a path where nothing stands) is where "Avoid.dat" is kept; opening a folder for reading
        // succeeds here, so what the path names is asked of the file system.
        std::string file = path;
        std::error_code ec;
        using Type = std::filesystem::file_type;
        const Type kind = std::filesystem::status(file, ec).type();
        const bool existingFile = kind != Type::not_found && kind != Type::none && kind != Type::directory;
        if (!existingFile)
            file += (file.empty() || file.back() == '/' ? "" : "/") + std::string("Avoid.dat");
        AF_LinkSetSetFileName(last, file.c_str());
        // A region that has no link file yet has nothing to load: its sets stay empty and that is a load (0). A file
        // that is there but cannot be read is a failure: its links were emptied above and nothing took their place.
        if (!std::filesystem::exists(file, ec))
            return ec ? -1 : 0;
        return AF_LinkSetRead(last) == 1 ? 0 : -1;
    });
}

ADAPTER_EXPORT std::int32_t AFSaveForRegion(std::int32_t) {
    return Safe<std::int32_t>(0, [&]() -> std::int32_t {
        for (int i = 0; i < AF_LinkSetCount(); ++i)
            if (AF_LinkSetIsActive(AF_LinkSetGet(i, nullptr, 0)))
                return AF_LinkSetWrite(i) == 1 ? 1 : 0;
        return 0;
    });
}

ADAPTER_EXPORT std::int32_t AFLinks(IRoute* route, std::int32_t favor) {
    return Safe<std::int32_t>(0, [&]() -> std::int32_t { return MarkLinks(route, true, favor != 0); });
}
ADAPTER_EXPORT std::int32_t AFLinksClear(IRoute* route) {
    return Safe<std::int32_t>(0, [&]() -> std::int32_t { return MarkLinks(route, false, false); });
}

ADAPTER_EXPORT std::int32_t EnumTollDiscountPrograms() {
    return 32;
}

ADAPTER_EXPORT std::int32_t GetTollDiscountName(std::int32_t program, char* buffer, std::int32_t length) {
    return Safe<std::int32_t>(0, [&]() -> std::int32_t {
        if (program >= 32)
            return -1;
        if (program < 0)
            return 0;
        return std::max(0, Copy(kTollPrograms[program], buffer, length));
    });
}

ADAPTER_EXPORT std::int32_t GetCachedDistance(const char* origin, const char* destination, std::int32_t type) {
    return Safe<std::int32_t>(-1, [&]() -> std::int32_t { return Trip_GetCachedDistance(origin, destination, type); });
}

ADAPTER_EXPORT std::int32_t PutCachedDistance(const char* origin, const char* destination, std::int32_t type,
                                              std::int32_t distance) {
    return Safe<std::int32_t>(
        -1, [&]() -> std::int32_t { return Trip_PutCachedDistance(origin, destination, type, distance); });
}

ADAPTER_EXPORT std::int32_t TripCacheSave(const char* file) {
    return Safe<std::int32_t>(-1, [&]() -> std::int32_t { return Trip_CacheSave(file); });
}
ADAPTER_EXPORT std::int32_t TripCacheLoad(const char* file) {
    return Safe<std::int32_t>(-1, [&]() -> std::int32_t { return Trip_CacheLoad(file); });
}
ADAPTER_EXPORT std::int32_t GetCacheStats(std::int32_t* hits, std::int32_t* misses) {
    return Safe<std::int32_t>(-1, [&]() -> std::int32_t { return Trip_GetCacheStats(hits, misses); });
}

ADAPTER_EXPORT std::int32_t GetPOICategoriesNum() {
    return Safe<std::int32_t>(0, [&]() -> std::int32_t { return POI_GetNumCategories(); });
}

ADAPTER_EXPORT std::int32_t GetPOICategoryName(std::int32_t index, char* buffer, std::int32_t length,
                                               std::int16_t* typeId) {
    return Safe<std::int32_t>(0, [&]() -> std::int32_t {
        if (!buffer || length < 1)
            return 0;
        return std::max(0, POI_GetCategoryName(index, buffer, length, typeId));
    });
}
