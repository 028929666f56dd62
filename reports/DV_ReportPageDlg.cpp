#include "reports/DV_ReportPageDlg.h"

#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Record.h"
#include "reports/DV_ReportDialog.h"

#include <QComboBox>

DV_ReportPageDlg::DV_ReportPageDlg(DV_ReportDialog* sheet, int resourceId, DB_Record& title, DB_Record& options)
    : DB_PropPage(sheet, resourceId, DV_ReportDialog::kResourceId), sheet_(sheet), title_(title), options_(options) {
    if (QComboBox* list = ReportList()) {
        list->setMaxCount(10000);
        QObject::connect(list, &QComboBox::activated, this, [this] { EvReportChange(); });
    }
}

QComboBox* DV_ReportPageDlg::ReportList() const { return ControlAs<QComboBox>(kReportList); }

void DV_ReportPageDlg::SetupWindow() {
    DB_PropPage::SetupWindow();
    TransferData(platform::Transfer::Set);
}

void DV_ReportPageDlg::SetActive() { shown_ = true; }

bool DV_ReportPageDlg::KillActive() {
    TransferData(platform::Transfer::Get);
    return stored_;
}

std::string DV_ReportPageDlg::Code() const {
    std::string code;
    title_.GetString("Code", code);
    return code;
}

void DV_ReportPageDlg::TransferData(platform::Transfer direction) {
    if (direction == platform::Transfer::Set) {
        LoadFields();
        return;
    }
    // Records that could not be read (the layer's box told) hold other values than the report's: storing the page
    // would write them over the report's options, or drop the report's rows that they do not show.
    if (!sheet_->RecordsRead() || !StoreFields()) {
        // A selection half written is not kept: the report's selection stays as it was stored before.
        gDatabase.RollbackWork();
        stored_ = false;
        return;
    }
    stored_ = sheet_->SaveAndCommit(&options_);
}

void DV_ReportPageDlg::FillReportList() {
    QComboBox* list = ReportList();
    if (list == nullptr) return;
    const QSignalBlocker quiet(list);
    list->clear();
    DB_Query titles("SelectionTitle", "Title", "Type = 'R'", nullptr, nullptr, "Title");
    if (!titles.RunSelect()) return;
    std::string text;
    while (titles.FetchNext()) {
        titles.GetString(0, text);
        list->addItem(QString::fromStdString(text));
    }
    titles.CloseTable();
}

void DV_ReportPageDlg::LoadFields() {
    FillReportList();
    if (QComboBox* list = ReportList()) {
        std::string current;
        title_.GetString("Title", current);
        const QSignalBlocker quiet(list);
        list->setCurrentIndex(list->findText(QString::fromStdString(current), Qt::MatchExactly));
    }
}

void DV_ReportPageDlg::EvReportChange() {
    QComboBox* list = ReportList();
    if (list == nullptr) return;
    sheet_->ChangeReport(list->currentText().left(254).toStdString());
}
