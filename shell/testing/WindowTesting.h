// Helpers of the window tests: windows that do not wait, events let through, and cells typed into and read as a
// user does, with stored values read back.
#pragma once

#include "foundation/db/DB_Query.h"
#include "foundation/report/RPT_RptWFtrs.h"
#include "foundation/report/RPT_Style.h"
#include "foundation/report/RPT_Win.h"
#include "foundation/sheet/DV_BaseSS.h"
#include "foundation/sheet/SheetHelpers.h"
#include "foundation/ui/StatusPopup.h"
#include "platform/spreadsheet/Book.h"
#include "platform/spreadsheet/CellRef.h"
#include "platform/spreadsheet/NumberFormat.h"
#include "platform/spreadsheet/SheetView.h"
#include "platform/window/Application.h"
#include "platform/window/Dialog.h"
#include "platform/window/ModalScript.h"
#include "shell/DV_PickTrip.h"
#include "shell/DV_QtAppWindows.h"
#include "shell/DV_StopSheet.h"
#include "shell/DV_TripList.h"
#include "shell/DV_TripSheetBody.h"
#include "shell/DV_TripSheetID.h"
#include "shell/MainWinMDIChild.h"
#include "shell/MainWinMDIClient.h"
#include "testsupport/TestDatabase.h"

#include <QApplication>
#include <QEvent>
#include <QCheckBox>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QLineEdit>

#include <ctime>
#include <string>
#include <vector>
#include <utility>

namespace shelltest {

class QuickWindows : public DV_QtAppWindows {
public:
    QuickWindows() : DV_QtAppWindows("16.3") {}
    void Wait(Clock::duration) override {}
};

inline void Settle() {
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The cell a defined name points at.
inline std::pair<int, int> NamedCell(DV_BaseSS& pane, const char* name) {
    std::string ref;
    pane.GetBook()->GetDefinedName(name, ref);
    ref = ref.substr(ref.rfind('!') == std::string::npos ? 0 : ref.rfind('!') + 1);
    return {CellRefRow(ref), CellRefColumn(ref)};
}

// Types a text into a cell and presses Enter; false when the sheet refused the entry.
inline bool Type(DV_BaseSS& pane, int row, int col, const std::string& text) {
    pane.GetBook()->SetSelection(row, col, row, col);
    pane.GetBook()->SetActiveCell(row, col);
    const QString typed = QString::fromStdString(text);
    if (!pane.View()->StartEdit(&typed))
        return false;
    const bool accepted = pane.View()->CommitEdit();
    if (!accepted)
        pane.View()->CancelEdit();
    return accepted;
}

inline bool TypeNamed(DV_BaseSS& pane, const char* name, const std::string& text) {
    const auto [row, col] = NamedCell(pane, name);
    return Type(pane, row, col, text);
}

inline std::string NamedText(DV_BaseSS& pane, const char* name) {
    std::string text;
    pane.GetNamedText(name, text);
    return text;
}

// The font colour of a cell (0 black, 255 red).
inline platform::ss::Color CellColor(DV_BaseSS& pane, int row, int col) {
    pane.GetBook()->SetSelection(row, col, row, col);
    std::string face;
    int size;
    bool b, i, u, s, o, sh;
    platform::ss::Color color;
    pane.GetBook()->GetFont(face, size, b, i, u, s, color, o, sh);
    return color;
}

inline platform::ss::Color CellColor(DV_BaseSS& pane, const char* name) {
    const auto [row, col] = NamedCell(pane, name);
    return CellColor(pane, row, col);
}

// Types a text into a leg's cell and presses Enter; false when the sheet refused the entry.
inline bool TypeLeg(DV_TripSheetBody& legs, int leg, DV_TripSheetBody::Column column, const std::string& text) {
    return Type(legs, legs.GetHeaderRow() + leg, legs.GetColumn(column), text);
}

inline double LegNumber(DV_TripSheetBody& legs, int leg, DV_TripSheetBody::Column column) {
    return legs.GetBook()->GetNumberRC(legs.GetHeaderRow() + leg, legs.GetColumn(column));
}

inline std::string LegText(DV_TripSheetBody& legs, int leg, DV_TripSheetBody::Column column) {
    return legs.GetBook()->GetTextRC(legs.GetHeaderRow() + leg, legs.GetColumn(column));
}

// The states of a trip sheet's legs in their order, and their distance (toll and non-toll) in the trip's unit.
struct LegSummary {
    std::vector<std::string> states;
    double miles = 0;
};

inline LegSummary Summarize(const DV_TripSheetBody& legs) {
    LegSummary summary;
    for (short n = 1; n <= legs.LargestSequence(); ++n)
        if (const TripLeg* leg = legs.FindLeg(n)) {
            summary.states.push_back(leg->Jurisdiction);
            summary.miles += leg->TollMiles + leg->NonTollMiles;
        }
    return summary;
}

// Types a text into a stop's cell and presses Enter; false when the sheet refused the entry.
inline bool TypeStop(DV_StopSheet& pane, int stop, DV_StopSheet::Column column, const std::string& text) {
    return Type(pane, pane.GetHeaderRow() + stop, pane.GetColumn(column), text);
}

inline std::string StopText(DV_StopSheet& pane, int stop, DV_StopSheet::Column column) {
    return pane.GetBook()->GetTextRC(pane.GetHeaderRow() + stop, pane.GetColumn(column));
}

// The first column of the first row a statement gives: a number (-1 when there is no row) or a text.
inline double Stored(const std::string& sql) {
    DB_Query q;
    q.SetStatement(sql);
    double value = -1;
    if (q.Prepare() && q.Declare() && q.OpenTable() && q.DescribeAlloc() && q.FetchNext())
        q.GetDouble(0, value);
    q.CloseTable();
    return value;
}

inline std::string StoredText(const std::string& sql) {
    DB_Query q;
    q.SetStatement(sql);
    std::string value;
    if (q.Prepare() && q.Declare() && q.OpenTable() && q.DescribeAlloc() && q.FetchNext())
        q.GetString(0, value);
    q.CloseTable();
    return value;
}

// The report of the newest report window of the MDI client, or null when there is none.
inline const RPT_RptWFtrs* NewestReport(MainWinMDIClient& client, std::string* title = nullptr) {
    const auto children = client.Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (RPT_Win* win = (*it)->GetRptWin()) {
            if (title)
                *title = (*it)->windowTitle().toStdString();
            return win->GetReport();
        }
    return nullptr;
}

inline std::string StyleName(const RPT_Style* style) {
    return style ? style->GetName() : std::string();
}

// While `modals` scripts the dialogs, the trip list's options are answered with no dates: every trip.
inline void AnswerTripListOptionsWithEveryTrip(platform::ScriptedModals& modals) {
    modals.OnDialog([](QDialog& dialog) {
        auto& options = dynamic_cast<TLOptDlg&>(dialog);
        options.ControlAs<QLineEdit>(TLOptDlg::kFirstDate)->clear();
        options.ControlAs<QLineEdit>(TLOptDlg::kLastDate)->clear();
        options.Dispatch(platform::IDOK);
    });
}

// The newest window of the client that holds a trip list (null when none does).
inline MainWinMDIChild* TripListChild(MainWinMDIClient& client) {
    MainWinMDIChild* found = nullptr;
    for (MainWinMDIChild* child : client.Children())
        if (child->GetTripList())
            found = child;
    return found;
}

// The trip numbers a trip list holds, and those its rows show, in their order.
inline std::vector<std::string> OfferedTrips(const DV_TripList& list) {
    std::vector<std::string> numbers;
    for (const DV_TripList::Entry& entry : list.Entries())
        numbers.push_back(entry.Number);
    return numbers;
}
inline std::vector<std::string> ShownTrips(DV_TripList& list) {
    std::vector<std::string> numbers;
    for (int row = list.GetHeaderRow() + 1; row <= list.GetBook()->GetMaxRow(); ++row)
        if (const std::string text = list.GetBook()->GetTextRC(row, list.Column(1)); !text.empty())
            numbers.push_back(text);
    return numbers;
}

// A window test on the test's database: the application object made once, the last trip's start date forgotten,
// and the seconds of the "Trip saved" pop-up passing at once.
class SheetWindowTest : public testsupport::DbTest {
protected:
    static void SetUpTestSuite() { platform::Application::Ensure(); }
    void SetUp() override {
        DbTest::SetUp();
        LastTripStartDate().clear();
        StatusPopup::SetClock([] {
            static std::time_t now = 0;
            return now += 2;
        });
    }
    void TearDown() override {
        StatusPopup::SetClock({});
        DbTest::TearDown();
    }
};

// The cells of a sheet's row whose text the view cannot show whole, as it draws them ("H2 Loaded"): a text cut
// at the cell's edges, or wrapped onto more lines than the row is high or with a word wider than the cell. Text
// aligned left is left out where it runs on over an empty neighbour.
inline std::vector<std::string> CutOffCells(DV_BaseSS& pane, int row) {
    using namespace platform::ss;
    std::vector<std::string> cut;
    if (!pane.View())
        return {"the sheet is not shown"};
    const Book& book = *pane.GetBook();
    const Sheet& sheet = book.Current();
    const double unit = pane.View()->logicalDpiY() / 1440.0; // as the view draws: twips to pixels
    for (int col = 1; col <= sheet.maxCol; ++col) {
        const Cell* cell = sheet.Find(row, col);
        if (!cell || cell->value.IsEmpty() || sheet.hiddenCols.count(col))
            continue;
        const CellFormat& format = book.GetWorkbook().Formats().Get(cell->format);
        const QString text = QString::fromStdString(FormatValue(cell->value, format.numberFormat).text);
        if (text.isEmpty())
            continue;
        const bool left = format.hAlign == kHLeft || (format.hAlign == kHGeneral && cell->value.IsText());
        const Cell* next = sheet.Find(row, col + 1);
        if (left && !format.wrap && (!next || next->value.IsEmpty()))
            continue;
        QFont font(QString::fromStdString(format.font.name));
        font.setPixelSize(std::max(1, static_cast<int>(format.font.sizeTwips * unit + 0.5)));
        font.setBold(format.font.bold);
        font.setItalic(format.font.italic);
        const QFontMetricsF metrics(font);
        const QRect rect = pane.View()->CellRect(row, col);
        // The text is laid out inside a small margin and clipped at the cell's edges.
        const double inside = rect.width() - 2 * 30 * unit;
        bool fits = true;
        if (format.wrap) {
            const QRectF wrapped = metrics.boundingRect(QRectF(0, 0, inside, 10000), Qt::TextWordWrap, text);
            fits = wrapped.width() <= rect.width() && wrapped.height() <= rect.height();
        } else {
            fits = metrics.horizontalAdvance(text) <= rect.width();
        }
        if (!fits)
            cut.push_back(ColumnName(col) + std::to_string(row) + " " + text.toStdString());
    }
    return cut;
}

// The labels, push buttons, check boxes and radio buttons of a dialog whose text is wider than the control shows
// ("label1 &Start date between (MM/DD/YYYY):").
inline std::vector<std::string> CutOffTexts(QWidget& dialog) {
    std::vector<std::string> cut;
    auto shown = [](QString text) { return text.replace(QRegularExpression("&(?!&)"), "").replace("&&", "&"); };
    const QList<QWidget*> controls = dialog.findChildren<QWidget*>();
    for (QWidget* control : controls) {
        if (!control->isVisibleTo(&dialog))
            continue;
        const QFontMetrics metrics(control->font());
        QString text;
        bool fits = true;
        if (auto* label = qobject_cast<QLabel*>(control); label && !label->wordWrap() && label->pixmap().isNull()) {
            text = label->text();
            for (const QString& line : shown(text).split('\n'))
                fits = fits && metrics.horizontalAdvance(line) <= label->contentsRect().width();
        } else if (auto* button = qobject_cast<QPushButton*>(control)) {
            text = button->text();
            fits = metrics.horizontalAdvance(shown(text)) + 4 <= button->width();
        } else if (qobject_cast<QCheckBox*>(control) || qobject_cast<QRadioButton*>(control)) {
            text = static_cast<QAbstractButton*>(control)->text();
            fits = control->sizeHint().width() <= control->width();
        }
        if (!fits)
            cut.push_back(control->objectName().toStdString() + " " + text.toStdString());
    }
    return cut;
}

// The shown controls of a dialog that lie over a shown sibling ("label1 over id101"); a group box holds its own
// controls and is left out.
inline std::vector<std::string> CoveredControls(QWidget& dialog) {
    std::vector<std::string> cut;
    const QList<QWidget*> controls = dialog.findChildren<QWidget*>();
    for (QWidget* control : controls) {
        if (!control->isVisibleTo(&dialog) || qobject_cast<QGroupBox*>(control) || control->objectName().isEmpty())
            continue;
        for (QWidget* other : controls) {
            if (other == control || other->parentWidget() != control->parentWidget() || !other->isVisibleTo(&dialog) ||
                qobject_cast<QGroupBox*>(other) || other->objectName().isEmpty() ||
                other->objectName() <= control->objectName())
                continue;
            if (control->geometry().intersects(other->geometry()))
                cut.push_back(control->objectName().toStdString() + " over " + other->objectName().toStdString());
        }
    }
    return cut;
}

} // namespace shelltest
