// The lookup-result registry over a shared mutex: readers share it, writers hold it alone.
#include "routeserver/LookupResultRegistry.h"

#include "routeserver/DynDll.h"

#include <algorithm>
#include <mutex>

namespace tkvs {

LookupResultRegistry& LookupResultRegistry::Get() {
    // The kept results are the adapter's objects. The binding objects that keep the adapter loaded are made before
    // the registry, so that they are torn down after it when the library unloads or the process ends: a host that
    // asked for a match count before its first open and ends without closing its server must not have the kept
    // results destroyed after the adapter went.
    static const bool bindingsFirst = (RouteEngineLibrary(), DataServerLibrary(), XtraLibrary(), true);
    (void)bindingsFirst;
    static LookupResultRegistry registry;
    return registry;
}

void LookupResultRegistry::Add(std::unique_ptr<LookupEntry> entry) {
    std::unique_lock hold(lock_);
    entries_.push_back(std::move(entry));
}

bool LookupResultRegistry::Remove(std::int32_t tripId) {
    std::unique_ptr<LookupEntry> removed;
    {
        std::unique_lock hold(lock_);
        auto found = std::find_if(entries_.begin(), entries_.end(),
                                  [tripId](const auto& entry) { return entry->tripId == tripId; });
        if (found == entries_.end())
            return false;
        removed = std::move(*found);
        entries_.erase(found);
    }
    return true; // the entry and its result go here, outside the lock
}

void LookupResultRegistry::Clear() {
    std::vector<std::unique_ptr<LookupEntry>> removed;
    std::unique_lock hold(lock_);
    removed.swap(entries_);
}

LookupEntry* LookupResultRegistry::Find(std::int32_t tripId) const {
    std::shared_lock hold(lock_);
    for (const auto& entry : entries_)
        if (entry->tripId == tripId)
            return entry.get();
    return nullptr;
}

std::size_t LookupResultRegistry::Count() const {
    std::shared_lock hold(lock_);
    return entries_.size();
}

} // namespace tkvs
