#include "routeserver/PositionLookups.h"

#include "routeserver/OutputString.h"
#include "routeserver/ServerErrorCode.h"
#include "routeserver/TripSupport.h"

#include <memory>
#include <string>

namespace tkvs {

namespace {

bool Missing(const char* text) {
    return !text || !*text;
}

// The common checks: text, buffer (101), length (no code), and the buffer emptied.
bool ArgumentsFit(CallFrame& frame, const char* text, char* buffer, std::int32_t length, std::int32_t& result) {
    result = -1;
    if (Missing(text) || !buffer) {
        frame.Fail(kInvalidPointer, -1);
        return false;
    }
    if (length <= 0)
        return false;
    buffer[0] = '\0';
    return true;
}

} // namespace

std::int32_t PositionOfPlace(CallFrame& frame, const char* place, char* buffer, std::int32_t length,
                             const char* lookup) {
    std::int32_t result = -1;
    if (!ArgumentsFit(frame, place, buffer, length, result))
        return result;
    IDataServer* data = frame.DataServer();
    IRouteEngine* engine = data ? frame.RouteEngine() : nullptr;
    if (!engine)
        return -1;
    if (!engine->GetGeoCoder(nullptr, 0))
        return frame.Fail(kLocationDatabase, -1);
    IRegionData* region = data->IsRegionReady();
    if (!region)
        return frame.Fail(kInvalidRegionId, -1);
    if (!region->GetDefaultOptions())
        return frame.Fail(kOptimizationFailed, -1);
    if (!region->GetProjection())
        return frame.Fail(kInvalidRegionId, -1);
    auto toLatLong = XtraFunction<PlaceToLatLongFn>("PlaceToLatLong");
    if (!toLatLong)
        return frame.Fail(kInvalidPlaceName, -1);
    result = toLatLong(data, engine, lookup ? lookup : place, buffer, length, 0);
    if (result < 0)
        SetErrorCode(kInvalidPlaceName);
    return result;
}

std::int32_t PlaceAtPosition(CallFrame& frame, const char* position, char* buffer, std::int32_t length, bool byAddress) {
    std::int32_t result = -1;
    if (!ArgumentsFit(frame, position, buffer, length, result))
        return result;
    IDataServer* data = frame.DataServer();
    IRouteEngine* engine = data ? frame.RouteEngine() : nullptr;
    if (!engine)
        return -1;
    IGeoCode* geocoder = engine->GetGeoCoder(nullptr, 0);
    if (!geocoder)
        return frame.Fail(kLocationDatabase, -1);
    IRegionData* region = data->IsRegionReady();
    if (!region)
        return frame.Fail(kInvalidRegionId, -1);
    IOptions* options = region->GetDefaultOptions();
    if (!options)
        return frame.Fail(kOptimizationFailed, -1);
    std::unique_ptr<IGeoResults> results(geocoder->LookupByType(position, 0, 0, options, 1, 1));
    if (!results || (byAddress && results->GetStatus() != 0) || results->GetMatchFlags() != 4)
        return frame.Fail(kInvalidPlaceName, -1);
    std::unique_ptr<IBaseStop> stop(geocoder->MakeStop(0, results.get()));
    results.reset();
    if (!stop)
        return frame.Fail(kInvalidPlaceName, -1);
    geocoder->LatLongToPlace(stop.get(), byAddress ? 1 : 0);
    if (byAddress)
        return CopyOutputString(Narrow(stop->GetName(), 255), buffer, length);
    char description[kStopDescriptionLength];
    description[0] = '\0';
    stop->GetDescription(description);
    description[kStopDescriptionLength - 1] = '\0';
    return CopyOutputString(description, buffer, length);
}

} // namespace tkvs
