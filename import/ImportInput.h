// The start of an import's input file: a UTF-8 byte order mark, which editors and spreadsheets put before the
// first line of a file they save as UTF-8, belongs to no line. Left in, it would be part of the first field (a trip
// or trailer number no line names) and move every fixed column of the first line by three.
#pragma once

#include <istream>

// Passes over a UTF-8 byte order mark at the stream's current place; any other start is left as it is.
void SkipByteOrderMark(std::istream& input);
