// quorv_dquorvutil: distances, latitude/longitude texts and callback objects.
#include "platform/routing/GeoPoint.h"
#include "platform/routing/LatLongText.h"
#include "platform/routing/maker/MakerCore.h"
#include "platform/routing/maker/quorv_dquorvutil.h"

#include <cmath>
#include <new>

struct QuorvCallback {
    QuorvCallbackFn fn;
    int id;
};

namespace {
QuorvCallback fallback{nullptr, -1}; // answers when memory runs out: calls nothing
}

QUORV_EXTERN_C QuorvCallback* CB_New(QuorvCallbackFn fn, int id) {
    QuorvCallback* cb = new (std::nothrow) QuorvCallback{fn, id};
    return cb ? cb : &fallback;
}

QUORV_EXTERN_C void CB_Delete(QuorvCallback* callback) {
    if (callback && callback != &fallback)
        delete callback;
}

// Asks a callback object; 0 (go on) for none.
QUORV_EXTERN_C int CB_Call(QuorvCallback* callback, int percent) {
    if (!callback || !callback->fn)
        return 0;
    return quorv::Guard(0, [&] { return callback->fn(callback->id, percent); });
}

QUORV_EXTERN_C double GC_DistNear(int32_t lon1, int32_t lat1, int32_t lon2, int32_t lat2, int type) {
    if (type != 0 && type != 1)
        return -1;
    const double miles = routing::GreatCircleMiles({lat1 / 1e6, lon1 / 1e6}, {lat2 / 1e6, lon2 / 1e6});
    return type == 1 ? miles * routing::kKmPerMile : miles;
}

QUORV_EXTERN_C int IsStrLatLong(const char* text, int32_t* longitude, int32_t* latitude) {
    if (!text)
        return 0;
    return quorv::Guard(0, [&] {
        const auto p = routing::ParseLatLongText(text);
        if (!p)
            return 0;
        if (longitude)
            *longitude = quorv::Millionths(p->lon);
        if (latitude)
            *latitude = quorv::Millionths(p->lat);
        return 1;
    });
}
