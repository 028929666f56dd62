#include "platform/routing/BorderSplitter.h"

namespace routing {

namespace {

constexpr double kResolutionMiles = 0.05;
constexpr double kProbeMiles = 8.0;

struct Splitter {
    const JurisdictionMap& map;
    LatLon a, b;
    double chord;
    std::vector<JurisdictionShare>& raw;  // fractions of the stretch for now

    void Push(int j, double fraction) {
        if (fraction <= 0) return;
        if (!raw.empty() && raw.back().jurisdiction == j)
            raw.back().miles += fraction;
        else
            raw.push_back({j, fraction});
    }

    void Run(double ta, int ja, double tb, int jb) {
        const double span = (tb - ta) * chord;
        if (span <= kResolutionMiles) {
            Push(ja, (tb - ta) / 2);
            Push(jb, (tb - ta) / 2);
            return;
        }
        if (ja == jb && span <= kProbeMiles) {
            Push(ja, tb - ta);
            return;
        }
        const double tm = (ta + tb) / 2;
        const int jm = map.Locate(Interpolate(a, b, tm));
        Run(ta, ja, tm, jm);
        Run(tm, jm, tb, jb);
    }
};

}  // namespace

void SplitByJurisdiction(const JurisdictionMap& map, LatLon a, int ja, LatLon b, int jb, double miles,
                         std::vector<JurisdictionShare>& out) {
    if (ja < 0) ja = map.Locate(a);
    if (jb < 0) jb = map.Locate(b);
    thread_local std::vector<JurisdictionShare> raw;
    raw.clear();
    Splitter s{map, a, b, NearMiles(a, b), raw};
    s.Run(0.0, ja, 1.0, jb);
    // Water and gaps go to the land before them, or after them at the start.
    int firstKnown = -1;
    for (const auto& r : raw)
        if (r.jurisdiction >= 0) {
            firstKnown = r.jurisdiction;
            break;
        }
    int current = firstKnown;
    const size_t start = out.size();
    for (const auto& r : raw) {
        if (r.jurisdiction >= 0) current = r.jurisdiction;
        const double m = r.miles * miles;
        if (out.size() > start && out.back().jurisdiction == current)
            out.back().miles += m;
        else
            out.push_back({current, m});
    }
}

void KeepWithinCountry(const JurisdictionMap& map, std::vector<JurisdictionShare>& shares) {
    if (shares.size() < 2 || shares.front().jurisdiction < 0 || shares.back().jurisdiction < 0) return;
    const std::string& country = map.At(shares.front().jurisdiction).country;
    if (map.At(shares.back().jurisdiction).country != country) return;
    std::vector<JurisdictionShare> kept;
    double carried = 0;  // foreign miles before the first home share
    for (const auto& s : shares) {
        const bool home = s.jurisdiction >= 0 && map.At(s.jurisdiction).country == country;
        if (!home) {
            if (kept.empty()) carried += s.miles;
            else kept.back().miles += s.miles;
        } else if (!kept.empty() && kept.back().jurisdiction == s.jurisdiction) {
            kept.back().miles += s.miles;
        } else {
            kept.push_back({s.jurisdiction, s.miles + carried});
            carried = 0;
        }
    }
    shares = std::move(kept);
}

void AddShares(const std::vector<JurisdictionShare>& in, std::vector<double>& totals) {
    for (const auto& s : in) {
        if (s.jurisdiction < 0) continue;
        if (totals.size() <= static_cast<size_t>(s.jurisdiction)) totals.resize(static_cast<size_t>(s.jurisdiction) + 1);
        totals[static_cast<size_t>(s.jurisdiction)] += s.miles;
    }
}

}  // namespace routing
