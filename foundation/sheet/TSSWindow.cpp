#include "foundation/sheet/TSSWindow.h"

#include "platform/spreadsheet/SheetView.h"

#include <QVBoxLayout>

using namespace platform::ss;

TSSWindow::TSSWindow(QWidget* parent, const std::string& title) : QWidget(parent) {
    if (!title.empty())
        setWindowTitle(QString::fromStdString(title));
}

TSSWindow::~TSSWindow() {
    // The view goes first (it borrows the sheet), then the owned sheet with the CSS.
    delete view_;
    view_ = nullptr;
}

bool TSSWindow::Create() {
    if (view_)
        return true;
    if (!sheet_.Valid() && sheet_.CreateOnWindow(this) != kSSOk)
        return false;
    view_ = new SheetView(sheet_.Handle(), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    // Made while the window is being shown: shown now rather than at the next turn of the event loop, so that the
    // focus can be given to it at once.
    if (isVisible())
        view_->show();
    // The keyboard focus given to the window reaches the sheet, as every other message does.
    setFocusProxy(view_);
    AttachNotifications();
    return true;
}

void TSSWindow::AttachNotifications() {
    platform::ss::Book* book = sheet_.Handle();
    if (!book)
        return;
    for (int event : {kEventClick, kEventDblClick, kEventRClick, kEventRDblClick, kEvent1045, kEvent1046,
                      kEventStartEdit, kEventCancelEdit, kEventEndEdit, kEventStartRecalc, kEventEndRecalc,
                      kEvent1025, kEvent1044, kEventFocus})
        book->SetFireEvent(event, true);
    book->SetNotify([this](SheetNotification& n) { Dispatch(n); });
    if (view_ && view_->GetBook() != book)
        view_->SetBook(book);
}

void TSSWindow::showEvent(QShowEvent* event) {
    Create();
    QWidget::showEvent(event);
}

void TSSWindow::Dispatch(SheetNotification& n) {
    int cancel = 0;
    switch (n.event) {
    case kEventClick: OnClick(n.row, n.col); break;
    case kEventDblClick: OnDblClick(n.row, n.col); break;
    case kEventRClick: OnRClick(n.row, n.col); break;
    case kEventRDblClick: OnRDblClick(n.row, n.col); break;
    case kEvent1045: OnSheetEvent1045(&n, n.row); break;
    case kEvent1046: OnSheetEvent1046(&n, n.row); break;
    case kEventStartEdit:
        OnStartEdit(GetBook()->GetWorkbook().GetEditText(GetBook()->CurrentSheet(), n.row, n.col), &cancel);
        n.cancel = cancel != 0;
        break;
    case kEventCancelEdit: OnCancelEdit(); break;
    case kEventEndEdit:
        OnEndEdit(n.text, &cancel);
        n.cancel = cancel != 0;
        break;
    case kEventStartRecalc: OnStartRecalc(); break;
    case kEventEndRecalc: OnEndRecalc(); break;
    case kEvent1025: OnSheetEvent1025(); break;
    case kEvent1044: OnSheetEvent1044(); break;
    case kEventFocus: setFocus(); break;
    default: break;
    }
}
