// What the maker's libraries share (the library quorv_data): the loaded road network and places, the stop record's
// texts, the configuration store, the place aliases and the region tables. Internal to the libraries.
#pragma once

#include "platform/routing/PlaceIndex.h"
#include "platform/routing/RoutingData.h"
#include "platform/routing/maker/quorv_types.h"

#include <cstdint>
#include <functional>
#include <locale.h>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#define QUORV_CORE __attribute__((visibility("default")))

namespace quorv {

// The process's routing data, null when it cannot be loaded (the reason goes to standard error once).
QUORV_CORE const routing::RoutingData* Data();

// Runs `work`, answering `failure` when it throws: no exception leaves an entry point.
template <typename T, typename F> T Guard(T failure, F&& work) noexcept {
    try {
        return work();
    } catch (...) {
        return failure;
    }
}

// UTF-16 texts of the stop record.
QUORV_CORE std::string Narrow(const quorv_char16* text, std::size_t capacity);
QUORV_CORE void Widen(std::string_view text, quorv_char16* out, std::size_t capacity);
// Copies into a caller's buffer, cut to length - 1 and terminated; answers the length written, -1 for a null
// buffer or a length below 1.
QUORV_CORE int CopyOut(std::string_view text, char* buffer, int length);

QUORV_CORE void ResetStop(QuorvStopInfo& stop);
QUORV_CORE routing::LatLon PositionOf(const QuorvStopInfo& stop);
QUORV_CORE std::int32_t Millionths(double degrees);
// The stop receives the match's city, state, postal code and position (kind 3 for a position, else 2).
QUORV_CORE void FillStop(QuorvStopInfo& stop, const routing::PlaceMatch& match);
// The county (US) holding a position, empty when none is known.
QUORV_CORE std::string CountyOf(routing::LatLon position);
// The county of a place of Data()'s places (PlaceMatch::place) standing at `position`: looked for once per place.
QUORV_CORE std::string CountyOfPlace(std::int32_t place, routing::LatLon position);
// "City, ST" of a stop; the nearest place when it has no city.
QUORV_CORE std::string DisplayName(const QuorvStopInfo& stop);
// A text put into an XML element or attribute: &, <, > and " as entities.
QUORV_CORE std::string XmlEscaped(std::string_view text);

// Replaces the file at `path` with `text` whole or not at all: written beside it, flushed and renamed over it.
// False when a step fails (a full disk, a folder that cannot be written), the old file then as it was.
QUORV_CORE bool WriteWholeFile(const std::string& path, const std::string& text);

// While it lives, the calling thread's C library reads and writes numbers as the C locale does ("12.5"), whatever
// locale the host program runs under (a Java VM takes the desktop's); the host's own locale is left as it is.
class QUORV_CORE CNumbers {
public:
    CNumbers();
    ~CNumbers();
    CNumbers(const CNumbers&) = delete;
    CNumbers& operator=(const CNumbers&) = delete;

private:
    locale_t previous_;
};

// Folder of the libraries' data (configuration, aliases, link sets): $QUORV_DATA_DIR, else "quorv-data" beside
// the libraries. Made when missing.
QUORV_CORE std::string DataFolder();

// The configuration store "quorv.ini" of the data folder.
QUORV_CORE std::optional<std::string> ConfigValue(const std::string& section, const std::string& key);
QUORV_CORE std::vector<std::string> ConfigKeys(const std::string& section);
QUORV_CORE bool SetConfigValue(const std::string& section, const std::string& key, const std::string& value);

// Place aliases, kept in "aliases.txt" of the data folder.
struct Alias {
    std::string name, address, city, state, county, postalCode;
    std::int32_t longitude = 0, latitude = 0;
    int kind = 2;
};
QUORV_CORE std::vector<Alias> Aliases();
// Changes the aliases as the file holds them now and writes them back, all under one hold of the store, so that
// another thread's change between the read and the write is not written over. `change` answers false to leave
// the file as it is; the answer is false then, or when the file could not be written.
QUORV_CORE bool UpdateAliases(const std::function<bool(std::vector<Alias>&)>& change);
// The alias of that name (case ignored), if any.
QUORV_CORE std::optional<Alias> FindAlias(std::string_view name);
QUORV_CORE void AliasToStop(const Alias& alias, QuorvStopInfo& stop);

// Region tables.
struct RegionRow {
    const char* code;
    const char* name;
    bool installed;
};
QUORV_CORE const std::vector<RegionRow>& Regions();
// Index of a region code or name (case ignored), -1 unknown.
QUORV_CORE int RegionIndex(std::string_view codeOrName);
struct CountryRow {
    const char* iso2;
    const char* iso3;
    const char* fips;
    const char* name;
    int code; // ISO 3166 number
};
QUORV_CORE const std::vector<CountryRow>& Countries();
QUORV_CORE int CountryIndexOf(std::string_view iso2);
// State code of a jurisdiction code ("IL"): its index + 1; -1 unknown.
QUORV_CORE int StateCode(std::string_view abbrev);
QUORV_CORE std::string StateAbbrev(int code);

// Case-insensitive equality of ASCII texts.
QUORV_CORE bool SameText(std::string_view a, std::string_view b);
QUORV_CORE std::string Trim(std::string_view text);

} // namespace quorv
