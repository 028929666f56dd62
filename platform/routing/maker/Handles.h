// Integer handles of the maker's libraries: positive 32-bit table ids, never pointers, never given out twice in a
// process. The table shares its objects with the calls that hold them: an object removed from the table lives on
// until the last call that holds it ends. Safe for several threads.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace quorv {

template <typename T> class Handles {
public:
    int Add(std::unique_ptr<T> object) {
        return Create([&](int) { return std::move(object); });
    }
    // Makes the object with its id (make(id) gives a unique_ptr<T>) and enters it, in one step: no other thread
    // can find the id before the object is whole. -1 when the ids are used up.
    template <typename Make> int Create(Make&& make) {
        std::lock_guard hold(mutex_);
        if (next_ == INT32_MAX)
            return -1;
        const int id = ++next_;
        std::shared_ptr<T> object(make(id));
        objects_.emplace(id, std::move(object));
        return id;
    }
    // The object of an id, held for the caller, or null.
    std::shared_ptr<T> Hold(int id) const {
        std::lock_guard hold(mutex_);
        auto found = objects_.find(id);
        return found == objects_.end() ? nullptr : found->second;
    }
    // The object of an id or null, for tables whose objects one caller at a time uses (the object is not held).
    T* Find(int id) const {
        std::lock_guard hold(mutex_);
        auto found = objects_.find(id);
        return found == objects_.end() ? nullptr : found->second.get();
    }
    bool Remove(int id) {
        std::shared_ptr<T> gone; // released after the table's lock
        std::lock_guard hold(mutex_);
        auto found = objects_.find(id);
        if (found == objects_.end())
            return false;
        gone = std::move(found->second);
        objects_.erase(found);
        return true;
    }

private:
    mutable std::mutex mutex_;
    std::unordered_map<int, std::shared_ptr<T>> objects_;
    int next_ = 0;
};

} // namespace quorv
