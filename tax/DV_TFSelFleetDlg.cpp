#include "tax/DV_TFSelFleetDlg.h"

#include "foundation/db/DBHelpers.h"
#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Query.h"
#include "foundation/db/DB_Record.h"
#include "foundation/util/Messages.h"
#include "platform/window/RadioButton.h"
#include "tax/FTaxData.h"

#include <QAbstractButton>
#include <QListWidget>

DV_TFSelFleetDlg::DV_TFSelFleetDlg(QWidget* parent, DB_Record& selection)
    : platform::Dialog(parent, kResource), selection_(selection) {
    for (int radio : {kEntireCompany, kSelectedFleet}) {
        if (auto* button = ControlAs<QAbstractButton>(radio)) {
            QObject::connect(button, &QAbstractButton::clicked, this, [this] { EnableFleetList(); });
        }
    }
}

void DV_TFSelFleetDlg::SetupWindow() { TransferData(platform::Transfer::Set); }

void DV_TFSelFleetDlg::EnableFleetList() {
    auto* fleet = ControlAs<QAbstractButton>(kSelectedFleet);
    EnableControl(kFleetList, fleet && fleet->isChecked());
}

void DV_TFSelFleetDlg::CmOk() {
    std::string restrict;
    selection_.GetString("RestrictByFleets", restrict);
    const bool modified = selection_.IsModified();
    TransferData(platform::Transfer::Get);
    if (!stored_) {
        // Half a choice is not kept: the fleets chosen before stay, and the dialog stays open with this one.
        gDatabase.RollbackWork();
        rolledBack_ = true;
        selection_.SetString("RestrictByFleets", restrict);
        selection_.SetModified(modified);
        ShowErrorText("The fleet choice could not be saved in the database.");
        return;
    }
    CloseWindow(platform::IDOK);
}

void DV_TFSelFleetDlg::TransferData(platform::Transfer direction) {
    auto* list = ControlAs<QListWidget>(kFleetList);
    auto* entire = ControlAs<QAbstractButton>(kEntireCompany);
    auto* fleet = ControlAs<QAbstractButton>(kSelectedFleet);
    if (!list || !entire || !fleet) return;
    const std::string code = DBQuote(kTaxReturnSelection);
    stored_ = true;
    if (direction == platform::Transfer::Set) {
        list->clear();
        // In the database's order (its keys' bytes): the layout's own sorting follows the desk's language.
        list->setSortingEnabled(false);
        DB_Query fleets("Fleets", "FleetName", "Active='Y'", nullptr, nullptr, "FleetName");
        if (fleets.RunSelect()) {
            std::string name;
            while (fleets.FetchNext()) {
                fleets.GetString(0, name);
                list->addItem(QString::fromStdString(name));
            }
        }
        std::string restrict, chosen;
        selection_.GetString("RestrictByFleets", restrict);
        DB_Query selected("SelectedFleets", "FleetID", ("SelectionCode=" + code).c_str(), nullptr, nullptr,
                          "MainFleet DESC");
        if (selected.RunSelect() && selected.FetchNext()) selected.GetString(0, chosen);
        (restrict == "Y" ? fleet : entire)->setChecked(true);
        EnableFleetList();
        if (!chosen.empty()) {
            for (int i = 0; i < list->count(); ++i) {
                if (list->item(i)->text().startsWith(QString::fromStdString(chosen))) {
                    list->setCurrentRow(i);
                    break;
                }
            }
        }
        return;
    }
    if (entire->isChecked()) {
        selection_.SetString("RestrictByFleets", "N");
        selection_.SetModified(true);
        return;
    }
    selection_.SetString("RestrictByFleets", "Y");
    selection_.SetModified(true);
    QListWidgetItem* item = list->currentItem();
    const std::string chosen = item && item->isSelected() ? item->text().toStdString() : std::string();
    stored_ = WriteSelectedFleets(chosen);
    if (stored_) written_ = chosen;
}

bool WriteSelectedFleets(const std::string& fleet) {
    const std::string code = DBQuote(kTaxReturnSelection);
    DB_Query clear;
    clear.SetStatement("delete from SelectedFleets where SelectionCode=" + code);
    if (!clear.RunStatement()) return false;
    if (fleet.empty()) return true;
    std::vector<std::string> fleets{fleet};
    bool familyFailed = false;
    GetFleetFamily(fleets.front(), fleets, &familyFailed);
    if (familyFailed) return false;  // a family read in part would restrict the returns to some of its trucks
    for (const std::string& name : fleets) {
        DB_Query insert;
        const char* main = &name == &fleets.front() ? "'Y'" : "'N'";  // the chosen fleet, then its sub-fleets
        insert.SetStatement("insert into SelectedFleets (SelectionCode, FleetID, MainFleet) values (" + code + ", " +
                            DBQuote(name) + ", " + main + ")");
        if (!insert.RunStatement()) return false;
    }
    return true;
}
