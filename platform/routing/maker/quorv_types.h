/* Records and conventions shared by the maker's routing libraries (quorv_trip, quorv_place, quorv_geocode,
 * quorv_poi, quorv_region, quorv_config, quorv_link, quorv_dquorvutil). Plain C: every library is loaded by file
 * name and bound by entry-point name.
 *
 * Conventions: handles (trips, searches) are positive 32-bit table ids, never pointers, never given out twice in a
 * process; a bad handle, a null record, an index out of range or a malformed text gets the function's failure
 * result (0 or -1 as documented, QUORV_NOT_INSTALLED where a data set is missing), never a crash. Texts handed to
 * the place libraries are UTF-16; the other libraries take UTF-8. Coordinates are 32-bit integers in millionths of
 * a degree, longitude first. */
#ifndef QUORV_TYPES_H
#define QUORV_TYPES_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define QUORV_EXTERN_C extern "C"
#define QUORV_BEGIN_C extern "C" {
#define QUORV_END_C }
#else
#define QUORV_EXTERN_C
#define QUORV_BEGIN_C
#define QUORV_END_C
#endif
#define QUORV_API __attribute__((visibility("default")))

/* The status of a function that needs a data set that is not installed here (street addresses, SPLC codes). */
#define QUORV_NOT_INSTALLED (-16)

typedef uint16_t quorv_char16; /* one UTF-16 code unit */

/* One stop, as the trip library keeps it and the place libraries fill it (882 bytes, packed). */
#pragma pack(push, 1)
typedef struct QuorvStopInfo {
    quorv_char16 name[256];
    quorv_char16 address[64];
    quorv_char16 city[32];
    quorv_char16 state[4];
    quorv_char16 county[32];
    quorv_char16 postalCode[12];
    int32_t longitude;
    int32_t latitude;
    int32_t kind; /* 2 place (after Stop_Reset), 3 position, 6 named by Stop_BuildDisplayName */
    int32_t cleanupFirst[4];
    int32_t cleanupSecond[4];
    int32_t cleanupThird[4]; /* connector distances, thousandths of a mile (leg stop records) */
    int16_t cleanupFourth[4];
    uint8_t byte868;
    uint16_t word869;
    uint8_t byte871;
    uint8_t byte872;
    uint8_t byte873;
    uint16_t year;
    uint16_t word876;
    uint8_t byte878;
    uint8_t byte879;
    uint16_t word880;
} QuorvStopInfo;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(QuorvStopInfo) == 882 && offsetof(QuorvStopInfo, longitude) == 800 &&
                  offsetof(QuorvStopInfo, cleanupThird) == 844 && offsetof(QuorvStopInfo, year) == 874,
              "the stop record's layout");
#else
_Static_assert(sizeof(QuorvStopInfo) == 882, "the stop record's layout");
#endif

/* A point of a route's shape: longitude, latitude. */
typedef struct QuorvPoint32 {
    int32_t longitude;
    int32_t latitude;
} QuorvPoint32;

/* One network link of a routed leg (76 bytes, packed): the trip library's traceback record. */
#pragma pack(push, 1)
typedef struct GP_LinkData {
    int32_t fromNode;
    int32_t toNode;
    int32_t road;          /* index of the road */
    uint32_t linkId;       /* byte 12: stable link id, the key of the avoid/favor link sets */
    uint16_t linkValue;    /* byte 16: second key of a link (0 on this network) */
    uint16_t roadClass;    /* 1 Interstate, 2 highway, 3 local */
    uint16_t startPos;     /* byte 20: where the leg enters the link, ten-thousandths of its length */
    uint16_t endPos;       /* byte 22: where the leg leaves it */
    int32_t toll;          /* 1 on a toll road */
    int32_t reserved28;
    int32_t length;        /* byte 32: thousandths of a mile */
    double travelTime;     /* byte 36: thousandths of an hour */
    uint8_t reserved44[18];
    uint16_t firstShapePoint; /* byte 62: index of its first point in the leg's coordinate list */
    uint8_t reserved64[12];
} GP_LinkData;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(GP_LinkData) == 76 && offsetof(GP_LinkData, linkId) == 12 &&
                  offsetof(GP_LinkData, startPos) == 20 && offsetof(GP_LinkData, length) == 32 &&
                  offsetof(GP_LinkData, travelTime) == 36 && offsetof(GP_LinkData, firstShapePoint) == 62,
              "the link record's layout");
#endif

/* The utility library's callback object (opaque; see quorv_dquorvutil.h). */
typedef struct QuorvCallback QuorvCallback;

#endif
