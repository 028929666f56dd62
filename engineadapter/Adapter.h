// The route-engine adapter quorv_TKVSkInt: the implementations of the routing server's adapter interfaces over the
// maker's routing libraries (quorv_trip, quorv_place, quorv_geocode, quorv_poi, quorv_region, quorv_config,
// quorv_link, quorv_dquorvutil), which it calls by name.
#pragma once

#include "platform/routing/maker/quorv_config.h"
#include "platform/routing/maker/quorv_dquorvutil.h"
#include "platform/routing/maker/quorv_geocode.h"
#include "platform/routing/maker/quorv_link.h"
#include "platform/routing/maker/quorv_place.h"
#include "platform/routing/maker/quorv_poi.h"
#include "platform/routing/maker/quorv_region.h"
#include "platform/routing/maker/quorv_trip.h"
#include "engineadapter/FuelRequest.h"
#include "engineadapter/framework/ListMgr.h"
#include "routeserver/AdapterInterfaces.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#define ADAPTER_EXPORT extern "C" __attribute__((visibility("default")))

namespace adapter {

// The region code table: "Africa" "AF", "Asia" "AS", "Europe" "EU", "NA" "NA", "Oceania" "OC", "SA" "SA".
const char* CodeOfRegion(const std::string& name); // null when absent
const char* RegionOfCode(const std::string& code); // null when absent

// Texts of the stop record.
std::string Narrow(const quorv_char16* text, std::size_t capacity = 256);
// Narrow's text appended to `out`.
void AppendNarrow(std::string& out, const quorv_char16* text, std::size_t capacity);
int Widen(const char* text, quorv_char16* out, std::size_t capacity); // characters stored
std::u16string WideText(const std::string& text);
bool SameText(const std::string& a, const std::string& b);
std::string Trim(std::string_view text);
// The value of a key of a settings file ("" when absent), sections and keys without regard to case, trimmed of
// blanks and of one pair of enclosing quotes.
std::string ReadProfile(const std::string& path, const std::string& section, const std::string& key);

// Where run trip `trip` is `at` thousandths of its distance unit from its start (of an hour when `byTime`); links
// are followed through their shape points when `walkPoints`. False when the trip is not run.
bool PositionAlongRoute(int trip, double at, bool byTime, bool walkPoints, QuorvPoint32& where);

// The folder of the avoid/favor link-set files (made when missing), whole however long its path: "" when the
// configuration cannot give it.
std::string LinkSetFolder();

// The utility library's callback object over a function that answers 0.
QuorvCallback* Progress();

class DataServerImpl;
class RtEngineImpl;
DataServerImpl* TheDataServer();
RtEngineImpl* TheEngine();

// ---- Options (trip option keys 0 to 49, stop option keys 0 to 3) ----
// A real key in whole units of its library option (`factor` 60, 100 or 10000): the product truncated, except that a
// product within the float's own precision of a whole number is that number (63 minutes stored as hours come back as
// 63, not 62).
std::int32_t ScaledOption(float value, double factor);

class RtOptionsImpl : public virtual IOptions {
public:
    RtOptionsImpl();
    void* Get(std::int32_t key) override;
    void Set(std::int32_t key, const void* value) override;
    IOptions* Assign(IOptions* other) override;
    IOptions* Clone() override;

    std::int32_t Int(int key);
    bool Bool(int key);
    float Real(int key);
    void SetInt(int key, std::int32_t value);
    void SetBool(int key, bool value);
    void SetReal(int key, float value);
    void SetShort(int key, std::int16_t value);
    // Writes every changed key of `other` to the trip as library options (IRoute::SetOptions).
    void TakeOver(RtOptionsImpl& other, int trip);
    // Fills the set from the library options of a trip.
    void LoadFromTrip(int trip);

private:
    union Slot {
        std::int32_t i;
        std::int16_t s;
        bool b;
        float r;
    };
    std::array<Slot, 50> values_{};
    std::string text_;
};

class StopOptionsImpl : public virtual IOptions {
public:
    StopOptionsImpl();
    void* Get(std::int32_t key) override;
    void Set(std::int32_t key, const void* value) override;
    IOptions* Assign(IOptions* other) override;
    IOptions* Clone() override;

    float reals_[2] = {0, 0};
    bool bools_[2] = {false, false};
};

// ---- Places and stops ----
class PlaceImpl : public virtual IBasePlace {
public:
    PlaceImpl();
    PlaceImpl(const PlaceImpl& other);
    const char16_t* GetName() override;
    const char16_t* GetZip() override;
    const char16_t* GetCity() override;
    const char16_t* GetCounty() override;
    const char16_t* GetState() override;
    const char16_t* GetAddress() override;
    std::int32_t SetName(const char* text) override;
    std::int32_t SetZip(const char* text) override;
    std::int32_t SetCity(const char* text) override;
    std::int32_t SetCounty(const char* text) override;
    std::int32_t SetState(const char* text) override;
    std::int32_t SetAddress(const char* text) override;
    void GetDisplayName(char* buffer, std::int32_t length) override;
    void Reserved14(std::int32_t, std::int32_t) override {}
    std::int32_t* GetPosition() override;
    void SetPosition(const std::int32_t* pair) override;
    double GetDistance() override { return distance_; }
    void SetDistance(double distance) override { distance_ = distance; }
    std::int32_t Reserved19() override { return -1; }
    void Reserved20(std::int32_t) override {}
    IBasePlace* Clone() override;
    std::int32_t Reserved22() override { return 0; }
    void Reserved23() override {}

    std::string DisplayName() const;

    QuorvStopInfo record_;
    std::int32_t position_[2] = {0, 0};
    std::u16string label_;
    double distance_ = 0;
};

class StopImpl : public virtual IBaseStop, public PlaceImpl {
public:
    StopImpl(); // belongs to no trip
    explicit StopImpl(const PlaceImpl& place);
    IOptions* GetOptions() override { return &options_; }
    void ApplyOptions(IOptions* options) override { SetStopOption(options); }
    void SetStopOption(IOptions* options) override;
    bool IsValid() override { return true; }
    void Reserved4(std::int32_t) override {}
    std::int32_t GetType() override { return type_; }
    void SetType(std::int32_t flags) override { type_ = flags; }
    void GetDescription(char* buffer) override;
    void Reserved8(std::int32_t) override {}
    bool Reserved9(std::int32_t) override { return false; }

    StopOptionsImpl options_;
    std::int32_t type_ = 0;
    std::int32_t trip_ = -1;
    std::int32_t index_ = -1;
};

// ---- Reports ----
class ReportImpl : public virtual IReportWFtrs {
public:
    ReportImpl(int trip, int type) : trip_(trip), type_(type) {}
    std::int32_t NumLines() override;
    std::int32_t NumColumns() override;
    std::int32_t LineLength(std::int32_t line) override;
    std::int32_t Reserved3(std::int32_t) override { return 0; }
    std::int32_t MaxLineLength() override { return 256; }
    std::int32_t Reserved5() override { return 0; }
    const char* GetLine(std::int32_t line) override;
    std::int32_t Reserved7(std::int32_t) override { return 0; }
    std::int32_t Reserved8() override { return 0; }
    std::int32_t Reserved9(std::int32_t, std::int32_t, std::int32_t) override { return 0; }
    std::int32_t GetField(char* buffer, std::int32_t line, std::int32_t column) override;
    std::int32_t Reserved11(std::int32_t, std::int32_t) override { return 0; }
    std::int32_t Reserved12(std::int32_t, std::int32_t) override { return 0; }
    std::int32_t Reserved13(std::int32_t, std::int32_t) override { return 0; }
    std::int32_t Reserved14(std::int32_t) override { return 0; }
    std::int32_t Reserved15(std::int32_t) override { return 0; }
    void Reserved16(std::int32_t) override {}
    void Reserved17(std::int32_t) override {}
    std::int16_t Reserved18() override { return 0; }
    std::int16_t Reserved19(std::int32_t) override { return 0; }
    void ClearLine() override { line_[0] = 0; }
    std::int32_t Reserved21(std::int32_t, std::int32_t, std::int32_t) override { return 0; }
    std::int32_t Reserved22(std::int32_t, std::int32_t) override { return 0; }
    bool Reserved23(std::int32_t) override { return true; }
    const char* GetHTML() override;
    std::int32_t Reserved0() override { return 0; }
    std::int32_t Reserved1() override { return 0; }
    std::int32_t Reserved2() override { return 0; }
    std::int32_t ReservedWFtrs3() override { return 0; }
    virtual void Reset();

private:
    int trip_;
    int type_;
    char line_[256] = {};
    std::string html_;
};

// ---- Routes ----
class RoutingErrorImpl : public virtual IRoutingError {
public:
    std::int32_t GetCode() override { return code_; }
    const char* GetText() override { return text_.c_str(); }
    std::int32_t code_ = 0;
    std::string text_;
};

class RouteImpl : public virtual IRoute {
public:
    RouteImpl(const std::string& region); // over a new trip
    explicit RouteImpl(int defaultTrip);  // over a region's default trip
    ~RouteImpl() override;

    std::int32_t SetRegion(const char* region) override;
    std::int32_t SetTripTime(std::int32_t type, std::int32_t setting, std::int32_t departure, std::int32_t year,
                             std::int32_t month, std::int32_t day, std::int32_t hour, std::int32_t minute,
                             std::int32_t second, std::int32_t weekday) override;
    std::int32_t GetLegETA(std::int32_t leg, std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t*,
                           std::int32_t*) override;
    std::int32_t GetLegETD(std::int32_t leg, std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t*,
                           std::int32_t*) override;
    const char* GetRegion() override { return region_.c_str(); }
    void SetOptions(IOptions* options) override;
    std::int32_t GetTripHandle() override { return trip_; }
    IOptions* GetOptions() override { return options_.get(); }
    std::int32_t GetPartialCityMatch() override;
    std::int32_t AddStopByName(const char* text, IGeoCode* geocoder, std::int32_t flag) override;
    std::int32_t AddStop(IBaseStop* stop) override;
    std::int32_t FuelOptimize(IGeoCode*, const char*, const char*, const char*, const char*, char*,
                              std::int32_t) override;
    std::int32_t ReplaceStopByName(std::int32_t index, const char* text, IGeoCode* geocoder) override;
    std::int32_t ReplaceStop(std::int32_t index, IBaseStop* stop) override;
    std::int32_t InsertStopByName(std::int32_t index, const char* text, IGeoCode* geocoder) override;
    std::int32_t InsertStop(std::int32_t index, IBaseStop* stop) override;
    std::int32_t DeleteStop(std::int32_t index) override;
    std::int32_t NumStops() override;
    IBaseStop* GetStop(std::int32_t index) override;
    IBaseStop* GetStopPlace(std::int32_t index) override { return GetStop(index); }
    void Reserved20() override {}
    void ClearStops() override;
    std::int32_t Run() override;
    float GetDistance() override;
    float GetDuration() override;
    float GetCost() override;
    std::int32_t GetToll() override;
    std::int32_t GetTollForDiscountProgram(std::int32_t program, const char* tag) override;
    IRoutingError* GetRoutingError() override { return &error_; }
    std::int32_t NumLegs() override;
    std::int32_t GetLegInfo(std::int32_t leg, float* record) override;
    std::int32_t Reserved31(std::int32_t, std::int32_t) override { return 0; }
    std::int32_t Reserved32(std::int32_t, std::int32_t) override { return -1; }
    bool Reserved33(void*) override { return false; }
    IReport* GetReport(const char* name, std::int32_t kind) override;
    std::int32_t Optimize() override;
    std::int32_t NumSegments() override;
    char* GetSegment(std::int32_t index, char* record) override;
    std::int32_t Reduce(std::int32_t* pings, std::int32_t count, double tolerance, std::int32_t flag) override;
    std::int32_t LoadVehicleProfile(std::int32_t tripHandle, const char* region, const char* profile) override;
    std::int32_t GetVehicleProfile(std::int32_t tripHandle, const char* region, const char* profile, std::int32_t*,
                                   std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t*,
                                   std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t*,
                                   std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t*) override;
    std::int32_t AddPing(std::int32_t value) override;
    void ClearPings() override { pings_.clear(); }
    std::int32_t GetPings(std::int32_t* values) override;
    std::int32_t NumPings() override { return static_cast<std::int32_t>(pings_.size()); }

    // A stop looked up by its latitude/longitude text, named and added at the end: 0, the look-up's status, -1.
    virtual std::int32_t AddStopByLatLong(const char* city, const char* state, const char* name, const char* latLong,
                                          IGeoCode* geocoder);
    // Names a stop and adds it at the end: 1, 0 for a null or foreign stop.
    virtual std::int32_t AddNamedStop(const char* city, const char* state, const char* name, IBaseStop* stop);
    // Builds the fuel-optimisation request of the trip and keeps its query (never its credentials) as the route's
    // request: the hazardous-material class (0 when none) or a FuelRequest failure.
    virtual std::int32_t BuildFuelRequest(const char* vehicle, const char* capacity, const char* level,
                                          const char* mpg);
    // The query of the last fuel-optimisation request.
    const std::string& FuelRequestText() const { return request_; }

    RtOptionsImpl& Options() { return *options_; }
    // Rebuilds the stop objects from the trip's stops.
    void RebuildStops(bool kindTest);

private:
    void Renumber();
    void ResetReports();
    StopImpl* Own(IBaseStop* stop);
    // The stop of the geocoder's first match for the text (a look-up by name); null when it finds none.
    IBaseStop* StopFromName(const char* text, IGeoCode* geocoder);
    std::int32_t LegData(int leg, std::int32_t out[8]);
    // The request with its credentials (read from the configuration store), or a failure of FuelRequest::Build;
    // -7 when the store holding the credentials is open to others.
    std::int32_t PrepareFuelRequest(const char* vehicle, const char* capacity, const char* level, const char* mpg,
                                    FuelRequest& request);
    // The stop of the geocoder's first match for a text; null with the look-up's status (-1 without a result).
    IBaseStop* LookupStop(const char* text, IGeoCode* geocoder, std::uint8_t flag, std::int32_t& status);

    int trip_ = 0;
    bool ownsTrip_ = false;
    std::string request_;
    std::string region_;
    std::unique_ptr<RtOptionsImpl> options_;
    ListMgr<StopImpl> stops_{1};
    ListMgr<ReportImpl> reports_{1};
    std::vector<std::int32_t> pings_;
    RoutingErrorImpl error_;
};

// ---- Aliases ----
class AliasImpl : public virtual IAlias {
public:
    AliasImpl(const QuorvStopInfo& record);
    const char* GetName() override { return name_.c_str(); }
    IBasePlace* GetPlace() override { return &place_; }
    std::int32_t GetMatchFlags() override { return flags_; }
    void SetName(const char* name) override { name_ = name ? name : ""; }
    void Reserved4(std::int32_t) override {}
    void SetMatchFlags(std::int32_t flags) override { flags_ = flags; }
    std::int32_t IsSameName(IAlias* other) override;
    std::int32_t IsNameBefore(IAlias* other) override;

    std::string name_;
    PlaceImpl place_;
    std::int32_t flags_ = 1;
};

class AliasListImpl : public virtual IAliasList {
public:
    std::int32_t Add(IAlias* alias) override;
    std::int32_t Reserved1(IAlias* alias) override;
    std::int32_t Count() override { return static_cast<std::int32_t>(aliases_.Count()); }
    IAlias* GetAt(std::int32_t index) override;
    std::int32_t FindIndex(const char* name) override;
    void RemoveAt(std::int32_t index) override;
    bool Clear() override;
    std::int32_t Reserved7(std::int32_t* first, std::int32_t* second) override;
    // The aliases of the points-of-interest library.
    void LoadFromLibrary();

private:
    ListMgr<AliasImpl> aliases_{1};
    bool changed_ = false;
};

// Display name of a place with match flags (nothing for 0x2 or 0x20): postal code, city, state, county, street.
void NamePlace(QuorvStopInfo& record, std::int32_t flags);

// ---- Geocoding ----
class GeoResultsImpl;
class GeoPickListImpl : public virtual IGeoPickList {
public:
    explicit GeoPickListImpl(GeoResultsImpl* owner) : owner_(owner) {}
    void Reset() override { Stop_Reset(&place_.record_); }
    std::int32_t Count() override;
    void Reserved2(std::int32_t) override {}
    void Reserved3(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}
    IBasePlace* GetMatch(std::int32_t index) override;
    std::int32_t GetMatchText(std::int32_t index, char* buffer, std::int32_t length) override;
    void Reserved6(std::int32_t) override {}
    std::int32_t Reserved7() override { return 0; }
    std::int32_t Reserved8(std::int32_t, std::int32_t, std::int32_t) override { return 0; }

    GeoResultsImpl* owner_;
    PlaceImpl place_;
};

class GeoResultsImpl : public virtual IGeoResults {
public:
    // `regionCode` is the code of the geocoder's region ("NA"), or null for the library's default region.
    explicit GeoResultsImpl(const char* regionCode);
    ~GeoResultsImpl() override;
    IGeoPickList* GetPickList() override { return Succeeded() ? &pickList_ : nullptr; }
    IGeoPickList* GetPickList2() override { return GetPickList(); }
    void Reset() override;
    std::int32_t GetStatus() override { return status_; }
    std::int32_t SetStatus(std::int32_t status) override { return status_ = status; }
    std::int32_t GetTag() override { return tag_; }
    std::int32_t SetTag(std::int32_t tag) override { return tag_ = tag; }
    std::int32_t GetMatchFlags() override { return flags_; }
    std::int32_t Succeeded() override { return status_ == 0 ? 1 : 0; }
    std::int32_t Reserved10() override { return 0; }
    std::int32_t NumMatches() override { return count_; }

    int search_ = -1;
    std::int32_t count_ = 0;
    std::int32_t status_ = 0;
    bool address_ = false;
    bool exactType_ = false;
    std::int32_t flags_ = 0;
    std::int32_t tag_ = 0;
    // The text of a radius search's centre while its stop has not been filled: a read of a match that is not there
    // leaves the pick list's stop as it stands, which is then the centre's (see GeoPickListImpl::GetMatch).
    std::vector<quorv_char16> centre_;
    GeoPickListImpl pickList_{this};
};

class GeoCodeImpl : public virtual IGeoCode {
public:
    explicit GeoCodeImpl(const char* region);
    IGeoResults* LookupByType(const char* text, std::int32_t type, std::int32_t skipAlias, IOptions* options,
                              std::int32_t exact, std::int32_t partialCity) override;
    IGeoResults* Lookup(const char* text, std::uint8_t batch, std::int32_t splc, IOptions* options, std::int32_t exact,
                        std::int32_t partialCity) override;
    IBaseStop* MakeStop(std::int32_t index, IGeoResults* results) override;
    void SetNLAbbreviation(const char* country) override;
    std::uint8_t SetUseUSPostCodes(std::uint8_t value) override;
    std::uint8_t SetUseMexPostCodes(std::uint8_t value) override;
    std::int32_t LatLongToPlace(IBaseStop* stop, std::int32_t byAddress) override;
    std::int32_t PlaceToLatLong(const char* text, char* buffer, std::int32_t length) override;
    std::int32_t IsLatLongText(const char* text, std::int32_t* first, std::int32_t* second) override;
    std::int32_t GetTrustLevel() override { return trust_; }

    const std::string& Region() const { return region_; }

private:
    enum class Kind { Name, Batch, Quality, None };
    IGeoResults* Run(const char* text, Kind kind, bool exactLevel, std::int32_t batchFlag, bool aliasStep,
                     bool postalFromServer, IOptions* options, std::int32_t exact, std::int32_t partialCity);
    bool NameLookup(GeoResultsImpl& r, const std::string& place, const std::string& street, bool exactLevel,
                    bool roadNameOnly);
    // `fillStop` false leaves the pick list's stop as it is (a radius search reads its centre's position alone).
    bool BatchLookup(GeoResultsImpl& r, const std::string& whole, const std::string& street, std::int32_t flag,
                     bool fillStop = true);
    bool QualityLookup(GeoResultsImpl& r, const std::string& whole, const std::string& street, std::int32_t flag);
    // A street part needs the region's street-level data: without it the result is -16 with no matches.
    bool StreetRefused(GeoResultsImpl& r, const std::string& street) const;

    std::string region_;
    const char* regionCode_ = nullptr; // CodeOfRegion(region_), which never changes
    IAliasList* aliases_ = nullptr;
    std::int32_t trust_ = 0;
};

// Distance (single precision, miles) and two-character compass direction from a centre to a point.
float DistanceAndDirection(const QuorvStopInfo& centre, const QuorvStopInfo& point, char direction[3]);

// ---- Engine and data server ----
class RtEngineImpl : public virtual IRouteEngine {
public:
    RtEngineImpl();
    ~RtEngineImpl() override;
    IGeoCode* GetGeoCoder(const char* region, std::int32_t unused) override;
    IRoute* NewRoute(const char* region) override;
    std::int32_t CreateRoute(const char* region) override;
    IRoute* GetRoute(std::int32_t tripId) override;
    bool DeleteRoute(std::int32_t tripId) override;
    IBaseStop* NewStop() override { return new StopImpl(); }

private:
    ListMgr<GeoCodeImpl> geocoders_{1};
    std::mutex mutex_;
    std::map<std::int32_t, IRoute*> tripMap_;
    std::int32_t next_ = 0;
};

class ProjectionImpl : public virtual IProjection {
public:
    void* Parameters() override { return parameters_; }
    void Reserved1() override {}
    std::int16_t Identity2(std::int16_t v) override { return v; }
    std::int16_t Identity3(std::int16_t v) override { return v; }
    std::int32_t Widen4(std::int16_t v) override { return v; }
    std::int32_t Widen5(std::int16_t v) override { return v; }
    void DegreesToUnits(double x, double y, std::int32_t* first, std::int32_t* second) override;
    void Swap7(double x, double y, double* first, double* second) override;
    void UnitsToDegrees(std::int32_t a, std::int32_t b, double* first, double* second) override;
    void Swap9(double x, double y, double* first, double* second) override { Swap7(x, y, first, second); }
    double Reserved10(double) override { return 0.0; }
    double Reserved11(double) override { return 0.0; }
    double Reserved12(double) override { return 0.0; }
    double Reserved13(double) override { return 0.0; }
    double Reserved14(double, double) override { return 0.0; }
    std::int16_t Identity15(std::int16_t v) override { return v; }
    void* Identity16(void* p) override { return p; }
    float NearDistance(const std::int32_t* longitude1, const std::int32_t* latitude1, const std::int32_t* longitude2,
                       const std::int32_t* latitude2) override;

private:
    unsigned char parameters_[64] = {};
};

class MapSettingsImpl : public virtual IMapSettings {
public:
    IProjection* GetProjection() override { return &projection_; }

private:
    ProjectionImpl projection_;
};

class RegionDataImpl : public virtual IRegionData {
public:
    explicit RegionDataImpl(const std::string& name);
    ~RegionDataImpl() override;
    const char* GetName() override { return name_.c_str(); }
    void Reserved1(std::int32_t, std::int32_t) override {}
    std::int32_t Reserved2() override { return 0; }
    IMapSettings* GetMapSettings() override { return &map_; }
    IProjection* GetProjection() override { return map_.GetProjection(); }
    std::int32_t IsNorthAmerica() override { return name_ == "NA" ? 1 : 0; }
    IAliasList* GetAliasList() override { return &aliases_; }
    IOptions* GetDefaultOptions() override { return defaultTrip_->GetOptions(); }

    RouteImpl& DefaultTrip() { return *defaultTrip_; }
    bool HasAddOn(const std::string& name) const;

private:
    std::string name_;
    AliasListImpl aliases_;
    MapSettingsImpl map_;
    std::unique_ptr<RouteImpl> defaultTrip_;
    std::map<std::string, bool> addOns_;
};

class DataServerImpl : public virtual IDataServer {
public:
    DataServerImpl();
    std::int16_t NumRegions() override { return static_cast<std::int16_t>(regions_.Count()); }
    const char* GetRegionName(std::int16_t index) override;
    IRegionData* FindRegion(const char* name) override;
    IRegionData* FindRegion2(const char* name) override { return FindRegion(name); }
    IRegionData* IsRegionReady() override;
    const char* GetDefaultRegion() override { return default_.empty() ? nullptr : default_.c_str(); }
    std::int32_t SetDefaultRegion(const char* name) override;
    std::int32_t NumStates() override;
    std::int32_t StateList(std::int32_t index, char* buffer, std::int32_t length, std::int32_t withCountry) override;
    std::int32_t NumCountries(const char* region) override;
    std::int32_t CountryList(const char* region, std::int32_t index, char* buffer, std::int32_t length) override;
    std::int32_t SetExactLevel(std::int32_t level) override { return exactLevel_ = level; }
    std::int32_t GetExactLevel() override { return exactLevel_; }
    std::int32_t LatLonFormatDecimal() override { return latLonDecimal_; }
    std::int32_t PartialCityMatch() override { return partialCity_; }
    std::int32_t GetShadowPOIGeoCode() override { return shadow_[0]; }
    std::int32_t GetShadowPOIGeoCodingTrustLevel() override { return shadow_[1]; }
    std::int32_t GetShadowPOISearchRadius() override { return shadow_[2]; }
    std::int32_t GetShadowPOIMaxNumPoisToCompare() override { return shadow_[3]; }
    std::uint8_t GetUseUSPostCodes() override { return usPostal_; }
    std::uint8_t GetUseMexPostCodes() override { return mexPostal_; }
    std::uint8_t SetUseUSPostCodes(std::uint8_t value) override { return usPostal_ = value; }
    std::uint8_t SetUseMexPostCodes(std::uint8_t value) override { return mexPostal_ = value; }
    std::uint8_t GetUseNLAbbrevInMX() override { return nlInMexico_; }
    std::uint8_t SetUseNLAbbrevInMX(std::uint8_t value) override { return nlInMexico_ = value; }
    void LoadSettings(const char* settingsPath) override;
    std::int32_t Reserved26() override { return 0; }

    RegionDataImpl* Region(const std::string& name);

private:
    ListMgr<RegionDataImpl> regions_{1};
    std::string default_;
    std::int32_t exactLevel_ = 97;
    std::int32_t shadow_[4] = {0, 0, 0, 0};
    std::int32_t partialCity_ = 0;
    std::uint8_t usPostal_ = 1, mexPostal_ = 0, nlInMexico_ = 0;
    std::int32_t latLonDecimal_ = 0;
};

} // namespace adapter
