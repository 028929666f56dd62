#include "foundation/db/DataArea.h"

#include "platform/sql/DateText.h"
#include "platform/os/Utf8Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

using platform::sql::ColumnKind;

namespace {

constexpr size_t kStringFillWidth = 99;

// A string-filled field's text: at most kStringFillWidth characters (widths count characters throughout the
// layer), cut at the start of a character.
std::string_view FillText(std::string_view text) { return platform::os::Utf8Prefix(text, kStringFillWidth); }

// Half-byte i (0 = high half of byte 0) of the packed value.
int Nibble(const DataField& f, size_t i) {
    uint8_t byte = f.packed[i / 2];
    return i % 2 == 0 ? byte >> 4 : byte & 0x0f;
}

void SetNibble(DataField& f, size_t i, int value) {
    uint8_t& byte = f.packed[i / 2];
    byte = i % 2 == 0 ? static_cast<uint8_t>((byte & 0x0f) | (value << 4)) : static_cast<uint8_t>((byte & 0xf0) | value);
}

// A string-filled field's text from the engine's text of the value: dates and times in the forms the typed
// fields give, numbers as the shortest text that reads back as the same value, so that every engine gives one
// text for one value ("3" for a double 3, "2004-01-05 12:00:00 am" for a timestamp at midnight).
void AssignFill(DataField& f, std::string_view text) {
    switch (f.fillKind) {
    case ColumnKind::Date: platform::sql::FormatDate(text, f.text); break;
    case ColumnKind::Time: platform::sql::FormatTime(text, f.text); break;
    case ColumnKind::Timestamp: platform::sql::FormatTimestamp(text, f.text); break;
    case ColumnKind::Float:
    case ColumnKind::Double:
    case ColumnKind::Decimal: {
        double value = 0;
        const auto read = std::from_chars(text.data(), text.data() + text.size(), value);
        char number[64];
        const auto written = f.fillKind == ColumnKind::Float
                                 ? std::to_chars(number, number + sizeof number, static_cast<float>(value))
                                 : std::to_chars(number, number + sizeof number, value);
        if (read.ec == std::errc() && read.ptr == text.data() + text.size() && written.ec == std::errc()) {
            f.text.assign(number, written.ptr);
        } else {
            f.text.assign(text);
        }
        break;
    }
    default: f.text.assign(text); break;
    }
    f.text.resize(FillText(f.text).size());
}

}  // namespace

size_t DataField::Capacity() const {
    return type == DT_STRING ? static_cast<size_t>(std::max<short>(length - 1, 0)) : static_cast<size_t>(length);
}

DataArea::DataArea(const std::vector<platform::sql::ColumnDesc>& columns, short fillMethod)
    : allStrings_(fillMethod == FILL_S_SQLDA) {
    fields_.resize(columns.size());
    for (size_t i = 0; i < columns.size(); ++i) {
        const platform::sql::ColumnDesc& c = columns[i];
        DataField& f = fields_[i];
        f.name = c.name;
        if (allStrings_) {
            f.type = DT_STRING;
            f.length = static_cast<short>(kStringFillWidth + 1);
            f.fillKind = c.kind;
        } else {
            switch (c.kind) {
            case ColumnKind::Text:
                f.type = DT_STRING;
                f.length = static_cast<short>(std::min(c.width, 32766) + 1);
                break;
            case ColumnKind::SmallInt: f.type = DT_SMALLINT, f.length = 2; break;
            case ColumnKind::Int: f.type = DT_INT, f.length = 4; break;
            case ColumnKind::Float: f.type = DT_FLOAT, f.length = 4; break;
            case ColumnKind::Double: f.type = DT_DOUBLE, f.length = 8; break;
            case ColumnKind::Decimal:
                f.type = DT_DECIMAL;
                f.length = static_cast<short>(std::clamp(c.precision, 1, 32) | (std::clamp(c.scale, 0, 32) << 8));
                break;
            case ColumnKind::Date: f.type = DT_DATE, f.length = kDateLength; break;
            case ColumnKind::Time: f.type = DT_TIME, f.length = kTimeLength; break;
            case ColumnKind::Timestamp: f.type = DT_TIMESTAMP, f.length = kTimestampLength; break;
            case ColumnKind::Unknown:
                f.type = DT_STRING;
                f.length = 256;
                f.settle = true;
                ++unsettled_;
                break;
            }
        }
        if (f.type == DT_DECIMAL) {
            SetNibble(f, f.PackedBytes() * 2 - 1, 12);
        }
        f.text.reserve(std::min<size_t>(f.Capacity(), 256));
    }
}

void DataArea::Load(const platform::sql::Statement& s) {
    // A server's row as texts, read without a call per value; an engine that converts as it reads, value by value.
    if (unsettled_ == 0) {
        if (const platform::sql::TextValue* texts = s.RowTexts()) {
            LoadTexts(texts);
            return;
        }
    }
    const int n = static_cast<int>(fields_.size());
    for (int i = 0; i < n; ++i) {
        DataField& f = fields_[i];
        if (f.settle) {
            ColumnKind kind = s.ValueKind(i);
            if (kind == ColumnKind::Int) f.type = DT_INT, f.length = 4, f.settle = false;
            else if (kind == ColumnKind::Double) f.type = DT_DOUBLE, f.length = 8, f.settle = false;
            else if (kind == ColumnKind::Text) f.settle = false;
            if (!f.settle) --unsettled_;
        }
        // The common types inline (the fetch loop's cost), every other case as LoadValue stores it.
        std::string_view text;
        int64_t whole = 0;
        double real = 0;
        if (allStrings_) {
            LoadValue(f, s, i);
        } else if (f.type == DT_STRING && s.TryText(i, text)) {
            f.text.assign(text.data(), text.size());
            f.indicator = 0;
        } else if (f.type == DT_INT && s.TryInt(i, whole)) {
            f.number.i32 = static_cast<int32_t>(whole);
            f.indicator = 0;
        } else if (f.type == DT_DOUBLE && s.TryDouble(i, real)) {
            f.number.f64 = real;
            f.indicator = 0;
        } else if (f.type == DT_SMALLINT && s.TryInt(i, whole)) {
            f.number.i16 = static_cast<int16_t>(whole);
            f.indicator = 0;
        } else {
            LoadValue(f, s, i);
        }
    }
}

void DataArea::LoadTexts(const platform::sql::TextValue* texts) {
    const int n = static_cast<int>(fields_.size());
    for (int i = 0; i < n; ++i) LoadText(fields_[i], texts[i]);
}

void DataArea::LoadText(DataField& f, const platform::sql::TextValue& v) const {
    if (!v.data) {
        Clear(f);
        return;
    }
    const std::string_view text(v.data, v.size);
    if (allStrings_) {
        AssignFill(f, text);
    } else {
        switch (f.type) {
        case DT_STRING:
            // Sized within its capacity after the first rows, then filled: the engine's text is never inside it.
            f.text.resize(v.size);
            std::memcpy(f.text.data(), v.data, v.size);
            break;
        case DT_INT:
        case DT_SMALLINT: {
            int64_t whole = 0;
            std::from_chars(v.data, v.data + v.size, whole);
            if (f.type == DT_INT) f.number.i32 = static_cast<int32_t>(whole);
            else f.number.i16 = static_cast<int16_t>(whole);
            break;
        }
        case DT_DOUBLE:
        case DT_FLOAT: {
            double real = 0;
            std::from_chars(v.data, v.data + v.size, real);
            if (f.type == DT_DOUBLE) f.number.f64 = real;
            else f.number.f32 = static_cast<float>(real);
            break;
        }
        case DT_DECIMAL: PackedFromText(f, text); break;
        case DT_DATE: platform::sql::FormatDate(text, f.text); break;
        case DT_TIME: platform::sql::FormatTime(text, f.text); break;
        case DT_TIMESTAMP: platform::sql::FormatTimestamp(text, f.text); break;
        default: f.text.assign(text); break;
        }
    }
    f.indicator = 0;
}

void DataArea::Clear(DataField& f) {
    // Nothing of the row before may show through a NULL.
    f.indicator = -1;
    f.text.clear();
    f.number.f64 = 0;
    if (f.type == DT_DECIMAL) PackedFromDouble(f, 0);
}

void DataArea::LoadValue(DataField& f, const platform::sql::Statement& s, int i) const {
    std::string_view text;
    int64_t whole = 0;
    double real = 0;
    bool present;
    if (allStrings_) {
        if ((present = s.TryText(i, text))) AssignFill(f, text);
    } else {
        switch (f.type) {
        case DT_INT:
            if ((present = s.TryInt(i, whole))) f.number.i32 = static_cast<int32_t>(whole);
            break;
        case DT_SMALLINT:
            if ((present = s.TryInt(i, whole))) f.number.i16 = static_cast<int16_t>(whole);
            break;
        case DT_DOUBLE:
            if ((present = s.TryDouble(i, real))) f.number.f64 = real;
            break;
        case DT_FLOAT:
            if ((present = s.TryDouble(i, real))) f.number.f32 = static_cast<float>(real);
            break;
        default:
            if ((present = s.TryText(i, text))) {
                switch (f.type) {
                case DT_DECIMAL: PackedFromText(f, text); break;
                case DT_DATE: platform::sql::FormatDate(text, f.text); break;
                case DT_TIME: platform::sql::FormatTime(text, f.text); break;
                case DT_TIMESTAMP: platform::sql::FormatTimestamp(text, f.text); break;
                default: f.text.assign(text.data(), text.size()); break;
                }
            }
            break;
        }
    }
    if (present) f.indicator = 0;
    else Clear(f);
}

void DataArea::Bind(platform::sql::Statement& s) const {
    const int n = std::min(static_cast<int>(fields_.size()), s.ParamCount());
    for (int i = 0; i < n; ++i) {
        const DataField& f = fields_[i];
        if (f.indicator < 0) {
            s.BindNull(i);
            continue;
        }
        switch (f.type) {
        case DT_INT: s.BindInt(i, f.number.i32); break;
        case DT_SMALLINT: s.BindInt(i, f.number.i16); break;
        case DT_DOUBLE: s.BindDouble(i, f.number.f64); break;
        case DT_FLOAT: s.BindDouble(i, f.number.f32); break;
        case DT_DECIMAL: s.BindText(i, PackedToText(f)); break;
        case DT_DATE:
        case DT_TIME:
        case DT_TIMESTAMP:
            if (f.text.empty()) {
                s.BindNull(i);  // an empty date is no date
            } else if (auto stored = platform::sql::NormalizeDateTime(f.text)) {
                if (f.type == DT_DATE) stored->resize(10);  // a date column keeps the date, as an engine's date type does
                s.BindText(i, *stored);
            } else {
                s.BindText(i, f.text);
            }
            break;
        default: s.BindText(i, f.text); break;
        }
    }
}

double PackedToDouble(const DataField& f) {
    const size_t digits = f.PackedBytes() * 2 - 1;
    double result = 0;
    for (size_t i = 0; i < digits; ++i) {
        int weight = static_cast<int>(digits - 1 - i) - f.Scale();
        double power = 1;
        for (int k = 0; k < weight; ++k) power *= 10;
        for (int k = 0; k > weight; --k) power *= 0.1;
        result += Nibble(f, i) * power;
    }
    return Nibble(f, digits) == 13 ? -result : result;
}

void PackedFromDouble(DataField& f, double value) {
    const size_t bytes = f.PackedBytes();
    const size_t digits = bytes * 2 - 1;
    std::fill(f.packed.begin(), f.packed.begin() + bytes, 0);
    double scaled = value;
    for (int k = 0; k < f.Scale(); ++k) scaled *= 10;
    if (std::fabs(scaled) < 9e15) {
        // Digits beyond the scale are cut off, never rounded; but a value that is a whole number of the last
        // digit's units except for the binary representation (1234567.89 is 1234567.8899999...) keeps that digit.
        double whole = std::nearbyint(scaled);
        int64_t units = static_cast<int64_t>(std::fabs(whole - scaled) < 1e-6 * std::max(1.0, std::fabs(scaled))
                                                 ? whole
                                                 : std::trunc(scaled));
        uint64_t rest = static_cast<uint64_t>(units < 0 ? -units : units);
        for (size_t i = digits; i > 0; --i) {
            SetNibble(f, i - 1, static_cast<int>(rest % 10));
            rest /= 10;
        }
    } else {
        for (size_t i = 0; i < digits; ++i) {
            int weight = static_cast<int>(digits - 1 - i) - f.Scale();
            double part = value;
            for (int k = 0; k < weight; ++k) part *= 0.1;
            for (int k = 0; k > weight; --k) part *= 10;
            SetNibble(f, i, static_cast<int>(std::fabs(std::fmod(std::trunc(part), 10.0))));
        }
    }
    bool zero = true;
    for (size_t i = 0; i < digits; ++i) zero = zero && Nibble(f, i) == 0;
    SetNibble(f, digits, value < 0 && !zero ? 13 : 12);
}

void PackedFromText(DataField& f, std::string_view text) {
    const size_t bytes = f.PackedBytes();
    const size_t digits = bytes * 2 - 1;
    std::fill(f.packed.begin(), f.packed.begin() + bytes, 0);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
    if (text.find_first_of("eE") != std::string_view::npos) {  // an engine that writes exponents: go by value
        PackedFromDouble(f, std::strtod(std::string(text).c_str(), nullptr) * (negative ? -1 : 1));
        return;
    }
    size_t point = text.find('.');
    std::string_view whole = text.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    const int scale = f.Scale();
    // The last digit half-byte is worth 10^-scale; walk leftwards from it.
    size_t slot = digits;
    for (int k = scale - 1; k >= 0; --k) {
        --slot;
        int d = k < static_cast<int>(fraction.size()) ? fraction[k] - '0' : 0;
        SetNibble(f, slot, d >= 0 && d <= 9 ? d : 0);
    }
    for (size_t k = whole.size(); k > 0 && slot > 0; --k) {
        --slot;
        int d = whole[k - 1] - '0';
        SetNibble(f, slot, d >= 0 && d <= 9 ? d : 0);
    }
    bool zero = true;
    for (size_t i = 0; i < digits; ++i) zero = zero && Nibble(f, i) == 0;
    SetNibble(f, digits, negative && !zero ? 13 : 12);
}

std::string PackedToText(const DataField& f) {
    const size_t digits = f.PackedBytes() * 2 - 1;
    const size_t scale = static_cast<size_t>(f.Scale());
    std::string out;
    if (Nibble(f, digits) == 13) out += '-';
    bool leading = true;
    for (size_t i = 0; i < digits; ++i) {
        if (i + scale == digits) {
            if (leading) out += '0';
            out += '.';
            leading = false;
        }
        int d = Nibble(f, i);
        if (leading && d == 0) continue;
        leading = false;
        out += static_cast<char>('0' + d);
    }
    if (leading) out += '0';
    return out;
}
