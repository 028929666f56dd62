// The shared steps of the trip functions.
#include "routeserver/TripSupport.h"

#include "routeserver/DynDll.h"
#include "routeserver/ErrorSlot.h"
#include "routeserver/OutputString.h"
#include "routeserver/ServerErrorCode.h"

#include <algorithm>

namespace tkvs {

IRoute* FindRoute(std::int32_t tripId, IRouteEngine** engineOut) {
    IRouteEngine* engine = RouteEngineLibrary().GetRouteEngine();
    if (engineOut)
        *engineOut = engine;
    if (!engine) {
        SetErrorCode(kRouteEngineMissing);
        return nullptr;
    }
    IRoute* route = engine->GetRoute(tripId);
    if (!route)
        SetErrorCode(kInvalidTripId);
    return route;
}

std::int32_t DistanceTenths(double distance) {
    float scaled = static_cast<float>((distance + 0.05) * 10.0);
    return static_cast<std::int32_t>(scaled);
}

std::int32_t HoursToMinutes(float hours) {
    if (hours < 0)
        return 0;
    auto whole = static_cast<std::int32_t>(hours);
    auto minutes = static_cast<std::int32_t>((hours - static_cast<float>(whole)) * 60.0f + 0.5f);
    return whole * 60 + minutes;
}

const char* ReportTypeName(std::int32_t type) {
    static const char* const names[] = {"TKVRPT_DETAILED", "TKVRPT_STATE",      "TKVRPT_MILEAGE",
                                        "TKVRPT_XML",      "TKVRPT_STREETNAME", "TKVRPT_ROADTYPE"};
    return type >= 0 && type < 6 ? names[type] : nullptr;
}

std::string Narrow(const char16_t* text, std::size_t limit) {
    std::string narrow;
    if (!text)
        return narrow;
    // UTF-8, as the adapter writes its texts and reads the ones it is given: a place name this library hands out
    // must be found again when a host passes it back.
    for (std::size_t at = 0; at < limit && text[at] != 0; ++at) {
        const std::uint32_t c = text[at];
        if (c < 0x80) {
            narrow += static_cast<char>(c);
        } else if (c < 0x800) {
            narrow += static_cast<char>(0xC0 | (c >> 6));
            narrow += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            narrow += static_cast<char>(0xE0 | (c >> 12));
            narrow += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            narrow += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return narrow;
}

std::int32_t AppendPlaceAddress(IBasePlace* place, char* buffer, std::int32_t length) {
    auto used = static_cast<std::int32_t>(std::strlen(buffer));
    if (!place || used == 0)
        return used;
    std::string address = Narrow(place->GetAddress(), 63);
    if (address.empty())
        return used;
    for (const std::string& part : {std::string("; "), address}) {
        std::int32_t room = std::max(length - 1 - used, 0);
        auto copied = static_cast<std::int32_t>(WholeCharacters(part, static_cast<std::size_t>(room)));
        std::memcpy(buffer + used, part.data(), static_cast<std::size_t>(copied));
        used += copied;
        buffer[used] = '\0';
    }
    return used;
}

IAlias* FindAlias(const char* region, const std::string& name) {
    IDataServer* data = DataServerLibrary().GetDataServer();
    IRegionData* regionData = data ? data->FindRegion(region) : nullptr;
    IAliasList* aliases = regionData ? regionData->GetAliasList() : nullptr;
    if (!aliases)
        return nullptr;
    std::int32_t index = aliases->FindIndex(name.c_str());
    return index >= 0 ? aliases->GetAt(index) : nullptr;
}

std::int32_t AirDistanceOfTrip(IRoute& route, float& tenths) {
    tenths = 0;
    std::int32_t stops = route.NumStops();
    if (stops < 2) {
        SetErrorCode(kNoRouteFound);
        return -1;
    }
    IDataServer* data = DataServerLibrary().GetDataServer();
    IRegionData* region = data ? data->FindRegion(route.GetRegion()) : nullptr;
    IProjection* projection = region ? region->GetProjection() : nullptr;
    if (!projection) {
        // Without the region's projection no straight line can be measured.
        SetErrorCode(kNoRouteFound);
        return -1;
    }
    float sum = 0;
    for (std::int32_t index = 0; index + 1 < stops; ++index) {
        IBaseStop* from = route.GetStop(index);
        IBaseStop* to = route.GetStop(index + 1);
        if (!from || !to)
            continue;
        std::int32_t first[2], second[2];
        std::memcpy(first, from->GetPosition(), sizeof first);
        std::memcpy(second, to->GetPosition(), sizeof second);
        sum += projection->NearDistance(&first[0], &first[1], &second[0], &second[1]);
    }
    if (ReadOption<std::int32_t>(route.GetOptions(), kKeyUnits) == 1)
        sum *= 1.609344f;
    tenths = (sum + 0.05f) * 10.0f;
    return 0;
}

std::int32_t CalculateTripDistance(IRoute& route, float& tenths) {
    if (ReadOption<std::int16_t>(route.GetOptions(), kKeyRouteType) == kAirRouteType)
        return AirDistanceOfTrip(route, tenths);
    std::int32_t result = route.Run();
    if (result != 0) {
        SetErrorCode(result == -2 ? kInaccessibleStops : kNoRouteFound);
        return result;
    }
    float distance = route.GetDistance();
    tenths = distance > 0 ? static_cast<float>((distance + 0.05) * 10.0) : distance;
    return 0;
}

} // namespace tkvs
