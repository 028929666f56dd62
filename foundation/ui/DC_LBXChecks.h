// A list box whose entries carry up to 31 check squares each, drawn after the entry's text at fixed offsets. Each
// entry's 32-bit data is its mask: bit i is check i, bit 31 marks an entry the user changed. A click on a square
// of an entry selects it and toggles that square.
#pragma once

#include "platform/window/ListBox.h"

#include <cstdint>
#include <vector>

class QPainter;
class QRect;

class DC_LBXChecks : public platform::ListBox {
public:
    static constexpr int kMaxChecks = 31;
    static constexpr std::uint32_t kChangedBit = 0x80000000u;

    DC_LBXChecks(QWidget* parent, int controlId);

    void SetTextOffset(int x) { textOffset_ = x; }
    void SetBoxSize(int size) { boxSize_ = size; }
    // 1 to 31 new checks (each then placed with SetCheckOffset); any other count removes every check.
    int SetCheckCount(int count);
    int CheckCount() const { return static_cast<int>(offsets_.size()); }
    void SetCheckOffset(int index, int x);
    int GetCheckOffset(int index) const;

    static std::uint32_t MarkChanged(std::uint32_t mask) { return mask | kChangedBit; }
    static bool IsChanged(std::uint32_t mask) { return (mask & kChangedBit) != 0; }

    // Draws an entry: its text in black after the text offset, then its squares, crossed where the mask is set.
    void DrawItem(QPainter& painter, const QRect& rect, int index) const;
    // A press of the left button at x, y of the list: selects the entry there and toggles the first square under x.
    void EvLButtonDown(QPoint point);

private:
    int textOffset_ = 0;
    int boxSize_ = 12;
    std::vector<int> offsets_;
};
