#include "tax/DV_CloseOutDlg.h"

#include "platform/os/MessageBox.h"
#include "tax/CloseOut.h"

#include <QLineEdit>

DV_CloseOutDlg::DV_CloseOutDlg(QWidget* parent, std::string& moment)
    : platform::Dialog(parent, kResource), moment_(moment) {}

void DV_CloseOutDlg::SetupWindow() {
    if (auto* edit = ControlAs<QLineEdit>(kDate)) edit->setText(QString::fromStdString(moment_));
}

void DV_CloseOutDlg::CmOk() {
    auto* edit = ControlAs<QLineEdit>(kDate);
    const std::string text = edit ? edit->text().left(22).toStdString() : std::string();
    if (!ParseCloseOutMoment(text)) {
        platform::ShowMessageBox({"Error", "Invalid date or time entered", platform::BoxButtons::Ok,
                                  platform::BoxIcon::Warning});
        return;
    }
    moment_ = text;
    CloseWindow(platform::IDOK);
}
