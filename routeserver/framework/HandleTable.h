// Integer handles for objects that cross the C interface (trip ids): 32-bit, never 0, never pointer values, and
// not given out again while the object they name is registered. Safe for several threads.
#pragma once

#include <cstdint>
#include <mutex>
#include <unordered_map>

template <typename T>
class HandleTable {
public:
    // Registers `object` under a new handle (never 0 and not in use); answers the handle.
    std::uint32_t Add(T* object) {
        std::lock_guard hold(mutex_);
        do {
            if (++next_ == 0) ++next_;
        } while (objects_.count(next_) != 0);
        objects_.emplace(next_, object);
        return next_;
    }
    // The object of the handle, or null.
    T* Find(std::uint32_t handle) const {
        std::lock_guard hold(mutex_);
        auto found = objects_.find(handle);
        return found == objects_.end() ? nullptr : found->second;
    }
    // Removes the handle; answers its object, or null when the handle was not registered.
    T* Remove(std::uint32_t handle) {
        std::lock_guard hold(mutex_);
        auto found = objects_.find(handle);
        if (found == objects_.end()) return nullptr;
        T* object = found->second;
        objects_.erase(found);
        return object;
    }
    std::size_t Count() const {
        std::lock_guard hold(mutex_);
        return objects_.size();
    }

private:
    mutable std::mutex mutex_;
    std::unordered_map<std::uint32_t, T*> objects_;
    std::uint32_t next_ = 0;
};
