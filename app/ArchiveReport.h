// The archive history report ("ARC") that the database maintenance sheet's Report button opens: the report is
// built and generated as the reports room builds any other, and its parts open as report windows in the main
// window; the sheet stays open over them.
#pragma once

class QWidget;

// Generates "ARC" and hands its parts to the main window's client (OpenArchiveHistory of reports/ReportCommands.h),
// the wait cursor shown meanwhile. A report that failed has told the user why; nothing opens then.
void OpenArchiveReport(QWidget* owner);
