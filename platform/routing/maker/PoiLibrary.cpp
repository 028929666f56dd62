// quorv_poi: place aliases and the categories of the radius search.
#include "platform/routing/maker/MakerCore.h"
#include "platform/routing/maker/quorv_poi.h"

#include <algorithm>
#include <cstring>

namespace {

struct Category {
    std::int16_t id;
    const char* name;
};
constexpr Category kCategories[] = {{15, "Cities and Towns"}, {17, "Highway Junctions"}};

template <size_t N> void Put(char (&field)[N], const std::string& text) {
    quorv::CopyOut(text, field, static_cast<int>(N));
}

std::string Text(const char* text, size_t most) {
    if (!text)
        return {};
    return std::string(text, strnlen(text, most));
}

} // namespace

QUORV_EXTERN_C int POI_GetNumAliases(void) {
    return quorv::Guard(0, [] { return static_cast<int>(quorv::Aliases().size()); });
}

QUORV_EXTERN_C int POI_GetAlias(int index, QuorvPOIFeature* feature) {
    if (!feature)
        return 0;
    return quorv::Guard(0, [&] {
        const auto aliases = quorv::Aliases();
        if (index < 0 || index >= static_cast<int>(aliases.size()))
            return 0;
        const quorv::Alias& a = aliases[static_cast<size_t>(index)];
        std::memset(feature, 0, sizeof *feature);
        Put(feature->name, a.name);
        Put(feature->address, a.address);
        Put(feature->city, a.city);
        Put(feature->state, a.state);
        Put(feature->county, a.county);
        Put(feature->postalCode, a.postalCode);
        feature->longitude = a.longitude;
        feature->latitude = a.latitude;
        feature->kind = static_cast<int16_t>(a.kind);
        return 1;
    });
}

QUORV_EXTERN_C int POI_InsertAlias(const QuorvAliasRecord* record, const char* name, const char* address, const char*,
                                   const char* city, const char* county, const char* postalCode, const char*) {
    if (!record || !name)
        return 0;
    return quorv::Guard(0, [&] {
        quorv::Alias a;
        a.name = quorv::Trim(Text(name, 255));
        if (a.name.empty())
            return 0;
        a.address = Text(address, 63);
        a.city = Text(city, 31);
        a.county = Text(county, 31);
        a.postalCode = Text(postalCode, 11);
        a.state = quorv::StateAbbrev(record->stateCode);
        a.longitude = record->longitude;
        a.latitude = record->latitude;
        a.kind = a.city.empty() ? 3 : 2;
        return quorv::UpdateAliases([&](std::vector<quorv::Alias>& aliases) {
                   auto same = std::find_if(aliases.begin(), aliases.end(),
                                            [&](const auto& x) { return quorv::SameText(x.name, a.name); });
                   if (same != aliases.end())
                       *same = a;
                   else
                       aliases.push_back(a);
                   return true;
               })
                   ? 1
                   : 0;
    });
}

QUORV_EXTERN_C int POI_DeleteAlias(int index) {
    return quorv::Guard(0, [&] {
        return quorv::UpdateAliases([&](std::vector<quorv::Alias>& aliases) {
                   if (index < 0 || index >= static_cast<int>(aliases.size()))
                       return false;
                   aliases.erase(aliases.begin() + index);
                   return true;
               })
                   ? 1
                   : 0;
    });
}

QUORV_EXTERN_C int POI_GetNumCategories(void) {
    return static_cast<int>(std::size(kCategories));
}

QUORV_EXTERN_C int POI_GetCategoryName(int index, char* buffer, int length, int16_t* typeId) {
    if (!buffer || length < 1 || index < 0 || index >= static_cast<int>(std::size(kCategories)))
        return 0;
    const Category& c = kCategories[index];
    if (typeId)
        *typeId = c.id;
    return quorv::CopyOut(c.name, buffer, length);
}
