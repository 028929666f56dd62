// The C interface of the routing server library (libTKVSRV32.so, also installed as libTKVWSRV.so): servers,
// errors, debugging and the library's version. Hosts load the library by file name and bind these by name.
// Texts are 8-bit and zero-terminated; output buffers belong to the caller and are never written past `length`.
#pragma once

#include <cstdint>

#define TKVS_API extern "C" __attribute__((visibility("default")))

// Opens a server connection (the two values are only shown in the call trace). Answers the server id 10000, or 0
// with the reason in the error slot: 137 no DLLPath folder, 127/128 the adapter library missing or incomplete,
// 129 the working folder could not be switched, 125 the default region is not ready, 0 mismatched versions.
// On a library whose start-up failed (no settings file), 0 with code 102.
TKVS_API std::int16_t TKVSOpenServer(std::intptr_t first, std::intptr_t second);
// Closes the newest connection with this id: 1, or 0 when none is open (126 when closing failed).
TKVS_API std::int32_t TKVSCloseServer(std::int16_t serverId);
// 1 when a connection with this id is open, else 0.
TKVS_API std::int32_t TKVSIsValid(std::int16_t serverId);
// Makes `name` the data server's default region: 0, or -1 (null or empty name, no data server, region not
// ready: the previous default stays). Stores no code.
TKVS_API std::int32_t TKVSSetDefaultRegion(const char* name);
// Copies the default region's name into `buffer` of `length` characters: 0, or -1. Stores no code.
TKVS_API std::int32_t TKVSGetDefaultRegion(std::int16_t length, char* buffer);

// The calling thread's last error code (0 when none, or no server connection is open).
TKVS_API std::int32_t TKVSGetError();
// The text of `code` into `buffer`: 1, or 0 for a null buffer or a length <= 0.
TKVS_API std::int32_t TKVSGetErrorString(std::int32_t code, char* buffer, std::int32_t length);
// Sets the debug level; answers the previous one.
TKVS_API std::int32_t TKVSSetDebug(std::int32_t level);
TKVS_API std::int32_t TKVSGetDebug();
// The value of the library's version entry `name` ("ProductVersion", "ProductName", "CompanyName", "FileVersion"
// ...) into `buffer`: its length, 0 when there is no such entry, -1 for bad arguments. Stores no code.
TKVS_API std::int32_t TKVSAbout(const char* name, char* buffer, std::int32_t length);
// The length of `text`, 0 for null.
TKVS_API std::int32_t TKVSStrLen(const char* text);
// Writes `source` with accented and special letters replaced by plain ones into `target` (which must hold
// strlen(source) + 1 bytes); answers the length written.
TKVS_API std::uint32_t TKVSAnglicize(char* target, const char* source);
// Traffic status is not offered: always -1.
TKVS_API std::int32_t TKVSTrafficStatus();
