/* quorv_dquorvutil: the maker's utility library (distances, latitude/longitude texts, callback objects). */
#ifndef QUORV_DQUORVUTIL_H
#define QUORV_DQUORVUTIL_H

#include "quorv_types.h"

QUORV_BEGIN_C

/* Called with the callback's id and the percentage done; a non-zero answer asks the work to stop. */
typedef int (*QuorvCallbackFn)(int id, int percent);

/* A callback object over `fn` (may be null: nothing is called) with the id handed to it; never null. */
QUORV_API QuorvCallback* CB_New(QuorvCallbackFn fn, int id);
QUORV_API void CB_Delete(QuorvCallback* callback);

/* Asks a callback object (null: none) with the percentage done; its answer, 0 to go on. */
QUORV_API int CB_Call(QuorvCallback* callback, int percent);

/* Great-circle distance between two points (millionths of a degree): type 0 miles, 1 kilometres; -1 for another
 * type. */
QUORV_API double GC_DistNear(int32_t lon1, int32_t lat1, int32_t lon2, int32_t lat2, int type);

/* 1 when `text` is a latitude/longitude text ("41.8781N,87.6298W", "41.8781,-87.6298", "0415241N,0873747W"); the
 * position goes to the outs (millionths, longitude first; either may be null). 0 otherwise. */
QUORV_API int IsStrLatLong(const char* text, int32_t* longitude, int32_t* latitude);

QUORV_END_C

#endif
