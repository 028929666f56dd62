// The geometry and state of a property sheet's tab strip, with no window: tab widths, rows of tabs, the row order,
// sideways scrolling with its arrows, hit testing and page stepping. TPropertyTab paints and drives it.
#pragma once

#include <QRect>
#include <array>
#include <optional>
#include <string>
#include <vector>

// Tab style flags of a property sheet (the program's sheets use 12, 1028, 1036 and 1572).
namespace TabStyle {
inline constexpr unsigned CurrentTabPen = 0x0004;  // the current tab's edges in the tab pen
inline constexpr unsigned HideDisabled = 0x0008;   // a disabled page gets no tab
inline constexpr unsigned Stretch = 0x0010;        // rows are stretched to the strip's width
inline constexpr unsigned MultiRow = 0x0020;       // several rows of tabs
inline constexpr unsigned RelayoutOnSize = 0x0200; // a resized sheet lays its strip out again
inline constexpr unsigned ReferenceRight = 0x0400; // the OK/Close button stands right of the strip
} // namespace TabStyle

class TabStripModel {
public:
    static constexpr int kMaxRows = 20;
    static constexpr int kMinTabWidth = 64;
    static constexpr int kArrowGap = 8;

    // The strip's copy of the style: multi-row clears HideDisabled and sets Stretch.
    explicit TabStripModel(unsigned style = 0);

    // Entries, in the order of the pages.
    void AddEntry(std::string caption, bool enabled);
    int Count() const { return static_cast<int>(entries_.size()); }
    const std::string& Caption(int i) const { return entries_[i].caption; }
    bool Enabled(int i) const { return entries_[i].enabled; }
    bool Shown(int i) const;
    int Width(int i) const { return entries_[i].width; }
    unsigned Style() const { return style_; }

    // Metrics: the row height, the scroll arrows' size, the client area.
    void SetRowHeight(int height) { rowHeight_ = height; }
    int RowHeight() const { return rowHeight_; }
    void SetArrowSize(int width, int height);
    // Takes the measured caption widths (plus 7, at least 64) and lays the strip out for the client size.
    void SetCaptionWidths(const std::vector<int>& captionWidths);
    void Resize(int clientWidth, int clientHeight);
    // Lays the rows out again (after widths or arrows changed); nothing while the tab area is under 2 pixels wide.
    void LayoutRows();
    // Updates the arrow states and the right limit; true when an arrow state changed.
    bool UpdateScrollArrows();

    int Current() const { return current_; }
    void SetCurrent(int i) { current_ = i; }
    int FirstVisible() const { return firstVisible_; }
    bool CanScrollLeft() const { return canScrollLeft_; }
    bool CanScrollRight() const { return canScrollRight_; }
    bool ArrowsShown() const { return canScrollLeft_ || canScrollRight_; }
    int RightLimit() const { return rightLimit_; }
    bool MultiRow() const { return (style_ & TabStyle::MultiRow) != 0; }
    int RowCount() const { return rowCount_; }
    // The entries of row r: first and last index.
    std::pair<int, int> Row(int r) const { return rows_[r]; }
    // Which row is drawn at position p (0: the front row, next to the page area).
    int RowAtPosition(int p) const { return rowOrder_[p]; }
    int RowOf(int i) const;

    // Geometry in the strip's client coordinates (rectangles are QRect: right() is the last pixel).
    QRect Band(int position) const;
    std::optional<QRect> TabRect(int i) const;
    QRect LeftArrowRect() const;
    QRect RightArrowRect() const;
    QRect PageRect() const;
    int ClientWidth() const { return clientWidth_; }

    // Brings tab i into view (single row); true when the view scrolled.
    bool ScrollIntoView(int i);
    // Scrolls by one tab (arrow click); true when it moved.
    bool ScrollBy(int step);
    // Makes i current: moves its row to the front (several rows). Returns the row position swapped, or -1.
    int MoveRowToFront(int i);
    // The page a step of +1 or -1 from the current one reaches (shown and enabled, wrapping), or -1.
    int StepTarget(int step) const;

    enum HitKind { HitNothing, HitTab, HitLeftArrow, HitRightArrow };
    struct Hit {
        HitKind kind = HitNothing;
        int index = -1;
    };
    Hit HitTest(QPoint point) const;

    // The first enabled page whose caption has that mnemonic, or -1.
    int MnemonicIndex(char upper) const;

private:
    struct Entry {
        std::string caption;
        bool enabled = true;
        int measured = 0; // caption width plus 7, at least the minimum
        int width = 0;    // after stretching
    };

    int ArrowsLeft() const;
    int LastShown() const;

    std::vector<Entry> entries_;
    unsigned style_;
    int current_ = 0;
    int rowHeight_ = 20;
    int arrowWidth_ = 16;
    int arrowHeight_ = 16;
    int clientWidth_ = 0;
    int clientHeight_ = 0;
    int rowCount_ = 1;
    std::array<std::pair<int, int>, kMaxRows> rows_{};
    std::array<int, kMaxRows> rowOrder_{};
    int firstVisible_ = 0;
    bool canScrollLeft_ = false;
    bool canScrollRight_ = false;
    int rightLimit_ = 0;
};

// The mnemonic of a caption: the character after the first '&' that is not doubled, upper-cased; 0 when none.
char CaptionMnemonic(const std::string& caption);
