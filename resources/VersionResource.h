// The program's version resource: a block of named values stored in its own section of the program file, which
// TVersionRsrc reads back from the file.
#pragma once

#include <string_view>

namespace resources {

// Name of the file section that holds a version block.
inline constexpr std::string_view kVersionSection = ".dervane_version";

// The version block's layout: pairs of zero-terminated texts, a value's path and its value. The Translation
// value is 4 bytes, the code page 0x04E4 and then the language 0x0409, read as one little-endian 32-bit number.
inline constexpr std::string_view kTranslationPath = "\\VarFileInfo\\Translation";

// An address inside the program's own module, for TVersionRsrc::SetModule.
const void* ProgramModule();

} // namespace resources
