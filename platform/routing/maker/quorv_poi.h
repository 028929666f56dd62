/* quorv_poi: place aliases (users' names for places, kept in "aliases.txt" in the libraries' data folder) and the
 * point-of-interest categories of the radius search. */
#ifndef QUORV_POI_H
#define QUORV_POI_H

#include "quorv_types.h"

QUORV_BEGIN_C

/* One alias as POI_GetAlias hands it out (UTF-8 texts). */
typedef struct QuorvPOIFeature {
    char name[256];
    char address[64];
    char city[32];
    char state[4];
    char county[32];
    char postalCode[12];
    int32_t longitude;
    int32_t latitude;
    int16_t kind; /* 2 place, 3 position */
} QuorvPOIFeature;

/* The record POI_InsertAlias takes (28 bytes). */
#pragma pack(push, 1)
typedef struct QuorvAliasRecord {
    int32_t number;
    int32_t longitude;
    int32_t latitude;
    int32_t reserved12[2];
    int16_t stateCode; /* RegionMgr state code */
    int16_t kind;      /* 15 */
    int32_t reserved24;
} QuorvAliasRecord;
#pragma pack(pop)

QUORV_API int POI_GetNumAliases(void);
/* 1 and the alias at `index`; 0 out of range or a null record. */
QUORV_API int POI_GetAlias(int index, QuorvPOIFeature* feature);
/* Adds an alias (a name already in use is replaced); 1 done, 0 for a null record or an empty name. */
QUORV_API int POI_InsertAlias(const QuorvAliasRecord* record, const char* name, const char* address,
                              const char* unused1, const char* city, const char* county, const char* postalCode,
                              const char* unused2);
/* 1 when the alias at `index` was deleted, 0 out of range. */
QUORV_API int POI_DeleteAlias(int index);

/* Categories of the radius search: 15 cities and towns, 17 highway junctions. */
QUORV_API int POI_GetNumCategories(void);
/* The name of category `index` (cut to length - 1) and its type id; answers the length, 0 for a bad index, a null
 * buffer or a length below 1. */
QUORV_API int POI_GetCategoryName(int index, char* buffer, int length, int16_t* typeId);

QUORV_END_C

#endif
