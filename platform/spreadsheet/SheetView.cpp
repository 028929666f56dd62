#include "platform/spreadsheet/SheetView.h"

#include "platform/spreadsheet/SheetPainter.h"
#include "platform/window/OneLineEntry.h"

#include <QApplication>
#include <QKeyEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>

#include <vector>

namespace platform::ss {

namespace {

// The control a refused entry just took the focus back from (its editor's focus going there ended the edit): the
// click that moved the focus there must not move it there again, which would check the entry a second time. Cleared
// when that click has been seen and whenever an edit ends.
QPointer<QWidget> gFocusTakenBack;

} // namespace

SheetView::SheetView(Book* book, QWidget* parent) : QAbstractScrollArea(parent), book_(book) {
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    UpdateScrollBars();
    WatchBook();
}

SheetView::~SheetView() = default;

void SheetView::WatchBook() {
    if (!book_)
        return;
    book_->SetChangedHook([view = QPointer<SheetView>(this)] {
        if (view)
            view->ScheduleRefresh();
    });
}

void SheetView::ScheduleRefresh() {
    if (refreshPending_)
        return;
    refreshPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            refreshPending_ = false;
            if (book_)
                Refresh();
        },
        Qt::QueuedConnection);
}

void SheetView::SetBook(Book* book) {
    if (editor_) {
        delete editor_;
        editor_ = nullptr;
    }
    book_ = book;
    WatchBook();
    Refresh();
}

double SheetView::Unit() const { return logicalDpiY() / 1440.0; }

int SheetView::HeaderWidth() const {
    const ViewSettings& v = book_->Current().view;
    if (!v.showRowHeading)
        return 0;
    return v.hdrWidthUnits ? static_cast<int>(v.hdrWidthUnits * 140.0 / 256 * Unit()) : 40;
}

int SheetView::HeaderHeight() const {
    const ViewSettings& v = book_->Current().view;
    if (!v.showColHeading)
        return 0;
    return static_cast<int>((v.hdrHeightTwips ? v.hdrHeightTwips : book_->Current().defaultRowHeight) * Unit());
}

// Columns: the fixed ones first, then from the first scrolling column on.
int SheetView::ColX(int col) const {
    const Sheet& s = book_->Current();
    SheetPainter painter(book_->GetWorkbook(), book_->CurrentSheet());
    double x = HeaderWidth();
    // The walk ends past the window's right edge, or after more columns than a window shows: every column after
    // that is out of sight, however many columns a file freezes, however narrow they are or however far the
    // column lies.
    const double beyond = viewport()->width() + 1;
    int walked = 0;
    int fixedEnd = s.view.fixedCols ? s.view.fixedColsFirst + s.view.fixedCols - 1 : 0;
    int first = std::max(s.leftCol, fixedEnd + 1);
    for (int c = s.view.fixedColsFirst; fixedEnd && c <= fixedEnd; ++c) {
        if (c == col)
            return static_cast<int>(x);
        x += painter.ColTwips(c) * Unit();
        if (x > beyond || ++walked > kMostLinesShown)
            return (col > c && col <= fixedEnd) || col >= first ? static_cast<int>(beyond) : -100000;
    }
    if (col < first)
        return -100000;
    for (int c = first; c < col; ++c) {
        x += painter.ColTwips(c) * Unit();
        if (x > beyond || ++walked > kMostLinesShown)
            return static_cast<int>(beyond);
    }
    return static_cast<int>(x);
}

int SheetView::RowY(int row) const {
    const Sheet& s = book_->Current();
    double y = HeaderHeight();
    // As for columns: the walk ends past the window's bottom edge or after more rows than a window shows.
    const double beyond = viewport()->height() + 1;
    int walked = 0;
    int fixedEnd = s.view.fixedRows ? s.view.fixedRowsFirst + s.view.fixedRows - 1 : 0;
    int first = std::max({s.topRow, s.minRow, fixedEnd + 1});
    for (int r = s.view.fixedRowsFirst; fixedEnd && r <= fixedEnd; ++r) {
        if (r == row)
            return static_cast<int>(y);
        y += s.RowHeight(r) * Unit();
        if (y > beyond || ++walked > kMostLinesShown)
            return (row > r && row <= fixedEnd) || row >= first ? static_cast<int>(beyond) : -100000;
    }
    if (row < first)
        return -100000;
    for (int r = first; r < row; ++r) {
        y += s.RowHeight(r) * Unit();
        if (y > beyond || ++walked > kMostLinesShown)
            return static_cast<int>(beyond);
    }
    return static_cast<int>(y);
}

QRect SheetView::CellRect(int row, int col) const {
    const Sheet& s = book_->Current();
    SheetPainter painter(book_->GetWorkbook(), book_->CurrentSheet());
    int x = ColX(col), y = RowY(row);
    return QRect(x, y, static_cast<int>(painter.ColTwips(col) * Unit()), static_cast<int>(s.RowHeight(row) * Unit()));
}

CellRef SheetView::CellAt(QPoint point) const {
    const Sheet& s = book_->Current();
    if (point.x() < HeaderWidth() || point.y() < HeaderHeight())
        return {0, 0};
    CellRef found{0, 0};
    int lastVisibleRow = std::min(s.maxRow, std::max(s.topRow, 1) + 200);
    int lastVisibleCol = std::min(s.maxCol, std::max(s.leftCol, 1) + 60);
    for (int r = 1; r <= lastVisibleRow && !found.row; ++r) {
        int y = RowY(r);
        if (y > -100000 && point.y() >= y && point.y() < y + static_cast<int>(s.RowHeight(r) * Unit()))
            found.row = r;
    }
    for (int c = 1; c <= lastVisibleCol && !found.col; ++c) {
        QRect rect = CellRect(1, c);
        if (rect.left() > -100000 && point.x() >= rect.left() && point.x() < rect.right() + 1)
            found.col = c;
    }
    if (!found.row || !found.col)
        return {0, 0};
    return found;
}

void SheetView::Refresh() {
    UpdateScrollBars();
    viewport()->update();
}

void SheetView::UpdateScrollBars() {
    const Sheet& s = book_->Current();
    verticalScrollBar()->setRange(s.minRow, std::max(s.minRow, s.maxRow));
    verticalScrollBar()->setValue(std::max(s.topRow, s.minRow));
    horizontalScrollBar()->setRange(1, std::max(1, s.maxCol));
    horizontalScrollBar()->setValue(s.leftCol);
}

void SheetView::scrollContentsBy(int, int) {
    Sheet& s = book_->Current();
    s.topRow = verticalScrollBar()->value();
    s.leftCol = horizontalScrollBar()->value();
    if (editor_)
        editor_->setGeometry(CellRect(editCell_.row, editCell_.col));
    viewport()->update();
}

void SheetView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void SheetView::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    const Sheet& s = book_->Current();
    p.fillRect(viewport()->rect(), QColor(s.view.backColor & 0xFF, (s.view.backColor >> 8) & 0xFF,
                                          (s.view.backColor >> 16) & 0xFF));
    SheetPainter painter(book_->GetWorkbook(), book_->CurrentSheet());
    PaintOptions options;
    options.unitsPerTwip = Unit();
    options.gridLines = s.view.showGridLines;
    options.showZeroValues = s.view.showZeroValues;
    // Visible rows and columns: the frozen block and the scrolling block after it.
    int w = viewport()->width(), h = viewport()->height();
    int fixedRowEnd = s.view.fixedRows ? s.view.fixedRowsFirst + s.view.fixedRows - 1 : 0;
    int fixedColEnd = s.view.fixedCols ? s.view.fixedColsFirst + s.view.fixedCols - 1 : 0;
    int firstRow = std::max({s.topRow, s.minRow, fixedRowEnd + 1});
    int firstCol = std::max(s.leftCol, fixedColEnd + 1);
    int lastRow = firstRow, lastCol = firstCol;
    while (lastRow < s.maxRow && lastRow - firstRow < kMostLinesShown && RowY(lastRow + 1) < h)
        ++lastRow;
    while (lastCol < s.maxCol && lastCol - firstCol < kMostLinesShown && ColX(lastCol + 1) < w)
        ++lastCol;
    // The frozen rows and columns shown: those that begin inside the window.
    int fixedRowLast = s.view.fixedRowsFirst, fixedColLast = s.view.fixedColsFirst;
    while (fixedRowLast < fixedRowEnd && fixedRowLast - s.view.fixedRowsFirst < kMostLinesShown &&
           RowY(fixedRowLast + 1) < h)
        ++fixedRowLast;
    while (fixedColLast < fixedColEnd && fixedColLast - s.view.fixedColsFirst < kMostLinesShown &&
           ColX(fixedColLast + 1) < w)
        ++fixedColLast;
    auto paintBlock = [&](int r1, int r2, int c1, int c2) {
        if (r1 > r2 || c1 > c2 || r1 < 1 || c1 < 1)
            return;
        painter.Paint(p, RangeRef{r1, c1, r2, c2}, QPointF(ColX(c1), RowY(r1)), options);
    };
    paintBlock(firstRow, lastRow, firstCol, lastCol);
    if (fixedRowEnd)
        paintBlock(s.view.fixedRowsFirst, fixedRowLast, firstCol, lastCol);
    if (fixedColEnd)
        paintBlock(firstRow, lastRow, s.view.fixedColsFirst, fixedColLast);
    if (fixedRowEnd && fixedColEnd)
        paintBlock(s.view.fixedRowsFirst, fixedRowLast, s.view.fixedColsFirst, fixedColLast);

    // Selection and active cell.
    if (s.view.showSelections) {
        for (const RangeRef& r : s.selection) {
            QRect a = CellRect(r.r1, r.c1), b = CellRect(std::min(r.r2, lastRow), std::min(r.c2, lastCol));
            p.fillRect(QRect(a.topLeft(), b.bottomRight()), QColor(0, 0, 128, 40));
        }
        if (s.view.doSetCursor) {
            p.setPen(QPen(Qt::black, 2));
            p.drawRect(CellRect(s.active.row, s.active.col).adjusted(0, 0, -1, -1));
        }
    }
    // Headings.
    p.setPen(Qt::black);
    QFont font("Arial");
    font.setPixelSize(std::max(8, static_cast<int>(200 * Unit())));
    p.setFont(font);
    // The headings of the columns and rows shown: the frozen ones, then the scrolling ones.
    auto shown = [](int fixedFirst, int fixedLast, int fixedEnd, int first, int last) {
        std::vector<int> lines;
        for (int i = std::max(1, fixedFirst); fixedEnd && i <= fixedLast; ++i)
            lines.push_back(i);
        for (int i = std::max(1, first); i <= last; ++i)
            lines.push_back(i);
        return lines;
    };
    if (int hh = HeaderHeight()) {
        for (int c : shown(s.view.fixedColsFirst, fixedColLast, fixedColEnd, firstCol, lastCol)) {
            QRect rect = CellRect(1, c);
            if (rect.left() < -1000)
                continue;
            rect = QRect(rect.left(), 0, rect.width(), hh);
            p.fillRect(rect, QColor(224, 224, 224));
            p.drawRect(rect.adjusted(0, 0, -1, -1));
            auto it = s.view.colHeadingTexts.find(c);
            QString text = it != s.view.colHeadingTexts.end() ? QString::fromStdString(it->second)
                                                             : QString::fromStdString(ColumnName(c));
            p.drawText(rect, Qt::AlignCenter, text);
        }
    }
    if (int hw = HeaderWidth()) {
        for (int r : shown(s.view.fixedRowsFirst, fixedRowLast, fixedRowEnd, firstRow, lastRow)) {
            QRect rect = CellRect(r, 1);
            if (rect.top() < -1000)
                continue;
            rect = QRect(0, rect.top(), hw, rect.height());
            p.fillRect(rect, QColor(224, 224, 224));
            p.drawRect(rect.adjusted(0, 0, -1, -1));
            auto it = s.view.rowHeadingTexts.find(r);
            p.drawText(rect, Qt::AlignCenter,
                       it != s.view.rowHeadingTexts.end() ? QString::fromStdString(it->second) : QString::number(r));
        }
    }
}

void SheetView::Notify(int event, int row, int col) {
    SheetNotification n;
    n.event = event;
    n.row = row;
    n.col = col;
    book_->Fire(n);
}

bool SheetView::FocusTakenBack() {
    if (!gFocusTakenBack || (gFocusTakenBack != this && !isAncestorOf(gFocusTakenBack)))
        return false;
    gFocusTakenBack = nullptr;
    return true;
}

void SheetView::mousePressEvent(QMouseEvent* event) {
    // The click gives this view the focus (the toolkit may have done so already); another view's entry refused on
    // losing it takes it back and keeps the user in its cell: the click does nothing here.
    if (FocusTakenBack())
        return;
    setFocus();
    if (FocusTakenBack())
        return;
    CellRef cell = CellAt(event->position().toPoint());
    if (!cell.row)
        return;
    if (editor_ && !CommitEdit())
        return; // a refused entry keeps the user in its cell
    book_->SetActiveCell(cell.row, cell.col);
    book_->SetSelection(cell.row, cell.col, cell.row, cell.col);
    anchor_ = event->button() == Qt::LeftButton ? cell : CellRef{0, 0};
    viewport()->update();
    Notify(event->button() == Qt::RightButton ? kEventRClick : kEventClick, cell.row, cell.col);
}

void SheetView::mouseMoveEvent(QMouseEvent* event) {
    if (!anchor_.row || !(event->buttons() & Qt::LeftButton) || editor_)
        return;
    CellRef cell = CellAt(event->position().toPoint());
    if (!cell.row)
        return;
    // Dragging selects the block from the pressed cell; the pressed cell stays the active one.
    book_->SetSelection(anchor_.row, anchor_.col, cell.row, cell.col);
    book_->SetActiveCell(anchor_.row, anchor_.col);
    viewport()->update();
}

void SheetView::mouseReleaseEvent(QMouseEvent* event) {
    anchor_ = {0, 0};
    event->accept();
}

void SheetView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (FocusTakenBack())
        return;
    CellRef cell = CellAt(event->position().toPoint());
    if (!cell.row)
        return;
    if (event->button() == Qt::RightButton) {
        Notify(kEventRDblClick, cell.row, cell.col);
        return;
    }
    Notify(kEventDblClick, cell.row, cell.col);
    if (book_->Current().view.allowInCellEditing)
        StartEdit();
}

bool SheetView::StartEdit(const QString* initial) {
    if (editor_)
        return true;
    const Sheet& s = book_->Current();
    CellRef cell = s.active;
    const CellFormat& f = book_->GetWorkbook().GetFormat(book_->CurrentSheet(), cell.row, cell.col);
    if (s.protection && f.locked) {
        QApplication::beep();
        return false;
    }
    SheetNotification n;
    n.event = kEventStartEdit;
    n.row = cell.row;
    n.col = cell.col;
    if (book_->Fire(n))
        return false;
    editCell_ = cell;
    editor_ = new QLineEdit(viewport());
    editor_->setObjectName("cellEditor");
    editor_->setFrame(false);
    platform::TakeOneLine(*editor_);
    editor_->installEventFilter(this);
    editor_->setText(initial ? *initial
                             : QString::fromStdString(book_->GetWorkbook().GetEditText(book_->CurrentSheet(),
                                                                                         cell.row, cell.col)));
    editor_->setGeometry(CellRect(cell.row, cell.col));
    // The typing shows in the desktop's font; where that font is taller than the cell's row (a desktop font made
    // larger for tired eyes), in the cell's own font as the cell is drawn, which its row was made for, so that the
    // typing is not cut.
    if (QFontMetrics(editor_->font()).height() > editor_->height()) {
        QFont font(QString::fromStdString(f.font.name));
        font.setPixelSize(std::max(1, static_cast<int>(f.font.sizeTwips * Unit() + 0.5)));
        font.setBold(f.font.bold);
        font.setItalic(f.font.italic);
        editor_->setFont(font);
    }
    editor_->show();
    editor_->setFocus();
    return true;
}

bool SheetView::CommitEdit() {
    if (!editor_)
        return true;
    SheetNotification n;
    n.event = kEventEndEdit;
    n.row = editCell_.row;
    n.col = editCell_.col;
    n.text = editor_->text().toStdString();
    committing_ = true;
    const bool refused = book_->Fire(n);
    committing_ = false;
    if (refused) {
        editor_->setFocus(); // refused: stay in the cell
        return false;
    }
    QLineEdit* editor = editor_;
    editor_ = nullptr;
    gFocusTakenBack = nullptr;
    const bool hadFocus = editor->hasFocus(); // not when the focus going elsewhere ended the edit
    editor->removeEventFilter(this);
    editor->hide();
    editor->deleteLater();
    if (book_->SetTextRC(editCell_.row, editCell_.col, n.text) != kSSOk)
        QApplication::beep(); // a malformed formula: the cell keeps what it had
    if (hadFocus)
        setFocus();
    viewport()->update();
    return true;
}

void SheetView::CancelEdit() {
    if (!editor_)
        return;
    QLineEdit* editor = editor_;
    editor_ = nullptr;
    gFocusTakenBack = nullptr;
    editor->removeEventFilter(this);
    editor->hide();
    editor->deleteLater();
    setFocus();
    Notify(kEventCancelEdit, editCell_.row, editCell_.col);
    viewport()->update();
}

bool SheetView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (CommitEdit() && book_->Current().view.enterMovesDown)
                MoveActive(1, 0);
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            CancelEdit();
            return true;
        }
        // Tab, Shift+Tab and Up and Down end the edit as Enter does and move on; Left and Right move in the text.
        static constexpr struct {
            int key, rows, cols;
        } kMoves[] = {{Qt::Key_Tab, 0, 1}, {Qt::Key_Backtab, 0, -1}, {Qt::Key_Up, -1, 0}, {Qt::Key_Down, 1, 0}};
        for (const auto& move : kMoves) {
            if (key->key() == move.key) {
                if (CommitEdit())
                    MoveActive(move.rows, move.cols);
                return true;
            }
        }
    }
    if (watched == editor_ && event->type() == QEvent::FocusOut && !committing_) {
        // The focus went elsewhere (a click into another pane or window): the entry ends as with Enter, and a
        // refused one takes the focus back. A box or a menu coming up, or the window losing the activation, keeps
        // the edit open; a click into this view ends it there.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        QWidget* now = QApplication::focusWidget();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && now && now != this &&
            !isAncestorOf(now) && !CommitEdit())
            gFocusTakenBack = now;
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void SheetView::MoveActive(int dRow, int dCol) {
    Sheet& s = book_->Current();
    int row = std::clamp(s.active.row + dRow, s.minRow, s.maxRow);
    int col = std::clamp(s.active.col + dCol, 1, s.maxCol);
    book_->SetSelection(row, col, row, col);
    book_->ShowActiveCell();
    UpdateScrollBars();
    viewport()->update();
}

void SheetView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Tab:
        // A key the editor passed on moves from the cell only once its entry is ended (and accepted).
        if (editor_ && !CommitEdit())
            return;
        break;
    default: break;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter on a cell that is being edited ends the edit (also when sent to the view itself).
        if (editor_) {
            if (CommitEdit() && book_->Current().view.enterMovesDown)
                MoveActive(1, 0);
        } else if (book_->Current().view.enterMovesDown) {
            MoveActive(1, 0);
        }
        return;
    case Qt::Key_Escape: CancelEdit(); return;
    case Qt::Key_Up: MoveActive(-1, 0); return;
    case Qt::Key_Down: MoveActive(1, 0); return;
    case Qt::Key_Left: MoveActive(0, -1); return;
    case Qt::Key_Right:
    case Qt::Key_Tab: MoveActive(0, 1); return;
    case Qt::Key_F2: StartEdit(); return;
    case Qt::Key_Delete: {
        const Sheet& s = book_->Current();
        const CellFormat& f = book_->GetWorkbook().GetFormat(book_->CurrentSheet(), s.active.row, s.active.col);
        if (!s.view.allowDelete || (s.protection && f.locked)) {
            QApplication::beep();
            return;
        }
        book_->ClearRange(s.active.row, s.active.col, s.active.row, s.active.col, 1);
        viewport()->update();
        return;
    }
    default: break;
    }
    QString text = event->text();
    if (!text.isEmpty() && text[0].isPrint() && book_->Current().view.allowInCellEditing) {
        if (StartEdit(&text))
            return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

} // namespace platform::ss
