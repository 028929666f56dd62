#include "app/ArchiveReport.h"

#include "reports/ReportCommands.h"

#include <QApplication>

void OpenArchiveReport(QWidget*) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    OpenArchiveHistory();
    QApplication::restoreOverrideCursor();
}
