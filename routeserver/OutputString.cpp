// The output-string copy.
#include "routeserver/OutputString.h"

#include <algorithm>
#include <cstring>

namespace tkvs {

std::size_t WholeCharacters(std::string_view text, std::size_t most) {
    if (text.size() <= most)
        return text.size();
    // The first byte left out continues a character: leave out that character's first bytes too.
    std::size_t end = most;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80 && most - end < 3)
        --end;
    return (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80 ? most : end;
}

std::int32_t CopyOutputString(std::string_view source, char* buffer, std::int32_t length) {
    std::size_t room = static_cast<std::size_t>(length) - 1;
    // Up to the first zero byte: the text written ends there.
    if (std::size_t zero = source.find('\0'); zero != std::string_view::npos) source = source.substr(0, zero);
    std::size_t copied = WholeCharacters(source, room);
    std::memcpy(buffer, source.data(), copied);
    std::memset(buffer + copied, 0, room - copied);
    buffer[room] = '\0';
    return static_cast<std::int32_t>(copied);
}

} // namespace tkvs
