// Tests of a desk set up in another language: Qt's default locale (what sorted lists, validators and date edits
// follow) is the desk's for the scope, and the one before is put back after it.
#pragma once

#include <QLocale>

namespace testsupport {

class DeskLocale {
public:
    explicit DeskLocale(const QLocale& desk) { QLocale::setDefault(desk); }
    ~DeskLocale() { QLocale::setDefault(before_); }
    DeskLocale(const DeskLocale&) = delete;
    DeskLocale& operator=(const DeskLocale&) = delete;

private:
    QLocale before_;  // the default when the scope began
};

} // namespace testsupport
