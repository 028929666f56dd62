#include "shell/TripLeg.h"

#include "foundation/util/Conversions.h"

void CopyLeg(const TripLeg& from, TripLeg& to) {
    to.LegSequence = from.LegSequence;
    to.Jurisdiction = from.Jurisdiction;
    to.EnterDate = from.EnterDate;
    to.ExitOdometer = from.ExitOdometer;
    to.NonTollMiles = from.NonTollMiles;
    to.TollMiles = from.TollMiles;
    to.Loaded = from.Loaded;
    to.Taxable = from.Taxable;
    to.MajorHighways = from.MajorHighways;
    to.PermitNumber = from.PermitNumber;
    to.PermitCost = from.PermitCost;
}

double MilesToStore(double shown, const std::optional<double>& storedMiles, char unit) {
    if (storedMiles && ConvertDistance(*storedMiles, 'M', unit) == shown)
        return *storedMiles;
    return ConvertDistance(shown, unit, 'M');
}
