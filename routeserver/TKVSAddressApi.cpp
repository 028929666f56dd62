// Addresses, radius lookups, points of interest and lists of the C interface: positions of addresses and addresses
// of positions, the fields of one kept match, places around a centre kept with the trip as a lookup is, the
// categories of points of interest, and the data server's states and countries.
#include "routeserver/LookupResultRegistry.h"
#include "routeserver/OutputString.h"
#include "routeserver/PositionLookups.h"
#include "routeserver/ServerErrorCode.h"
#include "routeserver/TKVSApi.h"
#include "routeserver/TripSupport.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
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
// A negative length is passed on as 0, so the trace does not get a negative size for a caller's
// buffer.
std::string Buffer(const char* buffer, std::int32_t length) {
    return ApiTraceLog::Get().Text(buffer, std::max(length, 0));
}
// An empty text counts as absent just as null does. The pointer is tested first because `*text`
// reads through it.
bool Missing(const char* text) {
    return !text || !*text;
}

// The trip's route, its engine and the geocoder of its region; false when the function must end (code stored).
struct TripGeoCoder {
    // These stay null until Open fills them, and the struct does not free them. Use `geocoder`
    // only after Open has returned true; `route` and `engine` can be set even when it returned
    // false.
    IRouteEngine* engine = nullptr;
    IRoute* route = nullptr;
    IGeoCode* geocoder = nullptr;

    bool Open(std::int32_t tripId) {
        // The route comes first because the next step needs both results: the engine that
        // FindRoute hands back and the region held by the route.
        route = FindRoute(tripId, &engine);
        if (!route)
            return false;
        geocoder = engine->GetGeoCoder(route->GetRegion(), 0);
        if (!geocoder)
            SetErrorCode(kLocationDatabase);
        return geocoder != nullptr;
    }
};

// Match `index` of a kept result, or null when it cannot be read.
IBasePlace* KeptMatch(LookupEntry& entry, std::int32_t index) {
    // Two things can be absent, the result object and its pick list. Each is tested before it is
    // used, so an entry without either gives null instead of a crash.
    IGeoPickList* picks = entry.results ? entry.results->GetPickList2() : nullptr;
    return picks ? picks->GetMatch(index) : nullptr;
}

} // namespace

TKVS_API std::int32_t TKVSAddressToLatLong(std::int16_t serverId, const char* address, char* buffer,
                                           std::int32_t length) {
    CallFrame frame("TKVSAddressToLatLong",
                    [&] { return Values{Int(serverId), Text(address), Buffer(buffer, length), Int(length)}; });
    return frame.Guard(-1, [&] {
        // PositionOfPlace is an argument here, so it has finished with the buffer before
        // ExitWithText is entered with its result and that same buffer.
        return frame.ExitWithText(PositionOfPlace(frame, address, buffer, length), buffer, std::max(length, 0));
    });
}

TKVS_API std::int32_t TKVSLatLongToAddress(std::int16_t serverId, const char* position, char* buffer,
                                           std::int32_t length) {
    CallFrame frame("TKVSLatLongToAddress",
                    [&] { return Values{Int(serverId), Text(position), Buffer(buffer, length), Int(length)}; });
    return frame.Guard(-1, [&] {
        // The reverse direction has the same shape: the lookup finishes first, then its result and
        // the buffer go out together, with a negative length taken as 0.
        return frame.ExitWithText(PlaceAtPosition(frame, position, buffer, length, true), buffer,
                                  std::max(length, 0));
    });
}

// Gives 1 when the fields were read, 0 when there is no match at `index` or reading it threw a
// runtime error, and -1 when the trip, its geocoder or a kept result with matches is lacking. The
// match comes from the registry entry of the trip, so a lookup must have been kept there first.
TKVS_API std::int32_t TKVSGetFmtMatch2(std::int32_t tripId, std::int32_t index, char* address,
                                       std::int32_t addressLength, char* city, std::int32_t cityLength, char* state,
                                       std::int32_t stateLength, char* zip, std::int32_t zipLength, char* county,
                                       std::int32_t countyLength) {
    CallFrame frame("TKVSGetFmtMatch2", [&] {
        return Values{Int(tripId),
                      Int(index),
                      Buffer(address, addressLength),
                      Int(addressLength),
                      Buffer(city, cityLength),
                      Int(cityLength),
                      Buffer(state, stateLength),
                      Int(stateLength),
                      Buffer(zip, zipLength),
                      Int(zipLength),
                      Buffer(county, countyLength),
                      Int(countyLength)};
    });
    return frame.Guard(-1, [&] {
        TripGeoCoder trip;
        if (!trip.Open(tripId))
            return frame.Exit(-1);
        LookupEntry* entry = LookupResultRegistry::Get().Find(tripId);
        if (!entry)
            return frame.Exit(frame.Fail(kInvalidTripId, -1));
        if (entry->count <= 0)
            return frame.Exit(-1);
        // A runtime error of the adapter while the match and its fields are read ends the call with 0, no code.
        try {
            IBasePlace* match = KeptMatch(*entry, index);
            if (!match)
                return frame.Exit(0);
            IBasePlace* chosen = match;
            // The alias is searched by the trip's region and the match's own name. Without one,
            // `chosen` stays the match itself.
            if (IAlias* alias = FindAlias(trip.route->GetRegion(), Narrow(match->GetName(), 255))) {
                IBasePlace* place = alias->GetPlace();
                // Both conditions must hold for the swap: the alias has a place, and the trip's
                // options ask for translation. From then on all five fields come from that place,
                // so address and city cannot be mixed from two places.
                if (place && ReadOption<std::uint8_t>(trip.route->GetOptions(), kKeyTranslateAlias))
                    chosen = place;
            }
            // Each field into its own buffer, never past the caller's length; a length of 0 or less writes nothing.
            auto field = [](const char16_t* text, char* buffer, std::int32_t length) {
                // A null buffer is skipped, so a caller can leave out the fields it does not want.
                if (buffer && length > 0)
                    CopyOutputString(Narrow(text, 255), buffer, length);
            };
            // The fields go out one after another. If a later one throws, the result is 0 although
            // the buffers before it are already filled, so callers should go by the result and not
            // by the buffers.
            field(chosen->GetAddress(), address, addressLength);
            field(chosen->GetCity(), city, cityLength);
            field(chosen->GetState(), state, stateLength);
            field(chosen->GetZip(), zip, zipLength);
            field(chosen->GetCounty(), county, countyLength);
        } catch (const std::runtime_error&) {
            return frame.Exit(0);
        }
        return frame.Exit(1);
    });
}

// Runs a radius lookup and keeps its result under the trip id, where TKVSGetLocRadItem and
// TKVSGetFmtMatch2 find it by index. Returns the number of matches.
TKVS_API std::int32_t TKVSLocRadLookup(std::int32_t tripId, const char* centre, std::int32_t radius,
                                       std::int32_t first, std::int32_t second, std::int32_t third,
                                       std::int32_t byCategory, std::int32_t category) {
    CallFrame frame("TKVSLocRadLookup", [&] {
        return Values{Int(tripId), Text(centre),    Int(radius),   Int(first),
                      Int(second), Int(third),      Int(byCategory), Int(category)};
    });
    return frame.Guard(-1, [&] {
        // An empty centre is refused with the same code as a null one, before the trip is touched.
        if (Missing(centre))
            return frame.Exit(frame.Fail(kInvalidPointer, -1));
        TripGeoCoder trip;
        if (!trip.Open(tripId))
            return frame.Exit(-1);
        IOptions* options = trip.route->GetOptions();
        if (!options)
            return frame.Exit(frame.Fail(kOptimizationFailed, -1));
        // Takes at most four characters, so a shorter centre is not read past its end. "splc 1234"
        // gives "splc", which becomes "SPLC" and sets `splc` to 1; "Chi" gives "CHI" and leaves it
        // 0.
        std::string head(centre, std::min<std::size_t>(4, std::char_traits<char>::length(centre)));
        // The cast to unsigned char is needed because toupper is undefined for negative values,
        // which a plain char can hold for non-ASCII letters.
        for (char& c : head)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const std::int32_t splc = head == "SPLC" ? 1 : 0;

        LookupResultRegistry& registry = LookupResultRegistry::Get();
        // The trip's older result goes before the new lookup runs. A failure after this point
        // therefore leaves the trip with no kept result, while the refusals above leave the older
        // one in place.
        registry.Remove(tripId);
        // Owned locally until the registry takes it, so each early return below also frees the
        // entry and its results.
        auto entry = std::make_unique<LookupEntry>();
        entry->tripId = tripId;

        // One bit for each switch, and any value other than 0 turns it on: first = 1, second = 0,
        // third = 5, byCategory = 1 gives 1 + 4 + 8 = 13.
        std::int32_t flags = (first != 0 ? 1 : 0) | (second != 0 ? 2 : 0) | (third != 0 ? 4 : 0) |
                             (byCategory != 0 ? 8 : 0);
        std::int16_t type = 0;
        if (byCategory != 0) {
            // Called for the category's type alone; the name lands in `unused` and is dropped.
            // When the function is not found, `type` stays 0 and the lookup still runs.
            auto name = XtraFunction<GetPOICategoryNameFn>("GetPOICategoryName");
            char unused[64] = {};
            if (name)
                name(category, unused, sizeof unused, &type);
        }
        // "LUP|centre|radius|flags|type", made in one text.
        std::string text = "LUP|";
        // The 64 covers all but the centre: 4 for "LUP|", 3 bars, up to 11 for the radius, 2 for
        // the flags and 6 for the type make 26. A centre "Chicago, IL" with radius 25, flags 13
        // and type 3 gives "LUP|Chicago, IL|25|13|3".
        text.reserve(64 + std::char_traits<char>::length(centre));
        text += centre;
        text += '|';
        text += std::to_string(radius);
        text += '|';
        text += std::to_string(flags);
        text += '|';
        text += std::to_string(type);
        entry->results.reset(trip.geocoder->Lookup(text.c_str(), 1, splc, options, 1, 1));
        if (!entry->results || !entry->results->GetPickList2())
            return frame.Exit(frame.Fail(kInvalidPlaceName, 0));
        const std::int32_t count = entry->results->NumMatches();
        // A count of 0 or below is handed back as it is, and such an entry is not kept.
        if (count <= 0)
            return frame.Exit(frame.Fail(kInvalidPlaceName, count));
        // Set before the entry is moved away, since the readers test this count before they ask
        // for a match. After the move `entry` is null, so the return uses the local `count`.
        entry->count = count;
        registry.Add(std::move(entry));
        return frame.Exit(count);
    });
}

TKVS_API std::int32_t TKVSGetLocRadItem(std::int32_t tripId, std::int32_t index, char* buffer, std::int32_t length) {
    CallFrame frame("TKVSGetLocRadItem",
                    [&] { return Values{Int(tripId), Int(index), Buffer(buffer, length), Int(length)}; });
    // All exits of the body go through here, so the text in the buffer is reported together with
    // the result.
    auto leave = [&](std::int32_t result) { return frame.ExitWithText(result, buffer, std::max(length, 0)); };
    return frame.Guard(-1, [&] {
        // The pointer and the length are checked first because the later `buffer[0]` needs a
        // buffer of at least one byte.
        if (!buffer)
            return leave(frame.Fail(kInvalidPointer, -1));
        if (length <= 0)
            return leave(-1);
        TripGeoCoder trip;
        if (!trip.Open(tripId))
            return leave(-1);
        LookupEntry* entry = LookupResultRegistry::Get().Find(tripId);
        if (!entry)
            return leave(frame.Fail(kInvalidTripId, -1));
        // Emptied only once the trip and its kept result are found; the exits above leave the
        // caller's text as it was. From here on a result of 0 comes with an empty text.
        buffer[0] = '\0';
        if (entry->count <= 0)
            return leave(0);
        // A runtime error of the adapter while the item is read ends the call with 0, no code.
        char item[128];
        // The item is built in local storage, so an error halfway leaves the caller's buffer empty
        // and not half written.
        try {
            IBasePlace* place = KeptMatch(*entry, index);
            if (!place)
                return leave(0);
            std::string display(256, '\0');
            place->GetDisplayName(display.data(), static_cast<std::int32_t>(display.size()));
            // Cuts the 256 zero-filled bytes down to the text before the first zero. Even if all
            // 256 were written, the string's own terminator ends the count.
            display.resize(std::char_traits<char>::length(display.c_str()));
            // The street is added only behind a display name; without a name the item holds the
            // distance alone.
            if (!display.empty()) {
                const std::string street = Narrow(place->GetAddress(), 63);
                if (!street.empty())
                    display += "; " + street;
            }
            // "%.1f %s " in at most 127 characters, with a decimal point whatever the host's locale.
            char distance[400];
            // The largest double in this form takes 309 digits, a point, one decimal and a sign,
            // 312 characters, so 400 is enough. to_chars writes no terminator, which is why the
            // string below is built from the two pointers.
            const auto end = std::to_chars(distance, distance + sizeof distance,
                                           static_cast<double>(place->GetDistance()), std::chars_format::fixed, 1);
            std::string text = end.ec == std::errc{} ? std::string(distance, end.ptr) : std::string();
            // A distance of 12.34 and the display text "Shop; 12 Main St" give "12.3 Shop; 12 Main
            // St " with a blank at the end.
            text += ' ';
            text += display;
            text += ' ';
            // The limit of 127 leaves the last byte of `item` for the terminator, which the `+ 1`
            // in the copy brings along.
            text.resize(WholeCharacters(text, sizeof item - 1));
            std::memcpy(item, text.c_str(), text.size() + 1);
        } catch (const std::runtime_error&) {
            return leave(0);
        }
        return leave(CopyOutputString(item, buffer, length));
    });
}

TKVS_API std::int32_t TKVSNumPOICategories(std::int16_t serverId) {
    CallFrame frame("TKVSNumPOICategories", [&] { return Values{Int(serverId)}; });
    return frame.Guard(-1, [&] {
        // Only the presence of the data server matters here; the count itself comes from the
        // function fetched by name below.
        if (!frame.DataServer())
            return frame.Exit(-1);
        auto count = XtraFunction<GetPOICategoriesNumFn>("GetPOICategoriesNum");
        return frame.Exit(count ? count() : frame.Fail(kDataServerMissing, -1));
    });
}

TKVS_API std::int32_t TKVSPOICategoryName(std::int16_t serverId, std::int32_t index, char* buffer,
                                          std::int32_t length) {
    CallFrame frame("TKVSPOICategoryName",
                    [&] { return Values{Int(serverId), Int(index), Buffer(buffer, length), Int(length)}; });
    auto leave = [&](std::int32_t result) { return frame.ExitWithText(result, buffer, std::max(length, 0)); };
    return frame.Guard(-1, [&] {
        if (!buffer)
            return leave(frame.Fail(kInvalidPointer, -1));
        if (length <= 0)
            return leave(-1);
        // Done before the data server is asked for, so the failures that follow leave an empty,
        // terminated text.
        buffer[0] = '\0';
        if (!frame.DataServer())
            return leave(-1);
        auto name = XtraFunction<GetPOICategoryNameFn>("GetPOICategoryName");
        if (!name)
            return leave(frame.Fail(kDataServerMissing, -1));
        // The function needs somewhere to put the type, but this call wants only the name.
        // TKVSLocRadLookup makes the same call for the opposite half.
        std::int16_t type = 0;
        return leave(name(index, buffer, length, &type));
    });
}

TKVS_API std::int32_t TKVSStateList(std::int16_t serverId) {
    CallFrame frame("TKVSStateList", [&] { return Values{Int(serverId)}; });
    return frame.Guard(-1, [&] {
        IDataServer* data = frame.DataServer();
        // Without a data server the answer is -1, which keeps that case apart from a list with 0
        // states.
        return frame.Exit(data ? data->NumStates() : -1);
    });
}

TKVS_API std::int32_t TKVSStateListItem(std::int16_t serverId, std::int32_t index, char* buffer, std::int32_t length,
                                        std::int32_t withCountry) {
    CallFrame frame("TKVSStateListItem", [&] {
        return Values{Int(serverId), Int(index), Buffer(buffer, length), Int(length), Int(withCountry)};
    });
    auto leave = [&](std::int32_t result) { return frame.ExitWithText(result, buffer, std::max(length, 0)); };
    return frame.Guard(-1, [&] {
        if (!buffer)
            return leave(frame.Fail(kInvalidPointer, -1));
        if (length <= 0)
            return leave(-1);
        buffer[0] = '\0';
        IDataServer* data = frame.DataServer();
        if (!data)
            return leave(-1);
        // Any `withCountry` other than 0 is folded to 1. The index goes through unchanged, and the
        // data server's answer is the result.
        return leave(data->StateList(index, buffer, length, withCountry != 0 ? 1 : 0));
    });
}

TKVS_API std::int32_t TKVSCountryList(std::int16_t serverId, const char* region) {
    CallFrame frame("TKVSCountryList", [&] { return Values{Int(serverId), Text(region)}; });
    return frame.Guard(-1, [&] {
        IDataServer* data = frame.DataServer();
        // -1 stands for no data server; otherwise the data server's count for the region is
        // returned as it is.
        return frame.Exit(data ? data->NumCountries(region) : -1);
    });
}

TKVS_API std::int32_t TKVSCountryListItem(std::int16_t serverId, const char* region, std::int32_t index,
                                          char* buffer, std::int32_t length) {
    CallFrame frame("TKVSCountryListItem", [&] {
        return Values{Int(serverId), Text(region), Int(index), Buffer(buffer, length), Int(length)};
    });
    auto leave = [&](std::int32_t result) { return frame.ExitWithText(result, buffer, std::max(length, 0)); };
    return frame.Guard(-1, [&] {
        if (!buffer)
            return leave(frame.Fail(kInvalidPointer, -1));
        if (length <= 0)
            return leave(-1);
        // As with the state items, the buffer is emptied after the pointer and length checks and
        // before the data server is needed, so a missing server gives -1 with an empty text.
        buffer[0] = '\0';
        IDataServer* data = frame.DataServer();
        if (!data)
            return leave(-1);
        return leave(data->CountryList(region, index, buffer, length));
    });
}
