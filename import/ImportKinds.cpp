#include "import/ImportKinds.h"

#include <array>

namespace importkind {

std::string_view Code(int kind) {
    static constexpr std::array<std::string_view, kCount> kCodes{"ODS", "TRP", "STA", "MIL", "FP", "UNT", "NYT", "TRA"};
    return kind >= 0 && kind < kCount ? kCodes[kind] : std::string_view();
}

std::vector<FileFilter> FileFilters(int kind) {
    // "All Files" matches every name with "*": "*.*" would leave out the names without a dot, which Linux files
    // often have.
    std::vector<FileFilter> filters{
        {"Orig/Dest Pairs(*.ods)", "*.ods"},    {"Orig/Stops/Dest(*.trp)", "*.trp"},
        {"Trakvel batch (*.sta)", "*.sta"},     {"Custom-format/STA (*.mil)", "*.mil"},
        {"Fuel Purchases(*.fp)", "*.fp"},       {"Unit/Equipment(*.unt)", "*.unt"},
        {"NY/Toll(*.nyt)", "*.nyt"},            {"Trailers(*.tra)", "*.tra"},
        {"Spreadsheet Files(*.prn)", "*.prn"},  {"Comma delimited(*.csv)", "*.csv"},
        {"All Files (*.*)", "*"}};
    if (kind == kStateMileage) {
        filters.erase(filters.begin() + 9);
    }
    return filters;
}

bool RunAllowed(int kind, bool fuelPurchaseRun) {
    switch (kind) {
    case kOriginDestination:
    case kMultiStop: return true;
    case kFuelPurchases: return fuelPurchaseRun;
    default: return false;
    }
}

} // namespace importkind
