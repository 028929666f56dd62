// quorv_trip: the distance cache (distances by origin, destination and route type) and its file.
#include "platform/routing/maker/MakerCore.h"
#include "platform/routing/maker/quorv_trip.h"

#include <fstream>
#include <map>
#include <mutex>
#include <locale>
#include <sstream>
#include <tuple>

namespace {

std::mutex mutex;
std::map<std::tuple<std::string, std::string, int>, int> cache;
int hits = 0, misses = 0;

std::string Key(const char* text) {
    std::string key = quorv::Trim(text);
    for (char& c : key)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

} // namespace

QUORV_EXTERN_C int Trip_GetCachedDistance(const char* origin, const char* destination, int routeType) {
    if (!origin || !destination)
        return -1;
    return quorv::Guard(-1, [&] {
        std::lock_guard hold(mutex);
        auto found = cache.find({Key(origin), Key(destination), routeType});
        if (found == cache.end()) {
            ++misses;
            return -1;
        }
        ++hits;
        return found->second;
    });
}

QUORV_EXTERN_C int Trip_PutCachedDistance(const char* origin, const char* destination, int routeType, int distance) {
    if (!origin || !destination || distance < 0)
        return -1;
    return quorv::Guard(-1, [&] {
        std::lock_guard hold(mutex);
        cache[{Key(origin), Key(destination), routeType}] = distance;
        return 1;
    });
}

QUORV_EXTERN_C int Trip_CacheSave(const char* file) {
    if (!file || !*file)
        return -1;
    return quorv::Guard(-1, [&] {
        std::lock_guard hold(mutex);
        std::ostringstream out;
        out.imbue(std::locale::classic());  // distances without digit grouping, whatever the host made global
        for (const auto& [key, distance] : cache)
            out << std::get<0>(key) << '\t' << std::get<1>(key) << '\t' << std::get<2>(key) << '\t' << distance << '\n';
        return quorv::WriteWholeFile(file, out.str()) ? static_cast<int>(cache.size()) : -1;
    });
}

QUORV_EXTERN_C int Trip_CacheLoad(const char* file) {
    if (!file || !*file)
        return -1;
    return quorv::Guard(-1, [&] {
        std::ifstream in(file);
        if (!in)
            return -1;
        std::lock_guard hold(mutex);
        int read = 0;
        std::string line;
        while (std::getline(in, line)) {
            std::vector<std::string> f;
            std::stringstream ss(line);
            std::string field;
            while (std::getline(ss, field, '\t'))
                f.push_back(field);
            if (f.size() != 4)
                continue;
            cache[{f[0], f[1], std::atoi(f[2].c_str())}] = std::atoi(f[3].c_str());
            ++read;
        }
        return read;
    });
}

QUORV_EXTERN_C int Trip_GetCacheStats(int32_t* hitCount, int32_t* missCount) {
    std::lock_guard hold(mutex);
    if (hitCount)
        *hitCount = hits;
    if (missCount)
        *missCount = misses;
    return static_cast<int>(cache.size());
}
