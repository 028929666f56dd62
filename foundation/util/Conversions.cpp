#include "foundation/util/Conversions.h"

#include "foundation/util/NumberText.h"
#include "foundation/util/TextScan.h"

namespace {

char Letter(std::string_view text) { return text.empty() ? '\0' : text[0]; }

// The error value of a pair (first, second) when a letter is not one of it, or 0 when both are.
double PairError(char from, char to, char first, char second) {
    if (to != first && to != second) {
        return -3;
    }
    if (from != first && from != second) {
        return to == second ? -1 : -2;
    }
    return 0;
}

} // namespace

double ConvertVolume(double value, char from, char to, bool shortFactor) {
    if (value == 0 || from == to) {
        return value;
    }
    if (double error = PairError(from, to, 'G', 'L'); error != 0) {
        return error;
    }
    const double factor = shortFactor ? kLitresPerGallonShort : kLitresPerGallon;
    return to == 'L' ? value * factor : value / factor;
}

double ConvertVolume(double value, std::string_view from, char to, bool shortFactor) {
    return ConvertVolume(value, Letter(from), to, shortFactor);
}

double ConvertVolume(double value, char from, std::string_view to, bool shortFactor) {
    return ConvertVolume(value, from, Letter(to), shortFactor);
}

double ConvertVolume(double value, std::string_view from, std::string_view to, bool shortFactor) {
    return ConvertVolume(value, Letter(from), Letter(to), shortFactor);
}

double ConvertDistance(double value, char from, char to) {
    if (value == 0 || from == to) {
        return value;
    }
    if (double error = PairError(from, to, 'M', 'K'); error != 0) {
        return error;
    }
    return to == 'K' ? value * kKilometresPerMile : value * kMilesPerKilometre;
}

double ConvertDistance(double value, char from, std::string_view to) { return ConvertDistance(value, from, Letter(to)); }

double ConvertDistance(double value, std::string_view from, std::string_view to) {
    return ConvertDistance(value, Letter(from), Letter(to));
}

double ConvertCurrency(double value, char from, char to, double rate) {
    if (value == 0 || rate <= 0) {
        return 0;
    }
    if (from == to) {
        return value;
    }
    if (double error = PairError(from, to, 'U', 'C'); error != 0) {
        return error;
    }
    return to == 'C' ? value / rate : value * rate;
}

double ConvertFuelPrice(double price, char from, char to, double rate, std::string_view country) {
    if (from == 'U' && to == 'C') {
        price = ConvertVolume(price, 'L', 'G', true);
    } else if (from == 'C' && to == 'U') {
        price = ConvertVolume(price, 'G', 'L', true);
    }
    if (!textscan::EqualsNoCase(country, "Canada")) {
        price = RoundDecimal(price, 4);
    }
    return ConvertCurrency(price, from, to, rate);
}

double ConvertDistanceRate(double value, char from, char to, double rate) {
    value = ConvertCurrency(value, from, to, rate);
    if (from == 'U' && to == 'C') {
        value = ConvertDistance(value, 'K', 'M');
    } else if (from == 'C' && to == 'U') {
        value = ConvertDistance(value, 'M', 'K');
    }
    return value;
}
