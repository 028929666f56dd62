/*
 * Writes and reads sheet cells by defined name and checks what the user types. The named
 * operations first select the target cells and then act on the selection, so a successful call
 * leaves the selection there, and colour marking relies on that. A finished entry reaches
 * OnEndEdit, which records in the shared EditAccepted flag whether it stood. CanClose and
 * RestoreFocus obey that flag, so a refusal in one window holds back the others too.
 */
#include "foundation/sheet/DV_BaseSS.h"

#include "foundation/sheet/SheetTemplates.h"
#include "foundation/util/DateText.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/TimeText.h"
#include "platform/spreadsheet/SheetView.h"

#include <QApplication>
#include <QKeyEvent>

#include <cmath>
#include <cstdio>
#include <cstdlib>

using platform::ss::Book;

DV_BaseSS::DV_BaseSS(QWidget* parent, const std::string& title) : TSSWindow(parent, title) {}

bool DV_BaseSS::SelectNamed(const std::string& name, int rows, int cols) {
    Book* book = GetBook();
    std::string ref;
    if (!book || book->GetDefinedName(name, ref) != platform::ss::kSSOk)
        return false;
    if (book->SetSelectionRef(ref) != platform::ss::kSSOk)
        return false;
    // With a name at C3, offsets of 1 and 1 select D4.
    OffsetSelection(rows, cols);
    return true;
}

void DV_BaseSS::OffsetSelection(int rows, int cols) {
    Book* book = GetBook();
    if (!book)
        return;
    platform::ss::RangeRef r = book->Selection().front();
    // Each edge is held at 1 on its own, so a range pushed past the top or left shrinks: rows 2 to
    // 4 moved by -3 become row 1 alone.
    book->SetSelection(std::max(1, r.r1 + rows), std::max(1, r.c1 + cols), std::max(1, r.r2 + rows),
                       std::max(1, r.c2 + cols));
}

bool DV_BaseSS::SetNamedText(const std::string& name, const std::string& text, int rows, int cols,
                             const DV_ScrollEntry* list) {
    if (!SelectNamed(name, rows, cols))
        return false;
    // The list turns a stored key into its shown text; a key it lacks is written as it came.
    const DV_ScrollEntry::Entry* entry = list ? list->FindKey(text) : nullptr;
    GetBook()->SetText(entry ? entry->text : text);
    return true;
}

bool DV_BaseSS::SetNamedNumber(const std::string& name, long value, int rows, int cols, const DV_ScrollEntry* list) {
    if (!SelectNamed(name, rows, cols))
        return false;
    // An id the list lacks goes in as a plain number, so the cell still shows the stored value.
    if (const DV_ScrollEntry::Entry* entry = list ? list->FindId(value) : nullptr)
        GetBook()->SetText(entry->text);
    else
        GetBook()->SetNumber(static_cast<double>(value));
    return true;
}

bool DV_BaseSS::SetNamedNumber(const std::string& name, long value, int rows, int cols) {
    return SetNamedNumber(name, value, rows, cols, nullptr);
}

bool DV_BaseSS::SetNamedNumber(const std::string& name, double value, int rows, int cols) {
    if (!SelectNamed(name, rows, cols))
        return false;
    GetBook()->SetNumber(value);
    return true;
}

bool DV_BaseSS::GetNamedText(const std::string& name, std::string& text, int rows, int cols,
                             const DV_ScrollEntry* list) {
    if (!SelectNamed(name, rows, cols))
        return false;
    // The cut to 255 comes before the lookup, so the list is searched with the shortened text. On
    // a match the caller gets the key, not the text shown in the cell.
    text = GetBook()->GetText().substr(0, 255);
    if (const DV_ScrollEntry::Entry* entry = list ? list->FindText(text) : nullptr)
        text = entry->key;
    return true;
}

bool DV_BaseSS::GetNamedNumber(const std::string& name, double& value, int rows, int cols) {
    if (!SelectNamed(name, rows, cols))
        return false;
    value = GetBook()->GetNumber();
    return true;
}

bool DV_BaseSS::SetNamedTextMarked(const std::string& name, const std::string* fullName, bool found, int rows,
                                   int cols) {
    // Tested before the name is selected, so a missing entry does not even move the selection.
    if (!fullName)
        return false;
    if (!SelectNamed(name, rows, cols))
        return false;
    GetBook()->SetText(*fullName);
    MarkFound(found);
    return true;
}

bool DV_BaseSS::SetNamedDateChecked(const std::string& name, const std::string& date, int firstDay, int lastDay,
                                    int rows, int cols) {
    if (!SelectNamed(name, rows, cols))
        return false;
    GetBook()->SetNumber(ParseDate(date));
    // The colour is judged from the text, not from the number just stored. With a range of 40725
    // to 40816, "10/2/2011" is stored as 40818 and turns red.
    MarkValid(IsDateInRange(date, firstDay, lastDay));
    return true;
}

bool DV_BaseSS::SetNamedTimeChecked(const std::string& name, const std::string& time, int firstDay, int lastDay,
                                    int firstMinute, int lastMinute, int rows, int cols) {
    if (!SelectNamed(name, rows, cols))
        return false;
    // The day range is remembered only once the name was found, so a failed call keeps the
    // previous one.
    timeCheckFirstDay_ = firstDay;
    timeCheckLastDay_ = lastDay;
    GetBook()->SetText(time);
    // Over several days any text passes, even "25:99". On a single day with minutes 600 to 700,
    // "10:30 am" is minute 630 and passes, while "11:50 pm" is 1430 and fails.
    bool valid = firstDay != lastDay || IsTimeInRange(time, firstMinute, lastMinute);
    MarkValid(valid);
    return true;
}

void DV_BaseSS::MarkValid(bool valid) { SetSelectionColor(valid ? 0 : 255); }

void DV_BaseSS::SetSelectionColor(unsigned long color) {
    Book* book = GetBook();
    if (!book)
        return;
    std::string face;
    int size = 0;
    bool bold, italic, underline, strikeout, outline, shadow;
    platform::ss::Color old;
    // SetFont takes every attribute at once, so the current ones are read first and handed back
    // with only the colour changed.
    book->GetFont(face, size, bold, italic, underline, strikeout, old, outline, shadow);
    // The size is read in twips and passed back negated, which the sheet takes as twips.
    book->SetFont(face, -size, bold, italic, underline, strikeout, static_cast<platform::ss::Color>(color), outline,
                  shadow);
}

bool DV_BaseSS::FormatDateEntry(std::string& text) {
    Book* book = GetBook();
    size_t end = text.find_last_not_of(' ');
    text = end == std::string::npos ? std::string() : text.substr(0, end + 1);
    size_t start = text.find_first_not_of(' ');
    text = start == std::string::npos ? std::string() : text.substr(start);
    for (char& c : text)
        if (c == ' ')
            c = '/';
    // A slash with nothing but another separator or the end after it becomes a blank again: "5//7"
    // turns into "5 /7" and "3/" into "3 ".
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '/' && (i + 1 == text.size() || text[i + 1] == '/' || text[i + 1] == '-'))
            text[i] = ' ';
    if (!book)
        return false;
    // The sheet's own writes must not run the end-edit check.
    book->SetFireEvent(platform::ss::kEventEndEdit, false);
    // The sheet itself does the parsing: " 1 2 03 " arrives here as "1/2/03" and is read back as a
    // day number. The tidied text stays in the cell even when the result is false.
    book->SetText(text);
    double number = book->GetNumber();
    book->SetFireEvent(platform::ss::kEventEndEdit, true);
    // Compared as a number first: a huge or non-finite value (a typed "1e300") has no day to be cast to.
    const double whole = std::trunc(number);
    // Both bounds are excluded: 29221 is 1 January 1980 and 62094 is 1 January 2070, so
    // 12/31/2069, day 62093, is the last one rewritten. A NaN fails both comparisons and is left
    // alone.
    if (whole > 29221 && whole < 62094) {
        const long day = static_cast<long>(whole);
        int month = 0, dayOfMonth = 0, year = 0;
        SplitDayNumber(static_cast<int>(day), month, dayOfMonth, year);
        char buf[32];
        std::snprintf(buf, sizeof buf, "%02d/%02d/%4d", month, dayOfMonth, year);
        text = buf;
        return true;
    }
    return false;
}

bool DV_BaseSS::IsValidTime12(const std::string& text) {
    size_t colon = text.find(':');
    if (colon == std::string::npos)
        return false;
    auto number = [](const std::string& part, long& value) {
        char* endp = nullptr;
        value = std::strtol(part.c_str(), &endp, 10);
        // No character consumed means no number, which is how ":30" is refused for its missing
        // hour.
        return endp != part.c_str();
    };
    long hour = 0, minute = 0;
    std::string minutePart = text.substr(colon + 1);
    // The minutes end at the first blank, so "12:30 pm" gives 12 and 30; the suffix plays no part
    // in the result.
    minutePart = minutePart.substr(0, minutePart.find(' '));
    if (!number(text.substr(0, colon), hour) || minutePart.empty() || !number(minutePart, minute))
        return false;
    return hour >= 1 && hour <= 12 && minute >= 0 && minute <= 59;
}

bool DV_BaseSS::IsNumericText(const std::string& text) {
    // Blanks only around the number: it is read up to its first blank, so "12 5" would be 12 and "0. 75" 0.
    const size_t begin = text.find_first_not_of(' ');
    const std::string compact = begin == std::string::npos ? std::string()
                                                           : text.substr(begin, text.find_last_not_of(' ') + 1 - begin);
    int points = 0;
    for (char c : compact) {
        if (!(c >= '0' && c <= '9') && c != ',' && c != '.')
            return false;
        if (c == '.' && ++points > 1) // read up to its second point: "1.2.3" would be 1.2
            return false;
    }
    // Commas go only between the thousands of the whole part, as they are read (dropped): "12,5" typed with a
    // decimal comma is no 125, nor "0,75" 75.
    return CommasOnlyBetweenThousands(compact);
}

bool DV_BaseSS::LoadTemplate(const std::string& archivePath) {
    if (archivePath.empty())
        return false;
    std::string text;
    // The archive is read before any sheet is made, so a failure here does not create one.
    if (!ReadWorkbookArchiveText(archivePath, text))
        return false;
    if (!Sheet().Valid() && Sheet().Ensure() != platform::ss::kSSOk)
        return false;
    // Reading replaces the workbook only when the whole file was understood.
    if (GetBook()->ReadText(text) != platform::ss::kSSOk)
        return false;
    if (View())
        View()->Refresh();
    return true;
}

bool DV_BaseSS::CanClose() {
    if (!EditAccepted)
        return false;
    // The pending entry is checked as with Enter; one refused now keeps the window open with it, as one refused
    // before does (closing would leave every sheet of the program refusing clicks and edits).
    CommitEdit();
    return EditAccepted;
}

void DV_BaseSS::CommitEdit() {
    if (!View())
        return;
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    // sendEvent returns only after the view has handled the key, so EditAccepted is up to date
    // when CanClose reads it. The event can live on the stack because Qt does not take ownership
    // of it.
    QCoreApplication::sendEvent(View(), &enter);
}

void DV_BaseSS::RestoreFocus() {
    // With a refused entry pending, the focus stays where it is.
    if (EditAccepted)
        setFocus();
}

// This reads the verdict already in *cancel, so an override that called it before its own check
// would record a wrong entry as accepted. A null pointer counts as accepted.
void DV_BaseSS::OnEndEdit(std::string&, int* cancel) { EditAccepted = !cancel || *cancel == 0; }

// Cancelling drops the refused entry; without this reset, CanClose would go on refusing in every
// sheet window.
void DV_BaseSS::OnCancelEdit() { EditAccepted = true; }

void DV_BaseSS::CopyPrototypeRow(int prototype, int from, int to) {
    platform::ss::Book* book = GetBook();
    if (!book)
        return;
    platform::ss::Workbook::UpdateScope batch(book->GetWorkbook());
    // The grid grows first so that the target rows exist before the copy.
    book->SetMaxRow(to);
    const bool protectedSheet = book->GetEnableProtection();
    book->SetEnableProtection(false);
    book->CopyRowTo(prototype, from, to);
    // The remembered state is put back rather than plain true, so a sheet that was unprotected
    // stays so.
    book->SetEnableProtection(protectedSheet);
}

void DV_BaseSS::UnlockCells(const std::vector<std::pair<int, int>>& cells) {
    platform::ss::Book* book = GetBook();
    if (!book)
        return;
    int activeRow = 0, activeCol = 0;
    book->GetActiveCell(activeRow, activeCol);
    for (const auto& [row, col] : cells) {
        if (row <= 0 || col <= 0)
            continue;
        // SetProtection writes both flags, so the hidden one is read first to be passed back
        // unchanged.
        const bool hidden = book->GetWorkbook().GetFormat(book->CurrentSheet(), row, col).hidden;
        book->SetSelection(row, col, row, col);
        book->SetProtection(false, hidden);
    }
    // The loop moved the selection from cell to cell. The active cell comes back selected alone,
    // so a wider selection made before the call is reduced to it.
    if (activeRow > 0 && activeCol > 0) {
        book->SetSelection(activeRow, activeCol, activeRow, activeCol);
        book->SetActiveCell(activeRow, activeCol);
    }
}

void DV_BaseSS::showEvent(QShowEvent* event) {
    TSSWindow::showEvent(event);
    if (View())
        View()->installEventFilter(this); // installed once however often the window is shown
}

bool DV_BaseSS::eventFilter(QObject* watched, QEvent* event) {
    // Only keys sent to the grid itself are checked. Returning true consumes Delete, so the view
    // never blanks the cell; other keys and cells take the normal path.
    if (watched == View() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete && GetBook()) {
        int row = 0, col = 0;
        GetBook()->GetActiveCell(row, col);
        if (KeepsCellOnDelete(row, col)) {
            QApplication::beep();
            return true;
        }
    }
    return TSSWindow::eventFilter(watched, event);
}
