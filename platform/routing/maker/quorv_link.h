/* quorv_link: the link library's stop naming. */
#ifndef QUORV_LINK_H
#define QUORV_LINK_H

#include "quorv_types.h"

QUORV_BEGIN_C

/* "City, ST" of the stop (its own city and state; for a stop without a city, the place nearest to its position),
 * UTF-8, at most length - 1 bytes; answers the length, -1 for a null record or buffer or a length below 1. */
QUORV_API int Stop_BuildDisplayName(const QuorvStopInfo* stop, char* buffer, int length);

QUORV_END_C

#endif
