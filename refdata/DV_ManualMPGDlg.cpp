#include "refdata/DV_ManualMPGDlg.h"

#include <QLineEdit>
#include <QRadioButton>

#include "foundation/ui/DB_Edit.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/TextFormat.h"
#include "shell/ManualMPGSettings.h"

namespace {

// The number a typed value reads as (at most 29 characters, commas dropped, read as far as it forms a number; 0
// when it has none).
double Number(const QLineEdit* edit) {
    return edit ? ParseDecimal(edit->text().left(29).toStdString()) : 0.0;
}

} // namespace

DV_ManualMPGDlg::DV_ManualMPGDlg(ManualMPGSettings* settings, QWidget* parent)
    : QuorvDialog(parent, kResourceId), settings_(settings) {
    Commands().Add(platform::IDOK, [this] { CmOk(); });
    Commands().Add(platform::IDCANCEL, [this] { CmCancel(); });
}

void DV_ManualMPGDlg::SetupWindow() {
    QuorvDialog::SetupWindow();
    TransferData(platform::Transfer::Set);
}

void DV_ManualMPGDlg::TransferData(platform::Transfer direction) {
    if (!settings_) {
        return;
    }
    if (direction == platform::Transfer::Set) {
        if (auto* radio = ControlAs<QRadioButton>(settings_->useManual ? kYes : kNo)) {
            radio->setChecked(true);
        }
        for (auto [id, value] : {std::pair{kLower, settings_->lower}, std::pair{kUpper, settings_->upper},
                                 std::pair{kManual, settings_->manual}}) {
            if (auto* edit = ControlAs<QLineEdit>(id)) {
                edit->setText(QString::fromStdString(FormatText("%6.4lf", value)));
            }
        }
        return;
    }
    // The values are taken as typed, without a test of their range or order.
    auto* no = ControlAs<QRadioButton>(kNo);
    settings_->useManual = !(no && no->isChecked());
    settings_->lower = Number(ControlAs<QLineEdit>(kLower));
    settings_->upper = Number(ControlAs<QLineEdit>(kUpper));
    settings_->manual = Number(ControlAs<QLineEdit>(kManual));
}

void DV_ManualMPGDlg::CmOk() {
    // A value typed with a decimal comma ("6,5") would be taken as another number (65), as would one with a blank
    // inside ("6 5", read as 6): nothing is taken and the dialog stays open with what was typed.
    for (int id : {kLower, kUpper, kManual}) {
        auto* edit = ControlAs<QLineEdit>(id);
        const std::string text = edit ? edit->text().left(29).toStdString() : std::string();
        if (DB_Edit::NotReadWhole(text)) {
            DB_Edit::TellNotANumber(windowTitle().toStdString(), text, "6.5");
            edit->setFocus();
            edit->selectAll();
            return;
        }
    }
    TransferData(platform::Transfer::Get);
    CloseWindow(platform::IDOK);
}
