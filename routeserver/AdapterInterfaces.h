// The interfaces through which the routing server drives the route-engine adapter, and the adapter's exports that
// the server binds by name. The adapter owns every object it hands out through them.
#pragma once

#include <cstdint>

class IRouteEngine;  // the route engine's operations come with the trip functions

class IRegionData;  // one region of the data server; its operations come with the trip functions

// The adapter's data server: regions, the default region and the settings that the adapter reads.
class IDataServer {
public:
    virtual std::int16_t NumRegions() = 0;
    virtual const char* GetRegionName(std::int16_t index) = 0;
    virtual IRegionData* FindRegion(const char* name) = 0;
    virtual IRegionData* FindRegion2(const char* name) = 0;
    // The default region's data, or null when none is set or it is not ready.
    virtual IRegionData* IsRegionReady() = 0;
    virtual const char* GetDefaultRegion() = 0;
    virtual std::int32_t SetDefaultRegion(const char* name) = 0;
    virtual std::int32_t NumStates() = 0;
    virtual std::int32_t StateList(std::int32_t index, char* buffer, std::int32_t length, std::int32_t withCountry) = 0;
    virtual std::int32_t NumCountries(const char* region) = 0;
    virtual std::int32_t CountryList(const char* region, std::int32_t index, char* buffer, std::int32_t length) = 0;
    virtual std::int32_t SetExactLevel(std::int32_t level) = 0;
    virtual std::int32_t GetExactLevel() = 0;
    virtual std::int32_t LatLonFormatDecimal() = 0;
    virtual std::int32_t PartialCityMatch() = 0;
    virtual std::int32_t GetShadowPOIGeoCode() = 0;
    virtual std::int32_t GetShadowPOIGeoCodingTrustLevel() = 0;
    virtual std::int32_t GetShadowPOISearchRadius() = 0;
    virtual std::int32_t GetShadowPOIMaxNumPoisToCompare() = 0;
    virtual std::uint8_t GetUseUSPostCodes() = 0;
    virtual std::uint8_t GetUseMexPostCodes() = 0;
    virtual std::uint8_t SetUseUSPostCodes(std::uint8_t value) = 0;
    virtual std::uint8_t SetUseMexPostCodes(std::uint8_t value) = 0;
    virtual std::uint8_t GetUseNLAbbrevInMX() = 0;
    virtual std::uint8_t SetUseNLAbbrevInMX(std::uint8_t value) = 0;
    virtual void LoadSettings(const char* settingsPath) = 0;
    virtual std::int32_t Reserved26() = 0;
    virtual ~IDataServer() = default;
};

// The adapter's exports that the server binds by name.
extern "C" {
using InitRouteEngineFn = void (*)();
using GetRouteEngineFn = IRouteEngine* (*)();
using CloseRouteEngineFn = void (*)();
using InitDataServerFn = void (*)(const char* text);
using GetDataServerFn = IDataServer* (*)();
using CloseDataServerFn = void (*)();
}
