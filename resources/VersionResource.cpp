#include "resources/VersionResource.h"

#include "resources/ProgramVersion.h"

namespace resources {
namespace {

#define DERVANE_STRING_BLOCK "\\StringFileInfo\\040904E4\\"

// Kept by the linker even though nothing reads it in memory: the reader finds it in the program file.
__attribute__((section(".dervane_version"), used)) const char kVersionBlock[] =
    "\\VarFileInfo\\Translation\0" "\xE4\x04\x09\x04" "\0"
    DERVANE_STRING_BLOCK "CompanyName\0" "Quorv\0"
    DERVANE_STRING_BLOCK "ProductName\0" "Dervane\0"
    DERVANE_STRING_BLOCK "FileDescription\0" "Dervane fuel-tax program\0"
    DERVANE_STRING_BLOCK "ProductVersion\0" DERVANE_PRODUCT_VERSION "\0"
    DERVANE_STRING_BLOCK "FileVersion\0" DERVANE_PRODUCT_VERSION "\0";

} // namespace

const void* ProgramModule() { return kVersionBlock; }

} // namespace resources
