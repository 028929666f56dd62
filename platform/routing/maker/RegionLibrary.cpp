// quorv_region: regions, countries and states over the jurisdiction map.
#include "platform/routing/maker/MakerCore.h"
#include "platform/routing/maker/quorv_region.h"

#include <atomic>

namespace {

constexpr int kNorthAmerica = 3; // index of "NA" in the region list
std::atomic<int> countryAbbrevType{8};

const routing::JurisdictionMap* Map() {
    const routing::RoutingData* data = quorv::Data();
    return data ? &data->Jurisdictions() : nullptr;
}

bool IsStateLevel(int level) {
    return level == 7 || level == 0;
}

const char* CountryAbbrev(const quorv::CountryRow& c, int type) {
    switch (type) {
    case 3:
        return c.iso3;
    case 4:
        return c.fips;
    default:
        return c.iso2;
    }
}

int CountryIndexOfCode(int code) {
    const auto& rows = quorv::Countries();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].code == code)
            return static_cast<int>(i);
    return -1;
}

} // namespace

QUORV_EXTERN_C int RegionMgr_GetRegionListCount(void) {
    return static_cast<int>(quorv::Regions().size());
}
QUORV_EXTERN_C int RegionMgr_GetCountryListCount(int) {
    return static_cast<int>(quorv::Countries().size());
}
QUORV_EXTERN_C int RegionMgr_GetStatesListCount(void) {
    return quorv::Guard(0, [] { return Map() ? Map()->Count() : 0; });
}

QUORV_EXTERN_C int RegionMgr_IsRegionInstalled(int index, int) {
    const auto& rows = quorv::Regions();
    return index >= 0 && index < static_cast<int>(rows.size()) && rows[static_cast<size_t>(index)].installed ? 1 : 0;
}

QUORV_EXTERN_C int RegionMgr_FindDefaultRegionIndex(void) {
    return kNorthAmerica;
}

QUORV_EXTERN_C int RegionMgr_Index2Name(int index, int level, int, char* buffer, int length) {
    return quorv::Guard(-1, [&] {
        std::string name;
        int region = -1;
        if (level == 1) {
            const auto& rows = quorv::Regions();
            if (index < 0 || index >= static_cast<int>(rows.size()))
                return -1;
            name = rows[static_cast<size_t>(index)].name;
            region = index;
        } else if (level == 2) {
            const auto& rows = quorv::Countries();
            if (index < 0 || index >= static_cast<int>(rows.size()))
                return -1;
            name = rows[static_cast<size_t>(index)].name;
            region = kNorthAmerica;
        } else if (IsStateLevel(level)) {
            const routing::JurisdictionMap* map = Map();
            if (!map || index < 0 || index >= map->Count())
                return -1;
            name = map->At(index).name;
            region = kNorthAmerica;
        } else {
            return -1;
        }
        if (buffer)
            quorv::CopyOut(name, buffer, length);
        return name.empty() ? 0 : region;
    });
}

QUORV_EXTERN_C int RegionMgr_Index2Abbrev(int index, int level, int abbrevType, char* buffer, int length) {
    return quorv::Guard(-1, [&] {
        std::string abbrev;
        if (level == 1) {
            const auto& rows = quorv::Regions();
            if (index < 0 || index >= static_cast<int>(rows.size()))
                return -1;
            abbrev = rows[static_cast<size_t>(index)].code;
        } else if (level == 2) {
            const auto& rows = quorv::Countries();
            if (index < 0 || index >= static_cast<int>(rows.size()))
                return -1;
            abbrev = CountryAbbrev(rows[static_cast<size_t>(index)], abbrevType);
        } else if (IsStateLevel(level)) {
            const routing::JurisdictionMap* map = Map();
            if (!map || index < 0 || index >= map->Count())
                return -1;
            const routing::Jurisdiction& j = map->At(index);
            if (abbrevType == 2) {
                const int c = quorv::CountryIndexOf(j.country);
                abbrev = c < 0 ? j.country
                               : CountryAbbrev(quorv::Countries()[static_cast<size_t>(c)], countryAbbrevType.load());
            } else {
                abbrev = j.code;
            }
        } else {
            return -1;
        }
        return quorv::CopyOut(abbrev, buffer, length);
    });
}

QUORV_EXTERN_C int RegionMgr_Index2Code(int index, int level, int codeLevel) {
    return quorv::Guard(-1, [&] {
        if (IsStateLevel(level)) {
            const routing::JurisdictionMap* map = Map();
            if (!map || index < 0 || index >= map->Count())
                return -1;
            if (codeLevel == 2) {
                const int c = quorv::CountryIndexOf(map->At(index).country);
                return c < 0 ? -1 : quorv::Countries()[static_cast<size_t>(c)].code;
            }
            if (codeLevel == 1)
                return kNorthAmerica;
            return index + 1;
        }
        if (level == 2) {
            if (index < 0 || index >= static_cast<int>(quorv::Countries().size()))
                return -1;
            return codeLevel == 1 ? kNorthAmerica : quorv::Countries()[static_cast<size_t>(index)].code;
        }
        if (level == 1)
            return index >= 0 && index < static_cast<int>(quorv::Regions().size()) ? index : -1;
        return -1;
    });
}

QUORV_EXTERN_C int RegionMgr_Code2Name(const char*, int code, int level, int, char* buffer, int length) {
    return quorv::Guard(-1, [&] {
        if (level == 1) {
            if (code < 0 || code >= static_cast<int>(quorv::Regions().size()))
                return -1;
            return quorv::CopyOut(quorv::Regions()[static_cast<size_t>(code)].name, buffer, length);
        }
        if (level == 2) {
            const int c = CountryIndexOfCode(code);
            return c < 0 ? -1 : quorv::CopyOut(quorv::Countries()[static_cast<size_t>(c)].name, buffer, length);
        }
        if (IsStateLevel(level)) {
            const routing::JurisdictionMap* map = Map();
            if (!map || code < 1 || code > map->Count())
                return -1;
            return quorv::CopyOut(map->At(code - 1).name, buffer, length);
        }
        return -1;
    });
}

QUORV_EXTERN_C int RegionMgr_Code2Abbrev(const char*, int code, int level, int abbrevType, char* buffer, int length) {
    return quorv::Guard(-1, [&] {
        if (level == 1)
            return RegionMgr_Index2Abbrev(code, 1, abbrevType, buffer, length);
        if (level == 2) {
            const int c = CountryIndexOfCode(code);
            return c < 0 ? -1 : RegionMgr_Index2Abbrev(c, 2, abbrevType, buffer, length);
        }
        if (IsStateLevel(level))
            return RegionMgr_Index2Abbrev(code - 1, 7, 7, buffer, length);
        return -1;
    });
}

QUORV_EXTERN_C int RegionMgr_Abbrev2Code(const char*, const char* abbrev, int level, int) {
    if (!abbrev)
        return -1;
    return quorv::Guard(-1, [&] {
        const std::string text = quorv::Trim(abbrev);
        if (level == 1)
            return quorv::RegionIndex(text);
        if (level == 2) {
            const int c = quorv::CountryIndexOf(text);
            return c < 0 ? -1 : quorv::Countries()[static_cast<size_t>(c)].code;
        }
        if (IsStateLevel(level))
            return quorv::StateCode(text);
        return -1;
    });
}

QUORV_EXTERN_C int RegionMgr_Name2Code(const char* region, const char* name, int level, int type) {
    return RegionMgr_Abbrev2Code(region, name, level, type); // names and abbreviations are both known
}

QUORV_EXTERN_C int RegionMgr_GetCountryAbbrevType(void) {
    return countryAbbrevType.load();
}

QUORV_EXTERN_C int RegionMgr_SetCountryAbbrevType(int type) {
    if (type == 3 || type == 4 || type == 8)
        countryAbbrevType.store(type);
    return countryAbbrevType.load();
}

QUORV_EXTERN_C int Region_Abbrev2Code(const char* abbrev) {
    if (!abbrev)
        return -1;
    return quorv::Guard(-1, [&] { return quorv::StateCode(abbrev); });
}
