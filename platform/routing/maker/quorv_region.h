/* quorv_region: map regions, countries and states/provinces with their names, abbreviations and codes.
 *
 * Levels: 1 region, 2 country, 7 (or 0) state/province. Region codes are the indexes of the region list
 * ("AF", "AS", "EU", "NA", "OC", "SA"; only "NA" is installed); country codes are ISO 3166 numbers (840, 124, 484);
 * state codes are the state's index in the states list plus 1. Abbreviation types: 3 ISO3, 4 FIPS, 8 ISO2 (for
 * countries; the default is 8); states always answer their two-letter code. Answers: lengths for texts, codes
 * for look-ups, -1 for anything unknown or out of range. */
#ifndef QUORV_REGION_H
#define QUORV_REGION_H

#include "quorv_types.h"

QUORV_BEGIN_C

QUORV_API int RegionMgr_GetRegionListCount(void);
QUORV_API int RegionMgr_GetCountryListCount(int flags);
QUORV_API int RegionMgr_GetStatesListCount(void);
/* 1 when the region at `index` has its data installed. */
QUORV_API int RegionMgr_IsRegionInstalled(int index, int flags);
QUORV_API int RegionMgr_FindDefaultRegionIndex(void);

/* The name of the item at `index` of the level's list into the buffer (may be null); answers the code of the
 * region the item belongs to (above 0 for every named item of "NA"), -1 out of range. */
QUORV_API int RegionMgr_Index2Name(int index, int level, int nameLevel, char* buffer, int length);
/* The abbreviation of the item (level 7 with type 2: the state's country abbreviation); answers its length. */
QUORV_API int RegionMgr_Index2Abbrev(int index, int level, int abbrevType, char* buffer, int length);
/* The code of the item at the level `codeLevel` (7, 2: a state's country code; 7, 7 its state code). */
QUORV_API int RegionMgr_Index2Code(int index, int level, int codeLevel);
/* Name and abbreviation of a code; answer the length. `region` is not used. */
QUORV_API int RegionMgr_Code2Name(const char* region, int code, int level, int nameLevel, char* buffer, int length);
QUORV_API int RegionMgr_Code2Abbrev(const char* region, int code, int level, int abbrevType, char* buffer,
                                    int length);
/* The code of an abbreviation or name at a level (1 region, 2 country, 0 or 7 state); -1 unknown. */
QUORV_API int RegionMgr_Abbrev2Code(const char* region, const char* abbrev, int level, int abbrevType);
QUORV_API int RegionMgr_Name2Code(const char* region, const char* name, int level, int nameType);

QUORV_API int RegionMgr_GetCountryAbbrevType(void);
/* 3, 4 or 8; answers the type now in force (another value changes nothing). */
QUORV_API int RegionMgr_SetCountryAbbrevType(int type);

/* State code of a state or province abbreviation ("IL"), -1 unknown. */
QUORV_API int Region_Abbrev2Code(const char* abbrev);

QUORV_END_C

#endif
