/*
 * Turns the lines of a fuel purchase import into rows of Trips and TripStops. Prepare readies one
 * insert for each table. ParseLine then fills a record from a line, StoreRecord finds or creates
 * its trip and adds the stop, and Finish sets each new trip's destination and end. Parsing and
 * storing gather their conditions in the same four status words, which LogBadRecord turns into
 * report lines. Which trip is current, and whether it was refused, is kept in statusObject_, so
 * the result for a line depends on the lines before it.
 */
#include "import/DV_ImportMStop.h"

#include <array>
#include <ctime>

#include "foundation/db/DBHelpers.h"
#include "foundation/db/DBTrace.h"
#include "foundation/util/Conversions.h"
#include "foundation/util/DbLookups.h"
#include "foundation/util/UnitFleetHistory.h"
#include "import/ImportDateTime.h"
#include "import/ImportFieldReader.h"
#include "import/DV_ImportRouting.h"
#include "platform/os/Utf8Text.h"

// Explicit instantiation: the members of the base template for this pair of types are generated in
// this translation unit.
template class DV_Import<FuelPurchaseRecord, StatusClass>;

namespace {

constexpr std::size_t kInvoiceChars = 20;  // TripStops.InvoiceNumber

} // namespace

// In the order of the report; the fatal ones stop the line in parsing.
const DV_ImportMStop::Condition DV_ImportMStop::kConditions[38] = {
    {0, 0x1, 282, false},        {0, 0x2, 284, true},        {0, 0x200, 283, false},      {1, 0x20, 334, false},
    {0, 0x4, 162, false},        {0, 0x80000000, 380, false}, {0, 0x8, 296, false},       {1, 0x40000000, 303, false},
    {0, 0x10, 291, true},        {0, 0x20, 290, true},       {0, 0x8000, 293, true},      {0, 0x40, 304, false},
    {0, 0x80, 371, false},       {0, 0x100, 0, false},       {0, 0x400, 377, false},      {0, 0x800, 143, true},
    {0, 0x4000, 156, false},     {0, 0x2000, 373, false},    {0, 0x10000, 294, false},    {0, 0x20000, 292, true},
    {0, 0x40000, 300, false},    {0, 0x80000, 295, false},   {0, 0x100000, 1259, false},  {0, 0x200000, 297, false},
    {0, 0x400000, 299, true},    {0, 0x800000, 298, false},  {0, 0x1000000, 142, false},  {0, 0x2000000, 374, false},
    {0, 0x4000000, 1260, false}, {0, 0x8000000, 375, false}, {0, 0x10000000, 1261, false}, {0, 0x20000000, 376, false},
    {0, 0x40000000, 1262, false}, {3, 0x2, 773, false},      {0, 0x1000, 280, false},     {2, 0x2, 768, false},
    {3, 0x1, 769, false},        {2, 0x4, kTripNumberTooLongMessage, true},
};

DV_ImportMStop::DV_ImportMStop(ImportProgress& dialog, std::string inputPath, bool runAllowed,
                               const ImportContext* context, const ImportFormat& format, const char* tripPrefix)
    : DV_Import(dialog, std::move(inputPath), runAllowed, context, format, nullptr, tripPrefix) {}

// Conditions are numbered from 1, so condition n is row n - 1 of kConditions. A number outside 1
// to 38 would read past the table. Bits are or-ed in, so a line can carry several conditions at
// once.
void DV_ImportMStop::Raise(int condition) {
    const Condition& c = kConditions[condition - 1];
    SetStatus(c.word, c.bit, "|");
}

bool DV_ImportMStop::Raised(int condition) const {
    const Condition& c = kConditions[condition - 1];
    return (status_[static_cast<size_t>(c.word)] & c.bit) != 0;
}

bool DV_ImportMStop::IsFatalError() const {
    // The bits of the conditions that stop a line, per status word.
    static const std::array<std::uint32_t, 4> kFatal = [] {
        // Built from the table on the first call, so marking a row fatal is enough to make it stop
        // a line. With the present rows the masks are 0x428832 for word 0, 0x4 for word 2, and 0
        // for words 1 and 3.
        std::array<std::uint32_t, 4> mask{};
        for (const Condition& c : kConditions)
            if (c.fatal) mask[static_cast<size_t>(c.word)] |= c.bit;
        return mask;
    }();
    for (size_t word = 0; word < 4; ++word) {
        if (status_[word] & kFatal[word]) return true;
    }
    return false;
}

// Only the first character counts, in either case: "yes" and "n" both pass. The caller keeps the
// text as read, and WriteStop cuts it to one capital.
bool DV_ImportMStop::IsYesNo(const std::string& text) const {
    return !text.empty() && (std::toupper(static_cast<unsigned char>(text[0])) == 'Y' ||
                             std::toupper(static_cast<unsigned char>(text[0])) == 'N');
}

// Compares the first character as typed, so case matters here, unlike in IsYesNo.
bool DV_ImportMStop::IsVolumeUnit(const std::string& text) const {
    return !text.empty() && volumeUnits_.find(text[0]) != std::string::npos;
}

bool DV_ImportMStop::IsStopType(const std::string& text) const {
    return text.size() == 2 && stopTypes_.find(text) != std::string::npos;
}

bool DV_ImportMStop::IsJurisdiction(const std::string& text) const {
    // A blank inside the text is refused first, because blanks separate the codes in the list.
    if (text.size() != 2 || text.find(' ') != std::string::npos) return false;
    // The list holds each code followed by one blank; a code is found at the start or after a blank.
    for (size_t at = jurisdictions_.find(text); at != std::string::npos; at = jurisdictions_.find(text, at + 1)) {
        // With a list of "IL IN ", the text "IN" is found at 3, has a blank before it and one at
        // 5, and is accepted. "LI" is not found at all. The last code needs its trailing blank
        // too, or the length test fails.
        if ((at == 0 || jurisdictions_[at - 1] == ' ') && at + 2 < jurisdictions_.size() &&
            jurisdictions_[at + 2] == ' ') {
            return true;
        }
    }
    return false;
}

std::string DV_ImportMStop::UpperCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

void DV_ImportMStop::ClearRecord(FuelPurchaseRecord& record) {
    // Built on the first line and copied for each later one, so a change to the format's defaults
    // during an import has no effect.
    if (!cleared_) {
        // The record every line starts from: the format's defaults, taken once per import.
        FuelPurchaseRecord& c = *(cleared_ = std::make_unique<FuelPurchaseRecord>());
        c.unitID = format_.DefaultValue(fpfield::kUnit);
        c.jurisdiction = format_.DefaultValue(fpfield::kJurisdiction);
        c.stopType = format_.DefaultValue(fpfield::kStopType);
        c.date = format_.DefaultValue(fpfield::kDate);
        c.time = format_.DefaultValue(fpfield::kTime);
        c.volumeUnits = format_.DefaultValue(fpfield::kVolumeUnits);
        c.validReceipt = format_.DefaultValue(fpfield::kValidReceipt);
        c.taxable = format_.DefaultValue(fpfield::kTaxable);
        c.taxPaid = format_.DefaultValue(fpfield::kTaxPaid);
        c.bulk = format_.DefaultValue(fpfield::kBulk);
        // Loaded has no default in the format, and ParseLine raises nothing when it is absent, so
        // a line that does not mention it counts as loaded.
        c.loaded = "Y";
        // The default time is written with a leading blank for hours below 10; the stored form has none.
        std::string time = c.time;
        // Normalised on a copy: a default time that does not read stays in the record as the
        // format gave it.
        if (NormalizeImportTime(time, "HHMMAM")) c.time = time;
        // The default date is normalised once here. ParseLine uses it only if defaultDateRead_ is
        // true, and otherwise raises kInvalidDate.
        defaultDate_ = c.date;
        defaultDateRead_ = NormalizeImportDate(defaultDate_, "YYYYMMDD");
    }
    record = *cleared_;
}

// Returns false only for a fatal condition. Other conditions stay in the status words while the
// record keeps its default for that field. The order of the blocks matters: jurisdiction is read
// before city, and stop type and volume before the fields that depend on them.
bool DV_ImportMStop::ParseLine(const std::string& line, FuelPurchaseRecord& record) {
    // The status words belong to one line. Without this reset, the conditions of the line before
    // would be reported again.
    for (int word = 0; word < 4; ++word) SetStatus(word, 0, "=");
    ClearRecord(record);
    ImportFieldReader reader(line, format_);
    const auto inUse = [this](int field) { return format_.IsMapped(field); };
    // A field the format does not describe gives an empty format string instead of a null
    // dereference.
    const auto formatOf = [this](int field) -> std::string_view {
        const ImpField* f = format_.Field(field);
        return f ? std::string_view(f->FormatString) : std::string_view();
    };

    // Trip number (0) and unit (1).
    if (reader.GetField(fpfield::kTrip)) {
        record.tripNumber = reader.Text();
        // The limit counts characters, not bytes, so accented letters do not use up extra room.
        // The condition is fatal, so the long number never reaches StoreRecord.
        if (platform::os::Utf8Characters(record.tripNumber) > kTripNumberChars) Raise(kTripNumberTooLong);
    } else if (inUse(fpfield::kTrip)) Raise(kTripNotSpecified);
    if (reader.GetField(fpfield::kUnit)) record.unitID = reader.Text();
    else if (inUse(fpfield::kUnit)) Raise(kUnitNotSpecified);

    // Date (6): the default date stands in when the field is absent or does not read.
    const auto defaultDate = [&] {
        if (defaultDateRead_) record.date = defaultDate_;
        else Raise(kInvalidDate);
    };
    if (reader.GetField(fpfield::kDate)) {
        std::string date = reader.Text();
        // The normalised text is month/day/year, which a second reading as "MMDDYY" would leave as it is.
        if (!NormalizeImportDate(date, formatOf(fpfield::kDate))) {
            Raise(kInvalidDate);
            defaultDate();
        } else {
            record.date = date;
        }
    } else {
        // A missing date is reported only if the format maps the field, but the default is taken
        // either way. If the default does not read, kInvalidDate is raised as well.
        if (inUse(fpfield::kDate)) Raise(kDateNotSpecified);
        defaultDate();
    }

    // Time (7).
    if (reader.GetField(fpfield::kTime)) {
        std::string time = reader.Text();
        if (NormalizeImportTime(time, formatOf(fpfield::kTime))) {
            record.time = time;
            // Marks the time as coming from the line, which the default time alone would not show.
            record.timeRead = true;
        } else {
            Raise(kInvalidTime);
        }
    } else if (inUse(fpfield::kTime)) {
        Raise(kTimeNotSpecified);
    }

    // Jurisdiction (4).
    if (reader.GetField(fpfield::kJurisdiction)) {
        // Raised to capitals before the lookup, so "il" is accepted and kept as "IL". An unknown
        // code leaves the default jurisdiction in place.
        const std::string code = UpperCase(reader.Text());
        if (IsJurisdiction(code)) record.jurisdiction = code;
        else Raise(kInvalidJurisdiction);
    } else if (inUse(fpfield::kJurisdiction)) {
        Raise(kJurisdictionNotSpecified);
    }

    // City or postal code (3).
    if (reader.GetField(fpfield::kCity)) {
        record.city = reader.Text();
        // Three cases. With a mapped jurisdiction, the city is joined to it and checked by routing
        // where possible. With only a default one, it is appended, so "Joliet" and "IL" give
        // "Joliet,IL". With neither, the jurisdiction is looked for in the city text itself.
        if (inUse(fpfield::kJurisdiction)) {
            CityWithJurisdiction(record);
        } else if (!record.jurisdiction.empty()) {
            record.city += "," + record.jurisdiction;
        } else if (!Raised(kInvalidJurisdiction)) {
            JurisdictionFromCity(record);
        }
    } else if (inUse(fpfield::kCity)) {
        Raise(kCityNotSpecified);
    }

    // Stop type (5).
    if (reader.GetField(fpfield::kStopType)) {
        if (IsStopType(reader.Text())) record.stopType = reader.Text();
        else Raise(kInvalidStopType);
    } else if (inUse(fpfield::kStopType)) {
        Raise(kStopTypeNotSpecified);
    }

    // Volume (8).
    if (reader.GetField(fpfield::kVolume)) {
        if (!ParseDecimalField(record.volume, reader.Text(), fpfield::kVolume)) Raise(kBadVolume);
    } else if (inUse(fpfield::kVolume) ? volumeNeededWhenMapped_ : record.stopType == "FS") {
        // For a mapped volume, volumeNeededWhenMapped_ decides whether its absence is reported.
        // For an unmapped one, it is reported only when the stop type is "FS".
        Raise(kVolumeNotSpecified);
    }
    // The purchase details below are reported as missing only when there is a volume to go with
    // them, so a line that merely marks a stop needs no receipt, cost or vendor.
    const bool bought = record.volume > 0;

    // Volume units (11), valid receipt (12), invoice (10), cost (9), vendor (2).
    if (reader.GetField(fpfield::kVolumeUnits)) {
        if (IsVolumeUnit(reader.Text())) record.volumeUnits = reader.Text();
        else Raise(kUnknownVolumeUnits);
    } else if (inUse(fpfield::kVolumeUnits) && bought) {
        Raise(kVolumeUnitsNotSpecified);
    }
    if (reader.GetField(fpfield::kValidReceipt)) {
        if (IsYesNo(reader.Text())) record.validReceipt = reader.Text();
        else Raise(kUnknownValidReceipt);
    } else if (inUse(fpfield::kValidReceipt) && bought) {
        Raise(kValidReceiptNotSpecified);
    }
    // The invoice as the stop will hold it: a card's longer transaction number is stored cut to the column, and a
    // purchase the database holds already is known again by the invoice as stored.
    if (reader.GetField(fpfield::kInvoice)) record.invoiceNumber = platform::os::Utf8Prefix(reader.Text(), kInvoiceChars);
    else if (inUse(fpfield::kInvoice) && bought) Raise(kInvoiceNotSpecified);
    if (reader.GetField(fpfield::kCost)) {
        if (!ParseDecimalField(record.cost, reader.Text(), fpfield::kCost)) Raise(kBadCost);
    } else if (inUse(fpfield::kCost) && bought) {
        Raise(kCostNotSpecified);
    }
    if (reader.GetField(fpfield::kVendor)) record.vendor = reader.Text();
    else if (inUse(fpfield::kVendor) && bought) Raise(kVendorNotSpecified);

    // Taxable (13), tax paid (14), bulk (15).
    const struct {
        int field;
        std::string* value;
        int unknown;
        int missing;
    } flags[] = {{fpfield::kTaxable, &record.taxable, kUnknownTaxable, kTaxableNotSpecified},
                 {fpfield::kTaxPaid, &record.taxPaid, kUnknownTaxPaid, kTaxPaidNotSpecified},
                 {fpfield::kBulk, &record.bulk, kUnknownBulk, kBulkNotSpecified}};
    for (const auto& flag : flags) {
        if (reader.GetField(flag.field)) {
            if (IsYesNo(reader.Text())) *flag.value = reader.Text();
            else Raise(flag.unknown);
        } else if (inUse(flag.field) && bought) {
            Raise(flag.missing);
        }
    }

    // Trailer (16) and loaded (17).
    if (reader.GetField(fpfield::kTrailer)) record.trailerNumber = reader.Text();
    else if (inUse(fpfield::kTrailer)) Raise(kTrailerNotSpecified);
    if (reader.GetField(fpfield::kLoaded)) {
        if (IsYesNo(reader.Text())) record.loaded = reader.Text();
        else Raise(kUnknownLoaded);
    }
    return !IsFatalError();
}

void DV_ImportMStop::CityWithJurisdiction(FuelPurchaseRecord& record) {
    const std::string place = record.city + "," + record.jurisdiction;
    // Zero stands for no routing being available. The tests run left to right, so a trip other
    // than zero also proves that context_ and its server are set for the calls below.
    const std::int32_t trip = context_ && context_->server && context_->routingTrip ? context_->routingTrip() : 0;
    if (trip == 0) {
        // Without routing the joined text is taken unchecked.
        record.city = place;
        return;
    }
    context_->server->TKVSTranslateAlias(trip, 1);
    // The joined place is taken only if routing finds at least one match. Otherwise the city stays
    // as it was read, without the jurisdiction, and no condition is raised.
    if (context_->server->TKVSLookup(trip, place.c_str(), 0) >= 1) {
        record.city = place;
    }
}

// Called only while the record's jurisdiction is empty. It either fills it, leaves it empty
// without complaint, or raises kInvalidJurisdiction.
void DV_ImportMStop::JurisdictionFromCity(FuelPurchaseRecord& record) {
    const auto trim = [](std::string_view text) {
        const auto s = text.find_first_not_of(' ');
        return s == std::string_view::npos ? std::string_view() : text.substr(s, text.find_last_not_of(' ') - s + 1);
    };
    // "ZZ" marks a text without a comma and "LL" a postal code with no state after it. A city
    // shorter than two bytes leaves the candidate empty, which fails the lookup and is reported.
    std::string candidate;
    if (record.city.size() >= 2) {
        const std::string_view text = trim(record.city);
        const auto comma = text.find(',');
        if (comma == std::string_view::npos) {
            candidate = "ZZ";
        } else {
            // Blanks after the comma are passed over ("Springfield, IL").
            auto after = text.find_first_not_of(' ', comma + 1);
            // Nothing follows the comma, as in "Joliet,". Moving to the end keeps substr in range
            // and gives an empty candidate, which is reported as invalid.
            if (after == std::string_view::npos) after = text.size();
            if (after < text.size() && std::isdigit(static_cast<unsigned char>(text[after]))) {
                // A postal code: a state may follow a second comma ("62701, IL").
                const auto second = text.find(',', after);
                const std::string_view rest = second == std::string_view::npos ? std::string_view()
                                                                                : trim(text.substr(second + 1));
                // "Joliet, 60431, IL" gives "IL". "Joliet, 60431" gives "LL", and so does anything
                // after the second comma that is not exactly two characters long.
                candidate = rest.size() == 2 ? std::string(rest) : "LL";
            } else {
                // Just the first two characters count, so "Joliet, Illinois" yields "Il", which
                // becomes "IL" below.
                candidate = text.substr(after, 2);
            }
        }
    }
    // Neither marker is an error: the text simply does not tell the jurisdiction, which stays
    // empty.
    if (candidate == "LL" || candidate == "ZZ") {
        return;
    }
    candidate = UpperCase(candidate);
    if (IsJurisdiction(candidate)) record.jurisdiction = candidate;
    else Raise(kInvalidJurisdiction);
}

// Writes one report line for each condition raised, in table order, so a line with two faults
// appears twice. Conditions with message 0 are skipped.
void DV_ImportMStop::LogBadRecord(std::ostream& report, long lineNumber, const std::string& line,
                                  const FuelPurchaseRecord&) {
    if (!AnyStatus()) {
        return;
    }
    bool written = false;
    for (int n = 1; n <= static_cast<int>(std::size(kConditions)); ++n) {
        const Condition& c = kConditions[n - 1];
        if (c.message != 0 && Raised(n)) {
            WriteLogLine(report, lineNumber, c.message, line);
            written = true;
        }
    }
    // A failed insert alone has no message of its own: the bare line says so (the database error was shown).
    if (!written) {
        report << "Unknown error. " << "\n";
    }
}

void DV_ImportMStop::LogGoodRecord(std::ostream& report, long lineNumber, const std::string& line,
                                   const FuelPurchaseRecord& record) {
    WriteLogText(report, lineNumber, "Trip " + record.tripNumber + importloop::Message(123), line);
}

bool DV_ImportMStop::Prepare() {
    if (!PrepareInsert(trips_) || !PrepareInsert(stops_)) {
        return false;
    }
    // Column positions are looked up once here because WriteStop runs for each purchase and sets
    // its columns by position. A column added to WriteStop needs its entry in this list.
    StopColumns& c = stopColumns_;
    for (auto [position, name] : {std::pair{&c.trip, "TripNumber"}, {&c.sequence, "StopSequence"},
                                  {&c.jurisdiction, "Jurisdiction"}, {&c.gallons, "Gallons"},
                                  {&c.volumeUnits, "VolumeUnits"}, {&c.validReceipt, "ValidReceipt"},
                                  {&c.loaded, "Loaded"}, {&c.stopDate, "StopDate"}, {&c.dateImport, "DateImport"},
                                  {&c.invoice, "InvoiceNumber"}, {&c.cost, "Cost"}, {&c.currency, "Currency"},
                                  {&c.vendor, "Vendor"}, {&c.city, "CityZip"}, {&c.taxable, "Taxable"},
                                  {&c.taxPaid, "TaxPaid"}, {&c.bulk, "Bulk"}, {&c.stopType, "StopType"}}) {
        *position = stops_.GetFieldIndex(name);
    }
    trips_.SetString("TripSource", "B");
    trips_.SetString("BordersOpen", format_.BordersOpen ? "Y" : "N");
    trips_.SetString("CostFormula", std::string(1, format_.RouteType));
    trips_.SetString("UseTrakvel", "N");
    return true;
}

bool DV_ImportMStop::TripExists(const std::string& tripNumber) { return TripNumberExists(tripNumber); }

// True means the trip is already known to statusObject_ and the caller should go by its state.
// False sends StoreRecord on to WriteTrip, with tripNumber filled if the line named one and empty
// if a number must be drawn.
bool DV_ImportMStop::ResolveTrip(const FuelPurchaseRecord& record, std::string& tripNumber) {
    StatusClass& status = *statusObject_;
    if (!record.tripNumber.empty()) {
        tripNumber = record.tripNumber;
        // The status object is asked before the database. Trips made by this import have a row in
        // Trips by now and would otherwise be taken for trips that stood there before.
        if (status.CurrentTrip() == tripNumber || status.LoadTrip(tripNumber)) {
            return true;
        }
        if (TripExists(tripNumber)) {
            // A trip that stood in Trips before: its row says so, and every line of it is refused.
            status.SaveTrip();
            status.Reset();
            status.SetCurrentTrip(tripNumber);
            status.SetUnit(record.unitID);
            status.BeginExisting(record);
            return true;
        }
        return false;
    }
    if (format_.IsMapped(fpfield::kTrip) && status.CurrentTrip().empty()) {
        Raise(kTripNotCreated);
        return false;
    }
    // A line without a trip number joins the current trip as long as the unit is the same.
    if (!status.CurrentTrip().empty() && record.unitID == status.Unit()) {
        tripNumber = status.CurrentTrip();
        return true;
    }
    // For another unit, an earlier trip is looked for only if the format asks for one trip per
    // unit. Otherwise the line opens a new trip.
    if (format_.SameUnitOneTrip) {
        return status.FindTrip(record, tripNumber, false);
    }
    return false;
}

bool DV_ImportMStop::ValidateUnit(const FuelPurchaseRecord& record, const std::string& tripNumber) {
    StatusClass& status = *statusObject_;
    if (!tripNumber.empty()) {
        const char state = status.TripState(tripNumber);
        if (status.CurrentTrip() == tripNumber && (state == 'B' || state == 'C')) return false;
    }
    if (record.unitID.empty()) {
        // No unit in the line and no default unit (the database has no active unit).
        Raise(kUnitNotSpecified);
        return false;
    }
    // A default unit of the format is accepted without asking the database, and the trailer is not
    // checked either.
    if (!format_.IsMapped(fpfield::kUnit) && !format_.DefaultValue(fpfield::kUnit).empty()) {
        return true;
    }
    bool active = false;
    // 'B' stands for a missing or deleted unit, 'C' for a missing trailer, and 0 for no objection.
    // The trailer is looked up only once the unit has passed.
    char refused = 0;
    if (!UnitExists(record.unitID, &active)) {
        Raise(kUnitMissing);
        refused = 'B';
    } else if (!active) {
        Raise(kUnitDeleted);
        refused = 'B';
    } else if (format_.IsMapped(fpfield::kTrailer) && !record.trailerNumber.empty() &&
               !TrailerExists(record.trailerNumber)) {
        Raise(kTrailerMissing);
        refused = 'C';
    }
    if (refused == 0) {
        return true;
    }
    // The refusal is recorded as a trip of its own, although no row is written. Later lines that
    // resolve to this trip are then turned away by StoreRecord through its state, without checking
    // the unit again.
    status.SaveTrip();
    status.Reset();
    status.SetUnit(record.unitID);
    status.SetCurrentTrip(tripNumber);
    status.SetState(refused);
    return false;
}

bool DV_ImportMStop::PrepareTrip(const FuelPurchaseRecord& record, std::string& tripNumber, std::string& when) {
    if (!ValidateUnit(record, tripNumber)) {
        return false;
    }
    if (tripNumber.empty()) {
        // A number is drawn only after the unit has passed, so a line refused for its unit or
        // trailer uses none up.
        tripNumbers_->Next(tripNumber);
        // The format's prefix and the next number may together be longer than a trip's number holds: such a
        // number is refused as one read from a line would be, never stored long or cut to another trip's number.
        if (platform::os::Utf8Characters(tripNumber) > kTripNumberChars) {
            Raise(kTripNumberTooLong);
            return false;
        }
    }
    std::string dateImport, driver, fleet;
    GetDateString(dateImport, true);
    GetUnitDriver(record.unitID, driver);
    // Start and end both begin as the moment of the first line. FinishTrip moves the end to the
    // last stop.
    when = record.date + " " + record.time;
    trips_.SetString("Number", tripNumber);
    trips_.SetString("UnitID", record.unitID);
    trips_.SetString("DateImport", dateImport);
    trips_.SetString("StartDate", when);
    trips_.SetString("EndDate", when);
    trips_.SetString("Driver", driver);
    if (GetUnitFleetOnDate(record.unitID, fleet, when.c_str())) trips_.SetString("FleetID", fleet);
    else trips_.SetNull("FleetID");
    trips_.SetString("Trailer", record.trailerNumber);
    return true;
}

bool DV_ImportMStop::WriteTrip(const FuelPurchaseRecord& record, std::string& tripNumber) {
    std::string when;
    if (!PrepareTrip(record, tripNumber, when)) {
        return false;
    }
    trips_.SetString("Origin", record.city);
    trips_.SetString("TripSource", "B");
    // These values are also set in Prepare, so a change to one of them must be made in both
    // places.
    trips_.SetString("BordersOpen", format_.BordersOpen ? "Y" : "N");
    trips_.SetString("CostFormula", std::string(1, format_.RouteType));
    trips_.SetString("UseTrakvel", "N");
    if (!trips_.Execute()) {
        Raise(kNotStored);
        return false;
    }
    // BeginTrip makes the new trip the one later lines are compared with. It must follow the
    // insert, or a trip that was not stored would be taken as existing. Its result is or-ed into
    // the first status word.
    SetStatus(0, static_cast<std::uint32_t>(statusObject_->BeginTrip(record, tripNumber)), "|");
    return true;
}

namespace {

char FirstLetter(const std::string& text) {
    // An empty text gives '\0', which matches no letter, so callers can compare without testing
    // for empty first.
    return text.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
}

// A purchase's volume in gallons, as its stop stores it.
double PurchaseGallons(const FuelPurchaseRecord& record) {
    // Only a unit beginning with L or l is converted. Any other, an empty one included, is taken
    // as gallons already.
    return FirstLetter(record.volumeUnits) == 'L' ? ConvertVolume(record.volume, 'L', 'G', false) : record.volume;
}

} // namespace

double DV_ImportMStop::Amount(const FuelPurchaseRecord& record) { return PurchaseGallons(record); }

bool DV_ImportMStop::WriteStop(const FuelPurchaseRecord& record, const std::string& tripNumber) {
    const auto first = FirstLetter;
    std::string unit, receipt, loaded;
    // Stored as a capital L or G, or left empty. The unit tells how the fuel was bought; the
    // Gallons column is already converted and must not be converted again.
    if (first(record.volumeUnits) == 'L' || first(record.volumeUnits) == 'G') unit = first(record.volumeUnits);
    if (first(record.validReceipt) == 'Y' || first(record.validReceipt) == 'N') receipt = first(record.validReceipt);
    // Anything but a no counts as loaded, an empty value included.
    loaded = first(record.loaded) == 'N' ? "N" : "Y";
    const double gallons = PurchaseGallons(record);
    std::string type = record.stopType;
    // State 'S' overrides the type read from the line. Otherwise a type beginning with A is
    // settled by the volume: "FS" with gallons, "RV" without.
    if (statusObject_->State() == 'S') type = "FP";
    else if (!type.empty() && type[0] == 'A') type = gallons != 0 ? "FS" : "RV";
    // The moment of the import stamped on the stop, written out once a second (a card file stores thousands of
    // stops a second).
    const std::time_t now = std::time(nullptr);
    if (now != stampSecond_) {
        std::tm local{};
        localtime_r(&now, &local);
        stamp_ = FormatDateString(local, true);
        stampSecond_ = now;
    }
    // A yes or no is kept as its capital ("y" is "Y"): the fuel tax sums compare these columns with 'Y' and 'N',
    // and a tax-paid purchase typed in small letters would otherwise lose its credit. Other texts stay as read.
    const auto firstOf = [&first](const std::string& text) {
        const char letter = first(text);
        return letter == 'Y' || letter == 'N' ? std::string(1, letter) : text.substr(0, 1);
    };
    stopDate_.assign(record.date).append(" ").append(record.time);
    const StopColumns& c = stopColumns_;
    stops_.SetString(c.trip, tripNumber);
    // The stop takes the number after those counted so far. AddRecord runs only after a successful
    // insert, so a stop that failed is not counted and its number is used again.
    stops_.SetShort(c.sequence, static_cast<short>(statusObject_->Count() + 1));
    stops_.SetString(c.jurisdiction, record.jurisdiction);
    stops_.SetDouble(c.gallons, gallons);
    stops_.SetString(c.volumeUnits, unit);
    stops_.SetString(c.validReceipt, receipt);
    stops_.SetString(c.loaded, loaded);
    stops_.SetString(c.stopDate, stopDate_);
    stops_.SetString(c.dateImport, stamp_);
    stops_.SetString(c.invoice, record.invoiceNumber);
    stops_.SetDouble(c.cost, record.cost);
    stops_.SetString(c.currency, record.currency);
    stops_.SetString(c.vendor, record.vendor);
    stops_.SetString(c.city, record.city);
    stops_.SetString(c.taxable, firstOf(record.taxable));
    stops_.SetString(c.taxPaid, firstOf(record.taxPaid));
    stops_.SetString(c.bulk, firstOf(record.bulk));
    stops_.SetString(c.stopType, type);
    if (!stops_.Execute()) {
        Raise(kNotStored);
        return false;
    }
    SetStatus(0, static_cast<std::uint32_t>(statusObject_->AddRecord(record)), "|");
    return true;
}

bool DV_ImportMStop::StoreRecord(FuelPurchaseRecord& record) {
    // A date that did not read, and no default date to take its place: the line is not stored.
    if (!StorableMoment(record.date + " " + record.time)) {
        Raise(kInvalidDate);
        return false;
    }
    std::string tripNumber;
    if (ResolveTrip(record, tripNumber)) {
        // The trip is known. A refused state rejects each of its lines with the matching
        // condition; any other state adds the line as a stop, even with no volume.
        switch (statusObject_->TripState(tripNumber)) {
        case 'D': Raise(kTripExists); return false;
        case 'B': Raise(kUnitMissing); return false;
        case 'C': Raise(kTrailerMissing); return false;
        default: record.tripNumber = tripNumber; return WriteStop(record, tripNumber);
        }
    }
    if (!WriteTrip(record, tripNumber)) {
        return false;
    }
    // The number found or drawn is put back into the record, because LogGoodRecord prints it.
    record.tripNumber = tripNumber;
    // The first line of a trip becomes a stop only if it has a volume; without one it just gives
    // the origin. Lines for Chicago with 0, Joliet with 50 and Gary with 0 give a trip from
    // Chicago with stops in Joliet and Gary, and FinishTrip then turns Gary into the destination.
    return record.volume != 0 ? WriteStop(record, tripNumber) : true;
}

// Results other than 1 and 2 leave the trips as they were imported.
void DV_ImportMStop::Finish(int result) {
    if (result != 1 && result != 2) {
        return;
    }
    std::string number, taxPaid, state;
    std::vector<std::string> trips;
    for (bool more = statusObject_->FirstTrip(number, taxPaid, state); more;
         more = statusObject_->NextTrip(number, taxPaid, state)) {
        // Trips in state 'D' stood in the database before the import and must keep their own
        // destination and end. The numbers are collected first, so the walk through the status
        // object is over before FinishTrip starts its queries.
        if (state != "D") trips.push_back(number);
    }
    for (const std::string& trip : trips) {
        // A failure is reported for that trip alone, and the remaining trips are still finished.
        if (!FinishTrip(trip)) ReportUnfinishedTrip(trip);
    }
}

// Takes destination and end from the trip's last stop, then removes that stop if it holds no fuel.
// Returns false only on a database failure.
bool DV_ImportMStop::FinishTrip(const std::string& trip) {
    std::string where;
    DB_Query::MakeCondition(where, "TripNumber", trip);
    DB_Query last("TripStops", "StopSequence, CityZip, StopDate, Gallons", where.c_str(), nullptr, nullptr,
                  "StopSequence DESC");
    if (!last.RunSelect()) return false;
    // A trip without stops has nothing to finish and counts as done, unless the fetch itself
    // failed.
    if (!last.FetchNext()) return !last.FetchFailed();
    short sequence = 0;
    std::string city, stopDate;
    double gallons = 0;
    last.GetShort(0, sequence);
    last.GetString(1, city);
    last.GetString(2, stopDate);
    last.GetDouble(3, gallons);
    last.CloseTable();
    std::string tripWhere;
    DB_Query::MakeCondition(tripWhere, "Number", trip);
    DB_Record row("Trips", "*", tripWhere.c_str());
    // No such row in Trips is not an error; only a negative SQL code is.
    if (!row.Read()) return DBSqlCode() >= 0;
    // The end is set before the stop that only marks it goes: a failure leaves the trip whole, as imported.
    row.SetString("Destination", city);
    if (stopDate.empty()) row.SetNull("EndDate");
    else row.SetString("EndDate", stopDate);
    row.SetModified(true);
    if (!row.Save()) return false;
    // A last stop with fuel is a real purchase and stays, besides giving the destination.
    if (gallons != 0) return true;
    // The condition so far covers every stop of the trip. Without the sequence added here, the
    // delete would remove them all.
    DB_Query::AddCondition(where, "StopSequence", static_cast<long>(sequence));
    DB_Query gone("TripStops", "*", where.c_str());
    gone.BuildDelete();
    return gone.RunStatement();
}
