/*
 * Carries an import format's default values and options to the controls of a property page and
 * back. FillLists loads the unit and jurisdiction lists from the database, ShowFormat then copies
 * the format into the controls, and Store writes the controls back, which also happens when
 * KillActive runs. All of them work on the one format_ pointer, which may be null, and PositionsOf
 * tells them which field numbers hold each default for the import kind. The lists must be filled
 * before ShowFormat, because it only selects entries that are already there.
 */
#include "import/DV_ImportOptPage.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <initializer_list>

#include "foundation/db/DB_Query.h"
#include "import/ImportFormat.h"
#include "import/ImportKinds.h"

namespace {

// Paired by index with kRouteLetters: ShowFormat and Store walk both arrays using the length of
// this one, so a button added here needs its letter at the same place.
constexpr int kRouteButtons[] = {DV_ImportOptPage::kPractical, DV_ImportOptPage::kShortest,
                                 DV_ImportOptPage::kNational, DV_ImportOptPage::kTollDiscouraged,
                                 DV_ImportOptPage::kTrailer53};
constexpr char kRouteLetters[] = {'P', 'S', 'N', 'T', 'F'};

// A default unit names a unit whole: Units.ID holds 20 characters, and an ID cut shorter names another unit or none
// (an import that does not read units from its file takes the default without looking it up).
constexpr int kUnitIdChars = 20;

// These two kinds share one field layout: jurisdiction at 4, stop type at 5 and the fuel and tax
// defaults at 11 to 15.
bool StopFuelKind(int kind) { return kind == importkind::kMultiStop || kind == importkind::kFuelPurchases; }

// Only the first character decides, so "D" and "Drop" both give "Drop Off". An empty value is
// tested as a blank, matches no case and comes back empty; an unknown letter is returned
// unchanged.
std::string StopTypeName(const std::string& value) {
    switch (value.empty() ? ' ' : value[0]) {
    case 'A': return "Auto detect";
    case 'D': return "Drop Off";
    case 'F': return "Fuel Stop";
    case 'P': return "Pick Up";
    case 'R': return "Route Via";
    default: return value;
    }
}

} // namespace

DV_ImportOptPage::DV_ImportOptPage(TPropertyDialog* sheet, int kind, ImportFormat* format)
    : TQuorvPropertyPage(sheet, kResource), kind_(kind), format_(format) {
    // The handlers read format_ when the click comes, so they act on whichever format ShowFormat
    // set last.
    Commands().Add(kMatchTrips, [this] {
        if (!format_) return;
        const bool marked = Checked(kMatchTrips);
        format_->MatchExistingTrips = marked;
        if (!marked) {
            // Without matching, bad records always stay: the box is marked and cannot be changed.
            format_->StoreBadRecords = false;
            SetChecked(kStoreBad, true);
        }
        for (int id : {kStoreBad, kPrefixLabel, kPrefix}) EnableControl(id, marked);
    });
    Commands().Add(kStoreBad, [this] {
        if (!format_) return;
        format_->StoreBadRecords = Checked(kStoreBad);
        EnableControl(kPrefixLabel, format_->StoreBadRecords);
        EnableControl(kPrefix, format_->StoreBadRecords);
    });
    // Check boxes send their ids when clicked, as push buttons do.
    for (int id : {kMatchTrips, kStoreBad}) {
        // The clicked signal comes from the user, not from setChecked, so ShowFormat can set these
        // boxes without running the handlers. A control that is absent is skipped.
        if (auto* box = ControlAs<QAbstractButton>(id)) {
            QObject::connect(box, &QAbstractButton::clicked, this, [this, id] { Dispatch(id); });
        }
    }
}

// Positions are field numbers in the format, and a negative one means the kind has no such field.
// New York tolls, for example, keep the unit at 0 and have no prefix. Members that a case does not
// set keep the initial values of Positions.
DV_ImportOptPage::Positions DV_ImportOptPage::PositionsOf() const {
    Positions p;
    switch (kind_) {
    case importkind::kMultiStop:
    case importkind::kFuelPurchases: p.date = 6, p.time = 7, p.jurisdiction = 4; break;
    case importkind::kCustomMileage: p.date = 5, p.time = 6; break;
    case importkind::kUnits: p.date = 14, p.time = 15; break;
    case importkind::kNewYorkTolls: p.unit = 0, p.prefix = -1, p.date = 1, p.time = 2; break;
    default: p.date = 4, p.date2 = 5, p.time = 6, p.time2 = 7; break;
    }
    return p;
}

std::string DV_ImportOptPage::Text(int id) const {
    QWidget* control = Control(id);
    if (auto* edit = qobject_cast<QLineEdit*>(control)) return edit->text().toStdString();
    if (auto* combo = qobject_cast<QComboBox*>(control)) return combo->currentText().toStdString();
    if (auto* label = qobject_cast<QLabel*>(control)) return label->text().toStdString();
    return {};
}

// Cuts the QString, not the UTF-8 bytes, so an accented letter counts as one character and is not
// split in half.
std::string DV_ImportOptPage::Text(int id, int characters) const {
    return QString::fromStdString(Text(id)).left(characters).toStdString();
}

// Combo boxes are left alone here, although Text reads them; their callers select an entry by
// index instead.
void DV_ImportOptPage::SetText(int id, const std::string& text) {
    QWidget* control = Control(id);
    if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->setText(QString::fromStdString(text));
    else if (auto* label = qobject_cast<QLabel*>(control)) label->setText(QString::fromStdString(text));
}

bool DV_ImportOptPage::Checked(int id) const {
    auto* box = ControlAs<QAbstractButton>(id);
    return box && box->isChecked();
}

void DV_ImportOptPage::SetChecked(int id, bool checked) {
    if (auto* box = ControlAs<QAbstractButton>(id)) box->setChecked(checked);
}

// Ignores a negative position or a missing field, so callers can pass positions that the kind
// lacks. Modified is set even if the value is the same as before.
void DV_ImportOptPage::SetDefault(int position, const std::string& value) {
    if (!format_ || position < 0) return;
    if (ImpField* field = format_->Field(position)) {
        field->DefaultValue = value;
        format_->Modified = true;
    }
}

void DV_ImportOptPage::FillLists() {
    const Positions p = PositionsOf();
    if (auto* units = ControlAs<QComboBox>(kUnit)) {
        units->clear();
        DB_Query rows("Units", "ID", "ActiveUnit = 'Y'", nullptr, nullptr, "ID");
        if (rows.RunSelect()) {
            std::string id;
            while (rows.FetchNext()) {
                rows.GetString(0, id);
                units->addItem(QString::fromStdString(id));
            }
            rows.CloseTable();
        }
        // The format's own default is selected if it is listed, otherwise the first unit, or
        // nothing when the list is empty. The result is written back at once, so a default unit
        // that is no longer active is replaced by the first active one.
        const int at = format_ ? units->findText(QString::fromStdString(format_->DefaultValue(p.unit))) : -1;
        units->setCurrentIndex(at >= 0 ? at : (units->count() > 0 ? 0 : -1));
        SetDefault(p.unit, units->currentText().left(kUnitIdChars).toStdString());
    }
    if (auto* codes = ControlAs<QComboBox>(kJurisdiction)) {
        codes->clear();
        // The blank entry keeps index 0 free to mean no default jurisdiction, which is also the
        // fallback when a code is not found.
        codes->addItem("");
        DB_Query rows("Jurisdictions", "Abbreviation", "Abbreviation <> 'PQ' and Abbreviation <> 'NF'", nullptr,
                      nullptr, "Abbreviation");
        if (rows.RunSelect()) {
            std::string code;
            while (rows.FetchNext()) {
                rows.GetString(0, code);
                codes->addItem(QString::fromStdString(code));
            }
            rows.CloseTable();
        }
        // Other kinds have no jurisdiction default, so for them nothing is written to the format.
        // Here a default of "PQ", which the query leaves out, is not found and becomes blank in
        // the format too.
        if (StopFuelKind(kind_) && format_) {
            const int at = codes->findText(QString::fromStdString(format_->DefaultValue(p.jurisdiction)));
            codes->setCurrentIndex(at >= 0 ? at : 0);
            SetDefault(p.jurisdiction, codes->currentText().left(2).toStdString());
        } else {
            codes->setCurrentIndex(0);
        }
    }
}

void DV_ImportOptPage::ShowFormat(ImportFormat* format) {
    format_ = format;
    // With no format the controls keep what they show, and EnableControls, which uses format_
    // unchecked, is not reached.
    if (!format_) return;
    const Positions p = PositionsOf();
    if (p.prefix >= 0) SetText(kPrefix, format_->DefaultValue(p.prefix));
    SetText(kDate, format_->DefaultValue(p.date));
    SetText(kTime, format_->DefaultValue(p.time));
    if (auto* units = ControlAs<QComboBox>(kUnit)) {
        const int at = units->findText(QString::fromStdString(format_->DefaultValue(p.unit)));
        // A unit that is not listed leaves the present selection, and Store would then save that
        // selection as the default.
        if (at >= 0) units->setCurrentIndex(at);
    }
    if (auto* codes = ControlAs<QComboBox>(kJurisdiction); codes && StopFuelKind(kind_)) {
        const int at = codes->findText(QString::fromStdString(format_->DefaultValue(p.jurisdiction)));
        codes->setCurrentIndex(at >= 0 ? at : 0);
    }
    SetChecked(kSameUnit, format_->SameUnitOneTrip);
    SetChecked(kStoreBad, format_->StoreBadRecords);
    SetChecked(kMatchTrips, format_->MatchExistingTrips);
    SetChecked(kCityComma, format_->CityStateComma);
    SetChecked(kBorders, format_->BordersOpen);
    for (size_t i = 0; i < std::size(kRouteButtons); ++i) {
        SetChecked(kRouteButtons[i], format_->RouteType == kRouteLetters[i]);
    }
    if (StopFuelKind(kind_)) {
        const std::string units = format_->DefaultValue(11);
        // Any value that does not start with 'G', an empty one included, shows as Liters.
        SetText(kFuelUnits, !units.empty() && units[0] == 'G' ? "Gallons" : "Liters");
        SetText(kValidReceipt, format_->DefaultValue(12));
        SetText(kTaxable, format_->DefaultValue(13));
        SetText(kTaxPaid, format_->DefaultValue(14));
        SetText(kBulk, format_->DefaultValue(15));
        SetText(kStopType, StopTypeName(format_->DefaultValue(5)));
    } else if (kind_ == importkind::kCustomMileage) {
        SetText(kTaxable, format_->DefaultValue(11));
    }
    EnableControls();
}

// Needs a format. A default can be edited mostly where the import file does not supply the value,
// which IsMapped tells by field number.
void DV_ImportOptPage::EnableControls() {
    const ImportFormat& f = *format_;
    const bool stopFuel = StopFuelKind(kind_);
    EnableControl(kStoreBad, stopFuel);
    EnableControl(kPrefixLabel, stopFuel && f.StoreBadRecords);
    EnableControl(kPrefix, stopFuel && f.StoreBadRecords);
    EnableControl(kSameUnit, kind_ == importkind::kMultiStop && !f.IsMapped(0) && f.IsMapped(1));
    EnableControl(kCityComma, kind_ == importkind::kOriginDestination || kind_ == importkind::kStateMileage);
    EnableControl(kMatchTrips, kind_ == importkind::kFuelPurchases && !f.IsMapped(0));
    // The unit is field 1, but field 0 for New York tolls, as in PositionsOf. Fuel purchases need
    // both unmapped: with 0 mapped and 1 not, the unit list stays disabled.
    bool unit = !f.IsMapped(1);
    if (kind_ == importkind::kNewYorkTolls) unit = !f.IsMapped(0);
    else if (kind_ == importkind::kFuelPurchases) unit = !f.IsMapped(0) && !f.IsMapped(1);
    EnableControl(kUnitLabel, unit);
    EnableControl(kUnit, unit);
    EnableControl(kJurisdictionLabel, stopFuel && !f.IsMapped(4));
    EnableControl(kJurisdiction, stopFuel && !f.IsMapped(4));
    const bool route = kind_ != importkind::kStateMileage;
    EnableControl(kRouteGroup, route);
    for (int id : kRouteButtons) EnableControl(id, route);
    EnableControl(kBorders, route);
    const bool stops = kind_ != importkind::kOriginDestination && kind_ != importkind::kStateMileage;
    for (int id : std::initializer_list<int>{kStopDefaults, 112, 113, 115, 116, 117, 118, kStopType, kFuelUnits,
                                             kValidReceipt, kTaxable, kTaxPaid, kBulk}) {
        EnableControl(id, stops);
    }
}

void DV_ImportOptPage::Store() {
    // Before the controls exist Text returns empty strings, and storing those would wipe the
    // format's defaults.
    if (!format_ || !IsCreated()) return;
    const Positions p = PositionsOf();
    if (auto* units = ControlAs<QComboBox>(kUnit)) {
        SetDefault(p.unit, units->currentText().left(kUnitIdChars).toStdString());
    }
    if (p.prefix >= 0) SetDefault(p.prefix, Text(kPrefix, 9));
    if (StopFuelKind(kind_)) SetDefault(p.jurisdiction, Text(kJurisdiction, 2));
    const std::string date = Text(kDate, 10);
    const std::string time = Text(kTime, 8);
    SetDefault(p.date, date);
    // Kinds with a second date and time get the same values twice: in the default layout the date
    // goes to fields 4 and 5, the time to 6 and 7.
    SetDefault(p.date2, date);
    SetDefault(p.time, time);
    SetDefault(p.time2, time);
    if (StopFuelKind(kind_)) {
        // The first letter is what the format keeps, so "Gallons" is stored as "G". An empty text
        // is stored as empty, since substr(0, 1) accepts an empty string.
        SetDefault(11, Text(kFuelUnits).substr(0, 1));
        SetDefault(12, Text(kValidReceipt).substr(0, 1));
        SetDefault(13, Text(kTaxable).substr(0, 1));
        SetDefault(14, Text(kTaxPaid).substr(0, 1));
        SetDefault(15, Text(kBulk).substr(0, 1));
        // The stop type's default is shown by its name only and stays as it is.
    } else if (kind_ == importkind::kCustomMileage) {
        SetDefault(11, Text(kTaxable).substr(0, 1));
    }
    format_->SameUnitOneTrip = Checked(kSameUnit);
    format_->StoreBadRecords = Checked(kStoreBad);
    format_->MatchExistingTrips = Checked(kMatchTrips);
    format_->CityStateComma = Checked(kCityComma);
    format_->BordersOpen = Checked(kBorders);
    for (size_t i = 0; i < std::size(kRouteButtons); ++i) {
        // If no button is checked, RouteType keeps its old letter.
        if (Checked(kRouteButtons[i])) format_->RouteType = kRouteLetters[i];
    }
    format_->Modified = true;
}

// Leaving the page stores its values and is never refused, and with a format and created controls
// it marks the format as modified even if nothing was changed.
bool DV_ImportOptPage::KillActive() {
    Store();
    return true;
}
