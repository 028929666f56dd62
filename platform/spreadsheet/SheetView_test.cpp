// The sheet view turns the user's clicks and edits into notifications: a refused start keeps the cell closed, a
// refused end keeps the editor open with the typed text, Escape cancels; protected locked cells cannot be edited.
#include "platform/spreadsheet/SheetView.h"

#include "platform/spreadsheet/QtTestEnvironment.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

using namespace platform::ss;

namespace {

struct Recorder {
    std::vector<SheetNotification> seen;
    bool refuseStart = false, refuseEnd = false;
    void Attach(Book& book) {
        book.SetNotify([this](SheetNotification& n) {
            if (n.event == kEventStartEdit)
                n.cancel = refuseStart;
            if (n.event == kEventEndEdit)
                n.cancel = refuseEnd;
            seen.push_back(n);
        });
    }
    std::vector<int> Events() const {
        std::vector<int> e;
        for (const auto& n : seen)
            e.push_back(n.event);
        return e;
    }
};

void PressKey(QWidget* w, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
}

} // namespace

TEST(SheetView, ClicksReportTheirCells) {
    Book book;
    SheetView view(&book);
    view.resize(600, 400);
    Recorder rec;
    rec.Attach(book);
    QRect cell = view.CellRect(3, 2);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseClick(view.viewport(), Qt::RightButton, {}, cell.center());
    ASSERT_EQ(rec.Events(), (std::vector<int>{kEventClick, kEventRClick}));
    EXPECT_EQ(rec.seen[0].row, 3);
    EXPECT_EQ(rec.seen[0].col, 2);
    EXPECT_EQ(book.Active(), (CellRef{3, 2}));
    EXPECT_EQ(view.CellAt(cell.center()), (CellRef{3, 2}));
}

TEST(SheetView, RefusedEndEditKeepsTheEditorAndTheText) {
    Book book;
    book.SetNumberRC(1, 2, 10);
    book.SetFormulaRC(1, 3, "=B1*2");
    SheetView view(&book);
    Recorder rec;
    rec.Attach(book);
    book.SetSelection(1, 2, 1, 2);

    rec.refuseStart = true;
    EXPECT_FALSE(view.StartEdit());
    EXPECT_FALSE(view.IsEditing());
    rec.refuseStart = false;

    ASSERT_TRUE(view.StartEdit());
    EXPECT_EQ(view.Editor()->text(), "10");
    view.Editor()->setText("abc");
    rec.refuseEnd = true;
    PressKey(view.Editor(), Qt::Key_Return);
    EXPECT_TRUE(view.IsEditing()); // still in the cell
    EXPECT_EQ(view.Editor()->text(), "abc");
    EXPECT_EQ(rec.seen.back().text, "abc");
    EXPECT_EQ(book.GetNumberRC(1, 2), 10);

    rec.refuseEnd = false;
    view.Editor()->setText("21");
    rec.seen.clear();
    PressKey(&view, Qt::Key_Return); // Enter sent to the view ends the edit as well
    EXPECT_FALSE(view.IsEditing());
    EXPECT_EQ(rec.Events(), (std::vector<int>{kEventEndEdit, kEventStartRecalc, kEventEndRecalc}));
    EXPECT_EQ(book.GetNumberRC(1, 3), 42);
    EXPECT_EQ(book.Active(), (CellRef{2, 2})); // Enter moves down
}

TEST(SheetView, EscapeCancelsAndProtectionRefuses) {
    Book book;
    book.SetTextRC(1, 1, "keep");
    SheetView view(&book);
    Recorder rec;
    rec.Attach(book);
    QString typed = "x";
    ASSERT_TRUE(view.StartEdit(&typed));
    PressKey(view.Editor(), Qt::Key_Escape);
    EXPECT_FALSE(view.IsEditing());
    EXPECT_EQ(rec.Events(), (std::vector<int>{kEventStartEdit, kEventCancelEdit}));
    EXPECT_EQ(book.GetTextRC(1, 1), "keep");

    book.SetEnableProtection(true);
    EXPECT_FALSE(view.StartEdit()); // cells are locked unless unlocked
    book.SetSelection(1, 1, 1, 1);
    book.SetProtection(false, false);
    EXPECT_TRUE(view.StartEdit());
    view.CancelEdit();
}

TEST(SheetView, RendersHeadlessIntoAnImage) {
    Book book;
    book.SetTextRC(1, 1, "Fuel");
    book.View().fixedRows = 1;
    book.View().fixedRowsFirst = 1;
    SheetView view(&book);
    view.resize(400, 300);
    QImage image = view.grab().toImage();
    EXPECT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 400);
}
