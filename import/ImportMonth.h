// The calendar month of a stored timestamp ("2026-04-17 08:30:00"): the imports that read the database a month at a
// time bound their reads by it.
#pragma once

#include <cstdio>
#include <string>

struct ImportMonth {
    std::string month; // "yyyy-mm"
    std::string first; // its first day, "yyyy-mm-01" (the stored form of its first midnight)
    std::string next;  // the first day of the month after
};

inline ImportMonth ImportMonthOf(const std::string& stored) {
    ImportMonth span;
    span.month = stored.substr(0, 7);
    span.first = span.month + "-01";
    int year = std::stoi(stored.substr(0, 4));
    int month = std::stoi(stored.substr(5, 2)) + 1;
    if (month > 12) {
        month = 1;
        ++year;
    }
    char next[32];
    std::snprintf(next, sizeof next, "%04d-%02d-01", year, month);
    span.next = next;
    return span;
}
