#include "reports/DV_PickListDlg.h"

#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Record.h"
#include "foundation/ui/DialogResources.h"
#include "foundation/util/Messages.h"

#include <QItemSelection>
#include <QListWidget>
#include <QMultiHash>
#include <set>

namespace {

struct Source {
    const char* table;
    const char* column;
    const char* where;
    const char* selected;
    const char* selectedColumn;
    const char* option;
};

const Source& SourceOf(DV_PickListDlg::Kind kind) {
    static const Source units{"Units", "ID", "ActiveUnit = 'Y'", "SelectedUnits", "UnitID", "RestrictByUnits"};
    static const Source trailers{"Trailers", "Number", nullptr, "SelectedTrailers", "TrailerNumber",
                                 "RestrictByTrailers"};
    return kind == DV_PickListDlg::kUnits ? units : trailers;
}

const char* const kPickNotSaved = "The choice could not be saved in the database.";

} // namespace

// The dialog registers its layout itself: it may be the first dialog a process opens.
DV_PickListDlg::DV_PickListDlg(QWidget* parent, Kind kind, DB_Record& title, DB_Record& options,
                               bool selectedChecked)
    : platform::Dialog(parent, DialogResource(kind == kUnits ? kUnitResource : kTrailerResource)), kind_(kind),
      title_(title), options_(options), selectedChecked_(selectedChecked) {
    Commands().Add(kClearAll, [this] { ClearAll(); });
}

void DV_PickListDlg::ClearAll() {
    if (auto* list = ControlAs<QListWidget>(kList)) list->clearSelection();
}

std::string DV_PickListDlg::Code() const {
    std::string code;
    title_.GetString("Code", code);
    return code;
}

void DV_PickListDlg::SetupWindow() {
    platform::Dialog::SetupWindow();
    TransferData(platform::Transfer::Set);
}

void DV_PickListDlg::TransferData(platform::Transfer direction) {
    auto* list = ControlAs<QListWidget>(kList);
    if (list == nullptr) return;
    const Source& source = SourceOf(kind_);
    std::string where;
    DB_Query::MakeCondition(where, "SelectionCode", Code());
    if (direction == platform::Transfer::Set) {
        list->clear();
        // In the database's order (its keys' bytes): the layout's own sorting follows the desk's language.
        list->setSortingEnabled(false);
        whole_ = false;
        DB_Query all(source.table, source.column, source.where, nullptr, nullptr, source.column);
        std::string value;
        if (!all.RunSelect()) return;
        while (all.FetchNext()) {
            all.GetString(0, value);
            list->addItem(QString::fromStdString(value));
        }
        const bool listWhole = !all.FetchFailed();
        all.CloseTable();
        std::string option;
        options_.GetString(source.option, option);
        if (option != "Y" && !selectedChecked_) {
            whole_ = listWhole;
            return;
        }
        DB_Query chosen(source.selected, source.selectedColumn, where.c_str());
        if (!chosen.RunSelect()) return;
        std::vector<std::string> marked;
        while (chosen.FetchNext()) {
            chosen.GetString(0, value);
            marked.push_back(value);
        }
        whole_ = listWhole && !chosen.FetchFailed();
        chosen.CloseTable();
        MarkEntries(*list, marked);
        return;
    }
    stored_ = false;
    storedAny_ = false;
    // A list or marks read in part (the database layer's box told) would store a choice without the units or
    // trailers that were not read: refused as a write that fails, the rows stored before stay.
    if (!whole_) return;
    DB_Query write;
    write.SetStatement(std::string("delete from ") + source.selected + " where " + where);
    if (!write.RunStatement()) return;
    for (int i = 0; i < list->count(); ++i) {
        if (!list->item(i)->isSelected()) continue;
        write.SetStatement(std::string("insert into ") + source.selected + " (SelectionCode, " +
                           source.selectedColumn + ") values (" + DBQuote(Code()) + ", " +
                           DBQuote(list->item(i)->text().toStdString()) + ")");
        if (!write.RunStatement()) return;
        storedAny_ = true;
    }
    stored_ = true;
}

void DV_PickListDlg::MarkEntries(QListWidget& list, const std::vector<std::string>& texts) {
    // The entries' texts are indexed once: a search of the whole list for each text grew with the square of the
    // units. The rows found go into the selection together, in runs of neighbouring rows, so that the list does not
    // take a change of its selection per entry, nor keep a range per entry to look through.
    QMultiHash<QString, int> rows;
    rows.reserve(list.count());
    for (int i = 0; i < list.count(); ++i) rows.insert(list.item(i)->text(), i);
    std::vector<bool> chosen(static_cast<std::size_t>(list.count()), false);
    for (const std::string& text : texts) {
        for (const int row : rows.values(QString::fromStdString(text))) chosen[static_cast<std::size_t>(row)] = true;
    }
    QItemSelection selection;
    for (int first = 0; first < list.count(); ++first) {
        if (!chosen[static_cast<std::size_t>(first)]) continue;
        int last = first;
        while (last + 1 < list.count() && chosen[static_cast<std::size_t>(last + 1)]) ++last;
        selection.select(list.model()->index(first, 0), list.model()->index(last, 0));
        first = last;
    }
    if (!selection.isEmpty()) list.selectionModel()->select(selection, QItemSelectionModel::Select);
}

void DV_PickListDlg::CmOk() {
    TransferData(platform::Transfer::Get);
    if (!stored_ || !gDatabase.CommitWork()) {
        // Half a selection is not kept; the dialog stays open with what was marked.
        gDatabase.RollbackWork();
        storedAny_ = false;
        ShowErrorText(kPickNotSaved);
        return;
    }
    CloseWindow(platform::IDOK);
}
