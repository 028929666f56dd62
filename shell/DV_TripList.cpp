#include "shell/DV_TripList.h"

#include "foundation/db/DBHelpers.h"
#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_Query.h"
#include "foundation/sheet/SheetHelpers.h"
#include "foundation/util/Conversions.h"
#include "foundation/util/DateText.h"
#include "foundation/util/Messages.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/TextScan.h"
#include "platform/spreadsheet/Book.h"
#include "platform/spreadsheet/SheetPainter.h"
#include "platform/spreadsheet/SheetPrinter.h"
#include "platform/spreadsheet/Workbook.h"
#include "platform/sql/DateText.h"
#include "platform/window/ModalScript.h"
#include "shell/DV_PickTrip.h"
#include "shell/DV_TripSheetText.h"

#include <QApplication>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <optional>

using platform::ss::Book;

namespace {

constexpr const char* kColumnCells[] = {"TripID", "StartDate", "Truck", "Fleet", "Driver",
                                        "Trailer", "Origin", "StartOdometer", "Destination"};
constexpr const char* kTripColumns[] = {"Number", "StartDate", "UnitID", "FleetID", "Driver",
                                        "Trailer", "Origin", "StartOdometer", "Destination"};

int Compare(const std::string& a, const std::string& b) { return a < b ? -1 : b < a ? 1 : 0; }

class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

DV_TripList::SortSettings& DV_TripList::Sorting() {
    static SortSettings settings;
    return settings;
}

DV_TripList::DV_TripList(QWidget* parent, const std::string& title) : DV_BaseSS(parent, title) {
    Sorting() = SortSettings{};
    sortColumns_.Append(0, "");
    for (const char* text : {"Trip ID", "Start date", "Truck", "Fleet", "Driver", "Trailer", "Origin",
                             "Start Odometer", "Destination"})
        sortColumns_.Append(static_cast<long>(sortColumns_.Last()->id + 1), text);
    sortOrders_.Append(-1, "Ascending");
    sortOrders_.Append(1, "Descending");
    char unit = 'M';
    GetDistUnitsDefault(unit, distanceText_);
}

DV_TripList::~DV_TripList() = default;

void DV_TripList::FindCells() {
    int row = 0, col = 0;
    double rows = 0;
    if (NamedCellAt(GetBook(), "MinRows", row, col))
        rows = GetBook()->GetNumberRC(row, col);
    minRows_ = rows >= 1 ? static_cast<int>(rows) : 1;
    rowCount_ = minRows_;
    for (int d = 0; d < 3; ++d) {
        NamedCellAt(GetBook(), "Sort" + std::to_string(d + 1), sortRow_[d], sortCol_[d]);
        NamedCellAt(GetBook(), "Order" + std::to_string(d + 1), orderRow_[d], orderCol_[d]);
    }
    for (int c = 0; c < 9; ++c)
        if (NamedCellAt(GetBook(), kColumnCells[c], row, col)) {
            headerRow_ = row;
            columns_[c] = col;
        }
}

void DV_TripList::ShowOdometerUnit() { SetNamedText("StartOdometer", "(in " + distanceText_ + ")"); }

void DV_TripList::ShowSortSettings() {
    const SortSettings& s = Sorting();
    for (int d = 0; d < 3; ++d) {
        const std::string n = std::to_string(d + 1);
        SetNamedNumber("Sort" + n, s.columns[d], 0, 0, &sortColumns_);
        SetNamedText("Order" + n, "");
        if (s.columns[d] != 0)
            SetNamedNumber("Order" + n, s.orders[d], 0, 0, &sortOrders_);
    }
}

bool DV_TripList::Fill(const Filter* filter) {
    entries_.clear();
    filled_ = true;
    filter_ = filter ? std::optional<Filter>(*filter) : std::nullopt;
    std::string where;
    if (filter) {
        const Filter& f = *filter;
        AddStartDateRange(where, f);
        if (!f[2].empty())
            DB_Query::AddCondition(where, "UnitID", f[2]);
        if (!f[3].empty())
            DB_Query::AddCondition(where, "Driver", f[3]);
    }
    DB_Query q("Trips", "*", where.empty() ? nullptr : where.c_str());
    if (!q.RunSelect())
        return false;
    for (const char* column : kTripColumns)
        if (q.GetFieldIndex(column) < 0) {
            q.CloseTable();
            return false;
        }
    {
        WaitCursor wait;
        while (q.FetchNext()) {
            Entry e;
            q.GetString("Number", e.Number);
            q.GetString("StartDate", e.StartDate);
            // The database's text reads the time on the 12-hour clock: 1 pm would sort before 8 am.
            e.StartKey = platform::sql::NormalizeDateTime(e.StartDate).value_or(e.StartDate);
            q.GetString("UnitID", e.UnitID);
            if (!q.IsNull("FleetID"))
                q.GetString("FleetID", e.FleetID);
            q.GetString("Driver", e.Driver);
            q.GetString("Trailer", e.Trailer);
            q.GetString("Origin", e.Origin);
            double odometer = 0;
            q.GetDouble("StartOdometer", odometer);
            e.StartOdometer = ConvertDistance(odometer, 'M', distanceText_);
            q.GetString("Destination", e.Destination);
            entries_.push_back(std::move(e));
        }
        // A fetch that failed is no end of the trips: a list missing some of them is not shown as the whole.
        const bool readAll = DBSqlCode() >= 0;
        q.CloseTable();
        if (!readAll) {
            entries_.clear();
            return false;
        }
    }
    ShrinkRows();
    GrowRows(static_cast<int>(entries_.size()));
    sorted_ = false;
    Sort();
    return true;
}

bool DV_TripList::FillAgain() {
    if (!filled_)
        return false;
    const std::optional<Filter> filter = filter_;
    std::string chosen;
    GetSelectedTrip(chosen);
    int chosenRow = 0, chosenCol = 0;
    if (GetBook())
        GetBook()->GetActiveCell(chosenRow, chosenCol);
    if (Fill(filter ? &*filter : nullptr)) {
        // The trip the clerk had chosen stays chosen where it is still listed.
        for (size_t i = 0; !chosen.empty() && i < entries_.size(); ++i)
            if (entries_[i].Number == chosen) {
                const int row = headerRow_ + 1 + static_cast<int>(i);
                GetBook()->SetSelection(row, chosenCol, row, chosenCol);
                GetBook()->SetActiveCell(row, chosenCol);
                break;
            }
        return true;
    }
    // No row may still offer a trip of the list read before.
    ShrinkRows();
    ShowEntries();
    return false;
}

bool DV_TripList::HasStartDateRange(const Filter& filter) {
    const std::string last(textscan::Trimmed(filter[1]));
    return !textscan::Trimmed(filter[0]).empty() && !last.empty() && last != kEndOfDay;
}

namespace {

// A date of the options' picture (month, day, year parted by / - : or .) with slashes; any text after it (the
// last date's "11:59 pm") is kept. Other texts are left as they are.
std::string SlashedListDate(const std::string& text) {
    const size_t blank = text.find(' ');
    if (!IsListDate(text.substr(0, blank)))
        return text;
    std::string slashed = text;
    slashed[2] = slashed[5] = '/';
    return slashed;
}

// The end of the whole day of a last start date that ends the day ("mm/dd/yyyy 11:59 pm"), or nothing for any
// other text.
std::optional<platform::sql::WholeDayEnd> EndOfListDate(const std::string& last) {
    const size_t blank = last.find(' ');
    if (blank == std::string::npos || last.substr(blank + 1) != DV_TripList::kEndOfDay ||
        !IsListDate(last.substr(0, blank)))
        return std::nullopt;
    const auto day = platform::sql::NormalizeDateTime(last.substr(0, blank));
    if (!day || day->size() != 10)
        return std::nullopt;
    return platform::sql::EndOfWholeDay(*day);
}

} // namespace

void DV_TripList::AddStartDateRange(std::string& where, const Filter& filter) {
    if (!HasStartDateRange(filter))
        return;
    const std::string first = SlashedListDate(std::string(textscan::Trimmed(filter[0])));
    const std::string last = SlashedListDate(std::string(textscan::Trimmed(filter[1])));
    // The last start date names a whole day: a trip that starts in its last minute, seconds after 11:59 pm, is
    // of that day too (as the reports read their last day).
    const auto low = platform::sql::NormalizeDateTime(first);
    const auto end = EndOfListDate(last);
    if (low && end) {
        if (!where.empty())
            where += " and ";
        where += "(StartDate >= " + DBQuote(*low) + " AND StartDate " + end->comparison + " " + DBQuote(end->bound) +
                 ")";
        return;
    }
    DB_Query::AddBetween(where, "StartDate", first, last);
}

void DV_TripList::ShrinkRows() {
    Book* book = GetBook();
    if (!book || !headerRow_ || rowCount_ <= minRows_)
        return;
    const bool protectedSheet = book->GetEnableProtection();
    book->SetEnableProtection(false);
    book->DeleteRange(headerRow_ + minRows_ + 1, -1, headerRow_ + rowCount_, -1, platform::ss::kShiftRows);
    book->SetEnableProtection(protectedSheet);
    rowCount_ = minRows_;
    book->SetMaxRow(headerRow_ + rowCount_);
}

int DV_TripList::GrowRows(int n) {
    Book* book = GetBook();
    if (!book || !headerRow_ || n <= rowCount_)
        return rowCount_;
    const int prototype = headerRow_ + minRows_;
    platform::ss::Workbook::UpdateScope batch(book->GetWorkbook());
    CopyPrototypeRow(prototype, headerRow_ + rowCount_ + 1, headerRow_ + n);
    for (int col : columns_)
        if (col)
            book->ClearRange(headerRow_ + rowCount_ + 1, col, headerRow_ + n, col, 1);
    rowCount_ = n;
    return rowCount_;
}

bool DV_TripList::Before(const Entry& a, const Entry& b) const {
    const SortSettings& s = Sorting();
    for (int d = 0; d < 3; ++d) {
        int result = 0;
        switch (s.columns[d]) {
        case 0: return false;
        case 1: result = CompareNumericText(a.Number, b.Number); break;
        case 2: result = Compare(a.StartKey, b.StartKey); break;
        case 3: result = Compare(a.UnitID, b.UnitID); break;
        case 4: result = Compare(a.FleetID, b.FleetID); break;
        case 5: result = Compare(a.Driver, b.Driver); break;
        case 6: result = Compare(a.Trailer, b.Trailer); break;
        case 7: result = Compare(a.Origin, b.Origin); break;
        case 8: result = a.StartOdometer < b.StartOdometer ? -1 : b.StartOdometer < a.StartOdometer ? 1 : 0; break;
        case 9: result = Compare(a.Destination, b.Destination); break;
        default: break;
        }
        // Ascending (-1) keeps the comparison, descending (1) turns it round.
        result *= static_cast<int>(-s.orders[d]);
        if (result != 0)
            return result < 0;
    }
    return false;
}

void DV_TripList::Sort() {
    if (sorted_)
        return;
    if (!entries_.empty()) {
        WaitCursor wait;
        // Trips alike in every sort column come by trip ID, as a new list shows them, not in the order the
        // database happened to read them (which differs between the engines and after a trip is changed).
        std::stable_sort(entries_.begin(), entries_.end(), [this](const Entry& a, const Entry& b) {
            if (Before(a, b))
                return true;
            if (Before(b, a))
                return false;
            const int byId = CompareNumericText(a.Number, b.Number);
            return byId != 0 ? byId < 0 : a.Number < b.Number;
        });
    }
    ShowEntries();
    sorted_ = true;
}

void DV_TripList::ShowEntries() {
    Book* book = GetBook();
    if (!book || !headerRow_)
        return;
    platform::ss::Workbook::UpdateScope batch(book->GetWorkbook());
    const int last = std::max(book->GetMaxRow(), headerRow_ + 1);
    for (int col : columns_)
        if (col)
            book->ClearRange(headerRow_ + 1, col, last, col, 1);
    int row = headerRow_;
    for (const Entry& e : entries_) {
        ++row;
        auto text = [&](int c, const std::string& value) {
            if (columns_[c])
                book->SetTextRC(row, columns_[c], value);
        };
        text(0, e.Number);
        if (columns_[1])
            book->SetNumberRC(row, columns_[1], ParseDate(e.StartDate));
        text(2, e.UnitID);
        text(3, e.FleetID);
        text(4, e.Driver);
        text(5, e.Trailer);
        text(6, e.Origin);
        if (columns_[7])
            book->SetNumberRC(row, columns_[7], e.StartOdometer);
        text(8, e.Destination);
    }
    if (columns_[1]) {
        book->SetSelection(headerRow_ + 1, columns_[1], headerRow_ + 1, columns_[1]);
        book->SetActiveCell(headerRow_ + 1, columns_[1]);
    }
}

void DV_TripList::GetSelectedTrip(std::string& number) const {
    if (!GetBook())
        return;
    int row = 0, col = 0;
    GetBook()->GetActiveCell(row, col);
    const int k = row - headerRow_;
    if (k >= 1 && k <= static_cast<int>(entries_.size()))
        number = entries_[k - 1].Number;
}

void DV_TripList::CycleSortSetting(int row, int col, int mode) {
    SortSettings& s = Sorting();
    for (int d = 0; d < 3; ++d) {
        const std::string n = std::to_string(d + 1);
        if (row == sortRow_[d] && col == sortCol_[d] && sortRow_[d]) {
            sorted_ = false;
            const DV_ScrollEntry::Entry* next = sortColumns_.FindId(s.columns[d], mode);
            s.columns[d] = next ? next->id : 0;
            SetNamedText("Order" + n, "");
            if (s.columns[d] != 0)
                SetNamedNumber("Order" + n, s.orders[d], 0, 0, &sortOrders_);
            SetNamedNumber("Sort" + n, s.columns[d], 0, 0, &sortColumns_);
            return;
        }
        if (row == orderRow_[d] && col == orderCol_[d] && orderRow_[d] && s.columns[d] != 0) {
            sorted_ = false;
            const DV_ScrollEntry::Entry* next = sortOrders_.FindId(s.orders[d], mode);
            s.orders[d] = next ? next->id : -1;
            SetNamedNumber("Order" + n, s.orders[d], 0, 0, &sortOrders_);
            return;
        }
    }
}

void DV_TripList::OnClick(int row, int col) {
    DV_BaseSS::OnClick(row, col);
    CycleSortSetting(row, col, DV_ScrollEntry::kNext);
}

void DV_TripList::OnRClick(int row, int col) {
    DV_BaseSS::OnRClick(row, col);
    CycleSortSetting(row, col, DV_ScrollEntry::kPrevious);
}

bool DV_TripList::Print(bool showDialog, QPrinter& printer) {
    if (showDialog && !platform::ChoosePrinter(this, printer))
        return false;
    printer.setDocName(QStringLiteral("TripSht"));
    QPainter painter;
    Book* book = GetBook();
    if (!book || !painter.begin(&printer)) {
        TripSheetPrintError();
        return false;
    }
    // The page is laid out in 1/600 inch from its printable corner.
    const double unit = printer.resolution() / 600.0;
    const QRectF rect(300 * unit, 900 * unit, 4500 * unit, 5400 * unit);
    platform::ss::PaintOptions options;
    options.noColor = GetPrintNoColor(this);
    options.gridLines = false;
    options.showZeroValues = book->View().showZeroValues;
    const int lastCol = std::max(1, book->GetLastCol());
    const int last = std::max(1, book->GetMaxRow());
    for (int first = 1; first <= last; first += kRowsPerPrintBlock) {
        if (first > 1)
            printer.newPage();
        const int blockEnd = std::min(last, first + kRowsPerPrintBlock - 1);
        int width = 0, height = 0;
        book->RangeToTwips(first, 1, blockEnd, lastCol, width, height);
        if (width <= 0 || height <= 0)
            continue;
        platform::ss::PaintOptions o = options;
        o.unitsPerTwip = std::min(rect.width() / width, rect.height() / height);
        platform::ss::SheetPainter(book->GetWorkbook(), book->CurrentSheet())
            .Paint(painter, platform::ss::RangeRef{first, 1, blockEnd, lastCol}, rect.topLeft(), o);
    }
    if (!platform::ss::EndPrintJob(painter, printer)) {
        TripSheetPrintError();
        return false;
    }
    return true;
}
