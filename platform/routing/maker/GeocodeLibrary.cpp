// quorv_geocode: a position to the place nearest to it.
#include "platform/routing/maker/MakerCore.h"
#include "platform/routing/maker/quorv_geocode.h"

namespace {

int FillNearest(int32_t longitude, int32_t latitude, QuorvStopInfo& stop) {
    if (longitude < -180000000 || longitude > 180000000 || latitude < -90000000 || latitude > 90000000)
        return -1;
    const routing::RoutingData* data = quorv::Data();
    if (!data)
        return 0;
    const auto near = data->Places().Nearest({latitude / 1e6, longitude / 1e6});
    if (!near)
        return 0;
    quorv::FillStop(stop, *near);
    stop.longitude = longitude;
    stop.latitude = latitude;
    stop.kind = 2;
    return 1;
}

} // namespace

QUORV_EXTERN_C int Geo_FindMatchByLongLat(int32_t longitude, int32_t latitude, int flags, QuorvStopInfo* stop) {
    if (!stop)
        return -1;
    return quorv::Guard(-1, [&] { return FillNearest(longitude, latitude, *stop); });
}

QUORV_EXTERN_C int Geo_GetAddressedStopByLongLat(int32_t longitude, int32_t latitude, QuorvStopInfo* stop, int flags) {
    if (!stop)
        return -1;
    return quorv::Guard(-1, [&] {
        const int found = FillNearest(longitude, latitude, *stop);
        return found < 0 ? found : QUORV_NOT_INSTALLED;
    });
}
