#include "reports/GetMonthYearDlg.h"

#include "foundation/db/DB_Query.h"
#include "foundation/ui/DialogResources.h"
#include "foundation/ui/DB_BoundColumn.h"
#include "foundation/util/Messages.h"

#include <QComboBox>
#include <QDate>
#include <QLineEdit>

#include <algorithm>
#include <cctype>

// The dialog registers its layout itself: it may be the first dialog a process opens (an import asks for the
// month of its toll records with it).
GetMonthYearDlg::GetMonthYearDlg(QWidget* parent, int& month, int& year)
    : platform::Dialog(parent, DialogResource(kResourceId)), month_(month), year_(year) {
    if (auto* edit = ControlAs<QLineEdit>(kYear)) edit->setMaxLength(4);
}

void GetMonthYearDlg::SetupWindow() {
    platform::Dialog::SetupWindow();
    TransferData(platform::Transfer::Set);
}

void GetMonthYearDlg::TransferData(platform::Transfer direction) {
    if (direction == platform::Transfer::Set) {
        FillMonths();
    } else {
        StoreMonthYear();
    }
}

void GetMonthYearDlg::PreviousMonth(int todayYear, int todayMonth, int todayDay, int& year, int& month) {
    QDate day(todayYear, todayMonth, todayDay);
    while (day.month() == todayMonth) day = day.addDays(-1);
    year = day.year();
    month = day.month();
}

void GetMonthYearDlg::FillMonths() {
    auto* combo = ControlAs<QComboBox>(kMonth);
    if (combo == nullptr) return;
    // By month number: the entry at position i stands for month i + 1, whatever order the rows are stored in.
    DB_Query months("Months", "Name", nullptr, nullptr, nullptr, "Month");
    if (!months.RunSelect()) return;
    std::string name;
    while (months.FetchNext()) {
        months.GetString(0, name);
        combo->addItem(QString::fromStdString(name));
    }
    months.CloseTable();
    const QDate today = QDate::currentDate();
    int year = 0, month = 0;
    PreviousMonth(today.year(), today.month(), today.day(), year, month);
    combo->setCurrentIndex(month - 1 < combo->count() ? month - 1 : -1);
    if (auto* edit = ControlAs<QLineEdit>(kYear)) edit->setText(QString::number(year));
}

bool GetMonthYearDlg::CanClose() {
    auto* edit = ControlAs<QLineEdit>(kYear);
    const std::string text = edit != nullptr ? edit->text().left(4).toStdString() : std::string();
    if (text.size() < 4) {
        ShowError("Year must contain 4 digits!");
        return false;
    }
    if (LeadingWholeNumber(text) == 0) {
        ShowError("Invalid value for year!");
        return false;
    }
    // A sign or a letter among the four ("-100", "12ab") names no year: the month would be closed, or the tolls
    // dated, in a year nobody meant, or in none at all without a word.
    if (!std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; })) {
        ShowError("Year must contain 4 digits!");
        return false;
    }
    return true;
}

void GetMonthYearDlg::StoreMonthYear() {
    auto* combo = ControlAs<QComboBox>(kMonth);
    int index = -1;
    if (combo != nullptr) {
        // A text typed into the list's edit that names no entry chooses none.
        index = combo->isEditable() ? combo->findText(combo->currentText(), Qt::MatchExactly) : combo->currentIndex();
    }
    month_ = index + 1;
    auto* edit = ControlAs<QLineEdit>(kYear);
    year_ = static_cast<int>(LeadingWholeNumber(edit != nullptr ? edit->text().left(4).toStdString() : ""));
}

void GetMonthYearDlg::CmOk() {
    if (!CanClose()) return;
    TransferData(platform::Transfer::Get);
    CloseWindow(platform::IDOK);
}
