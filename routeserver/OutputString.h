// The copy into a caller's text buffer that every function of the C interface uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tkvs {

// The length of the longest start of `text` of at most `most` bytes that does not end inside a UTF-8 character.
std::size_t WholeCharacters(std::string_view text, std::size_t most);

// Copies at most length - 1 characters of `source` into `buffer`, zero-fills the rest up to position
// length - 2, sets position length - 1 to 0 and answers the length of the text written (< length). A text cut
// short ends before a character, never inside one.
// `length` must be > 0 and `buffer` not null.
std::int32_t CopyOutputString(std::string_view source, char* buffer, std::int32_t length);

} // namespace tkvs
