// GPS pings of the C interface: pings added to a trip and reduced to its stops, and whole ping files of many
// vehicles cut into trips, reduced, run and written as a state-mileage file.
#include "routeserver/PingFileReduction.h"
#include "routeserver/PingOrder.h"
#include "routeserver/ServerErrorCode.h"
#include "routeserver/StateMileageFile.h"
#include "routeserver/TKVSApi.h"
#include "routeserver/TripSupport.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace tkvs;
using Values = std::vector<std::string>;

namespace {

// Threads that reduce and run the trips of a ping file, beside the one that reads it.
constexpr std::size_t kMostReducers = 3;

std::string Int(std::int64_t value) {
    return ApiTraceLog::Int(value);
}

// The geocoder of the data server's default region; null stores 125 or 104.
IGeoCode* DefaultGeoCoder(IRouteEngine& engine, IDataServer& data) {
    const char* region = data.GetDefaultRegion();
    if (!region) {
        SetErrorCode(kInvalidRegionId);
        return nullptr;
    }
    IGeoCode* geocoder = engine.GetGeoCoder(region, 0);
    if (!geocoder)
        SetErrorCode(kLocationDatabase);
    return geocoder;
}

// One trip of a ping file while it is read: its vehicle, the clock that places its lines, the stamp and the
// position of each line.
struct PingTrip {
    std::string vehicle;
    TripClock clock;
    std::vector<PingStamp> stamps;
    std::string positions;  // the position field of each line, each followed by a line end

    // The trip as read so far, its lines moved out.
    PingTripRecord Record() {
        const std::size_t size = positions.size();
        const std::size_t count = stamps.size();
        PingTripRecord record{vehicle, std::move(stamps), std::move(positions)};
        stamps.clear();
        stamps.reserve(count);  // the next trip is likely as long
        positions.clear();
        positions.reserve(size);
        return record;
    }
};

} // namespace

TKVS_API std::int32_t TKVSAddPing(std::int32_t tripId, const char* position) {
    CallFrame frame("TKVSAddPing", [&] { return Values{Int(tripId), ApiTraceLog::Get().Text(position)}; });
    return frame.Guard(-1, [&] {
        if (!position || !*position)
            return frame.Exit(frame.Fail(kInvalidPointer, -1));
        IRouteEngine* engine = nullptr;
        IRoute* route = FindRoute(tripId, &engine);
        if (!route)
            return frame.Exit(-1);
        IDataServer* data = frame.DataServer();
        if (!data)
            return frame.Exit(-1);
        IGeoCode* geocoder = DefaultGeoCoder(*engine, *data);
        if (!geocoder)
            return frame.Exit(-1);
        std::int32_t longitude = 0, latitude = 0;
        if (geocoder->IsLatLongText(position, &longitude, &latitude)) {
            route->AddPing(latitude);
            route->AddPing(longitude);
        }
        return frame.Exit(1);
    });
}

TKVS_API std::int32_t TKVSReduceCalculate(std::int32_t tripId, double tolerance, std::int32_t reduce) {
    CallFrame frame("TKVSReduceCalculate", [&] {
        return Values{Int(tripId), ApiTraceLog::Double(tolerance), Int(reduce)};
    });
    return frame.Guard(-1, [&] {
        IRoute* route = FindRoute(tripId);
        if (!route)
            return frame.Exit(-1);
        // Every stored ping counts, however many there are (two values a ping).
        const std::int32_t stored = route->NumPings();
        if (stored > 1) {
            std::vector<std::int32_t> pings(static_cast<std::size_t>(stored) + 2);
            const std::int32_t got = route->GetPings(pings.data());
            const std::int32_t values = got > 0 && got <= stored ? got : stored;
            route->Reduce(pings.data(), values / 2, tolerance, reduce != 0 ? 1 : 0);
        }
        float tenths = -1.0f;
        if (CalculateTripDistance(*route, tenths) != 0)
            return frame.Exit(-1);
        return frame.Exit(static_cast<std::int32_t>(tenths));
    });
}

TKVS_API std::int32_t TKVSReduceTrip(std::int16_t serverId, const char* path, std::int32_t vehicleColumn,
                                     std::int32_t vehicleLength, std::int32_t timeColumn, std::int32_t timeLength,
                                     std::int32_t dateColumn, std::int32_t dateLength, std::int32_t positionColumn,
                                     std::int32_t positionLength, std::int32_t spanHours, double tolerance,
                                     std::int32_t reduce) {
    CallFrame frame("TKVSReduceTrip", [&] {
        return Values{Int(serverId),       ApiTraceLog::Get().Text(path), Int(vehicleColumn), Int(vehicleLength),
                      Int(timeColumn),     Int(timeLength),               Int(dateColumn),    Int(dateLength),
                      Int(positionColumn), Int(positionLength),           Int(spanHours),     ApiTraceLog::Double(tolerance),
                      Int(reduce)};
    });
    return frame.Guard(-1, [&] {
        const PingColumns vehicleField{vehicleColumn, vehicleLength}, timeField{timeColumn, timeLength},
            dateField{dateColumn, dateLength}, positionField{positionColumn, positionLength};
        if (!path || !*path || !vehicleField.Valid() || !timeField.Valid() || !dateField.Valid() ||
            !positionField.Valid())
            return frame.Exit(frame.Fail(kInvalidPointer, -1));
        IRouteEngine* engine = frame.RouteEngine();
        if (!engine)
            return frame.Exit(-1);
        IDataServer* data = frame.DataServer();
        if (!data)
            return frame.Exit(-1);
        std::unique_ptr<IRoute> route(engine->NewRoute(nullptr));
        if (!route)
            return frame.Exit(frame.Fail(kInvalidTripId, -1));
        IGeoCode* geocoder = DefaultGeoCoder(*engine, *data);
        if (!geocoder)
            return frame.Exit(-1);

        std::unique_ptr<std::FILE, int (*)(std::FILE*)> input(std::fopen(path, "r"), &std::fclose);
        if (!input)
            return frame.Exit(frame.Fail(kInputFile, -1));

        // Trips are reduced and run on a few threads, one route each, while the file is read.
        std::vector<std::unique_ptr<IRoute>> moreRoutes;
        std::vector<IRoute*> routes{route.get()};
        const unsigned cores = std::thread::hardware_concurrency();
        while (routes.size() < kMostReducers && routes.size() + 1 < cores) {
            std::unique_ptr<IRoute> another(engine->NewRoute(nullptr));
            if (!another)
                break;
            routes.push_back(another.get());
            moreRoutes.push_back(std::move(another));
        }
        PingFileReduction reduction(routes, *geocoder, tolerance, reduce != 0 ? 1 : 0);
        PingTrip trip;
        bool started = false;
        LineReader lines(input.get(), true);
        PingClock clock;
        std::string_view line;
        while (lines.Next(line)) {
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            const std::string_view vehicle = FieldOf(line, vehicleField);
            const std::string_view date = FieldOf(line, dateField);
            const std::string_view time = FieldOf(line, timeField);
            const std::optional<std::int64_t> second = clock.Second(date, time);
            // The span counts from the trip's earliest line to its latest whose date and time read; the trip ends
            // at the line after the one that went past it. A line stamped hours before the trip began is a clock
            // that jumped back (TripClock): it neither cuts the trip nor begins another.
            const bool pastSpan = trip.clock.Known() && HourOfSecond(trip.clock.Latest()) -
                                                                HourOfSecond(trip.clock.First()) > spanHours;
            const bool ends = started && (!EqualShortTexts(vehicle, trip.vehicle) || pastSpan);
            if (ends)
                reduction.Add(trip.Record());
            if (!started || ends) {
                trip.vehicle.assign(vehicle);
                trip.clock.Reset();
                started = true;
            }
            PingStamp& stamp = trip.stamps.emplace_back();
            stamp.date.assign(date);
            stamp.time.assign(time);
            if (second) {
                stamp.timed = true;
                stamp.second = trip.clock.Place(*second, stamp.shifted);
            } else {
                // A line whose date or time cannot be read stays after the line before it; at the start of a trip
                // it comes first.
                stamp.second = trip.clock.Known() ? trip.clock.Latest() : std::numeric_limits<std::int64_t>::min();
            }
            // The position is read by the thread that reduces the trip.
            const std::string_view position = FieldOf(line, positionField);
            trip.positions.append(position).push_back('\n');
        }
        if (lines.Failed())
            return frame.Exit(frame.Fail(kInputFile, -1));
        if (started)
            reduction.Add(trip.Record());
        reduction.Finish();

        std::string error;
        if (!WriteStateMileageFile(StateMileagePath(path), path, reduction.Text(), error)) {
            frame.Trace().Message(error);
            return frame.Exit(frame.Fail(kOutputFile, -1));
        }
        return frame.Exit(1);
    });
}
