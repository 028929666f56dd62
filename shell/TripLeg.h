// One leg of a trip in memory: the stretch driven inside one jurisdiction, with its distances in the legs pane's
// unit. Legs form a singly linked list owned by the legs pane; only LegSequence orders them.
#pragma once

#include <memory>
#include <optional>
#include <string>

struct TripLeg {
    short LegSequence = -1;
    std::string Jurisdiction;
    std::string EnterDate; // the date, one blank, the time
    double ExitOdometer = 0;
    double NonTollMiles = 0;
    double TollMiles = 0;
    std::string Loaded = "Y";
    std::string Taxable = "Y";
    std::string MajorHighways;
    std::string PermitNumber;
    double PermitCost = 0;
    short CloseOutQuarter = 0;
    short CloseOutYear = 0;
    short CloseOutWDMonth = 0;
    short CloseOutWDYear = 0;
    std::string DateImport;
    std::unique_ptr<TripLeg> next;

    // The miles each distance was read from. A distance whose shown value is still the one they converted to is
    // written back as read, so loading and saving a kilometre trip leaves the stored miles exactly as they were.
    std::optional<double> storedExitMiles, storedNonTollMiles, storedTollMiles;
    // The exit odometer the sheet showed right after loading (distance entry computes it by formula).
    std::optional<double> loadedExitShown;
    // The LegSequence the leg carries in the database (none for a leg not stored yet): a close-out stamped on the
    // stored row while the sheet was open belongs to this leg, whatever number inserts and deletes gave it since.
    std::optional<short> storedSequence;
};

// Copies what a leg taken over from another list keeps: sequence, jurisdiction, date, odometer, distances,
// loaded, taxable, highways and permit; never the close-out fields or the import date.
void CopyLeg(const TripLeg& from, TripLeg& to);

// The miles to store for a distance shown in `unit`: the stored miles when the shown value is still exactly what
// they convert to, else the shown value converted without rounding.
double MilesToStore(double shown, const std::optional<double>& storedMiles, char unit);
