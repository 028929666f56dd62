// Replacing accented and special letters by plain ones, for place names typed with accents.
#pragma once

#include <string>
#include <string_view>

namespace tkvs {

// `text` (UTF-8, or Latin-1 bytes that are not valid UTF-8) with accented letters replaced by their plain
// letters ("Montréal" gives "Montreal", "Straße" gives "Strasse"). The result is never longer than `text`;
// characters without a plain form are kept.
std::string AnglicizeText(std::string_view text);

} // namespace tkvs
