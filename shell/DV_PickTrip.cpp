#include "shell/DV_PickTrip.h"

#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_Query.h"
#include "foundation/db/DB_Record.h"
#include "foundation/ui/DialogResources.h"
#include "foundation/util/Messages.h"
#include "platform/sql/DateText.h"
#include "shell/DV_TripList.h"
#include "resources/StringTable.h"

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <cctype>
#include <cstdio>

namespace {

constexpr const char* kEndOfDay = DV_TripList::kEndOfDay;

std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string UpToBlank(const std::string& text) { return text.substr(0, text.find(' ')); }

std::string Today(bool firstOfMonth) {
    const QDate today = QDate::currentDate();
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d/%d", today.month(), firstOfMonth ? 1 : today.day(), today.year());
    return text;
}

// Fills a combo box with the first column of a query's rows and selects the entry equal to `current`.
void FillCombo(QComboBox* combo, DB_Query& q, const std::string& column, const std::string& current) {
    if (!combo)
        return;
    combo->clear();
    if (q.RunSelect()) {
        std::string value;
        while (q.FetchNext()) {
            q.GetString(column, value);
            combo->addItem(QString::fromStdString(value));
        }
        q.CloseTable();
    }
    const int at = current.empty() ? -1 : combo->findText(QString::fromStdString(current), Qt::MatchExactly);
    combo->setCurrentIndex(at);
    if (at < 0)
        combo->setEditText({});
}

std::string Text(int id, const char* fallback) {
    const auto text = resources::LoadStringText(id);
    return text ? std::string(*text) : std::string(fallback);
}

} // namespace

DV_PickTrip::DV_PickTrip(QWidget* parent, std::string& tripNumber)
    : platform::Dialog(parent, DialogResource(kResourceId)), tripNumber_(tripNumber) {
    if (auto* list = ControlAs<QListWidget>(kList))
        connect(list, &QListWidget::itemDoubleClicked, this, [this] { Dispatch(platform::IDOK); });
}

void DV_PickTrip::SetupWindow() { FillList(); }

void DV_PickTrip::FillList() {
    auto* list = ControlAs<QListWidget>(kList);
    if (!list)
        return;
    list->clear();
    if (auto* count = ControlAs<QLabel>(kCount)) {
        char text[64];
        std::snprintf(text, sizeof text, "There are %ld trips", std::max(0L, DBCountRows("Trips")));
        count->setText(text);
    }
    DB_Query q("Trips", "Number", nullptr, nullptr, nullptr, "Number");
    if (!q.RunSelect())
        return;
    std::string number;
    while (q.FetchNext()) {
        q.GetString("Number", number);
        list->addItem(QString::fromStdString(number));
    }
    // A fetch that failed is no end of the trips: the list shows none rather than some of them.
    const bool readAll = DBSqlCode() >= 0;
    q.CloseTable();
    if (!readAll)
        list->clear();
}

void DV_PickTrip::CmOk() {
    auto* list = ControlAs<QListWidget>(kList);
    tripNumber_ = list && list->currentItem() ? list->currentItem()->text().left(29).toStdString() : std::string();
    CloseWindow(platform::IDOK);
}

bool IsListDate(const std::string& text) {
    const auto digits = [&](size_t at) {
        return at + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) &&
               std::isdigit(static_cast<unsigned char>(text[at + 1]));
    };
    const auto separator = [&](size_t at) {
        return at < text.size() && std::string_view("/-:.").find(text[at]) != std::string_view::npos;
    };
    if (text.size() != 8 && text.size() != 10)
        return false;
    return digits(0) && separator(2) && digits(3) && separator(5) && digits(6) && (text.size() == 8 || digits(8));
}

namespace {

// Whether a date of the options' picture names a day of the calendar: 02/29/2027 and 02/30/2028 name none (the list
// then found no trip on SQLite and failed with a database error on a server), nor does a month 13 or a day 00.
bool NamesADay(const std::string& listDate) {
    std::string slashed = listDate;
    slashed[2] = slashed[5] = '/';
    return platform::sql::NormalizeDateTime(slashed).has_value();
}

} // namespace

TLOptDlg::TLOptDlg(QWidget* parent, Filter& filter) : platform::Dialog(parent, DialogResource(kResourceId)), filter_(filter) {}

void TLOptDlg::SetupWindow() { SetupFields(); }

void TLOptDlg::SetupFields() {
    if (auto* first = ControlAs<QLineEdit>(kFirstDate))
        first->setText(QString::fromStdString(UpToBlank(filter_[0]).empty() ? Today(true) : UpToBlank(filter_[0])));
    // A last date left empty was kept as the end of the day alone ("11:59 pm"): it has no date to show again.
    const std::string lastDate = filter_[1] == kEndOfDay ? std::string() : UpToBlank(filter_[1]);
    if (auto* last = ControlAs<QLineEdit>(kLastDate))
        last->setText(QString::fromStdString(lastDate.empty() ? Today(false) : lastDate));
    std::string where;
    DB_Query::MakeCondition(where, "ActiveUnit", "Y");
    DB_Query units("Units", "ID", where.c_str(), nullptr, nullptr, "ID");
    FillCombo(ControlAs<QComboBox>(kUnit), units, "ID", filter_[2]);
    DB_Query drivers("Trips", "DISTINCT Driver", "Driver is not null and Driver <> ''", nullptr, nullptr, "Driver");
    FillCombo(ControlAs<QComboBox>(kDriver), drivers, "Driver", filter_[3]);
}

void TLOptDlg::ReadFields() {
    const auto text = [this](int id) -> std::string {
        if (auto* edit = ControlAs<QLineEdit>(id))
            return edit->text().left(29).toStdString();
        if (auto* combo = ControlAs<QComboBox>(id))
            return combo->currentText().left(29).toStdString();
        return {};
    };
    filter_[0] = Trim(text(kFirstDate));
    filter_[1] = Trim(UpToBlank(text(kLastDate)) + " " + kEndOfDay);
    filter_[2] = Trim(text(kUnit));
    filter_[3] = Trim(text(kDriver));
}

bool TLOptDlg::CanClose() {
    for (int id : {kFirstDate, kLastDate}) {
        auto* edit = ControlAs<QLineEdit>(id);
        const std::string date = edit ? Trim(edit->text().left(49).toStdString()) : std::string();
        if (!date.empty() && !(IsListDate(date) && NamesADay(date))) {
            ShowErrorText(Text(522, "Invalid date format!"));
            return false;
        }
    }
    if (auto* combo = ControlAs<QComboBox>(kUnit)) {
        const QString unit = QString::fromStdString(Trim(combo->currentText().left(49).toStdString()));
        if (!unit.isEmpty() && combo->findText(unit, Qt::MatchStartsWith) < 0) {
            ShowErrorText(Text(650, "Unit ID not in the database!"));
            return false;
        }
    }
    return true;
}

void TLOptDlg::CmOk() {
    if (!CanClose())
        return;
    ReadFields();
    CloseWindow(platform::IDOK);
}
