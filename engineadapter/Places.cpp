// Places, stops, place aliases and the helpers the adapter's classes share.
#include "engineadapter/Adapter.h"

#include "platform/os/ByteOrderMark.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>

namespace adapter {

namespace {
struct RegionRow {
    const char* name;
    const char* code;
};
constexpr RegionRow kRegions[] = {{"Africa", "AF"}, {"Asia", "AS"},    {"Europe", "EU"},
                                  {"NA", "NA"},     {"Oceania", "OC"}, {"SA", "SA"}};

int NoProgress(int, int) {
    return 0;
}
} // namespace

const char* CodeOfRegion(const std::string& name) {
    for (const auto& r : kRegions)
        if (SameText(r.name, name))
            return r.code;
    return nullptr;
}

const char* RegionOfCode(const std::string& code) {
    for (const auto& r : kRegions)
        if (SameText(r.code, code))
            return r.name;
    return nullptr;
}

std::string Narrow(const quorv_char16* text, std::size_t capacity) {
    std::string out;
    AppendNarrow(out, text, capacity);
    return out;
}

void AppendNarrow(std::string& out, const quorv_char16* text, std::size_t capacity) {
    if (!text)
        return;
    std::size_t length = 0;
    while (length < capacity && text[length])
        ++length;
    out.reserve(out.size() + length);
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint32_t c = text[i];
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
}

namespace {

// A place's name as far as its state: "postal code city, state" (the code and its blank only when there is one).
void AppendPostalCityState(std::string& out, const QuorvStopInfo& record) {
    const std::size_t start = out.size();
    AppendNarrow(out, record.postalCode, 12);
    if (out.size() > start)
        out += ' ';
    AppendNarrow(out, record.city, 32);
    out += ", ";
    AppendNarrow(out, record.state, 4);
}

// Decodes UTF-8 (up to three bytes a character; a stray continuation byte reads as '?') into `out`, at most
// `most` characters; answers the number written.
template <typename Unit> std::size_t DecodeUtf8(const char* text, std::size_t size, Unit* out, std::size_t most) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < size && n < most;) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            out[n++] = static_cast<Unit>(b);
            ++i;
            continue;
        }
        std::uint32_t c = b;
        int extra = b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        if (b >= 0xE0)
            c = b & 0x0F;
        else if (b >= 0xC0)
            c = b & 0x1F;
        else
            c = '?';
        ++i;
        for (int k = 0; k < extra && i < size; ++k, ++i)
            c = (c << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
        out[n++] = static_cast<Unit>(c);
    }
    return n;
}

} // namespace

std::u16string WideText(const std::string& text) {
    std::u16string out(text.size(), u'\0');  // never more characters than bytes
    out.resize(DecodeUtf8(text.data(), text.size(), out.data(), out.size()));
    return out;
}

int Widen(const char* text, quorv_char16* out, std::size_t capacity) {
    if (!out || capacity == 0)
        return 0;
    const std::size_t n = text ? DecodeUtf8(text, std::strlen(text), out, capacity - 1) : 0;
    out[n] = 0;
    return static_cast<int>(n);
}

bool SameText(const std::string& a, const std::string& b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

std::string Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

std::string ReadProfile(const std::string& path, const std::string& section, const std::string& key) {
    std::ifstream in(path);
    std::string line;
    bool inSection = false;
    platform::os::SkipByteOrderMark(in);
    while (std::getline(in, line)) {
        const std::string t = Trim(line);
        if (t.empty() || t[0] == ';')
            continue;
        if (t.front() == '[') { // the name ends at the first ']'; what follows it is ignored
            const auto close = t.find(']');
            inSection = close != std::string::npos && SameText(Trim(t.substr(1, close - 1)), section);
        } else if (inSection) {
            const auto eq = t.find('=');
            if (eq == std::string::npos || !SameText(Trim(t.substr(0, eq)), key))
                continue;
            std::string value = Trim(t.substr(eq + 1));
            // One pair of enclosing quotes is dropped, as the routing server's reader of the same file does.
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
                value = value.substr(1, value.size() - 2);
            return value;
        }
    }
    return {};
}

QuorvCallback* Progress() {
    static QuorvCallback* callback = CB_New(&NoProgress, -1);
    return callback;
}

// ---- PlaceImpl ----
PlaceImpl::PlaceImpl() {
    Stop_Reset(&record_);
}
PlaceImpl::PlaceImpl(const PlaceImpl& other)
    : record_(other.record_), position_{other.position_[0], other.position_[1]}, label_(other.label_) {}

const char16_t* PlaceImpl::GetName() {
    return record_.name[0] ? reinterpret_cast<const char16_t*>(record_.name) : label_.c_str();
}
const char16_t* PlaceImpl::GetZip() {
    return reinterpret_cast<const char16_t*>(record_.postalCode);
}
const char16_t* PlaceImpl::GetCity() {
    return reinterpret_cast<const char16_t*>(record_.city);
}
const char16_t* PlaceImpl::GetCounty() {
    return reinterpret_cast<const char16_t*>(record_.county);
}
const char16_t* PlaceImpl::GetState() {
    return reinterpret_cast<const char16_t*>(record_.state);
}
const char16_t* PlaceImpl::GetAddress() {
    return reinterpret_cast<const char16_t*>(record_.address);
}
std::int32_t PlaceImpl::SetName(const char* text) {
    return Widen(text, record_.name, 256);
}
std::int32_t PlaceImpl::SetZip(const char* text) {
    return Widen(text, record_.postalCode, 12);
}
std::int32_t PlaceImpl::SetCity(const char* text) {
    return Widen(text, record_.city, 32);
}
std::int32_t PlaceImpl::SetCounty(const char* text) {
    return Widen(text, record_.county, 32);
}
std::int32_t PlaceImpl::SetState(const char* text) {
    return Widen(text, record_.state, 4);
}
std::int32_t PlaceImpl::SetAddress(const char* text) {
    return Widen(text, record_.address, 64);
}

std::string PlaceImpl::DisplayName() const {
    std::string text;
    text.reserve(80);
    AppendPostalCityState(text, record_);
    std::size_t countyLength = 0;
    while (countyLength < 32 && record_.county[countyLength])
        ++countyLength;
    if (countyLength > 1) { // a county of one character is not shown
        text += ", ";
        AppendNarrow(text, record_.county, 32);
    }
    return text;
}

void PlaceImpl::GetDisplayName(char* buffer, std::int32_t length) {
    if (!buffer || length < 1)
        return;
    const std::string text = DisplayName();
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(length - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
}

std::int32_t* PlaceImpl::GetPosition() {
    position_[0] = record_.longitude;
    position_[1] = record_.latitude;
    return position_;
}

void PlaceImpl::SetPosition(const std::int32_t* pair) {
    if (!pair)
        return;
    position_[0] = pair[0];
    position_[1] = pair[1];
}

IBasePlace* PlaceImpl::Clone() {
    return new PlaceImpl(*this);
}

// ---- StopImpl ----
StopImpl::StopImpl() = default;
StopImpl::StopImpl(const PlaceImpl& place) : PlaceImpl(place), trip_(0), index_(0) {}

void StopImpl::SetStopOption(IOptions* options) {
    if (!options || trip_ < 0 || index_ < 0)
        return;
    auto real = [&](int key) {
        const void* v = options->Get(key);
        float f = 0;
        if (v)
            std::memcpy(&f, v, 4);
        return f;
    };
    auto flag = [&](int key) {
        const void* v = options->Get(key);
        return v && *static_cast<const unsigned char*>(v) != 0;
    };
    if (real(1) != options_.reals_[1]) {
        options_.reals_[1] = real(1);
        Trip_StopSetOption(trip_, index_, 0, ScaledOption(options_.reals_[1], 100.0));
    }
    if (real(0) != options_.reals_[0]) {
        options_.reals_[0] = real(0);
        Trip_StopSetOption(trip_, index_, 1, ScaledOption(options_.reals_[0], 60.0));
    }
    if (flag(3) != options_.bools_[1]) {
        options_.bools_[1] = flag(3);
        Trip_StopSetOption(trip_, index_, 3, options_.bools_[1]);
    }
    if (flag(2) != options_.bools_[0]) {
        options_.bools_[0] = flag(2);
        Trip_StopSetOption(trip_, index_, 2, options_.bools_[0]);
    }
}

void StopImpl::GetDescription(char* buffer) {
    GetDisplayName(buffer, kStopDescriptionLength);
}

// ---- Aliases ----
void NamePlace(QuorvStopInfo& record, std::int32_t flags) {
    if (flags & (0x2 | 0x20))
        return;
    std::string text;
    text.reserve(128);
    AppendPostalCityState(text, record);
    if (record.county[0]) {
        text += ", ";
        AppendNarrow(text, record.county, 32);
    }
    if (flags & 0x10) {
        text += "; ";
        AppendNarrow(text, record.address, 64);
    }
    Widen(text.c_str(), record.name, 256);
}

AliasImpl::AliasImpl(const QuorvStopInfo& record) {
    place_.record_ = record;
    name_ = Narrow(record.name, 256);
    flags_ = record.kind == 3 ? 4 : record.address[0] ? 16 : 1;
    place_.record_.name[0] = 0;
    NamePlace(place_.record_, flags_);
}

std::int32_t AliasImpl::IsSameName(IAlias* other) {
    return other && other->GetName() && name_ == other->GetName() ? 1 : 0;
}

std::int32_t AliasImpl::IsNameBefore(IAlias* other) {
    if (!other || !other->GetName())
        return 0;
    return std::strcmp(name_.c_str(), other->GetName()) < 0 ? 1 : 0; // strcmp compares unsigned bytes
}

std::int32_t AliasListImpl::Add(IAlias* alias) {
    auto* own = dynamic_cast<AliasImpl*>(alias);
    if (!own)
        return -1;
    if (aliases_.Adopt(own) < 0)
        return -1;
    changed_ = true;
    return Count();
}

std::int32_t AliasListImpl::Reserved1(IAlias* alias) {
    if (!alias)
        return 0;
    return FindIndex(alias->GetName()) == 0 ? 0 : 1;
}

IAlias* AliasListImpl::GetAt(std::int32_t index) {
    return index >= 0 && index < Count() ? aliases_[static_cast<std::uint32_t>(index)] : nullptr;
}

std::int32_t AliasListImpl::FindIndex(const char* name) {
    if (!name)
        return -1;
    for (std::uint32_t i = 0; i < aliases_.Count(); ++i)
        if (aliases_[i] && SameText(aliases_[i]->GetName(), name))
            return static_cast<std::int32_t>(i);
    return -1;
}

void AliasListImpl::RemoveAt(std::int32_t index) {
    if (index < 0 || index >= Count())
        return;
    aliases_.Remove(static_cast<std::uint32_t>(index));
    changed_ = true;
}

bool AliasListImpl::Clear() {
    aliases_.Empty();
    changed_ = true;
    return true;
}

std::int32_t AliasListImpl::Reserved7(std::int32_t* first, std::int32_t* second) {
    if (first)
        *first = 16;
    if (second)
        *second = 0;
    return 16;
}

void AliasListImpl::LoadFromLibrary() {
    char code[3] = {};
    RegionMgr_Code2Abbrev(nullptr, RegionMgr_FindDefaultRegionIndex(), 1, 1, code, sizeof code);
    (void)code;
    for (int i = 0; i < POI_GetNumAliases(); ++i) {
        QuorvPOIFeature feature{};
        if (POI_GetAlias(i, &feature) != 1)
            continue;
        QuorvStopInfo record;
        Stop_Reset(&record);
        Widen(feature.name, record.name, 256);
        Widen(feature.address, record.address, 64);
        Widen(feature.city, record.city, 32);
        Widen(feature.state, record.state, 4);
        Widen(feature.county, record.county, 32);
        Widen(feature.postalCode, record.postalCode, 12);
        record.longitude = feature.longitude;
        record.latitude = feature.latitude;
        record.kind = feature.kind;
        aliases_.Add(AliasImpl(record));
    }
    changed_ = false;
}

} // namespace adapter
