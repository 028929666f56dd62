// Declares the version block of a module (the ELF section ".quorv_version" that TVersionRsrc reads). `pairs` is
// one string literal of zero-separated entry names and values, e.g. "FileVersion\0" "16.3.0.0\0".
#pragma once

#define QUORV_VERSION_BLOCK(pairs)                                                                              \
    __attribute__((section(".quorv_version"), used)) static const char quorvVersionBlock[] = pairs "\0"
