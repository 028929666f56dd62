#include "platform/routing/maker/MakerCore.h"

#include "platform/os/ReplacingFile.h"
#include "platform/routing/LatLongText.h"
#include "platform/routing/PolygonIndex.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <locale>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <map>
#include <memory>
#include <sstream>

namespace quorv {

const routing::RoutingData* Data() {
    static const routing::RoutingData* data = [] {
        std::string error;
        const routing::RoutingData* loaded = routing::RoutingData::Shared(&error);
        if (!loaded)
            std::fprintf(stderr, "quorv: the routing data cannot be loaded: %s\n", error.c_str());
        return loaded;
    }();
    return data;
}

std::string Narrow(const quorv_char16* text, std::size_t capacity) {
    std::string out;
    if (!text)
        return out;
    std::size_t length = 0;
    quorv_char16 all = 0;  // every character's bits together: below 0x80 for a text of ASCII alone
    while (length < capacity && text[length] != 0)
        all |= text[length++];
    if (all < 0x80) {  // the common case: one byte a character
        out.resize(length);
        for (std::size_t i = 0; i < length; ++i)
            out[i] = static_cast<char>(text[i]);
        return out;
    }
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        std::uint32_t c = text[i];
        if (c < 0x80) {  // the common case, one byte
            out.push_back(static_cast<char>(c));
            continue;
        }
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

void Widen(std::string_view text, quorv_char16* out, std::size_t capacity) {
    if (!out || capacity == 0)
        return;
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size() && n + 1 < capacity;) {
        const auto b = static_cast<unsigned char>(text[i]);
        std::uint32_t c = b;
        int extra = 0;
        if (b >= 0xF0) {
            c = b & 0x07;
            extra = 3;
        } else if (b >= 0xE0) {
            c = b & 0x0F;
            extra = 2;
        } else if (b >= 0xC0) {
            c = b & 0x1F;
            extra = 1;
        } else if (b >= 0x80) {
            c = '?';
        }
        ++i;
        for (int k = 0; k < extra && i < text.size(); ++k, ++i)
            c = (c << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
        if (c >= 0x10000) {
            if (n + 2 >= capacity)
                break;
            c -= 0x10000;
            out[n++] = static_cast<quorv_char16>(0xD800 + (c >> 10));
            out[n++] = static_cast<quorv_char16>(0xDC00 + (c & 0x3FF));
        } else {
            out[n++] = static_cast<quorv_char16>(c);
        }
    }
    out[n] = 0;
}

int CopyOut(std::string_view text, char* buffer, int length) {
    if (!buffer || length < 1)
        return -1;
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(length - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return static_cast<int>(n);
}

void ResetStop(QuorvStopInfo& stop) {
    std::memset(&stop, 0, offsetof(QuorvStopInfo, kind));
    stop.kind = 2;
    for (int i = 0; i < 4; ++i) {
        stop.cleanupFirst[i] = -1;
        stop.cleanupSecond[i] = -1;
        stop.cleanupThird[i] = 0;
        stop.cleanupFourth[i] = 5000;
    }
    stop.byte868 = 3;
    stop.word869 = 0;
    stop.byte871 = 0;
    stop.byte872 = 1;
    stop.year = 2002;
    stop.word876 = 0;
    stop.byte878 = 0;
    stop.byte879 = 1;
    stop.word880 = 0;
}

routing::LatLon PositionOf(const QuorvStopInfo& stop) {
    return {stop.latitude / 1e6, stop.longitude / 1e6};
}

std::int32_t Millionths(double degrees) {
    return static_cast<std::int32_t>(std::lround(degrees * 1e6));
}

void FillStop(QuorvStopInfo& stop, const routing::PlaceMatch& match) {
    Widen("", stop.name, 256);
    Widen("", stop.address, 64);
    Widen(match.city, stop.city, 32);
    Widen(match.state, stop.state, 4);
    Widen("", stop.county, 32);
    Widen(match.postalCode, stop.postalCode, 12);
    stop.longitude = Millionths(match.pos.lon);
    stop.latitude = Millionths(match.pos.lat);
    stop.kind = match.kind == routing::MatchKind::LatLong ? 3 : 2;
    if (match.country == "US")
        Widen(match.kind == routing::MatchKind::Place ? CountyOfPlace(match.place, match.pos) : CountyOf(match.pos),
              stop.county, 32);
}

namespace {

// The counties of the United States (data/counties.txt), loaded at the first question.
struct Counties {
    routing::PolygonIndex index;
    std::vector<std::string> names;
};

const Counties& CountyIndex() {
    static const Counties counties = [] {
        Counties c;
        const char* env = std::getenv("QUORV_COUNTY_FILE");
        std::ifstream in(env && *env ? env : QUORV_COUNTY_FILE);
        std::string line, name;
        std::vector<routing::PolygonIndex::Ring> rings;
        auto flush = [&] {
            if (!rings.empty()) {
                c.index.AddRegion(rings);
                c.names.push_back(name);
            }
            rings.clear();
        };
        while (std::getline(in, line)) {
            if (line.rfind("C\t", 0) == 0) {
                flush();
                const auto tab = line.find('\t', 2);
                name = tab == std::string::npos ? std::string() : line.substr(tab + 1);
            } else if (line.rfind("R\t", 0) == 0) {
                const long count = std::strtol(line.c_str() + 2, nullptr, 10);
                routing::PolygonIndex::Ring ring;
                for (long i = 0; i < count && std::getline(in, line); ++i) {
                    char* end = nullptr;
                    const long lon = std::strtol(line.c_str(), &end, 10);
                    const long lat = std::strtol(end, nullptr, 10);
                    ring.push_back({lat / 1e4, lon / 1e4});
                }
                rings.push_back(std::move(ring));
            }
        }
        flush();
        c.index.Build(0.25);
        return c;
    }();
    return counties;
}

} // namespace

std::string CountyOf(routing::LatLon position) {
    const Counties& c = CountyIndex();
    // One look-up asks for the county of its position and of its town more than once: each thread keeps its last
    // two answers.
    struct Known {
        routing::LatLon position{1e9, 1e9};
        int county = -1;
    };
    thread_local Known known[2];
    int found;
    if (known[0].position.lat == position.lat && known[0].position.lon == position.lon) {
        found = known[0].county;
    } else if (known[1].position.lat == position.lat && known[1].position.lon == position.lon) {
        found = known[1].county;
        std::swap(known[0], known[1]);
    } else {
        found = c.index.Locate(position);
        known[1] = known[0];
        known[0] = {position, found};
    }
    return found < 0 ? std::string() : c.names[static_cast<size_t>(found)];
}

std::string CountyOfPlace(std::int32_t place, routing::LatLon position) {
    // Each place's county, -2 until it is first asked for.
    static const auto table = [] {
        const routing::RoutingData* data = Data();
        const std::size_t count = data ? data->Places().Places().size() : 0;
        auto counties = std::make_unique<std::atomic<std::int32_t>[]>(count);
        for (std::size_t i = 0; i < count; ++i)
            counties[i].store(-2, std::memory_order_relaxed);
        return std::make_pair(std::move(counties), count);
    }();
    const routing::RoutingData* data = Data();
    const auto index = static_cast<std::size_t>(place);
    if (place < 0 || index >= table.second || !data) return CountyOf(position);
    const routing::LatLon at = data->Places().Places()[index].pos;
    if (at.lat != position.lat || at.lon != position.lon) return CountyOf(position);
    std::int32_t county = table.first[index].load(std::memory_order_relaxed);
    if (county == -2) {
        county = CountyIndex().index.Locate(position);
        table.first[index].store(county, std::memory_order_relaxed);
    }
    return county < 0 ? std::string() : CountyIndex().names[static_cast<std::size_t>(county)];
}

std::string DisplayName(const QuorvStopInfo& stop) {
    std::string city = Narrow(stop.city, 32);
    std::string state = Narrow(stop.state, 4);
    if (city.empty() || stop.kind == 3) {
        // The nearest place of the state or province that holds the position: by a border the nearest town may lie
        // across the line, and "Detroit, MI" for a point in Windsor would be looked up on the wrong side.
        if (const routing::RoutingData* data = Data()) {
            routing::PlaceMatch named;
            named.kind = routing::MatchKind::LatLong;
            named.pos = PositionOf(stop);
            data->Places().NamePosition(named);
            if (!named.city.empty()) {
                city = named.city;
                state = named.state;
            }
        }
    }
    if (city.empty())
        return routing::FormatLatLong(PositionOf(stop));
    return state.empty() ? city : city + ", " + state;
}

std::string XmlEscaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

namespace {

std::mutex& StoreMutex() {
    static std::mutex m;
    return m;
}

// The folder of this library, found once: a look-up asks for it each time it checks the alias file.
const std::string& LibraryFolder() {
    static const std::string folder = [] {
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(&LibraryFolder), &info) && info.dli_fname)
            return std::filesystem::path(info.dli_fname).parent_path().string();
        return std::string(".");
    }();
    return folder;
}

// The configuration file as sections of keys, read afresh each time (other processes may write it).
using Ini = std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>;

std::string ConfigPath() {
    return DataFolder() + "/quorv.ini";
}

Ini ReadIni() {
    Ini ini;
    std::ifstream in(ConfigPath());
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::string t = Trim(line);
        if (t.empty() || t[0] == ';' || t[0] == '#')
            continue;
        if (t.front() == '[' && t.back() == ']') {
            ini.push_back({Trim(t.substr(1, t.size() - 2)), {}});
        } else if (auto eq = t.find('='); eq != std::string::npos && !ini.empty()) {
            ini.back().second.emplace_back(Trim(t.substr(0, eq)), Trim(t.substr(eq + 1)));
        }
    }
    return ini;
}

// "User\AddOns" names the section "AddOns".
std::string SectionName(const std::string& section) {
    const auto slash = section.find_last_of("\\/");
    return slash == std::string::npos ? section : section.substr(slash + 1);
}

} // namespace

namespace {
// The data folder's name, whether or not it exists yet: enough to read a file in it.
std::string DataFolderName() {
    const char* env = std::getenv("QUORV_DATA_DIR");
    return env && *env ? env : LibraryFolder() + "/quorv-data";
}
} // namespace

bool WriteWholeFile(const std::string& path, const std::string& text) {
    std::string error;
    return platform::os::WriteFileReplacing(path, text, error);
}

std::string DataFolder() {
    std::string folder = DataFolderName();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return folder;
}

std::optional<std::string> ConfigValue(const std::string& section, const std::string& key) {
    std::lock_guard hold(StoreMutex());
    const std::string name = SectionName(section);
    for (const auto& [s, keys] : ReadIni())
        if (SameText(s, name))
            for (const auto& [k, v] : keys)
                if (SameText(k, key))
                    return v;
    return std::nullopt;
}

std::vector<std::string> ConfigKeys(const std::string& section) {
    std::lock_guard hold(StoreMutex());
    std::vector<std::string> out;
    const std::string name = SectionName(section);
    for (const auto& [s, keys] : ReadIni())
        if (SameText(s, name))
            for (const auto& kv : keys)
                out.push_back(kv.first);
    return out;
}

bool SetConfigValue(const std::string& section, const std::string& key, const std::string& value) {
    std::lock_guard hold(StoreMutex());
    Ini ini = ReadIni();
    const std::string name = SectionName(section);
    auto s = std::find_if(ini.begin(), ini.end(), [&](const auto& x) { return SameText(x.first, name); });
    if (s == ini.end())
        s = ini.insert(ini.end(), {name, {}});
    auto k = std::find_if(s->second.begin(), s->second.end(), [&](const auto& x) { return SameText(x.first, key); });
    if (k == s->second.end())
        s->second.emplace_back(key, value);
    else
        k->second = value;
    std::ostringstream out;
    for (const auto& [sec, keys] : ini) {
        out << '[' << sec << "]\n";
        for (const auto& [kk, vv] : keys)
            out << kk << '=' << vv << '\n';
    }
    return WriteWholeFile(ConfigPath(), out.str());
}

namespace {
// A look-up only reads the file: the folder is made when the aliases are saved.
std::string AliasPath(bool forWriting) {
    return (forWriting ? DataFolder() : DataFolderName()) + "/aliases.txt";
}

// The aliases as last read, and the file they were read from: a look-up reads the file again only when it has
// changed (a save writes a new file and renames it into place, so its inode changes too). A missing file is
// remembered too: it holds no aliases until a file appears there.
struct AliasCache {
    std::string path;
    bool missing = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified{};
    bool valid = false;
    std::vector<Alias> aliases;
};

AliasCache& Cache() {
    static AliasCache cache;
    return cache;
}

// The alias file's path for reading, made again only when the data folder changes; the caller holds StoreMutex().
const std::string& ReadAliasPath() {
    static std::string env, path;
    const char* now = std::getenv("QUORV_DATA_DIR");
    if (path.empty() || env != (now ? now : "")) {
        env = now ? now : "";
        path = AliasPath(false);
    }
    return path;
}

// The aliases, read again only when the file has changed; the caller holds StoreMutex().
const std::vector<Alias>& CurrentAliases() {
    const std::string& path = ReadAliasPath();
    struct stat info {};
    const bool exists = ::stat(path.c_str(), &info) == 0;
    const bool missing = !exists && errno == ENOENT;
    AliasCache& cache = Cache();
    if (cache.valid && cache.path == path) {
        if (missing && cache.missing)
            return cache.aliases;
        if (exists && !cache.missing && cache.device == info.st_dev && cache.inode == info.st_ino &&
            cache.size == info.st_size && cache.modified.tv_sec == info.st_mtim.tv_sec &&
            cache.modified.tv_nsec == info.st_mtim.tv_nsec)
            return cache.aliases;
    }
    cache.valid = false;
    std::vector<Alias> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> f;
        std::stringstream ss(line);
        std::string field;
        while (std::getline(ss, field, '\t'))
            f.push_back(field);
        if (f.size() < 9 || f[0].empty())
            continue;
        Alias a{f[0],
                f[1],
                f[2],
                f[3],
                f[4],
                f[5],
                std::atoi(f[6].c_str()),
                std::atoi(f[7].c_str()),
                std::atoi(f[8].c_str())};
        out.push_back(std::move(a));
    }
    // A file changed within the last two seconds is not kept: a second change within the file system's clock tick
    // could leave its time and size as they were.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    if (missing) {
        cache = AliasCache{path, true, 0, 0, -1, {}, true, {}};
    } else if (exists && !in.bad() && now.tv_sec - info.st_mtim.tv_sec >= 2) {
        cache = AliasCache{path, false, info.st_dev, info.st_ino, info.st_size, info.st_mtim, true, std::move(out)};
    } else {
        // Not kept: answered once from what was read.
        cache.aliases = std::move(out);
    }
    return cache.aliases;
}

} // namespace

std::vector<Alias> Aliases() {
    std::lock_guard hold(StoreMutex());
    return CurrentAliases();
}

CNumbers::CNumbers() {
    static const locale_t c = ::newlocale(LC_ALL_MASK, "C", nullptr);
    previous_ = c ? ::uselocale(c) : nullptr;
}

CNumbers::~CNumbers() {
    if (previous_)
        ::uselocale(previous_);
}

bool UpdateAliases(const std::function<bool(std::vector<Alias>&)>& change) {
    std::lock_guard hold(StoreMutex());
    std::vector<Alias> aliases = CurrentAliases();
    if (!change(aliases))
        return false;
    const std::string path = AliasPath(true);
    std::ostringstream out;
    out.imbue(std::locale::classic());  // positions without digit grouping, whatever the host made global
    out << "# Place aliases: name, address, city, state, county, postal code, longitude, latitude, kind\n";
    auto clean = [](std::string s) {
        std::replace(s.begin(), s.end(), '\t', ' ');
        std::replace(s.begin(), s.end(), '\n', ' ');
        return s;
    };
    for (const Alias& a : aliases)
        out << clean(a.name) << '\t' << clean(a.address) << '\t' << clean(a.city) << '\t' << clean(a.state) << '\t'
            << clean(a.county) << '\t' << clean(a.postalCode) << '\t' << a.longitude << '\t' << a.latitude << '\t'
            << a.kind << '\n';
    return WriteWholeFile(path, out.str());
}

std::optional<Alias> FindAlias(std::string_view name) {
    const std::string key = Trim(name);
    if (key.empty())
        return std::nullopt;
    std::lock_guard hold(StoreMutex());
    for (const Alias& a : CurrentAliases())
        if (SameText(a.name, key))
            return a;
    return std::nullopt;
}

void AliasToStop(const Alias& a, QuorvStopInfo& stop) {
    Widen(a.name, stop.name, 256);
    Widen(a.address, stop.address, 64);
    Widen(a.city, stop.city, 32);
    Widen(a.state, stop.state, 4);
    Widen(a.county, stop.county, 32);
    Widen(a.postalCode, stop.postalCode, 12);
    stop.longitude = a.longitude;
    stop.latitude = a.latitude;
    stop.kind = a.kind;
}

const std::vector<RegionRow>& Regions() {
    static const std::vector<RegionRow> rows{{"AF", "Africa", false}, {"AS", "Asia", false},    {"EU", "Europe", false},
                                             {"NA", "NA", true},      {"OC", "Oceania", false}, {"SA", "SA", false}};
    return rows;
}

int RegionIndex(std::string_view codeOrName) {
    const auto& rows = Regions();
    for (size_t i = 0; i < rows.size(); ++i)
        if (SameText(rows[i].code, codeOrName) || SameText(rows[i].name, codeOrName))
            return static_cast<int>(i);
    if (SameText(codeOrName, "North America"))
        return 3;
    return -1;
}

const std::vector<CountryRow>& Countries() {
    static const std::vector<CountryRow> rows{{"US", "USA", "US", "United States", 840},
                                              {"CA", "CAN", "CA", "Canada", 124},
                                              {"MX", "MEX", "MX", "Mexico", 484}};
    return rows;
}

int CountryIndexOf(std::string_view iso2) {
    const auto& rows = Countries();
    for (size_t i = 0; i < rows.size(); ++i)
        if (SameText(rows[i].iso2, iso2) || SameText(rows[i].iso3, iso2) || SameText(rows[i].name, iso2))
            return static_cast<int>(i);
    return -1;
}

int StateCode(std::string_view abbrev) {
    const routing::RoutingData* data = Data();
    if (!data || abbrev.empty())
        return -1;
    const int j = data->Jurisdictions().Find(Trim(abbrev));
    return j < 0 ? -1 : j + 1;
}

std::string StateAbbrev(int code) {
    const routing::RoutingData* data = Data();
    if (!data || code < 1 || code > data->Jurisdictions().Count())
        return {};
    return data->Jurisdictions().At(code - 1).code;
}

bool SameText(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

std::string Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

} // namespace quorv
