/* quorv_place: place searches. A search is a handle from Place_NewSearch, released with Place_DeleteSearch; texts
 * are UTF-16 (zero-terminated). Lookups read "City, ST" (or the state's name), "City", partial names, US ZIP codes,
 * Canadian postal codes, latitude/longitude texts and place aliases. Street addresses and SPLC codes are not
 * installed: address functions answer no match (Place_NumAddressMatches 0), and an "SPLC..." text finds nothing.
 * Every function answers -1 for an unknown handle or a null record unless said otherwise. */
#ifndef QUORV_PLACE_H
#define QUORV_PLACE_H

#include "quorv_types.h"

QUORV_BEGIN_C

/* Match types (Place_GetMatchType, the out value of Place_LookupByName). */
#define QUORV_MATCH_NONE 0
#define QUORV_MATCH_PLACE 1
#define QUORV_MATCH_POSTAL 2
#define QUORV_MATCH_POSITION 6 /* a latitude/longitude text: taken at once */

/* Batch flag word B: several places answer the text (no single place is meant). */
#define QUORV_BATCH_AMBIGUOUS 0x200
/* Batch flag word B: the match is a partial name only. */
#define QUORV_BATCH_PARTIAL 0x10
/* Lookup mode bit: "NL" names Nuevo León (not Newfoundland and Labrador). */
#define QUORV_MODE_NL_MEXICO 0x1000

QUORV_API int Place_NewSearch(void);
QUORV_API int Place_DeleteSearch(int search);
/* Region code "AF" ... "SA" or null (the default region); 1 done, 0 for an unknown code. */
QUORV_API int Place_SetCurRegion(int search, const char* regionCode);
QUORV_API int Place_SetUseRoadNameOnly(int search, int flag);
QUORV_API int Place_SetHighwayOnly(int search, int flag);
QUORV_API int Place_SetPartialCityName(int search, int flag);
/* 0 US codes, 1 Mexican codes (none installed: US ZIP codes are then not read), 2 both. */
QUORV_API int Place_SetZipCodeOption(int search, int option);

/* Number of matches (0 none); the match type goes to `matchType` (may be null). */
QUORV_API int Place_LookupByName(int search, const quorv_char16* text, int mode, int32_t* matchType);
QUORV_API int Place_GetMatchType(int search);
/* 1 and the stop filled with match `index`; 0 out of range. */
QUORV_API int Place_GetMatch(int search, int index, int flags, QuorvStopInfo* stop);
/* Non-zero when the first match names its place exactly. */
QUORV_API int Place_IsExactMatch(int search, int index);
/* Quality 0 to 100 of the best match of the last lookup (100 exact). */
QUORV_API int Place_GetBestMatch(int search, QuorvStopInfo* stop);

/* Batch lookup: matches of the whole text; quality 100 for an exact single place; flag word A holds no bits here,
 * word B QUORV_BATCH_AMBIGUOUS and QUORV_BATCH_PARTIAL. */
QUORV_API int Place_BatchLookup(int search, int flags, const quorv_char16* text, int mode, int32_t* quality,
                                uint32_t* flagsA, uint32_t* flagsB);
/* 1 when the first match was stored, 0 when there is none. */
QUORV_API int Place_BatchGetMatch(int search, int flags, QuorvStopInfo* stop);

/* 1 and the alias's place when the text is a place alias, 0 otherwise. */
QUORV_API int Place_FindAlias(int search, const quorv_char16* text, QuorvStopInfo* stop);
/* 1 and the first match of the text (the centre of a radius search), 0 when nothing matches. */
QUORV_API int Place_FillStop(int search, const quorv_char16* text, QuorvStopInfo* stop);
/* 1 and the position Place_FillStop gives the text's stop (in millionths of a degree), without filling a record; 0
 * when nothing matches; -1 for a null out value. */
QUORV_API int Place_GetStopLongLat(int search, const quorv_char16* text, int32_t* longitude, int32_t* latitude);
/* Places of the categories (15 cities and towns, also when none are given; 17 highway junctions) within
 * `radius` of the point, nearest first; `unit` 0 miles, 1 kilometres. Answers their number (at most 1000). */
QUORV_API int Place_FindMatchesWithinRange(int search, int flags, int32_t longitude, int32_t latitude, double radius,
                                           int unit, const int32_t* categories, int categoryCount, int rangeFlags);
/* 1, the stop and its distance (in the unit of the search) of range match `index`; 0 out of range. */
QUORV_API int Place_GetMatchAndDistance(int search, int index, QuorvStopInfo* stop, double* distance);
/* 1 when the text was found: the stop holds the place and its city the latitude/longitude text. */
QUORV_API int Place_BatchFindLongLat(int search, const quorv_char16* text, int flags, QuorvStopInfo* stop);

/* Street addresses (not installed). */
QUORV_API int Place_NumAddressMatches(int search, const quorv_char16* street, const quorv_char16* city,
                                      const quorv_char16* state, const quorv_char16* county,
                                      const quorv_char16* postalCode, uint8_t flags, int32_t number, int reserved);
QUORV_API int Place_GetMatchingStop(int search, int index, QuorvStopInfo* stop);
QUORV_API int Place_ShadowPoiLookup(int search, const quorv_char16* cityState, const quorv_char16* street,
                                    int reserved1, int reserved2, QuorvStopInfo* stop, int flags, int radius,
                                    int maxPois);

QUORV_END_C

#endif
