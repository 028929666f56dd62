// quorv_trip: toll rates per mile of the toll stretches of each jurisdiction, and the discount programs honoured
// there.
//
// The rates are authored round figures in cents per mile for a five-axle truck on the main toll road of each
// jurisdiction (cash or toll-by-plate, and the electronic rate), in the range that the operators' published
// truck schedules give; a light vehicle pays a quarter. They are estimates for planning, not a toll schedule.
#include "platform/routing/maker/TripInternal.h"

#include <string>

namespace quorv {
namespace {

struct TollRate {
    const char* jurisdiction;
    double cash;       // cents per mile, five-axle truck
    double electronic; // the same with a transponder that is honoured there
    unsigned programs; // bit n: program n is honoured
};

constexpr unsigned Bit(int program) {
    return 1u << program;
}
// EZPass and the programs that read it (I-PASS, EZPass-WV, I-Zoom, FAST LANE, Wabash Pass).
constexpr unsigned kEZPass = Bit(8) | Bit(11) | Bit(25) | Bit(22) | Bit(9) | Bit(31);
// The Texas, Oklahoma and Kansas programs, read on each other's roads.
constexpr unsigned kCentral = Bit(7) | Bit(12) | Bit(16) | Bit(20) | Bit(21) | Bit(13);
// Florida's programs (and those read there).
constexpr unsigned kFlorida = Bit(19) | Bit(4) | Bit(30) | Bit(29) | Bit(27) | Bit(8);

constexpr TollRate kRates[] = {
    {"PA", 70, 48, kEZPass}, // Pennsylvania Turnpike
    {"NJ", 60, 50, kEZPass}, // New Jersey Turnpike, Garden State Parkway
    {"NY", 40, 30, kEZPass}, // New York State Thruway
    {"MA", 30, 25, kEZPass}, // Massachusetts Turnpike
    {"OH", 35, 25, kEZPass}, // Ohio Turnpike
    {"IN", 45, 40, kEZPass}, // Indiana Toll Road
    {"IL", 40, 20, kEZPass}, // Illinois Tollway
    {"ME", 25, 20, kEZPass}, // Maine Turnpike
    {"NH", 30, 25, kEZPass}, // Everett and Spaulding Turnpikes
    {"DE", 60, 55, kEZPass}, // Delaware Turnpike
    {"MD", 60, 50, kEZPass}, // Maryland's toll highways
    {"VA", 40, 35, kEZPass | Bit(17)},
    {"WV", 30, 20, kEZPass}, // West Virginia Turnpike
    {"KY", 30, 25, kEZPass},
    {"NC", 45, 30, kEZPass | Bit(28) | Bit(19)},
    {"SC", 30, 25, Bit(15) | Bit(19) | Bit(8)},
    {"GA", 40, 30, Bit(3) | Bit(19) | Bit(8)},
    {"FL", 40, 30, kFlorida}, // Florida's Turnpike
    {"OK", 25, 15, kCentral}, // the Oklahoma turnpikes
    {"KS", 20, 15, kCentral}, // Kansas Turnpike
    {"TX", 50, 35, kCentral},
    {"CO", 60, 45, Bit(6)}, // E-470
    {"CA", 50, 40, Bit(10)},
    {"WA", 40, 30, Bit(23)},
    {"OR", 30, 25, Bit(24)},
    {"LA", 30, 25, Bit(26)},
    {"MI", 40, 35, Bit(14)}, // Mackinac Bridge
    {"ON", 90, 80, Bit(1)},  // 407 ETR
    {"PE", 60, 55, Bit(18)}, // Confederation Bridge
    {"NB", 30, 25, Bit(18)},
    {"NS", 25, 20, Bit(5)},
    {"QC", 25, 20, Bit(5)},
};
constexpr double kOtherCash = 35; // a toll stretch of a jurisdiction without its own row
constexpr double kOtherElectronic = 30;

} // namespace

double TollCentsPerMile(const std::string& jurisdiction, bool truck, int program) {
    double cents = kOtherCash;
    for (const TollRate& r : kRates)
        if (jurisdiction == r.jurisdiction) {
            cents = program > 0 && program < kTollPrograms && (r.programs & Bit(program)) ? r.electronic : r.cash;
            return truck ? cents : cents / 4;
        }
    if (program > 0 && program < kTollPrograms)
        cents = kOtherElectronic;
    return truck ? cents : cents / 4;
}

} // namespace quorv
