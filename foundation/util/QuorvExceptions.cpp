#include "foundation/util/QuorvExceptions.h"

quorvx_diskio::quorvx_diskio(std::string_view path, int errorNumber)
    : path_(path.substr(0, 259)), errorNumber_(errorNumber) {}

quorvx_memory::quorvx_memory(std::string_view text, int size, int second)
    : text_(text.substr(0, 80)), size_(size), second_(second) {}
