// The start of a text file: a UTF-8 byte order mark, which editors and spreadsheets put before the first line of a
// file they save as UTF-8, belongs to no line. Left in, it would be part of the first field of an import (a trip or
// trailer number no line names, every fixed column of the first line moved by three) or hide a settings file's
// first section.
#pragma once

#include <istream>

namespace platform::os {

// Passes over a UTF-8 byte order mark at the stream's current place; any other start is left as it is.
void SkipByteOrderMark(std::istream& input);

} // namespace platform::os
