// The generated road network's text (data/network.txt.gz, read at every start of the route library; a data folder
// named by DERVANE_ROUTING_DATA may hold another). Besides the sanitizers: a text refused says why.
#include "platform/routing/GeneratedNetwork.h"
#include "platform/routing/JurisdictionMap.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const routing::JurisdictionMap& Map() {
    static const routing::JurisdictionMap* map = [] {
        auto* loaded = new routing::JurisdictionMap;
        std::string error;
        const std::string folder = DERVANE_ROUTING_DATA_DIR;
        if (!loaded->Load(folder + "/jurisdictions.txt", folder + "/lakes.txt", error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::abort();
        }
        return loaded;
    }();
    return *map;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    routing::RoadNetwork network(Map());
    std::string error;
    if (!routing::ReadGeneratedNetwork(std::string_view(reinterpret_cast<const char*>(data), size), network, error) &&
        error.empty()) {
        std::fprintf(stderr, "check failed: a refused network says why\n");
        std::abort();
    }
    return 0;
}
