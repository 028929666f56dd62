// The routing server library's version block, read back by TKVSAbout and by the version check against the
// maker's trip library.
#include "platform/os/VersionBlock.h"

#define TKVS_TEXT2(x) #x
#define TKVS_TEXT(x) TKVS_TEXT2(x)

QUORV_VERSION_BLOCK("CompanyName\0" "Halvern\0"
                    "ProductName\0" "TRAKVEL\0"
                    "ProductVersion\0" TKVS_TEXT(TKVS_VERSION_MAJOR) "." TKVS_TEXT(TKVS_VERSION_MINOR) "\0"
                    "FileVersion\0" TKVS_TEXT(TKVS_VERSION_MAJOR) "." TKVS_TEXT(TKVS_VERSION_MINOR) ".0.0\0"
                    "FileDescription\0" "TRAKVEL routing server\0"
                    "LegalCopyright\0" "Copyright (C) Halvern. All rights reserved.\0"
                    "LegalTrademarks\0" "TRAKVEL is a trademark of Halvern.\0"
                    "OriginalFilename\0" "libTKVSRV32.so\0");
