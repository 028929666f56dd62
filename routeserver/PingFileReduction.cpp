// Reducing, running and writing the trips of a ping file on worker threads, the lines kept in the file's order.
#include "routeserver/PingFileReduction.h"

#include "routeserver/StateMileageFile.h"

#include <cstring>

namespace tkvs {

PingFileReduction::PingFileReduction(std::vector<IRoute*> routes, IGeoCode& geocoder, double tolerance,
                                     std::int32_t reduce)
    : geocoder_(geocoder), tolerance_(tolerance), reduce_(reduce), mostWaiting_(2 * routes.size()) {
    try {
        for (IRoute* route : routes)
            workers_.emplace_back([this, route] { Work(*route); });
    } catch (...) {
        Stop();
        throw;
    }
}

PingFileReduction::~PingFileReduction() {
    {
        // The call is failing: the trips still waiting are of no use.
        std::lock_guard hold(mutex_);
        waiting_.clear();
    }
    Stop();
}

void PingFileReduction::Stop() {
    {
        std::lock_guard hold(mutex_);
        closed_ = true;
    }
    changed_.notify_all();
    for (std::thread& worker : workers_)
        if (worker.joinable())
            worker.join();
}

void PingFileReduction::Add(PingTripRecord trip) {
    std::unique_lock hold(mutex_);
    changed_.wait(hold, [&] { return waiting_.size() < mostWaiting_ || failure_; });
    if (failure_)
        std::rethrow_exception(failure_);
    waiting_.push_back({handed_++, std::move(trip)});
    hold.unlock();
    changed_.notify_all();
}

void PingFileReduction::Finish() {
    Stop();
    if (failure_)
        std::rethrow_exception(failure_);
}

void PingFileReduction::Work(IRoute& route) {
    try {
        for (;;) {
            std::unique_lock hold(mutex_);
            changed_.wait(hold, [&] { return !waiting_.empty() || closed_ || failure_; });
            if (waiting_.empty() || failure_)
                return;
            Waiting next = std::move(waiting_.front());
            waiting_.pop_front();
            hold.unlock();
            changed_.notify_all();
            std::string lines = Reduce(route, next.trip);
            hold.lock();
            // The lines join the text in the order the trips were handed.
            done_.emplace(next.number, std::move(lines));
            for (auto first = done_.begin(); first != done_.end() && first->first == written_;
                 first = done_.erase(first), ++written_)
                text_ += first->second;
        }
    } catch (...) {
        std::lock_guard hold(mutex_);
        if (!failure_)
            failure_ = std::current_exception();
        waiting_.clear();
        changed_.notify_all();
    }
}

std::vector<TimedLine> PingFileReduction::Lines(const PingTripRecord& trip) const {
    std::vector<TimedLine> lines;
    lines.reserve(trip.stamps.size());
    std::string longPosition;
    for (std::size_t at = 0, index = 0; at < trip.positions.size(); ++index) {
        const std::size_t end = trip.positions.find('\n', at);
        const std::string_view position(trip.positions.data() + at, end - at);
        at = end + 1;
        TimedLine& line = lines.emplace_back();
        if (index < trip.stamps.size()) {
            line.second = trip.stamps[index].second;
            line.timed = trip.stamps[index].timed;
        }
        std::int32_t longitude = 0, latitude = 0;
        if (!PlainDecimalPosition(position, longitude, latitude)) {
            // Other forms are the geocoder's, which reads a terminated text.
            char text[64];
            const char* terminated = text;
            if (position.size() < sizeof text) {
                std::memcpy(text, position.data(), position.size());
                text[position.size()] = '\0';
            } else {
                longPosition.assign(position);
                terminated = longPosition.c_str();
            }
            if (!geocoder_.IsLatLongText(terminated, &longitude, &latitude))
                continue;
        }
        line.hasPosition = true;
        line.latitude = latitude;
        line.longitude = longitude;
    }
    return lines;
}

std::string PingFileReduction::Reduce(IRoute& route, const PingTripRecord& trip) {
    const std::vector<TimedLine> timed = Lines(trip);
    const std::vector<std::size_t> order = LinesInTimeOrder(timed);
    std::vector<std::int32_t> pings;
    for (std::size_t i : order)
        if (timed[i].hasPosition) {
            pings.push_back(timed[i].latitude);
            pings.push_back(timed[i].longitude);
        }
    const auto count = static_cast<std::int32_t>(pings.size() / 2);
    if (count < 2 || order.empty() || trip.stamps.size() < timed.size())
        return {};
    // The trip runs from its earliest line to its latest; a line whose clock had jumped names no time of the trip
    // when another line does.
    const PingStamp& first = trip.stamps[order.front()];
    const PingStamp* last = &trip.stamps[order.back()];
    for (auto i = order.rbegin(); i != order.rend(); ++i)
        if (!trip.stamps[*i].shifted) {
            last = &trip.stamps[*i];
            break;
        }
    // The route may work in the array: the pings are not needed after this.
    std::string lines;
    if (route.Reduce(pings.data(), count, tolerance_, reduce_) == 0 && route.Run() == 0)
        lines = Write(route, trip, first, *last);
    route.ClearPings();
    return lines;
}

std::string PingFileReduction::Write(IRoute& route, const PingTripRecord& trip, const PingStamp& first,
                                     const PingStamp& last) {
    IReport* mileage = route.GetReport("TKVRPT_MILEAGE", 0);
    const std::int32_t firstStop = mileage ? 2 : 0;
    const std::int32_t stops = mileage ? mileage->NumLines() : 0;
    IReport* state = route.GetReport("TKVRPT_STATE", 0);
    if (!state)
        return {};
    auto lineOf = [&](std::int32_t index) -> std::string {
        const char* line = index >= 0 && index < state->NumLines() ? state->GetLine(index) : nullptr;
        return line ? std::string(line) : std::string();
    };
    auto lookup = [&](const std::string& text) {
        char place[32] = {};
        geocoder_.PlaceToLatLong(text.c_str(), place, sizeof place);
        place[sizeof place - 1] = '\0';
        return std::string(place);
    };
    const HeaderPlace origin = ParseStopLine(lineOf(firstStop), lookup);
    const HeaderPlace destination = ParseStopLine(lineOf(firstStop + stops - 1), lookup);
    std::string lines = trip.vehicle + ", " + origin.place + " " + origin.state + ", " + destination.place + " " +
                        destination.state + ", " + first.date + " " + first.time + ", " + last.date + " " +
                        last.time + "\n";
    const std::int32_t total = state->NumLines();
    for (std::int32_t i = firstStop + stops + 3; i < total - 3; ++i)
        if (auto line = JurisdictionLine(lineOf(i)))
            lines += *line + "\n";
    return lines;
}

} // namespace tkvs
