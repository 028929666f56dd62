#include "shell/TripBarButtons.h"

#include "foundation/sheet/DV_BaseSS.h"
#include "foundation/ui/TipControlBar.h"
#include "platform/spreadsheet/Book.h"
#include "resources/StringTable.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStyle>

#include <algorithm>
#include <string>

namespace {

QIcon Glyph(int command) {
    const QStyle& style = *QApplication::style();
    switch (command) {
    case 5020: return style.standardIcon(QStyle::SP_DialogSaveButton);    // close, keeping the changes
    case 5021: return style.standardIcon(QStyle::SP_DialogCancelButton);  // cancel
    case 5007: return style.standardIcon(QStyle::SP_DirIcon);             // jurisdiction list
    case 5025: return style.standardIcon(QStyle::SP_ArrowDown);           // insert a stop
    case 5026: return style.standardIcon(QStyle::SP_ArrowUp);             // delete a stop
    case 1: return style.standardIcon(QStyle::SP_DriveHDIcon);            // fuel vendors
    case 5027: return style.standardIcon(QStyle::SP_DialogApplyButton);   // pick trip
    case 5028: return style.standardIcon(QStyle::SP_FileDialogListView);  // sort
    case 5031: return style.standardIcon(QStyle::SP_BrowserReload);       // regenerate
    default: return {};
    }
}

std::string ButtonText(int command) {
    const auto hint = resources::LoadStringText(command);
    if (!hint)
        return std::to_string(command);
    const size_t newline = hint->find('\n');
    return std::string(newline == std::string::npos ? *hint : hint->substr(newline + 1));
}

} // namespace

TipControlBar* MakeTripBar(QMdiSubWindow* child, const std::vector<int>& buttons) {
    auto* bar = new TipControlBar(child);
    bar->setObjectName(QStringLiteral("32041"));
    QFont font = bar->font();
    font.setPointSize(10);
    bar->setFont(font);
    bar->SetHintSource([](int command) -> std::optional<std::string> {
        if (const auto text = resources::LoadStringText(command))
            return std::string(*text);
        return std::nullopt;
    });
    for (int command : buttons) {
        if (command == 0)
            bar->addSeparator();
        else
            bar->AddButton(command, Glyph(command), ButtonText(command));
    }
    return bar;
}

void FitChildToSheet(QMdiSubWindow& child, const DV_BaseSS& sheet) {
    const platform::ss::Book* book = sheet.GetBook();
    if (!book)
        return;
    int width = 0, height = 0;
    book->RangeToTwips(1, 1, std::max(1, book->GetMaxRow()), std::max(1, book->GetLastCol()), width, height);
    const QScreen* screen = QApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    const int scrollBar = child.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    QSize wanted(std::min(30000, static_cast<int>(width * dpi / 1440.0)) + scrollBar + 24,
                 std::min(30000, static_cast<int>(height * dpi / 1440.0)) + scrollBar + 80);
    if (QMdiArea* area = child.mdiArea()) {
        // A window placed beside its trip sheet moves left as far as it must to show its sheet whole.
        const QSize room = area->viewport()->size();
        if (child.x() + wanted.width() > room.width())
            child.move(std::max(0, room.width() - wanted.width()), child.y());
        wanted = wanted.boundedTo(room - QSize(child.x(), child.y()));
    }
    child.resize(wanted.expandedTo(QSize(200, 120)));
}
