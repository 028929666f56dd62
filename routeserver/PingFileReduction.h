// The second half of reducing a ping file: each trip read from it reduced to its stops, run, and written as
// state-mileage lines, on threads of their own while the file is still being read.
#pragma once

#include "routeserver/AdapterInterfaces.h"
#include "routeserver/PingOrder.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tkvs {

// The date and time of one line of a trip as cut, and the second it is placed at in its trip (TripClock):
// `timed` false when its time could not be read, `shifted` when its own time is not that second.
struct PingStamp {
    std::string date, time;
    std::int64_t second = 0;
    bool timed = false;
    bool shifted = false;
};

// One trip of a ping file as read: its vehicle, the stamp of each of its lines and the position field of each,
// each followed by a line end (a position that cannot be read is no ping).
struct PingTripRecord {
    std::string vehicle;
    std::vector<PingStamp> stamps;
    std::string positions;
};

// Reads the positions of the trips handed to it, reduces, runs and writes them on worker threads, one route each,
// while the file is still being read; the lines come out in the order the trips were handed. The routes are the
// workers' until Finish(); the geocoder is shared (its look-ups hold their own state).
class PingFileReduction {
public:
    PingFileReduction(std::vector<IRoute*> routes, IGeoCode& geocoder, double tolerance, std::int32_t reduce);
    // Stops the workers, dropping the trips still waiting (after Finish() there are none).
    ~PingFileReduction();
    PingFileReduction(const PingFileReduction&) = delete;
    PingFileReduction& operator=(const PingFileReduction&) = delete;

    // Hands a trip over; waits while enough are waiting already. Rethrows what stopped a worker.
    void Add(PingTripRecord trip);
    // Waits until every trip handed over is written; rethrows what stopped a worker.
    void Finish();
    // The state-mileage lines of every trip that could be run, in the order handed; whole after Finish().
    const std::string& Text() const { return text_; }

private:
    struct Waiting {
        std::uint64_t number;
        PingTripRecord trip;
    };
    void Work(IRoute& route);
    // The trip's lines in the order they were taken, without the pings that cannot be where they say they are.
    std::vector<TimedLine> Lines(const PingTripRecord& trip) const;
    // Reduces and runs one trip and answers its lines; empty when it cannot be run.
    std::string Reduce(IRoute& route, const PingTripRecord& trip);
    std::string Write(IRoute& route, const PingTripRecord& trip, const PingStamp& first, const PingStamp& last);
    void Stop();

    IGeoCode& geocoder_;
    double tolerance_;
    std::int32_t reduce_;
    std::string text_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Waiting> waiting_;
    std::uint64_t handed_ = 0;             // trips handed over
    std::uint64_t written_ = 0;            // trips whose lines are in text_, in order
    std::map<std::uint64_t, std::string> done_;  // lines of trips done before an earlier one
    std::size_t mostWaiting_;
    bool closed_ = false;
    std::exception_ptr failure_;
    std::vector<std::thread> workers_;
};

} // namespace tkvs
