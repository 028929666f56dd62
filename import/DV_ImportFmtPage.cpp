/*
 * Runs the property page on which an import format is edited: the user picks a format, then a
 * field, and sets where and how that field is read, with a preview of the import file's first
 * lines. ShowFormat loads a format, SelectField makes one field current, and ShowField copies it
 * into the controls and the pending values. Column and length edits wait in the pending values
 * until TakeControls writes them to the field, which Store does before saving; decimals, date and
 * time choices go straight into the field. filling_ is raised while code changes the lists, so
 * their signals are not taken for user choices.
 */
#include "import/DV_ImportFmtPage.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>

#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Record.h"
#include "foundation/ui/TInputDialog.h"
#include "foundation/util/Messages.h"
#include "foundation/util/TextFormat.h"
#include "import/DV_ImportOptPage.h"
#include "import/DV_ImportSettingDlg.h"
#include "import/ImportFormat.h"
#include "platform/os/ByteOrderMark.h"
#include "import/ImportKinds.h"
#include "import/ImportLineReader.h"
#include "platform/os/MessageBox.h"
#include "platform/window/ModalScript.h"
#include "resources/StringTable.h"

namespace {

// A missing string resource gives empty text, so callers can join or split the result without a
// check.
std::string Message(int id) { return std::string(resources::LoadStringText(id).value_or("")); }

bool OneOf(const std::string& name, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (name == n) return true;
    return false;
}

// Control ids by group: ShowField hides all three groups and then shows at most one, according to
// the field's name.
constexpr int kDecimalControls[] = {922, 923, 924};
constexpr int kDateControls[] = {919, 904, 920, 921};
constexpr int kTimeControls[] = {925, 905, 926, 927};

// Whether the field is marked "Required" in the list (information only).
bool Required(int kind, const std::string& name) {
    // These two names are required for each import kind, so they are tested before the switch.
    if (name == "Origin" || name == "Destination") return true;
    switch (kind) {
    case importkind::kFuelPurchases: return name == "Volume";
    case importkind::kUnits: return name == "ID";
    case importkind::kCustomMileage: return name == "NonToll" || name == "Jurisdiction";
    // The test is reversed for this kind: every field except Loaded is required.
    case importkind::kNewYorkTolls: return name != "Loaded";
    case importkind::kStateMileage: return name == "Jurisdiction" || name == "Non-Toll";
    case importkind::kMultiStop: return name == "City/Zip";
    case importkind::kTrailers: return name == "Number";
    default: return false;
    }
}

// The comma-separated values of a line, quotes removed, each trimmed.
std::vector<std::string> SplitValues(const std::string& line) {
    std::vector<std::string> values;
    std::string value;
    bool quoted = false;
    // The loop goes one step past the end and reads a comma there, so the last value is pushed
    // like the ones before it. The line A, "B,C" gives two values, A and B,C, because the comma
    // inside the quotes is kept as text. An empty line gives one empty value.
    for (size_t i = 0; i <= line.size(); ++i) {
        const char c = i < line.size() ? line[i] : ',';
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            // A blank value has no first character to find and must become an empty string here,
            // since substr would throw on npos. Only spaces are trimmed; tabs stay in the value.
            const auto first = value.find_first_not_of(' ');
            values.push_back(first == std::string::npos ? std::string()
                                                        : value.substr(first, value.find_last_not_of(' ') - first + 1));
            value.clear();
        } else {
            value += c;
        }
    }
    return values;
}

} // namespace

DV_ImportFmtPage::DV_ImportFmtPage(DV_ImportSettingDlg* sheet, std::string path, int kind, int* position,
                                   ImportFormat* format)
    : DB_PropPage(sheet, kResource, kResource), sheet_(sheet), path_(std::move(path)), kind_(kind),
      position_(position), format_(format) {
    Commands().Add(kNew, [this] { CmNew(); });
    Commands().Add(kDelete, [this] { CmDelete(); });
    if (auto* formats = ControlAs<QComboBox>(kFormats)) {
        QObject::connect(formats, &QComboBox::currentIndexChanged, this, [this] {
            if (!filling_) FormatSelected();
        });
    }
    if (auto* fields = ControlAs<QListWidget>(kFields)) {
        QObject::connect(fields, &QListWidget::currentRowChanged, this, [this](int row) {
            // Clearing the list reports row -1, which selects nothing.
            if (filling_ || row < 0) return;
            // The list already stands on the new row, but field_ still names the old field. Store
            // must run first, because SelectField moves field_ and overwrites the pending values.
            Store();
            SelectField(row);
        });
    }
    if (auto* start = ControlAs<QLineEdit>(kStart)) {
        QObject::connect(start, &QLineEdit::editingFinished, this, [this] { StartLeft(); });
    }
    if (auto* length = ControlAs<QLineEdit>(kLength)) {
        length->setValidator(new QIntValidator(0, 999, length));
        QObject::connect(length, &QLineEdit::editingFinished, this, [this] { LengthLeft(); });
    }
    if (auto* decimals = ControlAs<QLineEdit>(kDecimals)) {
        QObject::connect(decimals, &QLineEdit::editingFinished, this, [this] {
            ImpField* field = format_ ? format_->Field(field_) : nullptr;
            if (!field) return;
            // At most two characters are kept. The text goes directly into the field without a
            // pending value, so UndoField does not bring the former text back.
            field->FormatString = Text(kDecimals).substr(0, 2);
            format_->Modified = true;
        });
    }
    for (int id : {kDateFormats, kTimeFormats}) {
        if (auto* combo = ControlAs<QComboBox>(id)) {
            // activated is sent only for a choice by the user, not for setCurrentIndex, so
            // ShowField and FillCombos can move these combo boxes without writing to the field.
            QObject::connect(combo, &QComboBox::activated, this, [this, combo] {
                ImpField* field = format_ ? format_->Field(field_) : nullptr;
                if (!field) return;
                field->FormatString = combo->currentText().toStdString();
                format_->Modified = true;
            });
        }
    }
}

std::string DV_ImportFmtPage::Text(int id) const {
    QWidget* control = Control(id);
    // qobject_cast accepts a null pointer, so a missing control, like one of another type, falls
    // through to the empty string; the number readers turn that into 0.
    if (auto* edit = qobject_cast<QLineEdit*>(control)) return edit->text().toStdString();
    if (auto* combo = qobject_cast<QComboBox*>(control)) return combo->currentText().toStdString();
    return {};
}

void DV_ImportFmtPage::SetText(int id, const std::string& text) {
    QWidget* control = Control(id);
    if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->setText(QString::fromStdString(text));
    else if (auto* label = qobject_cast<QLabel*>(control)) label->setText(QString::fromStdString(text));
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) plain->setPlainText(QString::fromStdString(text));
}

void DV_ImportFmtPage::SetupWindow() {
    DB_PropPage::SetupWindow();
    if (auto* preview = ControlAs<QPlainTextEdit>(kPreview)) {
        // The ruler and the padded columns line up only when all characters have the same width.
        preview->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    }
    // ShowFormat goes before FillPreview because it sets commaMode_, which decides how the preview
    // is laid out.
    ShowFormat(format_);
    FillPreview();
    FillCombos();
}

void DV_ImportFmtPage::FillCombos() {
    // Adding the first item to an empty combo box changes its current index, which would otherwise
    // run FormatSelected in the middle of filling.
    filling_ = true;
    if (auto* formats = ControlAs<QComboBox>(kFormats)) {
        formats->clear();
        std::string where;
        DB_Query::MakeCondition(where, "DescriptionID", std::string(importkind::Code(kind_)));
        DB_Query rows("ImportFormats", "ID", where.c_str(), nullptr, "ID", "ID");
        if (rows.RunSelect()) {
            std::string id;
            while (rows.FetchNext()) {
                rows.GetString(0, id);
                formats->addItem(QString::fromStdString(id));
            }
            rows.CloseTable();
        }
        // A format that is held in memory but has no row in the table yet is listed all the same.
        if (format_ && formats->findText(QString::fromStdString(format_->ID())) < 0) {
            formats->addItem(QString::fromStdString(format_->ID()));
        }
        // The remembered position is used only if it still lies within the list; otherwise, or
        // with no position to remember, the first format is selected.
        const int at = position_ ? *position_ : 0;
        formats->setCurrentIndex(at >= 0 && at < formats->count() ? at : 0);
    }
    // The date formats are offered from the end of their list.
    if (auto* dates = ControlAs<QComboBox>(kDateFormats)) {
        dates->clear();
        QStringList list = QString::fromStdString(Message(419)).split(',');
        std::reverse(list.begin(), list.end());
        dates->addItems(list);
        dates->setCurrentIndex(0);
    }
    if (auto* times = ControlAs<QComboBox>(kTimeFormats)) {
        times->clear();
        QStringList list = QString::fromStdString(Message(420)).split(',');
        std::reverse(list.begin(), list.end());
        times->addItems(list);
        times->setCurrentIndex(0);
    }
    filling_ = false;
}

std::string DV_ImportFmtPage::FixedPreview(const std::vector<std::string>& lines) {
    size_t longest = 0;
    for (const auto& line : lines) longest = std::max(longest, line.size());
    std::string tens, units;
    for (size_t column = 1; column <= longest; ++column) {
        // The ruler takes one character per column, so only the last digit of the tens is kept:
        // column 20 shows 2 above 0, and column 120 also shows 2 above 0. Columns between the tens
        // have a blank in the upper line.
        tens += column % 10 == 0 ? static_cast<char>('0' + (column / 10) % 10) : ' ';
        units += static_cast<char>('0' + column % 10);
    }
    std::string text = tens + "\r\n" + units + "\r\n";
    for (const auto& line : lines) text += line + "\r\n";
    return text;
}

std::string DV_ImportFmtPage::CommaPreview(const std::vector<std::string>& lines) {
    std::vector<std::vector<std::string>> rows;
    for (const auto& line : lines) rows.push_back(SplitValues(line));
    // The first line fixes the number of columns. Extra values in later lines are not shown, and
    // missing ones are left blank.
    const size_t columns = rows.empty() ? 0 : rows[0].size();
    std::vector<size_t> widths(columns);
    for (size_t c = 0; c < columns; ++c) {
        // Starting from the width of the column's number keeps the unsigned subtraction in the
        // heading below from wrapping, even when all values of the column are empty.
        widths[c] = std::to_string(c + 1).size();
        for (const auto& row : rows)
            if (c < row.size()) widths[c] = std::max(widths[c], row[c].size());
    }
    const auto pad = [](const std::string& value, size_t width) {
        return value + std::string(width > value.size() ? width - value.size() : 0, ' ');
    };
    std::string text;
    for (size_t c = 0; c < columns; ++c) {
        const std::string number = std::to_string(c + 1);
        // Centers the number over its column: with width 7 and number 3, (7 - 1) / 2 puts three
        // blanks before it, and pad fills the other three after it.
        const size_t left = (widths[c] - number.size()) / 2;
        text += (c ? "  " : "") + pad(std::string(left, ' ') + number, widths[c]);
    }
    text += "\r\n";
    for (const auto& row : rows) {
        for (size_t c = 0; c < columns; ++c) text += (c ? "  " : "") + pad(c < row.size() ? row[c] : "", widths[c]);
        text += "\r\n";
    }
    return text;
}

void DV_ImportFmtPage::FillPreview() {
    std::error_code error;
    // The overload with an error code does not throw, so a path that cannot be examined is treated
    // like a missing file.
    if (path_.empty() || !std::filesystem::is_regular_file(path_, error)) {
        SetText(kPreviewTitle, Message(137));
        SetText(kPreview, "");
        return;
    }
    SetText(kPreviewTitle, FormatText(Message(136), path_));
    std::ifstream input(path_);
    // Left in the stream, the mark would count as part of the first line and shift its columns
    // against the ruler.
    platform::os::SkipByteOrderMark(input);
    std::vector<std::string> lines;
    std::string line;
    ImportLineReader reader(input, 500);
    while (lines.size() < 4 && reader.Next(line)) {
        // The preview ends at the first empty line, or after four lines.
        if (line.empty()) break;
        lines.push_back(line);
    }
    SetText(kPreview, commaMode_ ? CommaPreview(lines) : FixedPreview(lines));
}

std::string DV_ImportFmtPage::PreviewText() const {
    auto* preview = ControlAs<QPlainTextEdit>(kPreview);
    return preview ? preview->toPlainText().toStdString() : std::string();
}

std::string DV_ImportFmtPage::FieldLine(int position) const {
    // A position outside the format, including -1 for no current field, gives an empty line.
    const ImpField* field = format_ ? format_->Field(position) : nullptr;
    if (!field || field->ColumnName.empty()) return {};
    const std::string unset = Required(kind_, field->ColumnName) ? "Required" : "Not Set";
    std::string line = field->ColumnName + "\t";
    if (commaMode_) {
        line += field->ColumnNumber != 0 ? std::to_string(field->ColumnNumber) : unset;
    } else if (field->StartColumn != 0 && field->FieldLength != 0) {
        line += std::to_string(field->StartColumn) + "\t" + std::to_string(field->FieldLength);
    } else {
        line += unset;
    }
    return line;
}

void DV_ImportFmtPage::ShowFormat(ImportFormat* format) {
    format_ = format;
    if (!format_) return;
    // The mode must be known before the rest, since the limits, the labels and FieldLine all
    // depend on it.
    commaMode_ = format_->CommaSeparated;
    if (auto* start = ControlAs<QLineEdit>(kStart)) {
        // The same edit holds a column number of up to two digits in comma mode and a character
        // position of up to three digits otherwise.
        start->setValidator(new QIntValidator(0, commaMode_ ? 99 : 999, start));
        start->setMaxLength(commaMode_ ? 2 : 3);
    }
    SetText(kStartLabel, commaMode_ ? "Column Number" : "Starting Column");
    if (QWidget* w = Control(kLengthLabel)) w->setVisible(!commaMode_);
    if (QWidget* w = Control(kLength)) w->setVisible(!commaMode_);
    filling_ = true;
    if (auto* fields = ControlAs<QListWidget>(kFields)) {
        fields->clear();
        for (int i = 0; i < format_->FieldCount(); ++i) {
            fields->addItem(QString::fromStdString(FieldLine(i)));
        }
    }
    filling_ = false;
    // The old index belonged to the format shown before. Resetting it leaves no field current if
    // the new format has none.
    field_ = -1;
    if (format_->FieldCount() > 0) SelectField(0);
    // The two modes lay the file out differently, so the preview is built again, but only once the
    // page's controls exist.
    if (IsCreated()) FillPreview();
}

void DV_ImportFmtPage::SelectField(int position) {
    if (!format_ || position < 0 || position >= format_->FieldCount()) return;
    field_ = position;
    if (auto* fields = ControlAs<QListWidget>(kFields); fields && fields->currentRow() != position) {
        // Without the flag, moving the row would send the row signal and so call Store and
        // SelectField again from inside this call.
        filling_ = true;
        fields->setCurrentRow(position);
        filling_ = false;
    }
    ShowField();
}

void DV_ImportFmtPage::ShowField() {
    const ImpField* field = format_->Field(field_);
    if (!field) return;
    for (int id : kDecimalControls) if (QWidget* w = Control(id)) w->hide();
    for (int id : kDateControls) if (QWidget* w = Control(id)) w->hide();
    for (int id : kTimeControls) if (QWidget* w = Control(id)) w->hide();
    const std::string& name = field->ColumnName;
    if (OneOf(name, {"StartDate", "EndDate", "FleetDate", "Date", "EffectiveDate", "LicEndDate"})) {
        for (int id : kDateControls) if (QWidget* w = Control(id)) w->show();
    } else if (OneOf(name, {"StartTime", "EndTime", "FleetTime", "Time"})) {
        for (int id : kTimeControls) if (QWidget* w = Control(id)) w->show();
    } else if (OneOf(name, {"Volume", "Cost", "PermitCost", "Toll", "NonToll"})) {
        for (int id : kDecimalControls) if (QWidget* w = Control(id)) w->show();
    }
    SetText(kStart, std::to_string(commaMode_ ? field->ColumnNumber : field->StartColumn));
    SetText(kLength, std::to_string(field->FieldLength));
    // FormatString is one member used for decimals, dates and times alike, so it is offered to the
    // decimals edit and to both combo boxes, whichever group is visible.
    SetText(kDecimals, field->FormatString);
    for (int id : {kDateFormats, kTimeFormats}) {
        auto* combo = ControlAs<QComboBox>(id);
        if (!combo || field->FormatString.empty()) continue;
        for (int i = 0; i < combo->count(); ++i) {
            // The stored text needs to match only the beginning of an item; the first such item is
            // taken.
            if (combo->itemText(i).startsWith(QString::fromStdString(field->FormatString))) {
                combo->setCurrentIndex(i);
                break;
            }
        }
    }
    // From here the pending values equal the field. UndoField relies on this to drop column and
    // length edits that were not yet taken.
    pendingStart_ = field->StartColumn;
    pendingLength_ = field->FieldLength;
    pendingColumn_ = field->ColumnNumber;
}

void DV_ImportFmtPage::RebuildLine(int position) {
    auto* fields = ControlAs<QListWidget>(kFields);
    if (!fields || position < 0 || position >= fields->count()) return;
    // The line shows the pending values of the current field.
    ImpField* field = format_->Field(position);
    // FieldLine reads the field itself, so the pending values are put into it for that one call
    // and the saved copy is put back afterwards. The real change is left to TakeControls.
    const ImpField kept = *field;
    if (position == field_) {
        field->StartColumn = pendingStart_;
        field->FieldLength = pendingLength_;
        field->ColumnNumber = pendingColumn_;
    }
    fields->item(position)->setText(QString::fromStdString(FieldLine(position)));
    *field = kept;
}

void DV_ImportFmtPage::StartLeft() {
    const ImpField* field = format_ ? format_->Field(field_) : nullptr;
    if (!field) return;
    // Nine characters are at most 999999999, which fits an int, so atoi cannot overflow. Empty
    // text gives 0, which FieldLine shows as not set.
    const short value = static_cast<short>(std::atoi(Text(kStart).substr(0, 9).c_str()));
    if (commaMode_) {
        if (value != field->ColumnNumber) pendingColumn_ = value;
    } else if (value != field->StartColumn) {
        pendingStart_ = value;
    }
    RebuildLine(field_);
}

// Returns false when the length is refused. The pending length is then unchanged and is shown
// again, so TakeControls can ignore the result and still write an accepted value.
bool DV_ImportFmtPage::LengthLeft() {
    const ImpField* field = format_ ? format_->Field(field_) : nullptr;
    if (!field) return true;
    int value = std::atoi(Text(kLength).substr(0, 9).c_str());
    if (value > field->MaxLength || value < 0) {
        // The message names the limit that was broken: with a MaxLength of 20, entering 25 reports
        // > and 20, while a negative length reports < and 0.
        const bool above = value > field->MaxLength;
        MessageBox(FormatText(Message(146), field->ColumnName, above ? ">" : "<", above ? field->MaxLength : 0), "",
                   platform::BoxButtons::Ok, platform::BoxIcon::Warning);
        value = pendingLength_;
        SetText(kLength, std::to_string(value));
        if (isVisible()) {
            if (QWidget* w = Control(kLength)) w->setFocus();
        } else {
            // The page was left for the Options page: the sheet comes back to it, once the switch under way is
            // done (a page switch is not started from inside another).
            QMetaObject::invokeMethod(this, [this] { SelectPage(-1); }, Qt::QueuedConnection);
        }
        return false;
    }
    if (value != field->FieldLength) {
        pendingLength_ = static_cast<short>(value);
        RebuildLine(field_);
    }
    return true;
}

void DV_ImportFmtPage::TakeControls() {
    ImpField* field = format_ ? format_->Field(field_) : nullptr;
    if (!field) return;
    // Both edits are read again here, so a typed value is taken even if its editing-finished
    // signal has not come yet.
    StartLeft();
    if (!commaMode_) LengthLeft();
    // Only the values used by the current mode are written; those of the other mode stay in the
    // field as they were.
    if (commaMode_) field->ColumnNumber = pendingColumn_;
    else field->StartColumn = pendingStart_, field->FieldLength = pendingLength_;
    format_->Modified = true;
    RebuildLine(field_);
}

bool DV_ImportFmtPage::Store() {
    // Before the page is created there are no controls to read, so there is nothing to store and
    // this counts as success.
    if (!format_ || !IsCreated()) return true;
    TakeControls();
    const bool stored = format_->Store();
    // The Options page, if there is one, is refreshed with the same format whether or not storing
    // succeeded.
    if (sheet_->OptionsPage()) sheet_->OptionsPage()->ShowFormat(format_);
    return stored;
}

void DV_ImportFmtPage::UndoField() {
    // Reloads the current field into the controls and the pending values, which discards column
    // and length edits not yet taken.
    if (field_ >= 0) ShowField();
}

bool DV_ImportFmtPage::KillActive() {
    // The result is ignored, so the page can always be left. A refused length brings the user back
    // through the queued call in LengthLeft.
    Store();
    return true;
}

void DV_ImportFmtPage::FormatSelected() {
    auto* formats = ControlAs<QComboBox>(kFormats);
    if (!formats || formats->currentIndex() < 0) return;
    std::string id = formats->currentText().toStdString();
    if (id.size() > 79) id.resize(79);
    if (!sheet_->SwitchFormat(id, true)) {
        // The format shown could not be stored: it stays selected, with what was typed in it.
        filling_ = true;
        formats->setCurrentIndex(formats->findText(QString::fromStdString(format_->ID())));
        filling_ = false;
        return;
    }
    // The format is fetched again because the sheet decides which object is current after a
    // switch. The position is remembered only now, so a failed switch leaves it on the format
    // still shown.
    format_ = sheet_->Format();
    if (position_) *position_ = formats->currentIndex();
}

void DV_ImportFmtPage::CmNew() {
    static int counter = 0;
    // Edits to the current format are saved before the dialog opens, even if the user then
    // cancels.
    Store();
    // The counter lasts as long as the program and also advances on a cancelled dialog, so the
    // proposed name may skip numbers or already be in use; the check below deals with the latter.
    std::string id = FormatText(Message(140), ++counter);
    TInputDialog input(this, Message(138), Message(139), id, 19);
    if (input.Execute() != platform::IDOK) return;
    std::string where;
    // Names need to be unique only within one import kind, so the condition joins the kind with
    // the name.
    DB_Query::MakeCondition(where, "DescriptionID", std::string(importkind::Code(kind_)));
    DB_Query::AddCondition(where, "ID", id);
    // An empty name is refused first, without running the count query.
    if (id.empty() || DBCountRows("ImportFormats", where.c_str()) > 0) {
        platform::BoxRequest box;
        box.title = "Error";
        box.text = Message(141) + id + Message(98);
        box.icon = platform::BoxIcon::Warning;
        platform::ShowMessageBox(box);
        return;
    }
    if (auto* formats = ControlAs<QComboBox>(kFormats)) {
        formats->addItem(QString::fromStdString(id));
        // filling_ is deliberately left down: the index change runs FormatSelected, which has the
        // sheet switch to the new name.
        formats->setCurrentIndex(formats->count() - 1);
    }
}

void DV_ImportFmtPage::CmDelete() {
    auto* formats = ControlAs<QComboBox>(kFormats);
    if (!formats || !format_) return;
    std::string id = formats->currentText().toStdString().substr(0, 19);
    // Any name that begins with Default is protected, so Default 2 is refused as well. The
    // comparison is case-sensitive.
    if (id.compare(0, 7, "Default") == 0) {
        ShowErrorId(147);
        return;
    }
    // The deletion resets the fields it takes; a commit that fails brings the rows back, and with them the
    // format as it was before (what the rows hold, what was typed and not yet stored).
    const ImportFormat before = *format_;
    if (!format_->Delete() || !gDatabase.CommitWork()) {
        gDatabase.RollbackWork();
        *format_ = before;
        return; // the layer has told the user; the format stays in the list
    }
    format_->Modified = false;
    // The combo box changes are hidden from FormatSelected, which would ask for a switch with
    // true; after a deletion the switch is made below with false.
    filling_ = true;
    formats->removeItem(formats->currentIndex());
    // An index of -1 leaves nothing selected when the last format is gone, and then no switch
    // takes place.
    formats->setCurrentIndex(formats->count() > 0 ? 0 : -1);
    filling_ = false;
    if (formats->count() > 0) {
        sheet_->SwitchFormat(formats->currentText().toStdString(), false);
        format_ = sheet_->Format();
        if (position_) *position_ = 0;
    }
}
