// Place lookups and match lists of the C interface: counting matches, lookups kept with a trip and read one
// match at a time, positions of places and places of positions, and the postal-code switches.
#include "routeserver/LookupResultRegistry.h"
#include "routeserver/OutputString.h"
#include "routeserver/PositionLookups.h"
#include "routeserver/ServerErrorCode.h"
#include "routeserver/TKVSApi.h"
#include "routeserver/TripSupport.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace tkvs;
using Values = std::vector<std::string>;

namespace {

std::string Int(std::int64_t value) {
    return ApiTraceLog::Int(value);
}
std::string Text(const char* text) {
    return ApiTraceLog::Get().Text(text);
}

bool Missing(const char* text) {
    return !text || !*text;
}

// A text whose first four characters are "SPLC" in any case names an SPLC code.
std::int32_t IsSplc(const char* text) {
    static const char splc[] = "SPLC";
    for (int at = 0; at < 4; ++at)
        if (!text[at] || std::toupper(static_cast<unsigned char>(text[at])) != splc[at])
            return 0;
    return 1;
}

// The default region's default options; null stores 125 (no default region) or 115.
IOptions* DefaultRegionOptions(IDataServer& data, IRegionData** regionOut = nullptr) {
    IRegionData* region = data.IsRegionReady();
    if (regionOut)
        *regionOut = region;
    if (!region) {
        SetErrorCode(kInvalidRegionId);
        return nullptr;
    }
    IOptions* options = region->GetDefaultOptions();
    if (!options)
        SetErrorCode(kOptimizationFailed);
    return options;
}

// What a match-reading function works on: the trip's route, its geocoder and its kept lookup. Null members
// after Open mean the function ends with -1 (the code is stored).
struct KeptLookup {
    IRoute* route = nullptr;
    LookupEntry* entry = nullptr;

    bool Open(std::int32_t tripId) {
        IRouteEngine* engine = nullptr;
        route = FindRoute(tripId, &engine);
        if (!route)
            return false;
        if (!engine->GetGeoCoder(route->GetRegion(), 0)) {
            SetErrorCode(kLocationDatabase);
            return false;
        }
        entry = LookupResultRegistry::Get().Find(tripId);
        if (!entry)
            SetErrorCode(kInvalidTripId);
        return entry != nullptr;
    }

    // Match `index` of the kept result (the pick list decides about the index), null when it cannot be read.
    IBasePlace* Match(std::int32_t index) const {
        IGeoPickList* picks = entry->results ? entry->results->GetPickList() : nullptr;
        if (!picks)
            return nullptr;
        try {
            return picks->GetMatch(index);
        } catch (const std::runtime_error&) {
            return nullptr;
        }
    }
};

// A text field cut to `width` characters (before a character, never inside one) and padded with blanks to it.
std::string Field(const std::string& text, std::int32_t width) {
    std::string field = text.substr(0, WholeCharacters(text, static_cast<std::size_t>(width)));
    field.resize(static_cast<std::size_t>(width), ' ');
    return field;
}

// The width of a formatted match line.
std::int64_t MatchLineWidth(std::int32_t zipWidth, std::int32_t cityWidth, std::int32_t countyWidth) {
    std::int64_t width = zipWidth > 0 ? zipWidth : 0;
    if (cityWidth > 0)
        width += static_cast<std::int64_t>(cityWidth) + (width > 0 ? 1 : 0);
    if (width > 0)
        width += 1;
    width += 2;
    if (countyWidth > 0)
        width += static_cast<std::int64_t>(countyWidth) + 2;
    return width;
}

std::string MatchLine(IBasePlace& place, std::int32_t zipWidth, std::int32_t cityWidth, std::int32_t countyWidth) {
    std::string line;
    if (zipWidth > 0)
        line = Field(Narrow(place.GetZip(), 255), zipWidth);
    if (cityWidth > 0) {
        if (!line.empty())
            line += ' ';
        line += Field(Narrow(place.GetCity(), 255), cityWidth);
    }
    if (!line.empty())
        line += ' ';
    line += Narrow(place.GetState(), 255);
    std::string county = Narrow(place.GetCounty(), 255);
    if (countyWidth > 0 && !county.empty())
        line += ", " + county.substr(0, WholeCharacters(county, static_cast<std::size_t>(countyWidth)));
    return line;
}

// The postal-code switches: the geocoder of the default region gets the two calls in order.
std::int32_t SwitchPostCodes(const char* name, std::uint8_t first, bool firstUS, std::uint8_t second) {
    auto fail = [&](std::int32_t code) {
        SetErrorCode(code);
        ApiTraceLog& trace = ApiTraceLog::Get();
        if (trace.Active())
            trace.ExitWithoutEntry(name, {"-1"});
        return -1;
    };
    try {
        IDataServer* data = DataServerLibrary().GetDataServer();
        if (!data)
            return fail(kDataServerMissing);
        const char* region = data->GetDefaultRegion();
        if (!region)
            return fail(kInvalidRegionId);
        IRouteEngine* engine = RouteEngineLibrary().GetRouteEngine();
        if (!engine)
            return fail(kRouteEngineMissing);
        IGeoCode* geocoder = engine->GetGeoCoder(region, 0);
        if (!geocoder)
            return fail(kLocationDatabase);
        if (firstUS) {
            geocoder->SetUseUSPostCodes(first);
            geocoder->SetUseMexPostCodes(second);
        } else {
            geocoder->SetUseMexPostCodes(first);
            geocoder->SetUseUSPostCodes(second);
        }
        return 1;
    } catch (...) {
        ApiTraceLog& trace = ApiTraceLog::Get();
        if (trace.Active())
            trace.ExitWithoutEntry(name, {"-1"});
        return -1;
    }
}

} // namespace

TKVS_API std::int32_t TKVSCheckPlaceName(std::int16_t serverId, const char* place) {
    CallFrame frame("TKVSCheckPlaceName", [&] { return Values{Int(serverId), Text(place)}; });
    return frame.Guard(-1, [&] {
        if (Missing(place))
            return frame.Exit(frame.Fail(kInvalidPointer, -1));
        IRouteEngine* engine = frame.RouteEngine();
        if (!engine)
            return frame.Exit(-1);
        IDataServer* data = frame.DataServer();
        if (!data)
            return frame.Exit(-1);
        const char* region = data->GetDefaultRegion();
        if (!region)
            return frame.Exit(frame.Fail(kInvalidRegionId, -1));
        IGeoCode* geocoder = engine->GetGeoCoder(region, 0);
        if (!geocoder)
            return frame.Exit(frame.Fail(kLocationDatabase, -1));
        IOptions* options = DefaultRegionOptions(*data);
        if (!options)
            return frame.Exit(-1);
        std::unique_ptr<IGeoResults> results(geocoder->Lookup(place, 0, IsSplc(place), options, 1, 1));
        IGeoPickList* picks = results ? results->GetPickList() : nullptr;
        if (!picks)
            return frame.Exit(frame.Fail(kInvalidPlaceName, 0));
        std::int32_t count = picks->Count();
        if (count < 1)
            SetErrorCode(kInvalidPlaceName);
        return frame.Exit(count);
    });
}

TKVS_API std::int32_t TKVSLookup(std::int32_t tripId, const char* place, std::int32_t mode) {
    CallFrame frame("TKVSLookup", [&] { return Values{Int(tripId), Text(place), Int(mode)}; });
    return frame.Guard(-1, [&] {
        if (Missing(place))
            return frame.Exit(frame.Fail(kInvalidPointer, -1));
        IRouteEngine* engine = nullptr;
        IRoute* route = FindRoute(tripId, &engine);
        if (!route)
            return frame.Exit(-1);
        IGeoCode* geocoder = engine->GetGeoCoder(route->GetRegion(), 0);
        if (!geocoder)
            return frame.Exit(frame.Fail(kLocationDatabase, -1));
        IOptions* options = route->GetOptions();
        if (!options)
            return frame.Exit(frame.Fail(kOptimizationFailed, -1));
        std::int32_t partialCity = route->GetPartialCityMatch();
        LookupResultRegistry& registry = LookupResultRegistry::Get();
        registry.Remove(tripId); // a failed lookup leaves the trip with none
        auto entry = std::make_unique<LookupEntry>();
        entry->tripId = tripId;
        std::int32_t splc = IsSplc(place);
        entry->results.reset(mode == 5 ? geocoder->LookupByType(place, 5, splc, options, 0, partialCity)
                                       : geocoder->Lookup(place, mode == 1 ? 1 : 0, splc, options, 0, partialCity));
        IGeoPickList* picks = entry->results ? entry->results->GetPickList() : nullptr;
        if (!picks)
            return frame.Exit(frame.Fail(kInvalidPlaceName, 0));
        std::int32_t count = picks->Count();
        if (count < 1)
            return frame.Exit(frame.Fail(kInvalidPlaceName, count));
        if (mode == 2)
            count = 1;
        if (mode == 1 && count > 1)
            return frame.Exit(frame.Fail(kInvalidPlaceName, 0));
        entry->count = count;
        registry.Add(std::move(entry));
        return frame.Exit(count);
    });
}

TKVS_API std::int32_t TKVSNumMatches(std::int32_t tripId) {
    CallFrame frame("TKVSNumMatches", [&] { return Values{Int(tripId)}; });
    return frame.Guard(-1, [&] {
        LookupEntry* entry = LookupResultRegistry::Get().Find(tripId);
        return frame.Exit(entry ? entry->count : -1);
    });
}

TKVS_API std::int32_t TKVSGetMatch(std::int32_t tripId, std::int32_t index, char* buffer, std::int32_t length) {
    CallFrame frame("TKVSGetMatch", [&] {
        return Values{Int(tripId), Int(index), ApiTraceLog::Get().Text(buffer, std::max(length, 0)), Int(length)};
    });
    auto leave = [&](std::int32_t result) { return frame.ExitWithText(result, buffer, std::max(length, 0)); };
    return frame.Guard(-1, [&] {
        if (!buffer)
            return leave(frame.Fail(kInvalidPointer, -1));
        if (length <= 0)
            return leave(-1);
        buffer[0] = '\0';
        KeptLookup kept;
        if (!kept.Open(tripId))
            return leave(-1);
        if (kept.entry->count <= 0)
            return leave(0);
        IBasePlace* match = kept.Match(index);
        if (!match)
            return leave(0);
        std::string name = Narrow(match->GetName(), 255);
        IBasePlace* chosen = match;
        if (IAlias* alias = FindAlias(kept.route->GetRegion(), name)) {
            if (!ReadOption<std::uint8_t>(kept.route->GetOptions(), kKeyTranslateAlias))
                return leave(CopyOutputString(name, buffer, length));
            if (IBasePlace* place = alias->GetPlace())
                chosen = place;
        }
        std::string display(256, '\0');
        chosen->GetDisplayName(display.data(), static_cast<std::int32_t>(display.size()));
        CopyOutputString(display.c_str(), buffer, length);
        return leave(AppendPlaceAddress(chosen, buffer, length));
    });
}

TKVS_API std::int32_t TKVSGetFmtMatch(std::int32_t tripId, std::int32_t index, char* buffer, std::int32_t length,
                                      std::int32_t zipWidth, std::int32_t cityWidth, std::int32_t countyWidth) {
    CallFrame frame("TKVSGetFmtMatch", [&] {
        return Values{Int(tripId),     Int(index),    ApiTraceLog::Get().Text(buffer, std::max(length, 0)),
                      Int(length),     Int(zipWidth), Int(cityWidth),
                      Int(countyWidth)};
    });
    auto leave = [&](std::int32_t result) { return frame.ExitWithText(result, buffer, std::max(length, 0)); };
    return frame.Guard(-1, [&] {
        if (!buffer)
            return leave(frame.Fail(kInvalidPointer, -1));
        if (length <= 0)
            return leave(-1);
        buffer[0] = '\0';
        if (MatchLineWidth(zipWidth, cityWidth, countyWidth) > length - 1)
            return leave(-1);
        KeptLookup kept;
        if (!kept.Open(tripId))
            return leave(-1);
        if (kept.entry->count <= 0)
            return leave(length);
        IBasePlace* match = kept.Match(index);
        if (!match)
            return leave(0);
        IBasePlace* chosen = match;
        if (IAlias* alias = FindAlias(kept.route->GetRegion(), Narrow(match->GetName(), 255))) {
            IBasePlace* place = alias->GetPlace();
            if (place && ReadOption<std::uint8_t>(kept.route->GetOptions(), kKeyTranslateAlias))
                chosen = place;
        }
        std::string line = MatchLine(*chosen, zipWidth, cityWidth, countyWidth);
        std::memset(buffer, ' ', static_cast<std::size_t>(length));
        std::size_t written = WholeCharacters(line, static_cast<std::size_t>(length - 1));
        std::memcpy(buffer, line.data(), written);
        buffer[written] = '\0';
        return leave(length);
    });
}

TKVS_API std::int32_t TKVSCityToLatLong(std::int16_t serverId, const char* place, char* buffer, std::int32_t length) {
    CallFrame frame("TKVSCityToLatLong", [&] {
        return Values{Int(serverId), Text(place), ApiTraceLog::Get().Text(buffer, std::max(length, 0)), Int(length)};
    });
    return frame.Guard(-1, [&] {
        // Only the part before a ";": a text that TKVSGetMatch or TKVSGetStop gave may be passed back as it is.
        const std::string key = place ? std::string(place).substr(0, std::string(place).find(';')) : std::string();
        return frame.ExitWithText(PositionOfPlace(frame, place, buffer, length, key.c_str()), buffer,
                                  std::max(length, 0));
    });
}

TKVS_API std::int32_t TKVSLatLongToCity(std::int16_t serverId, const char* position, char* buffer,
                                        std::int32_t length) {
    CallFrame frame("TKVSLatLongToCity", [&] {
        return Values{Int(serverId), Text(position), ApiTraceLog::Get().Text(buffer, std::max(length, 0)), Int(length)};
    });
    return frame.Guard(-1, [&] {
        return frame.ExitWithText(PlaceAtPosition(frame, position, buffer, length, false), buffer,
                                  std::max(length, 0));
    });
}

TKVS_API std::int32_t TKVSZipCodeOption(std::int16_t serverId, std::int32_t option) {
    (void)serverId;
    switch (option) {
    case 0:
        return SwitchPostCodes("TKVSZipCodeOption", 0, false, 1);
    case 1:
        return SwitchPostCodes("TKVSZipCodeOption", 1, false, 0);
    case 2:
        return SwitchPostCodes("TKVSZipCodeOption", 1, true, 1);
    default:
        try {
            SetErrorCode(kOptimizationFailed);
            ApiTraceLog& trace = ApiTraceLog::Get();
            if (trace.Active())
                trace.ExitWithoutEntry("TKVSZipCodeOption", {"-1"});
        } catch (...) {
        }
        return -1;
    }
}

TKVS_API std::int32_t TKVSZipCodeUSAndMexico(std::int16_t) {
    return SwitchPostCodes("TKVSZipCodeUSAndMexico", 1, true, 1);
}

TKVS_API std::int32_t TKVSZipCodeMexicoOnly(std::int16_t) {
    return SwitchPostCodes("TKVSZipCodeMexicoOnly", 1, false, 0);
}

TKVS_API std::int32_t TKVSZipCodeUSOnly(std::int16_t) {
    return SwitchPostCodes("TKVSZipCodeUSOnly", 0, false, 1);
}
