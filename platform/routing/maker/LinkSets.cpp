// quorv_trip: the avoid/favor link sets, their files, and the preferences they give the route search.
#include "platform/routing/maker/MakerCore.h"
#include "platform/routing/maker/TripInternal.h"
#include "platform/routing/maker/quorv_config.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <locale>
#include <sstream>
#include <unordered_map>

namespace quorv {
namespace {

constexpr int kAvoid = 1;
constexpr int kFavor = 2;
constexpr double kAvoidFactor = 50.0; // an avoided link is taken only where nothing else reaches
constexpr double kFavorFactor = 0.7;

struct LinkSet {
    std::string name, region, file;
    bool active = false;
    std::map<std::pair<std::uint32_t, int>, int> links; // (link, value) -> kind
};

std::mutex mutex;
std::vector<LinkSet> sets{{"System", "", "", false, {}}}; // set 0: the library's own
std::string folder;                                       // of the last index read or written

bool Valid(int set) {
    return set >= 0 && set < static_cast<int>(sets.size());
}

std::string Folder() {
    if (!folder.empty())
        return folder;
    char path[1024];
    return Config_GetDirPath("LRSaveDir", path, sizeof path, 1) > 0 ? path : DataFolder();
}

std::string PathOf(const LinkSet& s) {
    const std::string file = s.file.empty() ? s.name + ".dat" : s.file;
    return std::filesystem::path(file).is_absolute() ? file : Folder() + "/" + file;
}

bool ReadSet(LinkSet& s) {
    std::ifstream in(PathOf(s));
    if (!in)
        return false;
    s.links.clear();
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        fields.imbue(std::locale::classic());
        std::uint32_t id = 0;
        int value = 0, kind = 0;
        if (fields >> id >> value >> kind && (kind == kAvoid || kind == kFavor))
            s.links[{id, value}] = kind;
    }
    return true;
}

bool WriteSet(const LinkSet& s) {
    std::ostringstream out;
    out.imbue(std::locale::classic());  // link ids without digit grouping, whatever the host made global
    for (const auto& [key, kind] : s.links)
        out << key.first << '\t' << key.second << '\t' << kind << '\n';
    return WriteWholeFile(PathOf(s), out.str());
}

class Preferences final : public routing::ILinkPreferences {
public:
    explicit Preferences(std::unordered_map<std::uint32_t, double> factors) : factors_(std::move(factors)) {}
    double Factor(std::uint32_t link) const override {
        auto found = factors_.find(link);
        return found == factors_.end() ? 1.0 : found->second;
    }

private:
    std::unordered_map<std::uint32_t, double> factors_;
};

template <typename F> int WithSet(int set, F&& work) {
    return Guard(-1, [&] {
        std::lock_guard hold(mutex);
        return Valid(set) ? work(sets[static_cast<size_t>(set)]) : -1;
    });
}

} // namespace

std::unique_ptr<routing::ILinkPreferences> ActiveLinkPreferences() {
    std::lock_guard hold(mutex);
    std::unordered_map<std::uint32_t, double> factors;
    for (const LinkSet& s : sets)
        if (s.active)
            for (const auto& [key, kind] : s.links)
                factors[key.first] = kind == kAvoid ? kAvoidFactor : kFavorFactor;
    if (factors.empty())
        return nullptr;
    return std::make_unique<Preferences>(std::move(factors));
}

} // namespace quorv

using namespace quorv;

QUORV_EXTERN_C int AF_LinkSetCount(void) {
    std::lock_guard hold(mutex);
    return static_cast<int>(sets.size());
}

QUORV_EXTERN_C int AF_LinkSetFind(const char* name) {
    if (!name)
        return -1;
    return Guard(-1, [&] {
        std::lock_guard hold(mutex);
        for (size_t i = 0; i < sets.size(); ++i)
            if (SameText(sets[i].name, name))
                return static_cast<int>(i);
        return -1;
    });
}

QUORV_EXTERN_C int AF_LinkSetAdd(const char* name) {
    if (!name || !*name)
        return -1;
    return Guard(-1, [&] {
        std::lock_guard hold(mutex);
        sets.push_back({name, "", "", false, {}});
        return static_cast<int>(sets.size() - 1);
    });
}

QUORV_EXTERN_C int AF_LinkSetGet(int index, char* name, int length) {
    return WithSet(index, [&](LinkSet& s) {
        if (name)
            CopyOut(s.name, name, length);
        return index;
    });
}

QUORV_EXTERN_C int AF_LinkSetSetFileName(int set, const char* file) {
    if (!file)
        return -1;
    return WithSet(set, [&](LinkSet& s) {
        s.file = file;
        return 1;
    });
}

QUORV_EXTERN_C int AF_LinkSetSetRegnID(int set, const char* regionCode) {
    if (!regionCode)
        return -1;
    return WithSet(set, [&](LinkSet& s) {
        s.region = regionCode;
        return 1;
    });
}

QUORV_EXTERN_C int AF_LinkSetActivate(int set, int active) {
    return WithSet(set, [&](LinkSet& s) {
        s.active = active != 0;
        return 1;
    });
}

QUORV_EXTERN_C int AF_LinkSetIsActive(int set) {
    return Guard(0, [&] {
        std::lock_guard hold(mutex);
        return Valid(set) && sets[static_cast<size_t>(set)].active ? 1 : 0;
    });
}

QUORV_EXTERN_C int AF_LinkSetGroupCount(int set) {
    return WithSet(set, [](LinkSet&) { return 2; });
}

QUORV_EXTERN_C int AF_LinkSetGroupGet(int set, int group) {
    return WithSet(set, [&](LinkSet& s) {
        if (group != 0 && group != 1)
            return -1;
        const int kind = group == 0 ? kAvoid : kFavor;
        for (const auto& entry : s.links)
            if (entry.second == kind)
                return kind; // 0x1 avoid, 0x2 favor
        return 0;
    });
}

QUORV_EXTERN_C int AF_LinkSetGroupDelete(int set, int group, int) {
    return WithSet(set, [&](LinkSet& s) {
        if (group != 0 && group != 1)
            return -1;
        const int kind = group == 0 ? kAvoid : kFavor;
        std::erase_if(s.links, [&](const auto& entry) { return entry.second == kind; });
        return 1;
    });
}

QUORV_EXTERN_C int AF_LinkAdd(int set, uint32_t link, int value, int, int kind, int, int) {
    if (kind != kAvoid && kind != kFavor)
        return -1;
    return WithSet(set, [&](LinkSet& s) {
        s.links[{link, value}] = kind;
        return 1;
    });
}

QUORV_EXTERN_C int AF_LinkDelete(int set, uint32_t link, int value, int) {
    return WithSet(set, [&](LinkSet& s) { return s.links.erase({link, value}) ? 1 : 0; });
}

QUORV_EXTERN_C int AF_LinkSetRead(int set) {
    return WithSet(set, [](LinkSet& s) { return ReadSet(s) ? 1 : 0; });
}

QUORV_EXTERN_C int AF_LinkSetWrite(int set) {
    return WithSet(set, [](LinkSet& s) { return WriteSet(s) ? 1 : 0; });
}

QUORV_EXTERN_C int AF_LinkSetReadAll(const char* dir, const char* indexFile) {
    if (!dir || !indexFile)
        return -1;
    return Guard(-1, [&] {
        std::lock_guard hold(mutex);
        folder = dir;
        std::ifstream in(folder + "/" + indexFile);
        if (!in)
            return 0;
        std::vector<LinkSet> read{sets.front()};
        std::string line;
        while (std::getline(in, line)) {
            std::vector<std::string> f;
            std::stringstream ss(line);
            std::string field;
            while (std::getline(ss, field, '\t'))
                f.push_back(field);
            if (f.size() < 4 || f[0].empty() || SameText(f[0], "System"))
                continue;
            LinkSet s{f[0], f[1], f[2], f[3] == "1", {}};
            ReadSet(s);
            read.push_back(std::move(s));
        }
        sets = std::move(read);
        return 1;
    });
}

QUORV_EXTERN_C int AF_LinkSetWriteAll(const char* dir, const char* indexFile) {
    if (!dir || !indexFile)
        return -1;
    return Guard(-1, [&] {
        std::lock_guard hold(mutex);
        folder = dir;
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        std::ostringstream index;
        bool ok = true;
        for (size_t i = 1; i < sets.size(); ++i) {
            const LinkSet& s = sets[i];
            index << s.name << '\t' << s.region << '\t' << s.file << '\t' << (s.active ? 1 : 0) << '\n';
            ok = WriteSet(s) && ok;
        }
        // The index last, so that it never names a set whose file was not written.
        return ok && WriteWholeFile(folder + "/" + indexFile, index.str()) ? 1 : 0;
    });
}

QUORV_EXTERN_C int AF_RouteRead(const char* dir, const char* file) {
    if (!dir || !file)
        return 0;
    return Guard(0, [&] { return std::filesystem::exists(std::string(dir) + "/" + file) ? 1 : 0; });
}

QUORV_EXTERN_C int AF_StateRead(const char* dir, const char* file) {
    return AF_RouteRead(dir, file);
}
