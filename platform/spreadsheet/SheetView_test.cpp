// The sheet view turns the user's clicks and edits into notifications: a refused start keeps the cell closed, a
// refused end keeps the editor open with the typed text, Escape cancels; protected locked cells cannot be edited.
#include "platform/spreadsheet/SheetView.h"

#include "platform/spreadsheet/QtTestEnvironment.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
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

TEST(SheetView, DraggingSelectsABlock) {
    Book book;
    SheetView view(&book);
    view.resize(600, 400);
    QPoint from = view.CellRect(2, 2).center(), to = view.CellRect(4, 3).center();
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(view.viewport()->mapToGlobal(to)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view.viewport(), &move);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, to);
    EXPECT_EQ(book.GetSelection(), "B2:C4");
    EXPECT_EQ(book.Active(), (CellRef{2, 2}));
}

// Typing a value and leaving the cell by any key ends the edit in the cell it was typed into, then moves: the value
// never lands in the cell the key moves to, nor stays unended.
TEST(SheetView, EveryKeyThatLeavesACellEndsItsEditThere) {
    const struct {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        CellRef after;
    } keys[] = {{"Enter", Qt::Key_Return, Qt::NoModifier, {4, 3}}, {"Tab", Qt::Key_Tab, Qt::NoModifier, {3, 4}},
                {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, {3, 2}}, {"Up", Qt::Key_Up, Qt::NoModifier, {2, 3}},
                {"Down", Qt::Key_Down, Qt::NoModifier, {4, 3}}};
    for (const auto& key : keys) {
        Book book;
        QWidget window;
        auto* view = new SheetView(&book, &window);
        view->resize(600, 400);
        Recorder rec;
        rec.Attach(book);
        window.show();
        QApplication::setActiveWindow(&window);
        view->setFocus();
        book.SetSelection(3, 3, 3, 3);
        QTest::keyClick(view, '7');
        ASSERT_TRUE(view->IsEditing()) << key.what;
        QTest::keyClicks(QApplication::focusWidget(), "25");
        QTest::keyClick(QApplication::focusWidget(), key.key, key.modifiers);
        EXPECT_FALSE(view->IsEditing()) << key.what;
        EXPECT_EQ(book.GetNumberRC(3, 3), 725) << key.what;
        ASSERT_GE(rec.seen.size(), 2u) << key.what; // the start, then the end
        EXPECT_EQ(rec.seen[1].event, kEventEndEdit) << key.what;
        EXPECT_EQ(rec.seen[1].row, 3) << key.what;
        EXPECT_EQ(rec.seen[1].col, 3) << key.what;
        EXPECT_EQ(book.Active(), key.after) << key.what;
        EXPECT_EQ(QApplication::focusWidget(), view) << key.what;
    }
}

TEST(SheetView, ARefusedEntryKeepsItsCellWhicheverKeyLeavesIt) {
    for (int key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Tab}) {
        Book book;
        SheetView view(&book);
        Recorder rec;
        rec.Attach(book);
        book.SetSelection(3, 3, 3, 3);
        QString typed = "x";
        ASSERT_TRUE(view.StartEdit(&typed));
        rec.refuseEnd = true;
        PressKey(view.Editor(), key);
        EXPECT_TRUE(view.IsEditing()) << key;
        EXPECT_EQ(book.Active(), (CellRef{3, 3})) << key;
        view.CancelEdit();
    }
    // Left and Right move in the typed text.
    Book book;
    SheetView view(&book);
    book.SetSelection(3, 3, 3, 3);
    QString typed = "ab";
    ASSERT_TRUE(view.StartEdit(&typed));
    QTest::keyClick(view.Editor(), Qt::Key_Left);
    QTest::keyClick(view.Editor(), 'x');
    EXPECT_TRUE(view.IsEditing());
    EXPECT_EQ(view.Editor()->text(), "axb");
    EXPECT_EQ(book.Active(), (CellRef{3, 3}));
}

// A click into another control ends the edit as Enter does; a refused entry takes the focus back. A box coming up
// in front (the window losing the activation) leaves the edit open.
TEST(SheetView, FocusGoingElsewhereEndsTheEdit) {
    Book book;
    QWidget window;
    auto* view = new SheetView(&book, &window);
    auto* other = new QLineEdit(&window);
    other->move(0, 420);
    view->resize(600, 400);
    Recorder rec;
    rec.Attach(book);
    window.show();
    QApplication::setActiveWindow(&window);
    book.SetSelection(2, 2, 2, 2);
    QString typed = "12";
    ASSERT_TRUE(view->StartEdit(&typed));
    ASSERT_EQ(QApplication::focusWidget(), view->Editor());

    rec.refuseEnd = true;
    other->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(view->IsEditing());
    EXPECT_EQ(QApplication::focusWidget(), view->Editor());
    EXPECT_EQ(rec.seen.back().event, kEventEndEdit);

    rec.refuseEnd = false;
    rec.seen.clear();
    QApplication::setActiveWindow(nullptr);
    EXPECT_TRUE(view->IsEditing());
    EXPECT_TRUE(rec.seen.empty());
    QApplication::setActiveWindow(&window);
    ASSERT_EQ(QApplication::focusWidget(), view->Editor());

    other->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(view->IsEditing());
    EXPECT_EQ(book.GetNumberRC(2, 2), 12);
    EXPECT_EQ(QApplication::focusWidget(), other);
    ASSERT_FALSE(rec.seen.empty());
    EXPECT_EQ(rec.seen[0].event, kEventEndEdit);
}

// A click into another sheet while this one's entry is refused: the entry is checked once for the click (one
// refusal, one box), the user stays in its cell, and the other sheet neither moves nor opens an editor of its own.
TEST(SheetView, AClickIntoAnotherSheetChecksARefusedEntryOnce) {
    Book book, otherBook;
    QWidget window;
    auto* view = new SheetView(&book, &window);
    auto* other = new SheetView(&otherBook, &window);
    view->setGeometry(0, 0, 400, 300);
    other->setGeometry(0, 320, 400, 300);
    Recorder rec, otherRec;
    rec.Attach(book);
    otherRec.Attach(otherBook);
    window.resize(400, 640);
    window.show();
    QApplication::setActiveWindow(&window);
    book.SetSelection(2, 2, 2, 2);
    otherBook.SetSelection(1, 1, 1, 1);
    QString typed = "x";
    ASSERT_TRUE(view->StartEdit(&typed));
    rec.refuseEnd = true;
    rec.seen.clear();

    const QPoint cell = other->CellRect(3, 3).center();
    QTest::mouseClick(other->viewport(), Qt::LeftButton, {}, cell);
    EXPECT_EQ(rec.Events(), (std::vector<int>{kEventEndEdit}));
    EXPECT_TRUE(view->IsEditing());
    EXPECT_EQ(QApplication::focusWidget(), view->Editor());
    EXPECT_EQ(otherBook.Active(), (CellRef{1, 1}));
    EXPECT_TRUE(otherRec.seen.empty());

    // A double click: its second press, then the double click itself.
    rec.seen.clear();
    QTest::mouseClick(other->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(other->viewport(), Qt::LeftButton, {}, cell);
    EXPECT_FALSE(other->IsEditing());
    EXPECT_TRUE(view->IsEditing());
    EXPECT_EQ(QApplication::focusWidget(), view->Editor());
    EXPECT_EQ(otherBook.Active(), (CellRef{1, 1}));
    EXPECT_TRUE(otherRec.seen.empty());

    // Once the entry is right, the click goes through: the entry is stored and the other sheet takes the click.
    rec.refuseEnd = false;
    view->Editor()->setText("5");
    QTest::mouseClick(other->viewport(), Qt::LeftButton, {}, cell);
    EXPECT_FALSE(view->IsEditing());
    EXPECT_EQ(book.GetNumberRC(2, 2), 5);
    EXPECT_EQ(QApplication::focusWidget(), other);
    EXPECT_EQ(otherBook.Active(), (CellRef{3, 3}));
}

// A cell copied from a sheet (its text ends in a line break) pasted into the cell editor ends as the cell's value,
// as typed: the entry the sheet checks has no line break. A block of cells is refused whole: the editor keeps what
// it held.
TEST(SheetView, ACopiedCellPastesAsItsValueAndABlockIsRefused) {
    Book book;
    SheetView view(&book);
    Recorder rec;
    rec.Attach(book);
    book.SetSelection(2, 2, 2, 2);
    ASSERT_TRUE(view.StartEdit());
    QGuiApplication::clipboard()->setText("125.5\r\n");
    view.Editor()->paste();
    PressKey(view.Editor(), Qt::Key_Return);
    ASSERT_FALSE(view.IsEditing());
    auto ended = std::find_if(rec.seen.rbegin(), rec.seen.rend(),
                              [](const SheetNotification& n) { return n.event == kEventEndEdit; });
    ASSERT_NE(ended, rec.seen.rend());
    EXPECT_EQ(ended->text, "125.5");
    EXPECT_EQ(book.GetNumberRC(2, 2), 125.5);

    book.SetSelection(3, 2, 3, 2);
    const QString typed = QStringLiteral("7");
    ASSERT_TRUE(view.StartEdit(&typed));
    QGuiApplication::clipboard()->setText("1\t2\r\n3\t4\r\n");
    view.Editor()->paste();
    EXPECT_EQ(view.Editor()->text(), "7");
    PressKey(view.Editor(), Qt::Key_Return);
    EXPECT_EQ(book.GetNumberRC(3, 2), 7);
}

// A workbook file may freeze, or squeeze into the window, far more rows and columns than any window shows: the view
// paints, moves and finds its cells as quickly as for a plain sheet (each of these once took minutes a paint), and
// the frozen cells it shows are where it finds them.
TEST(SheetView, FarMoreFrozenOrSqueezedRowsThanAWindowShowsPaintAtOnce) {
    const std::string head = "dervane-workbook 1\nsheet \"S\"\n";
    const struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"every row frozen", head + "size 30 10\ncell B2 n 1\nview fixedrows 1 1048576\n"},
        {"every column frozen", head + "size 30 10\ncell B2 n 1\nview fixedcols 1 16384\n"},
        {"rows and columns frozen far past the sheet",
         head + "size 30 10\nview fixedrows 1 1000000000 fixedcols 1 1000000000\n"},
        {"the first scrolling cell far past the sheet", head + "size 30 10\ncell B2 n 1\nminimum 1000000000 1000000000\n"},
        {"a million rows of no height", head + "size 1048576 10\ndefaults 2304 0\ncell B2 n 1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Book book;
        std::string error;
        ASSERT_EQ(book.ReadText(c.text, &error), kSSOk) << error;
        book.View().showRowHeading = book.View().showColHeading = true;
        SheetView view(&book);
        view.resize(400, 300);
        view.show();
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(view.grab().toImage().isNull());
        if (book.View().fixedRows || book.View().fixedCols) {
            EXPECT_EQ(view.CellAt(view.CellRect(2, 2).center()), (CellRef{2, 2}));
        }
        PressKey(&view, Qt::Key_Down);
        PressKey(&view, Qt::Key_PageDown);
        EXPECT_FALSE(view.grab().toImage().isNull());
        EXPECT_LT(clock.elapsed(), 10000);
    }
}
