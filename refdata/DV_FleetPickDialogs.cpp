#include "refdata/DV_FleetPickDialogs.h"

#include <QComboBox>
#include <QLineEdit>

#include "foundation/db/DB_Query.h"
#include "foundation/util/Messages.h"
#include "refdata/AssignmentDate.h"
#include "refdata/RefDataHelpers.h"

DV_SelectFleetDlg::DV_SelectFleetDlg(QWidget* parent, const std::string& prompt, std::string& name)
    : QuorvDialog(parent, kResourceId), prompt_(prompt), name_(name) {}

void DV_SelectFleetDlg::SetupWindow() {
    QuorvDialog::SetupWindow();
    TransferData(platform::Transfer::Set);
}

void DV_SelectFleetDlg::TransferData(platform::Transfer direction) {
    auto* list = ControlAs<QComboBox>(2105);
    if (!list) {
        return;
    }
    if (direction == platform::Transfer::Get) {
        name_ = refdata::Left(list->currentText().toStdString(), 49);
        return;
    }
    list->clear();
    // By name, byte by byte, as the fleet pages list them: the rows' own order is the engine's, and on a server a
    // fleet once edited would move to the end.
    DB_Query query("Fleets", "FleetName, Active", nullptr, nullptr, nullptr, "FleetName");
    if (query.RunSelect()) {
        std::string name, active;
        while (query.FetchNext()) {
            query.GetString("FleetName", name);
            query.GetString("Active", active);
            if (active != "N" && name != name_) {
                list->addItem(QString::fromStdString(name));
            }
        }
    }
    query.CloseTable();
    const int found = list->findText(QString::fromStdString(name_));
    list->setCurrentIndex(found >= 0 ? found : (list->count() > 0 ? 0 : -1));
    if (!prompt_.empty()) {
        refdata::SetStaticText(*this, 2104, prompt_);
    }
}

void DV_SelectFleetDlg::CmOk() {
    TransferData(platform::Transfer::Get);
    CloseWindow(platform::IDOK);
}

DV_DateDialog::DV_DateDialog(QWidget* parent, int resourceId, std::string& date)
    : QuorvDialog(parent, resourceId), date_(date) {}

void DV_DateDialog::SetupWindow() {
    QuorvDialog::SetupWindow();
    TransferData(platform::Transfer::Set);
    if (auto* edit = ControlAs<QLineEdit>(100)) {
        edit->setText(QString::fromStdString(date_));
    }
}

bool DV_DateDialog::CanClose() {
    auto* edit = ControlAs<QLineEdit>(100);
    const std::string text = edit ? refdata::Left(edit->text().toStdString(), 49) : std::string();
    if (text.empty()) {
        ShowErrorId(523);
        return false;
    }
    const auto date = refdata::ParseAssignmentDate(text);
    if (!date) {
        ShowErrorId(522);
        return false;
    }
    date_ = *date;
    return true;
}

void DV_DateDialog::CmOk() {
    if (CanClose()) {
        TransferData(platform::Transfer::Get);
        CloseWindow(platform::IDOK);
    }
}

SelectUnitDlg::SelectUnitDlg(QWidget* parent, std::string& unit, std::string& date, const std::string& fleet)
    : DV_DateDialog(parent, kResourceId, date), unit_(unit), fleet_(fleet) {}

void SelectUnitDlg::TransferData(platform::Transfer direction) {
    auto* list = ControlAs<QComboBox>(2109);
    if (!list) {
        return;
    }
    if (direction == platform::Transfer::Get) {
        unit_ = refdata::Left(list->currentText().toStdString(), 49);
        return;
    }
    list->clear();
    DB_Query query("Units", "ID, FleetID", "ActiveUnit = 'Y'", nullptr, nullptr, "ID");
    if (query.RunSelect()) {
        std::string id, fleet;
        while (query.FetchNext()) {
            query.GetString("ID", id);
            fleet.clear();
            if (!query.IsNull("FleetID")) {
                query.GetString("FleetID", fleet);
            }
            if (fleet != fleet_) {
                list->addItem(QString::fromStdString(id));
            }
        }
    }
    query.CloseTable();
    list->setCurrentIndex(list->count() > 0 ? 0 : -1);
}
