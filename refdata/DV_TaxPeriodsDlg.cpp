#include "refdata/DV_TaxPeriodsDlg.h"

#include <QComboBox>

#include "foundation/db/DB_General.h"
#include "refdata/RefDataControls.h"
#include "refdata/RefDataHelpers.h"

DV_TaxPeriodsDlg::DV_TaxPeriodsDlg(QWidget* parent)
    : DB_Dialog(parent, kResourceId, kResourceId), period_("TaxPeriods", "*") {
    // The first period is the first quarter, however the rows are stored.
    period_.SetOrderBy("Quarter");
    Pin();
    if (auto* box = ControlAs<QComboBox>(kPeriod)) {
        connect(box, &QComboBox::activated, this, [this] { EvPeriodSelChange(); });
    }
}

void DV_TaxPeriodsDlg::Pin() {
    if (period_.Read()) {
        std::string description, where;
        period_.GetString("Description", description);
        DB_Query::MakeCondition(where, "Description", description);
        period_.SetWhere(where);
    }
}

void DV_TaxPeriodsDlg::SetupWindow() {
    DB_Dialog::SetupWindow();
    TransferData(platform::Transfer::Set);
}

void DV_TaxPeriodsDlg::LoadControls() {
    std::string text;
    period_.GetString("Description", text);
    if (auto* box = ControlAs<QComboBox>(kPeriod)) {
        box->setCurrentIndex(box->findText(QString::fromStdString(text)));
    }
    period_.GetString("StartDay", text);
    refdata::SetStaticText(*this, kStartDay, text);
    period_.GetString("EndDay", text);
    refdata::SetStaticText(*this, kEndDay, text);
}

void DV_TaxPeriodsDlg::TransferData(platform::Transfer direction) {
    if (direction == platform::Transfer::Set) {
        if (auto* box = ControlAs<QComboBox>(kPeriod)) {
            box->clear();
            const auto descriptions = refdata::ReadColumn("TaxPeriods", "Description", nullptr, "Quarter");
            for (const std::string& description : descriptions) {
                box->addItem(QString::fromStdString(description));
            }
        }
        LoadControls();
        return;
    }
    // Nothing here can change: the period is only shown.
    SaveAndCommit(nullptr);
}

void DV_TaxPeriodsDlg::EvPeriodSelChange() {
    TransferData(platform::Transfer::Get);
    auto* box = ControlAs<QComboBox>(kPeriod);
    std::string where;
    DB_Query::MakeCondition(where, "Description", refdata::Left(box ? box->currentText().toStdString() : "", 49));
    period_.SetWhere(where);
    Pin();
    LoadControls();
}
