#include "foundation/ui/TabStripModel.h"

#include <algorithm>
#include <cctype>

TabStripModel::TabStripModel(unsigned style) : style_(style) {
    if (style_ & TabStyle::MultiRow) {
        style_ &= ~TabStyle::HideDisabled;
        style_ |= TabStyle::Stretch;
    }
    for (int p = 0; p < kMaxRows; ++p) {
        rowOrder_[p] = p;
    }
}

void TabStripModel::AddEntry(std::string caption, bool enabled) {
    entries_.push_back(Entry{std::move(caption), enabled, 0});
}

bool TabStripModel::Shown(int i) const {
    return !(style_ & TabStyle::HideDisabled) || entries_[i].enabled;
}

void TabStripModel::SetArrowSize(int width, int height) {
    arrowWidth_ = width;
    arrowHeight_ = height;
}

void TabStripModel::SetCaptionWidths(const std::vector<int>& captionWidths) {
    for (int i = 0; i < Count() && i < static_cast<int>(captionWidths.size()); ++i) {
        entries_[i].measured = std::max(captionWidths[i] + 7, kMinTabWidth);
        entries_[i].width = entries_[i].measured;
    }
}

void TabStripModel::Resize(int clientWidth, int clientHeight) {
    clientWidth_ = clientWidth;
    clientHeight_ = clientHeight;
    if (!MultiRow() && ArrowsShown()) {
        rightLimit_ = ArrowsLeft() - kArrowGap;
    } else {
        rightLimit_ = clientWidth_;
    }
    LayoutRows();
    UpdateScrollArrows();
}

int TabStripModel::RowOf(int i) const {
    for (int r = 0; r < rowCount_; ++r) {
        if (i >= rows_[r].first && i <= rows_[r].second) {
            return r;
        }
    }
    return 0;
}

void TabStripModel::LayoutRows() {
    const int area = rightLimit_;
    if (area < 2 || entries_.empty()) {
        return;
    }
    // Stretching starts from the measured widths at every layout.
    for (Entry& e : entries_) {
        e.width = e.measured;
    }
    if (!MultiRow()) {
        rowCount_ = 1;
        rows_[0] = {0, Count() - 1};
    } else {
        rowCount_ = 0;
        int start = 0;
        while (start < Count() && rowCount_ < kMaxRows) {
            int total = 0;
            int end = start;
            for (int i = start; i < Count(); ++i) {
                if (!Shown(i)) {
                    end = i;
                    continue;
                }
                total += entries_[i].width;
                if (total >= area && i > start) {
                    break; // this tab starts the next row
                }
                end = i;
                if (total >= area) {
                    break; // a tab wider than the area alone forms a row
                }
            }
            rows_[rowCount_++] = {start, end};
            start = end + 1;
        }
        if (start < Count()) {
            rows_[rowCount_ - 1].second = Count() - 1; // no more than the row table holds
        }
        for (int p = 0; p < rowCount_; ++p) {
            if (rowOrder_[p] >= rowCount_) {
                for (int q = 0; q < kMaxRows; ++q) {
                    rowOrder_[q] = q;
                }
                break;
            }
        }
    }
    if ((style_ & TabStyle::Stretch) && (MultiRow() || !ArrowsShown())) {
        for (int r = 0; r < rowCount_; ++r) {
            int free = area;
            int remaining = 0;
            for (int i = rows_[r].first; i <= rows_[r].second; ++i) {
                if (Shown(i)) {
                    free -= entries_[i].width;
                    ++remaining;
                }
            }
            for (int i = rows_[r].first; i <= rows_[r].second && remaining > 0; ++i) {
                if (!Shown(i)) {
                    continue;
                }
                const int add = free / remaining;
                entries_[i].width += add;
                free -= add;
                --remaining;
            }
        }
    }
}

int TabStripModel::ArrowsLeft() const {
    return clientWidth_ - 2 * arrowWidth_ + 1;
}

int TabStripModel::LastShown() const {
    for (int i = Count() - 1; i >= 0; --i) {
        if (Shown(i)) {
            return i;
        }
    }
    return -1;
}

bool TabStripModel::UpdateScrollArrows() {
    if (MultiRow()) {
        rightLimit_ = clientWidth_;
        return false;
    }
    const bool oldLeft = canScrollLeft_;
    const bool oldRight = canScrollRight_;
    canScrollLeft_ = firstVisible_ > 0;
    const int areaRight = canScrollLeft_ ? ArrowsLeft() - kArrowGap : clientWidth_;
    canScrollRight_ = false;
    if (const int last = LastShown(); last >= 0) {
        if (auto rect = TabRect(last)) {
            canScrollRight_ = rect->x() + rect->width() > areaRight;
        }
    }
    rightLimit_ = ArrowsShown() ? ArrowsLeft() - kArrowGap : clientWidth_;
    const bool changed = oldLeft != canScrollLeft_ || oldRight != canScrollRight_;
    if (changed && (style_ & TabStyle::Stretch)) {
        LayoutRows();
    }
    return changed;
}

QRect TabStripModel::Band(int position) const {
    const int top = (rowCount_ - 1 - position) * rowHeight_;
    return QRect(0, top, rightLimit_, rowHeight_);
}

std::optional<QRect> TabStripModel::TabRect(int i) const {
    if (i < 0 || i >= Count() || !Shown(i)) {
        return std::nullopt;
    }
    int x = 0;
    int top = 0;
    if (!MultiRow()) {
        if (i < firstVisible_) {
            return std::nullopt;
        }
        for (int j = firstVisible_; j < i; ++j) {
            if (Shown(j)) {
                x += entries_[j].width;
            }
        }
        top = Band(0).top();
    } else {
        const int row = RowOf(i);
        for (int j = rows_[row].first; j < i; ++j) {
            if (Shown(j)) {
                x += entries_[j].width;
            }
        }
        int position = 0;
        for (int p = 0; p < rowCount_; ++p) {
            if (rowOrder_[p] == row) {
                position = p;
            }
        }
        top = Band(position).top();
    }
    return QRect(x, top, entries_[i].width, rowHeight_);
}

QRect TabStripModel::RightArrowRect() const {
    return QRect(clientWidth_ - arrowWidth_, rowHeight_ - arrowHeight_, arrowWidth_, arrowHeight_);
}

QRect TabStripModel::LeftArrowRect() const {
    return QRect(ArrowsLeft(), rowHeight_ - arrowHeight_, arrowWidth_, arrowHeight_);
}

QRect TabStripModel::PageRect() const {
    const int top = rowCount_ * rowHeight_ + 1;
    return QRect(QPoint(1, top), QPoint(clientWidth_ - 2 - 1, clientHeight_ - 2 - 1));
}

bool TabStripModel::ScrollIntoView(int i) {
    if (MultiRow() || i < 0 || i >= Count()) {
        return false;
    }
    const int before = firstVisible_;
    if (i < firstVisible_) {
        firstVisible_ = i;
    } else {
        while (i > firstVisible_ && Shown(i)) {
            auto rect = TabRect(i);
            if (!rect || rect->x() + rect->width() < rightLimit_) {
                break;
            }
            ++firstVisible_;
        }
    }
    return firstVisible_ != before;
}

bool TabStripModel::ScrollBy(int step) {
    if (Count() == 0) {
        return false;
    }
    int n = std::clamp(firstVisible_ + step, 0, Count() - 1);
    while (n > 0 && n < Count() - 1 && !(Shown(n) && Enabled(n))) {
        n += step;
    }
    if (n == firstVisible_) {
        return false;
    }
    firstVisible_ = n;
    UpdateScrollArrows();
    return true;
}

int TabStripModel::MoveRowToFront(int i) {
    if (!MultiRow()) {
        return -1;
    }
    const int row = RowOf(i);
    if (rowOrder_[0] == row) {
        return -1;
    }
    for (int p = 1; p < rowCount_; ++p) {
        if (rowOrder_[p] == row) {
            std::swap(rowOrder_[0], rowOrder_[p]);
            return p;
        }
    }
    return -1;
}

int TabStripModel::StepTarget(int step) const {
    if (Count() == 0) {
        return -1;
    }
    const int start = current_ < 0 ? 0 : current_;
    int i = start;
    for (;;) {
        i += step;
        if (i < 0) {
            i = Count() - 1;
        } else if (i >= Count()) {
            i = 0;
        }
        if (i == start) {
            return -1;
        }
        if (Shown(i) && Enabled(i)) {
            return i;
        }
    }
}

TabStripModel::Hit TabStripModel::HitTest(QPoint point) const {
    if (!MultiRow()) {
        if (canScrollLeft_ && LeftArrowRect().contains(point)) {
            return {HitLeftArrow, -1};
        }
        if (canScrollRight_ && RightArrowRect().contains(point)) {
            return {HitRightArrow, -1};
        }
        if (ArrowsShown()) {
            const QRect zone(QPoint(ArrowsLeft() - kArrowGap, 0), QPoint(clientWidth_ - 1, rowHeight_ - 1));
            if (zone.contains(point)) {
                return {};
            }
        }
    }
    for (int i = MultiRow() ? 0 : firstVisible_; i < Count(); ++i) {
        auto rect = TabRect(i);
        if (rect && rect->contains(point)) {
            if (!Enabled(i)) {
                return {};
            }
            return {HitTab, i};
        }
    }
    return {};
}

int TabStripModel::MnemonicIndex(char upper) const {
    if (upper == 0) {
        return -1;
    }
    for (int i = 0; i < Count(); ++i) {
        if (Enabled(i) && CaptionMnemonic(entries_[i].caption) == upper) {
            return i;
        }
    }
    return -1;
}

char CaptionMnemonic(const std::string& caption) {
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') {
            continue;
        }
        if (caption[i + 1] == '&') {
            ++i; // a literal ampersand
            continue;
        }
        return static_cast<char>(std::toupper(static_cast<unsigned char>(caption[i + 1])));
    }
    return 0;
}
