// Boxes of the routing server library, written to standard error.
#include "routeserver/MessageBoxes.h"

#include <cstdio>

namespace tkvs {

void ShowLibraryBox(const std::string& title, const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    std::fflush(stderr);
}

} // namespace tkvs
