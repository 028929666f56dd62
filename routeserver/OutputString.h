// The copy into a caller's text buffer that every function of the C interface uses.
#pragma once

#include <cstdint>
#include <string_view>

namespace tkvs {

// Copies at most length - 1 characters of `source` into `buffer`, zero-fills the rest up to position
// length - 2, sets position length - 1 to 0 and answers the length of the text written (< length).
// `length` must be > 0 and `buffer` not null.
std::int32_t CopyOutputString(std::string_view source, char* buffer, std::int32_t length);

} // namespace tkvs
