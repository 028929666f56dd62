// Integer handles of the maker's libraries: positive 32-bit table ids, never pointers, never given out twice in a
// process. The table owns its objects. Safe for several threads; an object itself is used by one caller at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace quorv {

template <typename T> class Handles {
public:
    int Add(std::unique_ptr<T> object) {
        std::lock_guard hold(mutex_);
        if (next_ == INT32_MAX)
            return -1;
        const int id = ++next_;
        objects_.emplace(id, std::move(object));
        return id;
    }
    T* Find(int id) const {
        std::lock_guard hold(mutex_);
        auto found = objects_.find(id);
        return found == objects_.end() ? nullptr : found->second.get();
    }
    bool Remove(int id) {
        std::unique_ptr<T> gone;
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
    std::unordered_map<int, std::unique_ptr<T>> objects_;
    int next_ = 0;
};

} // namespace quorv
