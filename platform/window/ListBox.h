// A list box of a layout (QListWidget): entries with a text and a 32-bit data value each, and the selection.
#pragma once

#include "platform/window/Control.h"

#include <cstdint>
#include <string>

class QListWidget;

namespace platform {

class ListBox : public Control {
public:
    ListBox(QWidget* parent, int controlId);

    int AddString(const std::string& text);
    void ClearList();
    int Count() const;
    std::string String(int index) const;
    std::uint32_t ItemData(int index) const;
    void SetItemData(int index, std::uint32_t data);
    int SelIndex() const;
    void SetSelIndex(int index);

protected:
    QListWidget* List() const;
};

} // namespace platform
