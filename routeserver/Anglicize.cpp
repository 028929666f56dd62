// The letter table covers Latin-1 (U+00C0..U+00FF) and the letters of Latin Extended-A that place names use.
#include "routeserver/Anglicize.h"

#include <cstdint>

namespace tkvs {
namespace {

// Plain form of U+00C0..U+00FF; an empty entry keeps the character.
constexpr const char* kLatin1[64] = {
    "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I", "I",  // C0
    "D", "N", "O", "O", "O", "O", "O",  "",  "O", "U", "U", "U", "U", "Y", "TH", "ss", // D0
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",  // E0
    "d", "n", "o", "o", "o", "o", "o",  "",  "o", "u", "u", "u", "u", "y", "th", "y", // F0
};

// Latin Extended-A (U+0100..U+017F): the base letter of each, in pairs of capital and small.
constexpr const char kExtendedA[] =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi" // 0100..0131
    "IiJjKkkLlLlLlLlLlNnNnNnnNnOoOoOo"                   // 0132..0151
    "OoRrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";    // 0152..017F

std::string PlainForm(std::uint32_t code) {
    if (code >= 0xC0 && code <= 0xFF) return kLatin1[code - 0xC0];
    if (code >= 0x100 && code <= 0x17F) {
        if (code == 0x152) return "OE";
        if (code == 0x153) return "oe";
        return std::string(1, kExtendedA[code - 0x100]);
    }
    return {};
}

// Decodes the UTF-8 character at `at`: its code point and byte count; a width of 0 when the bytes are none.
std::uint32_t Utf8Character(std::string_view text, std::size_t at, std::size_t& width) {
    auto lead = static_cast<unsigned char>(text[at]);
    width = lead >= 0xF0 && lead < 0xF8 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (width == 0 || at + width > text.size()) {
        width = 0;
        return 0;
    }
    std::uint32_t code = lead & (0x7F >> width);
    for (std::size_t next = 1; next < width; ++next) {
        auto byte = static_cast<unsigned char>(text[at + next]);
        if ((byte & 0xC0) != 0x80) {
            width = 0;
            return 0;
        }
        code = (code << 6) | (byte & 0x3F);
    }
    return code;
}

} // namespace

std::string AnglicizeText(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {
            result.push_back(text[at++]);
            continue;
        }
        std::size_t width = 0;
        std::uint32_t code = Utf8Character(text, at, width);
        if (width == 0) {
            width = 1;
            code = byte;  // a Latin-1 byte
        }
        std::string plain = PlainForm(code);
        if (plain.empty()) {
            result.append(text.substr(at, width));
        } else {
            result.append(plain.substr(0, width));  // never longer than the original bytes
        }
        at += width;
    }
    return result;
}

} // namespace tkvs
