// The output-string copy.
#include "routeserver/OutputString.h"

#include <algorithm>
#include <cstring>

namespace tkvs {

std::int32_t CopyOutputString(std::string_view source, char* buffer, std::int32_t length) {
    std::size_t room = static_cast<std::size_t>(length) - 1;
    std::size_t copied = std::min(room, source.size());
    // Up to the first zero byte: the text written ends there.
    if (std::size_t zero = source.find('\0'); zero != std::string_view::npos) copied = std::min(copied, zero);
    std::memcpy(buffer, source.data(), copied);
    std::memset(buffer + copied, 0, room - copied);
    buffer[room] = '\0';
    return static_cast<std::int32_t>(copied);
}

} // namespace tkvs
