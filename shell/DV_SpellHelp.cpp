#include "shell/DV_SpellHelp.h"

#include <array>

#include <QLabel>
#include <QListWidget>

#include "foundation/ui/DialogResources.h"
#include "shell/DV_Application.h"
#include "shell/DV_TKVServer.h"

DV_SpellHelp::DV_SpellHelp(QWidget* parent, std::string shownText, std::int32_t trip, std::int32_t* chosen)
    : platform::Dialog(parent, DialogResource(kResource)), shownText_(std::move(shownText)), chosen_(chosen), trip_(trip)
{
    if (auto* list = ControlAs<QListWidget>(kList)) {
        QObject::connect(list, &QListWidget::itemDoubleClicked, this, [this] { CmOk(); });
    }
}

void DV_SpellHelp::SetupWindow()
{
    TransferData(platform::Transfer::Set);
}

void DV_SpellHelp::FillList()
{
    auto* list = ControlAs<QListWidget>(kList);
    DV_Application* app = DV_Application::Instance();
    DV_TKVServer* server = app ? app->TKVServer() : nullptr;
    if (!list || !server || trip_ == 0) {
        return;
    }
    list->clear();
    for (std::int32_t n = 0; n < server->TKVSNumMatches(trip_); ++n) {
        std::array<char, 100> line{};
        server->TKVSGetFmtMatch(trip_, n, line.data(), std::int32_t(line.size()), 7, 29, 4);
        std::string text = line.data();
        // The blanks after the postal-code and place fields become column breaks.
        for (std::size_t at : {std::size_t(7), std::size_t(37)}) {
            if (at < text.size()) {
                text[at] = '\t';
            }
        }
        list->addItem(QString::fromStdString(text));
    }
    lines_ = list->count();
    if (auto* count = ControlAs<QLabel>(kCount)) {
        count->setText(QString::fromStdString(std::to_string(lines_) + " locations match '" + shownText_ + "'"));
    }
}

void DV_SpellHelp::TransferData(platform::Transfer direction)
{
    auto* list = ControlAs<QListWidget>(kList);
    if (direction == platform::Transfer::Set) {
        FillList();
        if (list && list->count() > 0) {
            list->setCurrentRow(0);
        }
    } else if (list && chosen_ && list->currentRow() >= 0) {
        *chosen_ = list->currentRow();
    }
}

void DV_SpellHelp::CmOk()
{
    TransferData(platform::Transfer::Get);
    CloseWindow(platform::IDOK);
}
