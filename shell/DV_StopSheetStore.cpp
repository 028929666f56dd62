// The stop sheet's stops as TripStops stores them: loading a trip's stops, and saving them again with the
// close-out stamps of the stops the database holds.
#include "shell/DV_StopSheet.h"

#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Record.h"
#include "foundation/db/DBHelpers.h"
#include "foundation/util/Conversions.h"
#include "platform/os/MessageBox.h"
#include "shell/DV_TKVStop.h"
#include "platform/os/Utf8Text.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr const char* kStopColumns[] = {"TripNumber",    "StopSequence", "Vendor",         "CityZip",
                                        "Jurisdiction",  "StopType",     "StopDate",       "Loaded",
                                        "Gallons",       "Cost",         "InvoiceNumber",  "VolumeUnits",
                                        "Currency",      "ValidReceipt", "Taxable",        "TaxPaid",
                                        "Bulk",          "CloseOutQuarter", "CloseOutYear", "DateImport"};

constexpr size_t kPlaceChars = 39; // what Vendor and CityZip hold

// The text cut to the characters the column holds (an accented letter is one, however many bytes it takes).
void CutToPlaceChars(std::string& text) {
    text.resize(platform::os::Utf8Prefix(text, kPlaceChars).size());
}

// The volume of a stop between US gallons and the row's unit. A unit that is neither "G" nor "L" (a row another
// tool wrote) leaves the volume in gallons both ways, so that loading and saving such a row keeps its gallons
// rather than storing a conversion's error value in their place.
double ConvertStopVolume(double volume, const std::string& units, bool toGallons) {
    const char unit = units.empty() ? '\0' : units[0];
    if (unit != 'G' && unit != 'L')
        return volume;
    return toGallons ? ConvertVolume(volume, unit, 'G', false) : ConvertVolume(volume, 'G', unit, false);
}

bool AllColumnsPresent(const DB_Query& q) {
    return std::all_of(std::begin(kStopColumns), std::end(kStopColumns),
                       [&](const char* name) { return q.GetFieldIndex(name) >= 0; });
}

} // namespace

bool DV_StopSheet::LoadStops(const std::string& number) {
    FreeStops();
    std::string where;
    DB_Query::MakeCondition(where, "TripNumber", number);
    DB_Query q("TripStops", "*", where.c_str(), nullptr, nullptr, "StopSequence");
    if (!q.RunSelect())
        return false;
    if (!AllColumnsPresent(q)) {
        q.CloseTable();
        return false;
    }
    loadedStamps_.clear();
    while (q.FetchNext()) {
        StopRow* stop = NewStop();
        q.GetShort("StopSequence", stop->StopSequence);
        q.GetString("Vendor", stop->Vendor);
        q.GetString("CityZip", stop->CityZip);
        q.GetString("Jurisdiction", stop->Jurisdiction);
        q.GetString("StopType", stop->StopType);
        q.GetString("StopDate", stop->StopDate);
        q.GetString("Loaded", stop->Loaded);
        double gallons = 0;
        q.GetDouble("Gallons", gallons);
        q.GetDouble("Cost", stop->Cost);
        q.GetString("InvoiceNumber", stop->InvoiceNumber);
        q.GetString("VolumeUnits", stop->VolumeUnits);
        if (q.IsNull("Currency"))
            stop->Currency = "UNK";
        else
            q.GetString("Currency", stop->Currency);
        q.GetString("ValidReceipt", stop->ValidReceipt);
        q.GetString("Taxable", stop->Taxable);
        q.GetString("TaxPaid", stop->TaxPaid);
        q.GetString("Bulk", stop->Bulk);
        if (!q.IsNull("CloseOutQuarter")) {
            q.GetString("CloseOutQuarter", stop->CloseOutQuarter);
            q.GetString("CloseOutYear", stop->CloseOutYear);
        }
        if (!q.IsNull("DateImport"))
            q.GetString("DateImport", stop->DateImport);
        stop->Volume = ConvertStopVolume(gallons, stop->VolumeUnits, false);
        loadedStamps_[stop->StopSequence] = {stop->CloseOutQuarter, stop->CloseOutYear};
        stop->storedSequence = stop->StopSequence;
    }
    // A fetch that failed is no end of the stops: saving part of them would delete the rest.
    const bool readAll = DBSqlCode() >= 0;
    q.CloseTable();
    if (!readAll)
        return false;
    if (PlacesCanBeLookedUp()) {
        // Each stored place is looked up without a dialog, so that a place the routing data does not know shows red.
        for (StopRow* stop = first_.get(); stop; stop = stop->next.get()) {
            DV_TKVStop places;
            stop->placeFound = stop->CityZip.empty() || places.AddStop(1, stop->CityZip)->found == 1;
        }
    }
    EnsureRows(HighestStop());
    Refill(1);
    modified_ = false;
    return true;
}

bool DV_StopSheet::KeepStoredCloseOuts(const std::string& number) {
    std::string where;
    DB_Query::MakeCondition(where, "TripNumber", number);
    where += " and CloseOutQuarter is not null";
    DB_Query q("TripStops", "StopSequence, Jurisdiction, CloseOutQuarter, CloseOutYear", where.c_str());
    // Held until the save ends, so that a close-out cannot slip in between this read and the rewrite.
    gDatabase.SetTempIsolation2();
    bool ok = q.RunSelect();
    bool lost = false;
    while (ok && q.FetchNext()) {
        short sequence = 0;
        std::string jurisdiction, quarter, year;
        q.GetShort(0, sequence);
        q.GetString(1, jurisdiction);
        q.GetString(2, quarter);
        q.GetString(3, year);
        if (auto known = loadedStamps_.find(sequence);
            known != loadedStamps_.end() && known->second == std::pair(quarter, year))
            continue; // stamped already when the stops were loaded: the sheet carries it
        // The stop stored under that number, which inserts and deletes on the sheet may have renumbered.
        StopRow* stop = FindStoredStop(sequence);
        if (!stop || stop->Jurisdiction != jurisdiction) {
            lost = true;
            continue;
        }
        stop->CloseOutQuarter = quarter;
        stop->CloseOutYear = year;
    }
    ok = ok && DBSqlCode() >= 0;
    q.CloseTable();
    gDatabase.SetTempIsolation0();
    if (ok && lost) {
        platform::BoxRequest box;
        box.title = "Stops not saved";
        box.text = "A quarter was closed out for trip " + number +
                   " while its stops were open here, and its closed-out stops are no longer on the sheet.\n"
                   "The stops were not saved: open them again to see the closed-out stops, then make the change "
                   "again.";
        box.icon = platform::BoxIcon::Warning;
        platform::ShowMessageBox(box);
    }
    return ok && !lost;
}

bool DV_StopSheet::DeleteStops(const std::string& number) {
    std::string where;
    DB_Query::MakeCondition(where, "TripNumber", number);
    DB_Query q("TripStops", "*", where.c_str());
    q.BuildDelete();
    return q.RunStatement();
}

DV_StopSheet::SaveResult DV_StopSheet::SaveStopsResult(const std::string& number, bool useTripStart) {
    if (!modified_)
        return SaveResult::NotModified;
    std::string where;
    DB_Query::MakeCondition(where, "TripNumber", number);
    DB_Record record("TripStops", "*", where.c_str());
    if (!record.RunSelect()) // only to learn the columns
        return SaveResult::Failed;
    record.CloseTable();
    if (!AllColumnsPresent(record) || !KeepStoredCloseOuts(number) || !DeleteStops(number))
        return SaveResult::Failed;
    record.BuildInsert();
    if (!record.Prepare())
        return SaveResult::Failed;
    for (StopRow* stop = first_.get(); stop; stop = stop->next.get()) {
        CutToPlaceChars(stop->Vendor);
        CutToPlaceChars(stop->CityZip);
        const std::string date = useTripStart ? TripStart() : stop->StopDate;
        record.SetString("TripNumber", number);
        record.SetShort("StopSequence", stop->StopSequence);
        record.SetString("Vendor", stop->Vendor);
        record.SetString("CityZip", stop->CityZip);
        record.SetString("Jurisdiction", stop->Jurisdiction);
        record.SetString("StopType", stop->StopType);
        if (date.find_first_not_of(' ') == std::string::npos)
            record.SetNull("StopDate");
        else
            record.SetString("StopDate", date);
        record.SetString("Loaded", stop->Loaded);
        record.SetDouble("Gallons", ConvertStopVolume(stop->Volume, stop->VolumeUnits, true));
        record.SetDouble("Cost", stop->Cost);
        record.SetString("InvoiceNumber", stop->InvoiceNumber);
        record.SetString("VolumeUnits", stop->VolumeUnits);
        if (stop->Currency == "UNK")
            record.SetNull("Currency");
        else
            record.SetString("Currency", stop->Currency);
        record.SetString("ValidReceipt", stop->ValidReceipt);
        record.SetString("Taxable", stop->Taxable);
        record.SetString("TaxPaid", stop->TaxPaid);
        record.SetString("Bulk", stop->Bulk);
        if (!stop->CloseOutQuarter.empty()) {
            record.SetString("CloseOutQuarter", stop->CloseOutQuarter);
            record.SetString("CloseOutYear", stop->CloseOutYear);
        } else {
            record.SetNull("CloseOutQuarter");
            record.SetNull("CloseOutYear");
        }
        if (stop->DateImport.empty())
            record.SetNull("DateImport");
        else
            record.SetString("DateImport", stop->DateImport);
        // Every insert is checked: one stop that is not written fails the whole save.
        if (!record.Execute())
            return SaveResult::Failed;
    }
    modified_ = false;
    // What is stored now is what the next save compares the database with (unless the save is rolled back).
    stampsBeforeSave_ = std::move(loadedStamps_);
    loadedStamps_.clear();
    sequencesBeforeSave_.clear();
    for (StopRow* stop = first_.get(); stop; stop = stop->next.get()) {
        loadedStamps_[stop->StopSequence] = {stop->CloseOutQuarter, stop->CloseOutYear};
        sequencesBeforeSave_[stop->StopSequence] = stop->storedSequence;
        stop->storedSequence = stop->StopSequence;
    }
    return SaveResult::Saved;
}

StopRow* DV_StopSheet::FindStoredStop(short storedSequence) const {
    for (StopRow* stop = first_.get(); stop; stop = stop->next.get())
        if (stop->storedSequence == storedSequence)
            return stop;
    return nullptr;
}

void DV_StopSheet::SaveRolledBack() {
    loadedStamps_ = stampsBeforeSave_;
    // The rows are back under the numbers they had before the save.
    for (StopRow* stop = first_.get(); stop; stop = stop->next.get()) {
        if (!stop->storedSequence)
            continue;
        if (auto before = sequencesBeforeSave_.find(*stop->storedSequence); before != sequencesBeforeSave_.end())
            stop->storedSequence = before->second;
    }
    sequencesBeforeSave_.clear();
}
