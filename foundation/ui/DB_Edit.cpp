#include "foundation/ui/DB_Edit.h"

#include "foundation/db/DB_Record.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/TextScan.h"
#include "platform/os/MessageBox.h"

#include <QString>
#include <QWidget>
#include <cctype>
#include <cstdint>
#include <cstdlib>

namespace {

// A number as "%f" writes it: six decimals, no grouping, a point whatever the user's locale.
std::string FixedSix(double value) {
    return QString::number(value, 'f', 6).toStdString();
}

} // namespace

DB_Edit::DB_Edit(QWidget* parent, int controlId, const char* column, DB_Record* record) : Edit(parent, controlId) {
    SetRecord(record);
    SetColumn(column);
    SetTextLimit(TextLimit());
}

void DB_Edit::LoadField() {
    if (!Bound()) {
        return;
    }
    DB_Record& record = *Record();
    const int position = Position();
    std::string text;
    if (!record.IsNull(position)) {
        bool number = true;
        switch (record.GetFieldType(position)) {
        case DT_DOUBLE:
        case DT_DECIMAL: {
            double value = 0;
            record.GetDouble(position, value);
            text = FixedSix(value);
            break;
        }
        case DT_FLOAT: {
            float value = 0;
            record.GetFloat(position, value);
            text = FixedSix(value);
            break;
        }
        case DT_INT: {
            long value = 0;
            record.GetLong(position, value);
            text = std::to_string(value);
            break;
        }
        case DT_SMALLINT: {
            short value = 0;
            record.GetShort(position, value);
            text = std::to_string(value);
            break;
        }
        default:
            number = false;
            record.GetString(position, text);
        }
        if (number && grouping) {
            text = GroupThousands(text);
        }
    }
    SetText(text);
}

bool DB_Edit::StoreField() {
    const bool modified = IsModified();
    if (!Record()) {
        return modified;
    }
    if (modified && Bound() && !NumberRefused()) {
        DB_Record& record = *Record();
        const int position = Position();
        std::string text = Text().substr(0, 1023);
        if (grouping) {
            text = StripGrouping(text);
        }
        switch (record.GetFieldType(position)) {
        case DT_DOUBLE:
        case DT_DECIMAL:
            record.SetDouble(position, ParseDecimal(text));
            break;
        case DT_FLOAT:
            record.SetFloat(position, static_cast<float>(ParseDecimal(text)));
            break;
        case DT_INT:
            // Commas between thousands ("125,000") are read as a grouped field reads them, not as the end of
            // the number (125).
            record.SetLong(position, LeadingWholeNumber(StripGrouping(text)));
            break;
        case DT_SMALLINT:
            record.SetShort(position, LeadingSmallNumber(StripGrouping(text)));
            break;
        default:
            record.SetString(position, text);
        }
    }
    Record()->MarkModified(modified);
    return modified;
}

bool DB_Edit::NumberRefused() const {
    if (!IsModified() || !Bound()) {
        return false;
    }
    switch (Record()->GetFieldType(Position())) {
    case DT_DOUBLE:
    case DT_DECIMAL:
    case DT_FLOAT:
        return NotReadWhole(Text().substr(0, 1023));
    case DT_INT:
    case DT_SMALLINT:
        return NotReadWhole(Text().substr(0, 1023)) || OutsideColumn();
    default:
        return false;
    }
}

bool DB_Edit::OutsideColumn() const {
    const int type = Record()->GetFieldType(Position());
    if (type != DT_INT && type != DT_SMALLINT) {
        return false;
    }
    // The whole number as typed, before it is brought into the column's range; past 64 bits it stays past that.
    const long long typed = std::strtoll(StripGrouping(Text().substr(0, 1023)).c_str(), nullptr, 10);
    const long long highest = type == DT_INT ? INT32_MAX : INT16_MAX;
    return typed > highest || typed < -highest - 1;
}

bool DB_Edit::NotReadWhole(const std::string& text) {
    // A number is read up to a blank inside it or its second point, and without its commas: "80 000" typed with
    // a blank between the thousands would be 80, "1.2.3" 1.2 and "12,5" 125.
    const std::string_view number = textscan::Trimmed(text);
    return number.find_first_of(" \t") != std::string_view::npos || number.find('.') != number.rfind('.') ||
           !CommasOnlyBetweenThousands(number);
}

bool DB_Edit::RefuseNumber(const std::string& title) {
    if (!NumberRefused()) {
        return false;
    }
    if (NotReadWhole(Text().substr(0, 1023))) {
        TellNotANumber(title, Text());
    } else {
        // A whole number the column cannot hold would be stored as its largest or smallest value.
        const bool wide = Record()->GetFieldType(Position()) == DT_INT;
        platform::BoxRequest box;
        box.title = title;
        box.text = "\"" + Text() + "\" is more than this field holds. Type a whole number from " +
                   (wide ? "-2,147,483,648 to 2,147,483,647." : "-32,768 to 32,767.");
        box.icon = platform::BoxIcon::Warning;
        platform::ShowMessageBox(box);
    }
    if (QWidget* widget = Widget()) {
        widget->setFocus();
    }
    SelectAll();
    return true;
}

void DB_Edit::TellNotANumber(const std::string& title, const std::string& text, const std::string& example) {
    platform::BoxRequest box;
    box.title = title;
    box.text = "\"" + text + "\" is not a number. Type a comma only between thousands and a point before the "
               "decimals, such as " + example + ".";
    box.icon = platform::BoxIcon::Warning;
    platform::ShowMessageBox(box);
}

void DB_Edit::EvChange() {
    NotifyChange(ParentWindow(), IsModified());
}

std::string DB_Edit::GroupThousands(const std::string& text) {
    const std::string in = text.substr(0, 99);
    std::size_t first = 0;
    while (first < in.size() && !std::isdigit(static_cast<unsigned char>(in[first]))) {
        ++first;
    }
    std::size_t end = first;
    while (end < in.size() && std::isdigit(static_cast<unsigned char>(in[end]))) {
        ++end;
    }
    std::string digits = in.substr(first, end - first);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            grouped += ',';
        }
        grouped += digits[i];
    }
    return in.substr(0, first) + grouped + in.substr(end);
}

std::string DB_Edit::StripGrouping(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c != ',') {
            out += c;
        }
    }
    return out;
}
