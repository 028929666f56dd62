// Geocoding: place texts to matches of the place-search library, positions back to places, stops from matches.
#include "engineadapter/PositionText.h"
#include "engineadapter/Adapter.h"
#include "engineadapter/LookupCodes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace adapter {
namespace {

std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::vector<quorv_char16> Utf16(const std::string& text, std::size_t most) {
    std::vector<quorv_char16> out(std::min(text.size(), most) + 1);  // never more characters than bytes
    const int stored = Widen(text.c_str(), out.data(), out.size());
    out.resize(static_cast<std::size_t>(stored) + 1);
    return out;
}

unsigned char OptionByte(IOptions* options, int key) {
    const void* v = options ? options->Get(key) : nullptr;
    return v ? *static_cast<const unsigned char*>(v) : 0;
}

// The calling thread's place search of a region with the library's settings, kept for the thread's next question:
// nothing changes its settings, and a search answers a text as a new one would (the same text asked again is
// answered from the matches it holds). Deleted when the thread ends.
int ThreadSearch(const char* regionCode) {
    struct Kept {
        const char* regionCode = nullptr;
        int id = -1;
        ~Kept() {
            if (id >= 0)
                Place_DeleteSearch(id);
        }
    };
    thread_local Kept kept;
    if (kept.id < 0 || kept.regionCode != regionCode) {
        if (kept.id >= 0)
            Place_DeleteSearch(kept.id);
        kept.id = Place_NewSearch();
        kept.regionCode = regionCode;
        Place_SetCurRegion(kept.id, regionCode);
    }
    return kept.id;
}

std::int32_t OptionInt(IOptions* options, int key) {
    const void* v = options ? options->Get(key) : nullptr;
    std::int32_t value = 0;
    if (v)
        std::memcpy(&value, v, 4);
    return value;
}

} // namespace

GeoResultsImpl::GeoResultsImpl(const char* regionCode) {
    search_ = Place_NewSearch();
    Place_SetCurRegion(search_, regionCode);
    pickList_.Reset();
}

GeoResultsImpl::~GeoResultsImpl() {
    Reset();
    Place_DeleteSearch(search_);
}

void GeoResultsImpl::Reset() {
    count_ = status_ = tag_ = flags_ = 0;
    address_ = exactType_ = false;
    centre_.clear();
    pickList_.Reset();
}

std::int32_t GeoPickListImpl::Count() {
    return owner_->count_;
}

IBasePlace* GeoPickListImpl::GetMatch(std::int32_t index) {
    const std::int32_t flags = owner_->flags_;
    if (flags & 0x40) {
        double distance = 0;
        if (Place_GetMatchAndDistance(owner_->search_, index, &place_.record_, &distance) <= 0 &&
            !owner_->centre_.empty())
            Place_FillStop(owner_->search_, owner_->centre_.data(), &place_.record_);
        owner_->centre_.clear();
        place_.SetDistance(distance);
    } else if (!(flags & (0x2 | 0x4 | 0x20))) {
        if (owner_->address_)
            Place_GetMatchingStop(owner_->search_, index, &place_.record_);
        else
            Place_GetMatch(owner_->search_, index, 1, &place_.record_);
    }
    return &place_;
}

std::int32_t GeoPickListImpl::GetMatchText(std::int32_t index, char* buffer, std::int32_t length) {
    GetMatch(index);
    if (!buffer || length < 1)
        return 0;
    place_.GetDisplayName(buffer, length);
    return static_cast<std::int32_t>(std::strlen(buffer));
}

GeoCodeImpl::GeoCodeImpl(const char* region) {
    DataServerImpl* server = TheDataServer();
    if (region)
        region_ = region;
    else if (server && server->GetDefaultRegion())
        region_ = server->GetDefaultRegion();
    if (server)
        if (IRegionData* data = server->FindRegion(region_.c_str()))
            aliases_ = data->GetAliasList();
    regionCode_ = CodeOfRegion(region_);
}

IGeoResults* GeoCodeImpl::Lookup(const char* text, std::uint8_t batch, std::int32_t, IOptions* options,
                                 std::int32_t exact, std::int32_t partialCity) {
    const bool splc = text && std::strlen(text) >= 4 && Upper(std::string(text, 4)) == "SPLC";
    const Kind kind = batch && !splc ? Kind::Batch : Kind::Name;
    return Run(text, kind, batch != 0, 0, !splc, batch != 0, options, exact, partialCity);
}

IGeoResults* GeoCodeImpl::LookupByType(const char* text, std::int32_t type, std::int32_t skipAlias, IOptions* options,
                                       std::int32_t exact, std::int32_t partialCity) {
    const Kind kind = type == 0 || type == 2 ? Kind::Name
                      : type == 1            ? Kind::Batch
                      : type == 5            ? Kind::Quality
                                             : Kind::None;
    return Run(text, kind, type == 2, skipAlias, skipAlias == 0, type == 1, options, exact, partialCity);
}

IGeoResults* GeoCodeImpl::Run(const char* text, Kind kind, bool exactLevel, std::int32_t batchFlag, bool aliasStep,
                              bool postalFromServer, IOptions* options, std::int32_t exact, std::int32_t partialCity) {
    auto* r = new GeoResultsImpl(regionCode_);
    if (!text || !*text) {
        r->status_ = -1;
        return r;
    }
    const bool roadNameOnly = OptionByte(options, 24) != 0;
    const bool streetLevel = OptionByte(options, 26) != 0;
    if (partialCity == 1)
        Place_SetPartialCityName(r->search_, 1);
    Place_SetHighwayOnly(r->search_, streetLevel ? 0 : 1);
    Place_SetUseRoadNameOnly(r->search_, roadNameOnly ? 1 : 0);
    DataServerImpl* server = TheDataServer();
    if (postalFromServer) {
        if (server && server->GetUseUSPostCodes())
            Place_SetZipCodeOption(r->search_, server->GetUseMexPostCodes() ? 2 : 0);
        else if (server && server->GetUseMexPostCodes())
            Place_SetZipCodeOption(r->search_, 1);
    } else {
        Place_SetZipCodeOption(r->search_, 2);
    }
    std::string placeText = text;
    std::int32_t rangeFlags = 0;
    double radius = 0;
    std::vector<std::int32_t> categories;
    const bool range = placeText.rfind("LUP|", 0) == 0;
    // A radius search reads its centre's position alone, unless "NL" names Nuevo León: the centre's stop is then
    // filled as a place lookup fills it, and looked up again as written.
    const bool centreOnly = range && !(server && server->GetUseNLAbbrevInMX());
    if (range) {
        std::vector<std::string> fields;
        fields.reserve(8);
        std::size_t start = 4;
        for (;;) {
            const auto bar = placeText.find('|', start);
            fields.push_back(placeText.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
            if (bar == std::string::npos)
                break;
            start = bar + 1;
        }
        radius = fields.size() > 1 ? LeadingNumber(fields[1].c_str()) : 0;
        rangeFlags = fields.size() > 2 ? std::atoi(fields[2].c_str()) : 0;
        for (std::size_t i = 3; i < fields.size() && categories.size() < 2; ++i) {
            if (rangeFlags & 0x4)
                categories.push_back(15);
            if (rangeFlags & 0x8)
                categories.push_back(std::atoi(fields[i].c_str()));
        }
        placeText = std::move(fields[0]);
    }
    placeText.erase(placeText.find_last_not_of(" \t\r\n") + 1);  // as Trim, where it stands
    placeText.erase(0, std::min(placeText.find_first_not_of(" \t\r\n"), placeText.size()));
    bool aliasFound = false;
    if (aliasStep && aliases_) {
        const std::int32_t index = aliases_->FindIndex(placeText.c_str());
        if (index >= 0) {
            r->pickList_.GetMatch(0);
            const auto wide = Utf16(placeText, 255);
            if (Place_FindAlias(r->search_, wide.data(), &r->pickList_.place_.record_) > 0) {
                Widen(aliases_->GetAt(index)->GetName(), r->pickList_.place_.record_.name, 256);
                r->flags_ |= 0x2;
                r->count_ = 1;
                aliasFound = true;
            }
        }
    }
    if (!aliasFound) {
        const auto semi = placeText.find(';');
        const std::string_view whole = placeText;
        // Without a street the place is the whole (trimmed) text.
        const std::string placePart = semi == std::string::npos ? std::string() : Trim(whole.substr(0, semi));
        const std::string& place = semi == std::string::npos ? placeText : placePart;
        const std::string street = semi == std::string::npos ? "" : Trim(whole.substr(semi + 1));
        switch (kind) {
        case Kind::Name:
            NameLookup(*r, place, street, exactLevel, roadNameOnly);
            break;
        case Kind::Batch:
            BatchLookup(*r, placeText, street, batchFlag, !centreOnly);
            break;
        case Kind::Quality:
            QualityLookup(*r, placeText, street, batchFlag);
            break;
        case Kind::None:
            break;
        }
    }
    if (exact == 1 && r->count_ > 1 && Place_IsExactMatch(r->search_, 0))
        r->count_ = 1;
    if (r->count_ == 0 && r->status_ == 0) {
        r->status_ = -1;
        r->flags_ = 0; // match flags describe a match: a look-up that found nothing has none
    } else if (range && r->status_ == 0) {
        auto wide = Utf16(placeText, 255);
        QuorvStopInfo& centre = r->pickList_.place_.record_;
        std::int32_t longitude = centre.longitude, latitude = centre.latitude;
        if (!centreOnly) {
            Place_FillStop(r->search_, wide.data(), &centre);
            longitude = centre.longitude;
            latitude = centre.latitude;
        } else if (Place_GetStopLongLat(r->search_, wide.data(), &longitude, &latitude) > 0) {
            r->centre_ = std::move(wide);
        }
        r->count_ = Place_FindMatchesWithinRange(r->search_, 0, longitude, latitude, radius, OptionInt(options, 0),
                                                 categories.data(), static_cast<int>(categories.size()), rangeFlags);
        r->flags_ = 0x40;
    }
    return r;
}

bool GeoCodeImpl::StreetRefused(GeoResultsImpl& r, const std::string& street) const {
    DataServerImpl* server = TheDataServer();
    RegionDataImpl* region = server ? server->Region(region_) : nullptr;
    if (street.empty() || (region && region->HasAddOn("Vendral")))
        return false;
    r.count_ = 0;
    r.status_ = -16;
    return true;
}

bool GeoCodeImpl::NameLookup(GeoResultsImpl& r, const std::string& place, const std::string& street, bool exactLevel,
                             bool roadNameOnly) {
    DataServerImpl* server = TheDataServer();
    if (StreetRefused(r, street))
        return false;
    const auto wide = Utf16(place, 255);
    std::int32_t out = 0;
    r.count_ = Place_LookupByName(r.search_, wide.data(), server && server->GetUseNLAbbrevInMX() ? 4096 : 0, &out);
    QuorvStopInfo& stop = r.pickList_.place_.record_;
    bool shadow = false;
    if (Place_GetMatchType(r.search_) == 6) {
        r.exactType_ = true;
        Stop_Reset(&stop);
        Place_GetMatch(r.search_, 0, 1, &stop);
        r.flags_ |= 0x4;
        r.count_ = 1;
    } else if (r.count_ > 0 && !street.empty()) {
        r.address_ = true;
        Stop_Reset(&stop);
        Place_GetMatch(r.search_, 0, 0, &stop);
        const auto streetText = Utf16(street, 63);
        r.count_ = Place_NumAddressMatches(r.search_, streetText.data(), stop.city, stop.state, stop.county,
                                           stop.postalCode, stop.byte868, stop.cleanupFirst[0], 0);
        const std::int32_t level = server ? server->GetExactLevel() : 97;
        const std::int32_t floor = exactLevel ? std::max(85, level) : 85;
        const std::int32_t shadowSwitch = server ? server->GetShadowPOIGeoCode() : 0;
        if (shadowSwitch == 0) {
            if (r.count_ <= 0 || Place_GetBestMatch(r.search_, &stop) < floor)
                r.status_ = -16;
        } else if (shadowSwitch == 1 && !roadNameOnly) {
            std::int32_t best = r.count_ > 0 ? Place_GetBestMatch(r.search_, &stop) : 0;
            if (r.count_ <= 0 || best < server->GetShadowPOIGeoCodingTrustLevel()) {
                QuorvStopInfo scratch;
                Stop_Reset(&scratch);
                const auto placeWide = Utf16(place, 255);
                if (Place_ShadowPoiLookup(r.search_, placeWide.data(), streetText.data(), 0, 0, &scratch, 1,
                                          server->GetShadowPOISearchRadius(),
                                          server->GetShadowPOIMaxNumPoisToCompare()) > 0) {
                    stop = scratch;
                    best = 100;
                    r.count_ = 1;
                    r.address_ = true;
                    shadow = true;
                }
            }
            if (best < floor)
                r.status_ = -16;
        }
    }
    if (r.count_ > 0 && r.status_ == 0)
        r.flags_ |= r.exactType_ ? 0x4 : shadow ? 0x2 : r.address_ ? 0x10 : 0x1;
    if (exactLevel && r.count_ > 0 && Place_IsExactMatch(r.search_, 0))
        r.count_ = 1;
    if (r.count_ < 0)
        r.count_ = 0;
    return r.count_ > 0;
}

bool GeoCodeImpl::BatchLookup(GeoResultsImpl& r, const std::string& whole, const std::string& street,
                              std::int32_t flag, bool fillStop) {
    DataServerImpl* server = TheDataServer();
    if (StreetRefused(r, street))
        return false;
    const auto wide = Utf16(whole, 255);
    std::int32_t quality = 0;
    std::uint32_t a = 0, b = 0;
    r.count_ = Place_BatchLookup(r.search_, flag, wide.data(), server && server->GetUseNLAbbrevInMX() ? 4097 : 1,
                                 &quality, &a, &b);
    trust_ = quality;
    QuorvStopInfo& stop = r.pickList_.place_.record_;
    Stop_Reset(&stop);
    if (r.count_ > 0 && street.empty() && fillStop)
        Place_BatchGetMatch(r.search_, 1, &stop);
    bool shadow = false, stored = true;
    if (r.count_ > 0 && !street.empty()) {
        r.address_ = true;
        if (!Place_BatchGetMatch(r.search_, 0, &stop)) {
            r.count_ = 0;
            stored = false;
        } else if (quality == 100 && r.count_ > 1) {
            r.count_ = (b & 0x200) ? 0 : 1;
        } else {
            r.count_ = 1;
            // A weak address match may still be a known point of interest near the place's street.
            if (server && server->GetShadowPOIGeoCode() == 1 &&
                Place_GetBestMatch(r.search_, nullptr) < server->GetShadowPOIGeoCodingTrustLevel()) {
                const std::string near = Narrow(stop.city, 31) + " " + Narrow(stop.state, 3);
                const auto placeWide = Utf16(near, 255);
                const auto streetWide = Utf16(street, 63);
                QuorvStopInfo scratch;
                Stop_Reset(&scratch);
                if (Place_ShadowPoiLookup(r.search_, placeWide.data(), streetWide.data(), 0, 0, &scratch, 1,
                                          server->GetShadowPOISearchRadius(),
                                          server->GetShadowPOIMaxNumPoisToCompare()) > 0) {
                    stop = scratch;
                    r.count_ = 1;
                    trust_ = 100;
                    shadow = true;
                }
            }
        }
    }
    if (stored && !shadow && BatchFlagsRefuse(a, b, quality))
        r.count_ = 0;
    if (r.status_ == 0)
        r.flags_ |= r.exactType_ ? 0x4 : shadow ? 0x20 : !street.empty() ? 0x10 : 0x1;
    return r.count_ > 0;
}

bool GeoCodeImpl::QualityLookup(GeoResultsImpl& r, const std::string& whole, const std::string& street,
                                std::int32_t flag) {
    DataServerImpl* server = TheDataServer();
    if (StreetRefused(r, street))
        return false;
    const auto wide = Utf16(whole, 255);
    std::int32_t quality = 0;
    std::uint32_t a = 0, b = 0;
    r.count_ = Place_BatchLookup(r.search_, flag, wide.data(), server && server->GetUseNLAbbrevInMX() ? 4097 : 1,
                                 &quality, &a, &b);
    trust_ = quality;
    QuorvStopInfo& stop = r.pickList_.place_.record_;
    Stop_Reset(&stop);
    if (r.count_ > 0) {
        r.address_ = !street.empty();
        Place_BatchGetMatch(r.search_, street.empty() ? 1 : 0, &stop);
    }
    r.count_ = QualityCode(a, b, r.count_);
    if (r.status_ == 0)
        r.flags_ |= r.exactType_ ? 0x4 : !street.empty() ? 0x10 : 0x1;
    return r.count_ > 0;
}

IBaseStop* GeoCodeImpl::MakeStop(std::int32_t index, IGeoResults* results) {
    auto* r = dynamic_cast<GeoResultsImpl*>(results);
    if (!r || r->status_ != 0)
        return nullptr;
    auto* place = static_cast<PlaceImpl*>(dynamic_cast<PlaceImpl*>(r->pickList_.GetMatch(index)));
    if (!place)
        return nullptr;
    auto* stop = new StopImpl(*place);
    stop->SetType(r->flags_);
    return stop;
}

void GeoCodeImpl::SetNLAbbreviation(const char* country) {
    if (DataServerImpl* server = TheDataServer())
        // The country's first three characters at most, against "MX": a longer code ("MXN") is another country.
        server->SetUseNLAbbrevInMX(country && std::strncmp(country, "MX", 3) == 0 ? 1 : 0);
}

std::uint8_t GeoCodeImpl::SetUseUSPostCodes(std::uint8_t value) {
    DataServerImpl* server = TheDataServer();
    return server ? server->SetUseUSPostCodes(value) : 0;
}

std::uint8_t GeoCodeImpl::SetUseMexPostCodes(std::uint8_t value) {
    DataServerImpl* server = TheDataServer();
    return server ? server->SetUseMexPostCodes(value) : 0;
}

float DistanceAndDirection(const QuorvStopInfo& centre, const QuorvStopInfo& point, char direction[3]) {
    const float distance =
        static_cast<float>(GC_DistNear(point.longitude, point.latitude, centre.longitude, centre.latitude, 0));
    std::memcpy(direction, CompassPoint(centre.longitude, centre.latitude, point.longitude, point.latitude), 3);
    return distance;
}

std::int32_t GeoCodeImpl::LatLongToPlace(IBaseStop* stop, std::int32_t byAddress) {
    auto* s = dynamic_cast<StopImpl*>(stop);
    if (!s)
        return -1;
    const std::int32_t lon = s->record_.longitude, lat = s->record_.latitude;
    Stop_Reset(&s->record_);
    if (byAddress)
        Geo_GetAddressedStopByLongLat(lon, lat, &s->record_, 0);
    else
        Geo_FindMatchByLongLat(lon, lat, 0, &s->record_);
    NamePlace(s->record_, s->record_.address[0] ? 0x10 : 0x1);
    const std::string display = Narrow(s->record_.name, 256);
    // The centre of the place the name finds; when it finds none, the stop itself (distance 0, no direction) rather
    // than a blank record's position.
    QuorvStopInfo centre;
    Stop_Reset(&centre);
    centre.longitude = s->record_.longitude;
    centre.latitude = s->record_.latitude;
    {
        const int search = ThreadSearch(regionCode_);
        std::int32_t quality = 0;
        std::uint32_t a = 0, b = 0;
        if (Place_BatchLookup(search, 0, s->record_.name, 0, &quality, &a, &b) > 0)
            Place_BatchGetMatch(search, 0, &centre);
    }
    char direction[3];
    const float distance = DistanceAndDirection(centre, s->record_, direction);
    if (!byAddress) {
        // "%.1f %2s " of the distance and the two-letter direction: to_chars writes the same correctly rounded
        // figure as printf, without its general formatting.
        char prefix[64];
        const auto written = std::to_chars(prefix, prefix + 60, static_cast<double>(distance), std::chars_format::fixed, 1);
        char* at = written.ptr;
        *at++ = ' ';
        const std::size_t letters = std::strlen(direction);
        for (std::size_t pad = letters; pad < 2; ++pad)
            *at++ = ' ';
        std::memcpy(at, direction, letters);
        at += letters;
        *at++ = ' ';
        *at = '\0';
        Widen((prefix + display).c_str(), s->record_.name, 256);
    }
    return 1;
}

std::int32_t GeoCodeImpl::PlaceToLatLong(const char* text, char* buffer, std::int32_t length) {
    if (!text || !buffer || length < 1)
        return 0;
    GeoResultsImpl once(regionCode_);
    QuorvStopInfo& stop = once.pickList_.place_.record_;
    const auto wide = Utf16(text, 255);
    if (Place_BatchFindLongLat(once.search_, wide.data(), 0, &stop) <= 0)
        return 0;
    std::snprintf(buffer, static_cast<std::size_t>(length), "%s", Narrow(stop.city, 32).c_str());
    return 1;
}

std::int32_t GeoCodeImpl::IsLatLongText(const char* text, std::int32_t* first, std::int32_t* second) {
    return IsStrLatLong(text, first, second);
}

} // namespace adapter
