#include "shell/DV_StopSheet.h"

#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Record.h"
#include "foundation/db/DBHelpers.h"
#include "foundation/sheet/SheetHelpers.h"
#include "foundation/util/DateText.h"
#include "foundation/util/DbLookups.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/TimeText.h"
#include "platform/os/MessageBox.h"
#include "platform/spreadsheet/Book.h"
#include "platform/spreadsheet/Workbook.h"
#include "platform/window/ModalScript.h"
#include "shell/DV_Application.h"
#include "shell/DV_TKVStop.h"
#include "shell/DV_TripSheetText.h"
#include "shell/TypedChoice.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <cstdio>

using platform::ss::Book;

namespace {

constexpr const char* kColumnNames[] = {"StopSequence", "Vendor",  "CityZip", "Jurisdiction", "StopType", "Date",
                                        "Time",         "Loaded",  "Volume",  "Cost",         "Invoice",  "Units",
                                        "Currency",     "Receipt", "Taxable", "TaxPaid",      "Bulk"};
static_assert(std::size(kColumnNames) == DV_StopSheet::kColumnCount);

// What TripStops holds of a typed jurisdiction code and invoice number, in characters.
constexpr std::size_t kJurisdictionChars = 2, kInvoiceChars = 20;

bool Warn(const std::string& text, const char* caption = "WARNING") {
    platform::BoxRequest box;
    box.title = caption;
    box.text = text;
    box.buttons = platform::BoxButtons::Ok;
    box.icon = platform::BoxIcon::Warning;
    platform::ShowMessageBox(box);
    return true;
}

// "mm/dd/yyyy" of a day number; empty for 0.
std::string MonthDayYear(int dayNumber) {
    if (dayNumber <= 0)
        return {};
    int month = 0, day = 0, year = 0;
    SplitDayNumber(dayNumber, month, day, year);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d/%02d/%4d", month, day, year);
    return buffer;
}

// Without the reference-data dialog: the Vendors rows by ID in a plain list.
std::string PickFromVendorsTable(QWidget* parent) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("VendorList"));
    dialog.setWindowTitle(QStringLiteral("Fuel vendors"));
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("vendors"));
    DB_Query q("Vendors", "ID", nullptr, nullptr, nullptr, "ID");
    if (q.RunSelect()) {
        std::string id;
        while (q.FetchNext()) {
            q.GetString("ID", id);
            list->addItem(QString::fromStdString(id));
        }
        q.CloseTable();
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    auto* box = new QVBoxLayout(&dialog);
    box->addWidget(list);
    box->addWidget(buttons);
    if (platform::RunModal(dialog) != QDialog::Accepted || !list->currentItem())
        return {};
    return list->currentItem()->text().toStdString();
}

DV_StopSheet::VendorPicker& Picker() {
    static DV_StopSheet::VendorPicker picker = PickFromVendorsTable;
    return picker;
}

} // namespace

// Places are checked only while the program has a routing server and its routing trip.
bool DV_StopSheet::PlacesCanBeLookedUp() {
    DV_Application* app = DV_Application::Instance();
    return app && app->TKVServer() && app->RoutingServerId() != 0 && app->GetTKVTrip() != 0;
}

const char* DV_StopSheet::ColumnName(Column column) { return kColumnNames[column]; }

void DV_StopSheet::SetVendorPicker(VendorPicker picker) {
    Picker() = picker ? std::move(picker) : VendorPicker(PickFromVendorsTable);
}

DV_StopSheet::DV_StopSheet(QWidget* parent, const std::string& title) : DV_BaseSS(parent, title) {
    std::string text;
    GetFuelUnitsDefault(defaultUnits_, text);
    GetBulkFuelDefault(defaultBulk_);
    yesNo_.Append("Y", "Yes");
    yesNo_.Append("N", "No");
    units_.Append("G", "Gallons");
    units_.Append("L", "Liters");
    currencies_.Append("US", "U.S. $");
    currencies_.Append("CDN", "CDN $");
    currencies_.Append("UNK", "???");
    for (const auto& [key, name] : {std::pair{"FS", "Fuel Stop"}, {"PU", "Pick Up"}, {"DO", "Drop Off"},
                                    {"RV", "Route Via"}, {"FP", "Fuel Rec."}, {"", ""}})
        stopTypes_.Append(key, name);
}

DV_StopSheet::~DV_StopSheet() { FreeStops(); }

void DV_StopSheet::FreeStops() {
    while (first_)
        first_ = std::move(first_->next);
}

void DV_StopSheet::FindColumns() {
    headerRow_ = 0;
    std::fill(std::begin(columns_), std::end(columns_), 0);
    for (int c = 0; c < kColumnCount; ++c) {
        int row = 0, col = 0;
        if (NamedCellAt(GetBook(), kColumnNames[c], row, col)) {
            headerRow_ = row;
            columns_[c] = col;
        }
    }
    ReadMinRows();
}

void DV_StopSheet::ReadMinRows() {
    int row = 0, col = 0;
    double rows = 0;
    if (NamedCellAt(GetBook(), "MinRows", row, col))
        rows = GetBook()->GetNumberRC(row, col);
    minRows_ = rows >= 1 ? static_cast<int>(rows) : 1;
    SetRowCount(minRows_);
}

void DV_StopSheet::SetRowCount(int n) {
    rowsInUse_ = n;
    if (GetBook() && headerRow_)
        GetBook()->SetMaxRow(headerRow_ + n);
}

void DV_StopSheet::SetTripStartDate(const std::string& date) {
    startDate_ = date;
    startDay_ = ParseDate(date);
}
void DV_StopSheet::SetTripStartTime(const std::string& time) {
    startTime_ = time;
    startMinute_ = ParseTime(time);
}
void DV_StopSheet::SetTripEndDate(const std::string& date) {
    endDate_ = date;
    endDay_ = ParseDate(date);
}
void DV_StopSheet::SetTripEndTime(const std::string& time) {
    endTime_ = time;
    endMinute_ = ParseTime(time);
}

void DV_StopSheet::SetModified(bool modified) {
    modified_ = modified;
    if (modified)
        if (DV_Application* app = DV_Application::Instance())
            app->InvalidateTaxCalcs();
}

StopRow* DV_StopSheet::NewStop() {
    auto stop = std::make_unique<StopRow>();
    stop->VolumeUnits = std::string(1, defaultUnits_);
    stop->Currency = defaultUnits_ == 'G' ? "US" : "CDN";
    stop->Bulk = std::string(1, defaultBulk_);
    stop->next = std::move(first_);
    first_ = std::move(stop);
    return first_.get();
}

StopRow* DV_StopSheet::FindStop(short number) const {
    for (StopRow* stop = first_.get(); stop; stop = stop->next.get())
        if (stop->StopSequence == number)
            return stop;
    return nullptr;
}

short DV_StopSheet::HighestStop() const {
    short highest = 0;
    for (StopRow* stop = first_.get(); stop; stop = stop->next.get())
        highest = std::max(highest, stop->StopSequence);
    return highest;
}


void DV_StopSheet::ClearStopRows(int firstRow, int lastRow) {
    Book* book = GetBook();
    if (!book || !headerRow_ || firstRow > lastRow)
        return;
    for (int c = kVendor; c < kColumnCount; ++c)
        if (columns_[c]) {
            book->ClearRange(firstRow, columns_[c], lastRow, columns_[c], 1); // values only: formats stay
            book->SetSelection(firstRow, columns_[c], lastRow, columns_[c]);
            SetSelectionColor(0);
        }
}

void DV_StopSheet::EnsureRows(int n) {
    Book* book = GetBook();
    if (!book || !headerRow_ || n < rowsInUse_)
        return;
    const int prototype = headerRow_ + minRows_;
    const int from = headerRow_ + rowsInUse_ + 1, to = headerRow_ + n + 1;
    platform::ss::Workbook::UpdateScope batch(book->GetWorkbook());
    CopyPrototypeRow(prototype, from, to);
    ClearStopRows(from, to);
    if (columns_[kStopSequence])
        for (int row = from; row <= to; ++row)
            book->SetNumberRC(row, columns_[kStopSequence], row - headerRow_);
    SetRowCount(n + 1);
}

void DV_StopSheet::RemoveLastRow() {
    Book* book = GetBook();
    if (!book || rowsInUse_ <= minRows_)
        return;
    const bool protectedSheet = book->GetEnableProtection();
    book->SetEnableProtection(false);
    book->DeleteRange(headerRow_ + rowsInUse_ - 1, -1, headerRow_ + rowsInUse_ - 1, -1, platform::ss::kShiftRows);
    book->SetEnableProtection(protectedSheet);
    SetRowCount(rowsInUse_ - 1);
}

void DV_StopSheet::FillRow(const StopRow& stop) {
    Book* book = GetBook();
    if (!book || !headerRow_ || stop.StopSequence < 1)
        return;
    const int n = stop.StopSequence;
    const int row = headerRow_ + n;
    auto text = [&](Column c, const std::string& value, const DV_ScrollEntry* list = nullptr) {
        if (!columns_[c])
            return;
        const DV_ScrollEntry::Entry* e = list ? list->FindKey(value) : nullptr;
        book->SetTextRC(row, columns_[c], e ? e->text : value);
    };
    auto number = [&](Column c, double value) {
        if (columns_[c])
            book->SetNumberRC(row, columns_[c], value);
    };
    number(kStopSequence, n);
    text(kVendor, stop.Vendor);
    text(kCityZip, stop.CityZip);
    if (columns_[kCityZip]) {
        book->SetSelection(row, columns_[kCityZip], row, columns_[kCityZip]);
        MarkFound(stop.placeFound);
    }
    text(kJurisdiction, stop.Jurisdiction);
    text(kStopType, stop.StopType, &stopTypes_);
    if (columns_[kStopType]) {
        book->SetSelection(row, columns_[kStopType], row, columns_[kStopType]);
        SetSelectionColor(stop.StopType == "FP" ? 255 : 0);
    }
    const std::string date = DatePart(stop.StopDate), time = TimePart(stop.StopDate);
    if (!date.empty() && !time.empty()) {
        SetNamedDateChecked(kColumnNames[kDate], date, startDay_, endDay_, n);
        SetNamedTimeChecked(kColumnNames[kTime], TripSheetTimeText(time), startDay_, endDay_, startMinute_,
                            endMinute_, n);
    }
    text(kLoaded, stop.Loaded, &yesNo_);
    number(kVolume, stop.Volume);
    number(kCost, stop.Cost);
    text(kCurrency, stop.Currency, &currencies_);
    text(kInvoice, stop.InvoiceNumber);
    text(kUnits, stop.VolumeUnits, &units_);
    text(kReceipt, stop.ValidReceipt, &yesNo_);
    text(kTaxable, stop.Taxable, &yesNo_);
    text(kTaxPaid, stop.TaxPaid, &yesNo_);
    text(kBulk, stop.Bulk, &yesNo_);
}

void DV_StopSheet::Refill(int selectStop) {
    Book* book = GetBook();
    if (!book || !headerRow_)
        return;
    {
        platform::ss::Workbook::UpdateScope batch(book->GetWorkbook());
        ClearStopRows(headerRow_ + 1, std::max(book->GetMaxRow(), headerRow_ + rowsInUse_));
        for (StopRow* stop = first_.get(); stop; stop = stop->next.get())
            FillRow(*stop);
    }
    const int col = columns_[kCityZip] ? columns_[kCityZip] : 1;
    book->SetSelection(headerRow_ + selectStop, col, headerRow_ + selectStop, col);
    book->SetActiveCell(headerRow_ + selectStop, col);
    book->ShowActiveCell();
}

std::string DV_StopSheet::DefaultStopDate(const StopRow& stop) const {
    if (first_.get() == &stop && !stop.next)
        return TripStart();
    const StopRow* source =
        FindStop(stop.StopSequence > 1 ? static_cast<short>(stop.StopSequence - 1) : short{2});
    return source && source != &stop ? source->StopDate : TripStart();
}

void DV_StopSheet::InsertStop() {
    if (!GetBook() || !headerRow_)
        return;
    int row = 0, col = 0;
    GetBook()->GetActiveCell(row, col);
    const int n = row - headerRow_;
    if (n < 1)
        return;
    for (StopRow* stop = first_.get(); stop; stop = stop->next.get())
        if (stop->StopSequence >= n)
            ++stop->StopSequence;
    StopRow* stop = NewStop();
    stop->StopSequence = static_cast<short>(n);
    stop->StopDate = DefaultStopDate(*stop);
    SetModified(true);
    EnsureRows(HighestStop());
    Refill(n);
}

void DV_StopSheet::DeleteStop() {
    if (!GetBook() || !headerRow_)
        return;
    int row = 0, col = 0;
    GetBook()->GetActiveCell(row, col);
    const int n = row - headerRow_;
    // The heading rows above the stops hold no stop: renumbering from there would move stop 1 onto the headings.
    if (n < 1)
        return;
    bool changed = false;
    for (std::unique_ptr<StopRow>* link = &first_; *link;) {
        StopRow* stop = link->get();
        if (stop->StopSequence == n) {
            *link = std::move(stop->next);
            changed = true;
            continue;
        }
        if (stop->StopSequence > n) {
            --stop->StopSequence;
            changed = true;
        }
        link = &stop->next;
    }
    if (!changed)
        return;
    SetModified(true);
    RemoveLastRow();
    Refill(n);
}

void DV_StopSheet::PickVendor() {
    if (!GetBook() || !headerRow_ || !columns_[kVendor])
        return;
    std::string vendor = Picker()(this);
    if (vendor.empty())
        return;
    int row = 0, col = 0;
    GetBook()->GetActiveCell(row, col);
    if (row <= headerRow_)
        return;
    GetBook()->SetSelection(row, columns_[kVendor], row, columns_[kVendor]);
    GetBook()->SetActiveCell(row, columns_[kVendor]);
    int cancel = 0;
    OnEndEdit(vendor, &cancel);
    if (!cancel)
        GetBook()->SetTextRC(row, columns_[kVendor], vendor);
}

DV_StopSheet::Column DV_StopSheet::ColumnAt(int col) const {
    for (int c = 0; c < kColumnCount; ++c)
        if (col != 0 && columns_[c] == col)
            return static_cast<Column>(c);
    return kColumnCount;
}

bool DV_StopSheet::IsChoiceColumn(Column column) const { return ListOf(column) != nullptr; }

const DV_ScrollEntry* DV_StopSheet::ListOf(Column column) const {
    switch (column) {
    case kStopType: return &stopTypes_;
    case kUnits: return &units_;
    case kCurrency: return &currencies_;
    case kLoaded:
    case kReceipt:
    case kTaxable:
    case kTaxPaid:
    case kBulk: return &yesNo_;
    default: return nullptr;
    }
}

std::string* DV_StopSheet::FieldOf(StopRow& stop, Column column) const {
    switch (column) {
    case kVendor: return &stop.Vendor;
    case kStopType: return &stop.StopType;
    case kLoaded: return &stop.Loaded;
    case kInvoice: return &stop.InvoiceNumber;
    case kUnits: return &stop.VolumeUnits;
    case kCurrency: return &stop.Currency;
    case kReceipt: return &stop.ValidReceipt;
    case kTaxable: return &stop.Taxable;
    case kTaxPaid: return &stop.TaxPaid;
    case kBulk: return &stop.Bulk;
    default: return nullptr;
    }
}

bool DV_StopSheet::CycleChoice(int row, int col, int step) {
    const Column column = ColumnAt(col);
    const DV_ScrollEntry* list = ListOf(column);
    StopRow* stop = list ? FindStop(static_cast<short>(row - headerRow_)) : nullptr;
    if (!stop)
        return false;
    SetModified(true);
    std::string& value = *FieldOf(*stop, column);
    // The list's own modes (kNext, kPrevious) or a signed step.
    const bool back = step < 0 || step == DV_ScrollEntry::kPrevious;
    const int mode = back ? DV_ScrollEntry::kPrevious : DV_ScrollEntry::kNext;
    if (column == kCurrency) {
        // The currency alternates U.S. and Canadian dollars; "unknown" is never stepped to.
        value = value == "UNK" ? (back ? "CDN" : "US") : value == "US" ? "CDN" : "US";
    } else if (const DV_ScrollEntry::Entry* e = list->FindKey(value, mode)) {
        value = e->key;
    } else if (list->First()) {
        value = list->First()->key;
    }
    if (column == kUnits) {
        // The currency follows the unit: gallons are bought in U.S. dollars, litres in Canadian ones.
        if (value == "G" && stop->Currency != "US")
            stop->Currency = "US";
        else if (value == "L" && stop->Currency != "CDN")
            stop->Currency = "CDN";
    }
    FillRow(*stop);
    GetBook()->SetSelection(row, col, row, col);
    GetBook()->SetActiveCell(row, col);
    return true;
}

void DV_StopSheet::OnClick(int row, int col) {
    DV_BaseSS::OnClick(row, col);
    CycleChoice(row, col, +1);
}

void DV_StopSheet::OnRClick(int row, int col) {
    DV_BaseSS::OnRClick(row, col);
    CycleChoice(row, col, -1);
}

void DV_StopSheet::CmNextChoice() {
    if (!GetBook())
        return;
    int row = 0, col = 0;
    GetBook()->GetActiveCell(row, col);
    CycleChoice(row, col, +1);
}

void DV_StopSheet::OnStartEdit(const std::string& text, int* cancel) {
    int row = 0, col = 0;
    GetBook()->GetActiveCell(row, col);
    if (IsChoiceColumn(ColumnAt(col))) {
        const DV_Application* app = DV_Application::Instance();
        const bool anyKey = app && app->Settings().tripSheetsAnyKey;
        if (!anyKey || CycleChoice(row, col, +1)) {
            *cancel = 1;
            return;
        }
    }
    if (DV_Application* app = DV_Application::Instance())
        app->DisableCommands();
    DV_BaseSS::OnStartEdit(text, cancel);
}

void DV_StopSheet::OnCancelEdit() {
    DV_BaseSS::OnCancelEdit();
    if (DV_Application* app = DV_Application::Instance())
        app->EnableCommands();
}

bool DV_StopSheet::StoreEntry(StopRow& stop, Column column, int row, std::string& text, bool& rewrite) {
    Book* book = GetBook();
    switch (column) {
    case kStopSequence: {
        const long number = std::strtol(text.c_str(), nullptr, 10);
        if (number < 1 || number > 32767)
            return false;
        // Two stops with one number cannot both be stored: the second is refused here, not lost at the save.
        if (StopRow* other = FindStop(static_cast<short>(number)); other && other != &stop) {
            char message[160];
            std::snprintf(message, sizeof message,
                          "Stop %ld is already in this trip.\nEnter a stop number that is not used yet.", number);
            Warn(message, "Error");
            return false;
        }
        stop.StopSequence = static_cast<short>(number);
        rewrite = true;
        return true;
    }
    case kCityZip: {
        if (!PlacesCanBeLookedUp()) {
            stop.CityZip = text; // nothing to check against: kept as typed
            stop.placeFound = true;
            return true;
        }
        // The place is looked up with the pick list and the spelling help; the row takes its display name and,
        // when the place was found, its state as the stop's jurisdiction.
        DV_TKVStop places;
        TKVStopEntry* entry = places.Insert(1, stop.CityZip.c_str());
        entry->fullName = stop.CityZip;
        entry->found = stop.placeFound ? 1 : 0;
        DV_TKVStop::SplitFullName(*entry);
        const std::string typed = text;
        entry = places.SetStopText(1, text);
        // A pick list left with Cancel keeps what was typed, shown as not found.
        const bool cancelled = entry->found != 1 && entry->fullName.find_first_not_of(' ') == std::string::npos;
        stop.CityZip = text = cancelled ? typed : entry->fullName;
        stop.placeFound = text.empty() || entry->found == 1;
        if (!text.empty() && entry->found == 1 && !entry->state.empty())
            stop.Jurisdiction = entry->state;
        if (!stop.placeFound)
            QApplication::beep();
        rewrite = true;
        return true;
    }
    case kJurisdiction: {
        // A longer code cannot be kept as typed: "MISS" would be stored as Michigan's "MI".
        if (RefuseTooLongEntry("jurisdiction", text, kJurisdictionChars, true))
            return false;
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
        stop.Jurisdiction = text;
        std::string where;
        DB_Query::MakeCondition(where, "Abbreviation", text);
        if (DBCountRows("Jurisdictions", where.c_str()) <= 0)
            Warn("An invalid jurisdiction code has been specified.  "
                 "You may choose to correct this issue, or continue as is.");
        return true;
    }
    case kDate: {
        const std::string time = columns_[kTime] ? book->GetTextRC(row, columns_[kTime]).substr(0, 50) : "";
        std::string typed = text;
        if (!FormatDateEntry(typed))
            return false;
        text = typed;
        if (IsDateInRange(typed, startDay_, endDay_)) {
            stop.StopDate = typed + " " + time;
            MarkValid(true);
        } else {
            Warn(std::string("The stop date that you entered falls out of range.  ") + kTripSheetCaption +
                 " is going to revert to the last date that was entered in this cell.");
            text = MonthDayYear(ParseDate(DatePart(stop.StopDate)));
        }
        return true;
    }
    case kTime: {
        if (!IsValidTime12(text))
            return false;
        if (startDay_ == endDay_ && !IsTimeInRange(text, startMinute_, endMinute_))
            return false;
        const double day = columns_[kDate] ? book->GetNumberRC(row, columns_[kDate]) : 0;
        std::string date = DatePart(stop.StopDate);
        if (day > 0) {
            int y = 0, m = 0, d = 0;
            SplitDayNumber(static_cast<int>(day), m, d, y);
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "%4d-%02d-%02d", y, m, d);
            date = buffer;
        }
        stop.StopDate = date + " " + text;
        MarkValid(true);
        return true;
    }
    case kVolume:
    case kCost:
        if (!IsNumericText(text))
            return false;
        (column == kVolume ? stop.Volume : stop.Cost) = ParseDecimal(text);
        return true;
    case kInvoice:
        if (RefuseTooLongEntry("invoice number", text, kInvoiceChars, true))
            return false;
        stop.InvoiceNumber = text;
        rewrite = true;
        return true;
    default:
        // A code typed into a choice cell (a row without stop, "Any Key" on) is stored in the list's spelling:
        // the tax computation and the volume conversion compare the stored codes exactly.
        if (std::string* field = FieldOf(stop, column))
            *field = ListOf(column) ? TypedChoiceKey(*ListOf(column), text) : text;
        return true;
    }
}

void DV_StopSheet::OnEndEdit(std::string& text, int* cancel) {
    int row = 0, col = 0;
    GetBook()->GetActiveCell(row, col);
    const int n = row - headerRow_;
    const Column column = ColumnAt(col);
    if (n >= 1 && headerRow_) {
        SetModified(true);
        EnsureRows(n);
        bool rewrite = false;
        StopRow* stop = FindStop(static_cast<short>(n));
        const bool made = !stop;
        if (made) {
            stop = NewStop();
            stop->StopSequence = static_cast<short>(n);
            stop->StopDate = DefaultStopDate(*stop);
            rewrite = true;
        }
        if (column != kColumnCount && !StoreEntry(*stop, column, row, text, rewrite)) {
            *cancel = 1;
            if (made) { // a refused entry leaves no stop behind
                first_ = std::move(first_->next);
            }
        }
        if (!*cancel && stop->StopSequence != n) {
            // A stop given another number leaves this row for the row of that number: the sheet is filled
            // again so that this row no longer shows it, and the row keeps its own number.
            EnsureRows(HighestStop());
            Refill(n);
            text = std::to_string(n);
        }
        if (!*cancel && rewrite && !inEndEdit_) {
            inEndEdit_ = true;
            FillRow(*stop);
            GetBook()->SetSelection(row, col, row, col);
            GetBook()->SetActiveCell(row, col);
            inEndEdit_ = false;
        }
    }
    if (*cancel)
        QApplication::beep();
    DV_BaseSS::OnEndEdit(text, cancel);
    if (!*cancel)
        if (DV_Application* app = DV_Application::Instance())
            app->EnableCommands();
}

void DV_StopSheet::RestoreFocus() {
    DV_BaseSS::RestoreFocus();
    if (EditAccepted)
        if (DV_Application* app = DV_Application::Instance())
            app->EnableCommands();
}
