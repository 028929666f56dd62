// The widget that shows the current sheet of a sheet handle and lets the user select and edit cells. Clicks,
// double clicks, right clicks and edits become the handle's notifications (start edit with cancel, end edit with
// cancel that keeps the cell in edit mode, cancel edit); writes recalculate, which notifies start and end.
#pragma once

#include "platform/spreadsheet/Book.h"

#include <QAbstractScrollArea>

class QLineEdit;

namespace platform::ss {

class SheetView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // The view borrows the book; it must outlive the view or be replaced with SetBook.
    explicit SheetView(Book* book, QWidget* parent = nullptr);
    ~SheetView() override;

    Book* GetBook() const { return book_; }
    void SetBook(Book* book);

    // Starts editing the active cell (after the start-edit notification, which may refuse); `initial` replaces
    // the cell's text when given. False when refused or the cell is locked on a protected sheet.
    bool StartEdit(const QString* initial = nullptr);
    // Ends the edit as Enter does: the end-edit notification may refuse, and the editor stays open.
    bool CommitEdit();
    // Drops the edit as Escape does, with the cancel-edit notification.
    void CancelEdit();
    bool IsEditing() const { return editor_ != nullptr; }
    QLineEdit* Editor() const { return editor_; }

    // Geometry of a cell in viewport pixels; the cell under a viewport point (0, 0 outside the cells).
    QRect CellRect(int row, int col) const;
    CellRef CellAt(QPoint point) const;

    // Redraws after changes made through the book. The view also redraws by itself, once, after the book tells
    // it of changes (the program's writes show at once, not at the user's next click).
    void Refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The most rows (or columns) a paint or a position walks past the first shown: far more than a window holds
    // at any height a row can be seen at, so that a sheet freezing or squeezing a million rows paints as quickly.
    static constexpr int kMostLinesShown = 1000;

    double Unit() const;
    int HeaderWidth() const;
    int HeaderHeight() const;
    int ColX(int col) const;
    int RowY(int row) const;
    void MoveActive(int dRow, int dCol);
    void UpdateScrollBars();
    void Notify(int event, int row, int col);
    // A click that another view's entry, refused when the click took the focus from it, keeps from this view
    // (that view's editor took the focus back); answers once per click.
    bool FocusTakenBack();
    void WatchBook();
    void ScheduleRefresh();

    Book* book_;
    bool refreshPending_ = false;
    QLineEdit* editor_ = nullptr;
    bool committing_ = false; // the end-edit notification runs: focus moves it makes end nothing
    CellRef editCell_;
    CellRef anchor_; // where a drag selection started
};

} // namespace platform::ss
