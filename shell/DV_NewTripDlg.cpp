#include "shell/DV_NewTripDlg.h"

#include "foundation/db/DB_Query.h"
#include "foundation/db/DB_Record.h"
#include "foundation/ui/DialogResources.h"
#include "foundation/util/Messages.h"
#include "foundation/util/TripNumberGenerator.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

constexpr int kTextLimit = 19;

std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

} // namespace

DV_NewTripDlg::DV_NewTripDlg(QWidget* parent, const std::string& unitId, int resourceId)
    : platform::Dialog(parent, DialogResource(resourceId)), unitId_(unitId) {}

void DV_NewTripDlg::SetupWindow() { TransferData(platform::Transfer::Set); }

void DV_NewTripDlg::TransferData(platform::Transfer direction) {
    auto* edit = ControlAs<QLineEdit>(kTripIdEdit);
    auto* combo = ControlAs<QComboBox>(kUnitCombo);
    if (!edit || !combo)
        return;
    if (direction == platform::Transfer::Set) {
        combo->clear();
        DB_Query units("Units", "*", "ActiveUnit = 'Y'", nullptr, nullptr, "ID");
        if (units.RunSelect()) {
            std::string id;
            while (units.FetchNext()) {
                units.GetString("ID", id);
                combo->addItem(QString::fromStdString(id));
            }
            units.CloseTable();
        }
        combo->model()->sort(0);
        combo->setEditText(QString::fromStdString(unitId_));
        if (combo->lineEdit())
            combo->lineEdit()->setMaxLength(kTextLimit);
        std::string next;
        TripNumberGenerator().Next(next);
        edit->setText(QString::fromStdString(next));
        edit->selectAll();
        edit->setFocus();
        return;
    }
    tripId_ = Trim(edit->text().left(kTextLimit).toStdString());
    unitId_ = combo->currentText().left(kTextLimit).toStdString();
}

bool DV_NewTripDlg::CanClose() {
    auto* edit = ControlAs<QLineEdit>(kTripIdEdit);
    auto* combo = ControlAs<QComboBox>(kUnitCombo);
    if (!edit || !combo)
        return false;
    const std::string trip = edit->text().toStdString();
    const std::string unit = combo->currentText().toStdString();
    if (trip.find('\'') != std::string::npos) {
        ShowErrorText("Apostrophe is not allowed in trip ID!");
        return false;
    }
    if (trip.find('/') != std::string::npos) {
        ShowErrorText("Forward slash is not allowed in trip ID!");
        return false;
    }
    if (unit.find('\'') != std::string::npos) {
        ShowErrorText("Apostrophe is not allowed in unit ID!");
        return false;
    }
    std::string where;
    DB_Query::MakeCondition(where, "ID", unit);
    DB_Query::AddCondition(where, "ActiveUnit", std::string("Y"));
    DB_Record active("Units", "*", where.c_str());
    if (!active.Read()) {
        ShowErrorText("Invalid unit ID!");
        return false;
    }
    return true;
}

void DV_NewTripDlg::CmOk() {
    if (!CanClose())
        return;
    TransferData(platform::Transfer::Get);
    CloseWindow(platform::IDOK);
}
