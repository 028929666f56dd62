// The last place lookup of each trip, kept between the lookup and the calls that read its matches. One registry
// for the library; any number of readers at a time, a writer alone.
#pragma once

#include "routeserver/AdapterInterfaces.h"

#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <vector>

namespace tkvs {

// One kept lookup: the trip, the number of matches the lookup kept and the adapter's result, which the entry owns.
struct LookupEntry {
    std::int32_t tripId = 0;
    std::int32_t count = 0;
    std::unique_ptr<IGeoResults> results;
};

class LookupResultRegistry {
public:
    // The library's one registry.
    static LookupResultRegistry& Get();

    void Add(std::unique_ptr<LookupEntry> entry);
    // Removes (and destroys) the first entry of the trip; false when it has none.
    bool Remove(std::int32_t tripId);
    void Clear();
    // The first entry of the trip, or null. It stays valid until a writer removes it: a host must not look a trip
    // up again, or delete it, while another thread reads its matches.
    LookupEntry* Find(std::int32_t tripId) const;
    std::size_t Count() const;

private:
    mutable std::shared_mutex lock_;
    std::vector<std::unique_ptr<LookupEntry>> entries_;
};

} // namespace tkvs
