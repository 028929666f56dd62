/* quorv_geocode: reverse geocoding, a position to the place nearest to it. */
#ifndef QUORV_GEOCODE_H
#define QUORV_GEOCODE_H

#include "quorv_types.h"

QUORV_BEGIN_C

/* The stop receives the position and the nearest place's city, state and postal code; 1 found, 0 when no place is
 * known near it, -1 for a null record or a position off the globe. */
QUORV_API int Geo_FindMatchByLongLat(int32_t longitude, int32_t latitude, int flags, QuorvStopInfo* stop);

/* Street addresses are not installed: the stop is filled as by Geo_FindMatchByLongLat, without street, and the
 * answer is QUORV_NOT_INSTALLED (-1 for a null record). */
QUORV_API int Geo_GetAddressedStopByLongLat(int32_t longitude, int32_t latitude, QuorvStopInfo* stop, int flags);

QUORV_END_C

#endif
