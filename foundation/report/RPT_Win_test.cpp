// The report window, headless: the sheet it fills, printing to PDF with the header and footer resolved, a legible
// picture of a styled report, the clipboard copy, exports that never touch the clipboard, failures told to the
// user, and a long report.
#include "foundation/report/RPT_TestFiles.h"
#include "foundation/report/RPT_TestReports.h"
#include "foundation/report/RPT_Win.h"
#include "platform/os/MessageBox.h"
#include "platform/spreadsheet/SheetPrinter.h"
#include "platform/spreadsheet/SheetView.h"
#include "platform/window/Application.h"
#include "platform/window/Clipboard.h"
#include "platform/window/ModalScript.h"

#include <QApplication>
#include <QDate>
#include <QImage>
#include <QPrinter>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

using namespace rpt_test;
using platform::ss::Book;

std::string RunTool(const char* program, const QStringList& args) {
    QProcess run;
    run.start(program, args);
    run.waitForFinished(30000);
    return run.readAllStandardOutput().toStdString();
}

// The text of a PDF as pdftotext reads it, pages separated by form feeds.
std::string PdfText(const std::string& pdf) {
    return RunTool("pdftotext", {"-layout", QString::fromStdString(pdf), "-"});
}

// Pixels of the PDF's first page in the colour given, rendered by pdftoppm.
int PixelsOfColor(const std::string& pdf, QColor color) {
    RunTool("pdftoppm", {"-r", "50", "-png", "-f", "1", "-l", "1", "-singlefile", QString::fromStdString(pdf),
                     QString::fromStdString(pdf)});
    const QImage page(QString::fromStdString(pdf + ".png"));
    int n = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) n += page.pixelColor(x, y) == color;
    return n;
}

class RPT_WinTest : public ::testing::Test {
protected:
    RPT_WinTest() {
        platform::Application::Ensure();
        RPT_Win::SetLandscape(0);
    }
    ~RPT_WinTest() override { RPT_Win::SetPrintFile({}); }
    std::string PrintToPdf(RPT_Win& win, const std::string& name, bool dialog = false, bool noColor = false) {
        const std::string pdf = dir / name;
        RPT_Win::SetPrintFile(pdf);
        EXPECT_EQ(win.Print(dialog, noColor), 1);
        return pdf;
    }

    TempDir dir;
    std::unique_ptr<RPT_StyleList> list = MakeStyles();
    platform::ScriptedBoxes boxes;
};

TEST_F(RPT_WinTest, SheetHoldsTitleHeadingsAndBodyWithTheirFormats) {
    auto report = MakeReport(*list, 1, 3);
    report->SetCellStyle("Red", 1, 0);
    report->AddPageBreak(0);
    RPT_Win win(nullptr, report.get());
    Book& sheet = *win.Sheet().Handle();
    EXPECT_EQ(sheet.GetTextRC(1, 1), "Fuel by jurisdiction");
    EXPECT_EQ(sheet.GetTextRC(3, 2), "State");
    EXPECT_EQ(sheet.GetTextRC(6, 1), "U1-2");
    EXPECT_EQ(sheet.GetTextRC(5, 4), "1.50"); // "ColDollars" number format
    EXPECT_EQ(sheet.GetNumberRC(5, 3), 101);
    EXPECT_EQ(sheet.Current().minRow, 3);     // the title rows lie above the scrolling area
    EXPECT_EQ(sheet.Current().maxRow, 6);
    EXPECT_EQ(sheet.Current().maxCol, 4);
    EXPECT_EQ(sheet.Current().view.fixedRowsFirst, 3);
    EXPECT_EQ(sheet.Current().view.fixedRows, 1);
    EXPECT_FALSE(sheet.Current().view.showGridLines);
    EXPECT_EQ(sheet.GetColWidth(2), (5 + 2) * 256); // "State" is wider than "OH"
    EXPECT_EQ(sheet.GetColWidth(5), 768);           // the spare column
    EXPECT_EQ(sheet.Current().print.rowBreaks, std::set<int>{4}); // before body row 0: sheet row 4

    const auto& pool = sheet.GetWorkbook().Formats();
    auto format = [&](int row, int col) { return pool.Get(sheet.Current().Find(row, col)->format); };
    EXPECT_TRUE(format(1, 1).font.bold);
    EXPECT_EQ(format(1, 1).font.sizeTwips, 14 * 20);
    EXPECT_EQ(format(3, 1).hAlign, platform::ss::kHCenter);
    EXPECT_EQ(format(3, 4).bottom.style, platform::ss::kLineThin);
    EXPECT_EQ(format(3, 4).patternFg, 0xC0C0C0u);
    EXPECT_EQ(format(5, 1).font.color, 0x0000FFu); // cell style over the body default
    EXPECT_EQ(format(4, 4).hAlign, platform::ss::kHRight);
    EXPECT_TRUE(win.ColorFlag());
    EXPECT_GT(win.ExtentWidth(), 100);
    EXPECT_GT(win.ExtentHeight(), 40);
}

TEST_F(RPT_WinTest, PrintedPagesRepeatTitlesAndResolveHeaderAndFooter) {
    auto report = MakeReport(*list, 1, 30);
    report->AddPageBreak(20);
    RPT_Win win(nullptr, report.get());
    const std::string pdf = PrintToPdf(win, "report.pdf");
    if (const char* keep = std::getenv("DERVANE_REPORT_PDF"))
        std::filesystem::copy_file(pdf, keep, std::filesystem::copy_options::overwrite_existing);
    const std::string text = PdfText(pdf);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(Count(text, "Acme Trucking"), 2u);        // page header on both pages
    EXPECT_EQ(Count(text, "Fuel by jurisdiction"), 2u); // title rows repeated
    EXPECT_EQ(Count(text, "Dollars"), 2u);              // heading row repeated
    EXPECT_EQ(Count(text, "Prepared by Dervane"), 2u);
    EXPECT_NE(text.find("Page 1 of 2"), std::string::npos);
    EXPECT_NE(text.find("Page 2 of 2"), std::string::npos);
    const QDate today = QDate::currentDate();
    EXPECT_NE(text.find(QString("%1/%2/%3").arg(today.month()).arg(today.day()).arg(today.year()).toStdString()),
              std::string::npos);
    EXPECT_EQ(text.find("&P"), std::string::npos);
    // The break lands before body row 20: page one ends with U1-19, page two starts with U1-20.
    const auto pageTwo = text.find('\f');
    ASSERT_NE(pageTwo, std::string::npos);
    EXPECT_LT(text.find("U1-19"), pageTwo);
    EXPECT_GT(text.find("U1-20"), pageTwo);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(RPT_WinTest, OrientationChosenInThePrintDialogHoldsForTheNextPrintOfAnyWindow) {
    auto report = MakeReport(*list, 1, 3);
    RPT_Win first(nullptr, report.get()), second(nullptr, report.get());
    auto previous = platform::ss::SetPrintDialogHook([](QPrinter& printer) {
        printer.setPageOrientation(QPageLayout::Landscape);
        return true;
    });
    PrintToPdf(first, "first.pdf", true);
    EXPECT_EQ(RPT_Win::GetLandscape(), 1);
    platform::ss::SetPrintDialogHook([](QPrinter&) { return false; });
    EXPECT_EQ(second.Print(true, false), 1); // cancelled: nothing printed, no failure
    EXPECT_TRUE(boxes.Shown().empty());
    platform::ss::SetPrintDialogHook(previous);
    const std::string info = RunTool("pdfinfo", {QString::fromStdString(PrintToPdf(second, "second.pdf"))});
    const auto size = info.find("Page size:");
    ASSERT_NE(size, std::string::npos) << info;
    double w = 0, h = 0;
    ASSERT_EQ(std::sscanf(info.c_str() + size, "Page size: %lf x %lf", &w, &h), 2);
    EXPECT_GT(w, h);
}

TEST_F(RPT_WinTest, ShadingPrintsOnlyWhenColourIsAllowed) {
    auto shaded = MakeReport(*list, 1, 5); // its heading row is shaded grey
    RPT_Win win(nullptr, shaded.get());
    const QColor grey(0xC0, 0xC0, 0xC0);
    const int colour = PixelsOfColor(PrintToPdf(win, "colour.pdf"), grey);
    // A few edge pixels of smoothed text may happen to be that grey; a shaded row is hundreds.
    const int plain = PixelsOfColor(PrintToPdf(win, "plain.pdf", false, true), grey);
    EXPECT_GT(colour, 200);
    EXPECT_LT(plain, 30);
}

TEST_F(RPT_WinTest, PrintDialogGoesThroughTheWindowLayer) {
    auto report = MakeReport(*list, 1, 3);
    RPT_Win win(nullptr, report.get());
    platform::ScriptedModals modals;
    modals.AnswerPrint(false);
    modals.AnswerPrint(true);
    const std::string pdf = dir / "chosen.pdf";
    RPT_Win::SetPrintFile(pdf);
    EXPECT_EQ(win.Print(true, false), 1); // cancelled
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_EQ(win.Print(true, false), 1);
    EXPECT_NE(PdfText(pdf).find("Fuel by jurisdiction"), std::string::npos);
    EXPECT_EQ(modals.Asked(), (std::vector<std::string>{"print", "print"}));
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(RPT_WinTest, FailedPrintIsReported) {
    auto report = MakeReport(*list, 1, 3);
    RPT_Win win(nullptr, report.get());
    const std::string pdf = dir / "missing/folder/report.pdf";
    RPT_Win::SetPrintFile(pdf);
    EXPECT_EQ(win.Print(false, false), 0);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].title, "Print");
    EXPECT_EQ(boxes.Shown()[0].icon, platform::BoxIcon::Error);
    EXPECT_EQ(boxes.Shown()[0].text, "The report could not be printed to \"" + pdf + "\".");
}

TEST_F(RPT_WinTest, StyledReportIsLegibleOnScreen) {
    auto report = MakeReport(*list, 1, 12);
    report->SetRowStyle("BottomLine", 11);
    report->SetCellStyle("Red", 2, 0);
    RPT_Win win(nullptr, report.get(), "Fuel by jurisdiction");
    win.resize(win.ExtentWidth() + 40, win.ExtentHeight() + 40);
    win.show();
    const QImage image = win.grab().toImage();
    ASSERT_TRUE(image.save(QString::fromStdString(dir / "report.png")));
    if (const char* keep = std::getenv("DERVANE_REPORT_PNG")) image.save(keep);

    // Dark text, the grey of the heading style (the sheet's background), red text in the body.
    int dark = 0, grey = 0, red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() < 80 && c.green() < 80 && c.blue() < 80) ++dark;
            if (c == QColor(0xC0, 0xC0, 0xC0)) ++grey;
            if (c.red() > 180 && c.green() < 80 && c.blue() < 80) ++red;
        }
    EXPECT_GT(dark, 300);
    EXPECT_GT(grey, 1000);
    EXPECT_GT(red, 5);
}

TEST_F(RPT_WinTest, CopyPutsTheSheetTextOnTheClipboard) {
    auto report = MakeReport(*list, 1, 2);
    RPT_Win win(nullptr, report.get());
    ASSERT_EQ(win.CopyToClipboard(true), 1);
    EXPECT_EQ(platform::ClipboardText(),
              "Fuel by jurisdiction\t\t\t\nQuarter 2, 2026 - part 1\t\t\t\nUnit\tState\tMiles\tDollars\n"
              "U1-0\tOH\t100\t0.50\nU1-1\tOH\t101\t1.50\n");
    ASSERT_EQ(win.CopyToClipboard(false), 1);
    EXPECT_EQ(platform::ClipboardText(), "U1-0\tOH\t100\t0.50\nU1-1\tOH\t101\t1.50\n");

    // A report without body rows copies nothing of its title and headings when they are not asked for.
    auto empty = MakeReport(*list, 1, 0);
    RPT_Win emptyWin(nullptr, empty.get());
    ASSERT_EQ(emptyWin.CopyToClipboard(false), 1);
    EXPECT_EQ(platform::ClipboardText(), "");
}

// Report rows carry their amounts with six decimals; the columns' number formats make them what the user reads and
// prints. A copy and a text export give those figures as the sheet shows them, as a copy of the sheet's cells does;
// texts stay as written, so a trip number such as 10-12, which the sheet reads as a date, is not changed.
TEST_F(RPT_WinTest, CopyAndTextExportGiveTheFiguresAsTheSheetShowsThem) {
    list->Add(std::make_unique<RPT_RWFStyle>("ColDist", nullptr, RPT_AlignRight, 0, "#,##0.0;-#,##0.0;."));
    RPT_RptWFtrs report(list.get(), "Default");
    report.Title().AddRow("Distance by trip from Montr\xC3\xA9" "al");
    report.ColumnHeadings().AddRow("Trip\tMiles\tDollars\tDate");
    report.AddRow("10-12\t1234.560000\t1234.5\t2003-12-25");
    report.AddRow("007\t0.000000\t-7.004999\t");
    report.AddRow("Total\t-12.349999\t1227.495001");
    report.SetColumnStyle("ColDist", 1);
    report.SetColumnStyle("ColDollars", 2);
    RPT_Win win(nullptr, &report);
    ASSERT_EQ(win.Sheet()->GetTextRC(3, 2), "1,234.6"); // what the user reads

    const std::string body = "10-12\t1,234.6\t1,234.50\t2003-12-25\n"
                             "007\t.\t-7.00\t\n"
                             "Total\t-12.3\t1,227.50\t\n";
    const std::string titled = "Distance by trip from Montr\xC3\xA9" "al\t\t\t\nTrip\tMiles\tDollars\tDate\n" + body;
    ASSERT_EQ(win.CopyToClipboard(true), 1);
    EXPECT_EQ(platform::ClipboardText(), titled);
    ASSERT_EQ(win.CopyToClipboard(false), 1);
    EXPECT_EQ(platform::ClipboardText(), body);

    // The file is the same text for the programs a clerk opens it with: Windows line ends, and the UTF-8 mark
    // once at its start, so that "Montréal" is not read in another code page.
    const auto asFile = [](const std::string& lines) {
        std::string out = "\xEF\xBB\xBF";
        for (const char ch : lines) out += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
        return out;
    };
    const std::string text = dir / "distance.txt";
    ASSERT_EQ(win.Export(text, RPT_Win::kExportText, 0), 1);
    ASSERT_EQ(win.Export(text, RPT_Win::kExportText, 1), 1);
    EXPECT_EQ(ReadFile(text), asFile(titled + body));
    const std::string parts = dir / "parts.txt";
    ASSERT_EQ(RPT_Win::ExportParts({&win, &win}, parts, RPT_Win::kExportText), 1);
    EXPECT_EQ(ReadFile(parts), asFile(titled + body));
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(RPT_WinTest, ContinuationPartsExportToOneFileWithoutTouchingTheClipboard) {
    auto p1 = MakeReport(*list, 1, 2), p2 = MakeReport(*list, 2, 2), p3 = MakeReport(*list, 3, 2);
    RPT_Win w1(nullptr, p1.get()), w2(nullptr, p2.get()), w3(nullptr, p3.get());
    platform::SetClipboardText("the user's own clipboard");

    // Part by part as the save command does it, and all at once: the same text.
    const std::string text = dir / "fuel.txt";
    ASSERT_EQ(w1.Export(text, RPT_Win::kExportText, 0), 1);
    ASSERT_EQ(w2.Export(text, RPT_Win::kExportText, 1), 1);
    ASSERT_EQ(w3.Export(text, RPT_Win::kExportText, 1), 1);
    const std::string all = ReadFile(text);
    EXPECT_EQ(Count(all, "Fuel by jurisdiction"), 1u);
    EXPECT_EQ(Count(all, "Unit\tState"), 1u);
    EXPECT_EQ(Count(all, "\n"), 3u + 6);
    const std::string together = dir / "together.txt";
    ASSERT_EQ(RPT_Win::ExportParts({&w1, &w2, &w3}, together, RPT_Win::kExportText), 1);
    EXPECT_EQ(ReadFile(together), all);

    const std::string xlsx = dir / "fuel.xlsx";
    ASSERT_EQ(RPT_Win::ExportParts({&w1, &w2, &w3}, xlsx, RPT_Win::kExportSheet), 1);
    EXPECT_EQ(ReadFile(xlsx).substr(0, 2), "PK");
    EXPECT_EQ(platform::ClipboardText(), "the user's own clipboard");
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(RPT_WinTest, FailedExportsAreReported) {
    auto report = MakeReport(*list, 1, 2);
    RPT_Win win(nullptr, report.get());
    const std::string missing = dir / "no/folder/fuel.txt";
    EXPECT_EQ(win.Export(missing, RPT_Win::kExportText, 0), 0);
    EXPECT_EQ(win.Export(dir / "no/folder/fuel.xlsx", RPT_Win::kExportSheet, 0), 0);
    EXPECT_EQ(win.Export(dir / "fuel.xlsx", RPT_Win::kExportSheet, 1), 0); // a spreadsheet cannot be added to
    ASSERT_EQ(boxes.Shown().size(), 3u);
    EXPECT_EQ(boxes.Shown()[0].title, "Save");
    EXPECT_EQ(boxes.Shown()[0].icon, platform::BoxIcon::Error);
    EXPECT_EQ(boxes.Shown()[0].text,
              "The report could not be written to \"" + missing + "\": No such file or directory.");
    EXPECT_NE(boxes.Shown()[2].text.find("cannot be added to"), std::string::npos);
    EXPECT_EQ(win.Export(dir / "other", 5, 0), 1); // another mode does nothing
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST_F(RPT_WinTest, WithoutReportEveryOperationReturnsZero) {
    RPT_Win win(nullptr, nullptr);
    EXPECT_EQ(win.GetReport(), nullptr);
    EXPECT_EQ(win.Print(false, false), 0);
    EXPECT_EQ(win.CopyToClipboard(true), 0);
    EXPECT_EQ(win.Export(dir / "x.txt", RPT_Win::kExportText, 0), 0);
    EXPECT_EQ(win.PrintSetup(), 0);
    EXPECT_EQ(RPT_Win::ExportParts({&win, nullptr}, dir / "x.txt", RPT_Win::kExportText), 0);
    EXPECT_EQ(win.ExtentWidth(), 0);
    EXPECT_EQ(win.ExtentHeight(), 0);
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST_F(RPT_WinTest, ReportWithoutTitleOrHeadingsStartsAtRowOne) {
    RPT_RptWFtrs report(list.get(), "Default");
    report.AddRow("a\tb");
    RPT_Win win(nullptr, &report);
    Book& sheet = *win.Sheet().Handle();
    EXPECT_EQ(sheet.GetTextRC(1, 1), "a");
    EXPECT_EQ(sheet.Current().minRow, 1);
    EXPECT_EQ(sheet.Current().view.fixedRows, 0);
    RPT_Win::SetPrintFile(dir / "plain.pdf");
    ASSERT_EQ(win.Print(false, false), 1);
    EXPECT_TRUE(sheet.Current().print.titleRows.empty());
}

TEST_F(RPT_WinTest, LongReportFillsToItsLastRow) {
    auto report = MakeReport(*list, 1, 100000);
    RPT_Win win(nullptr, report.get());
    Book& sheet = *win.Sheet().Handle();
    EXPECT_EQ(sheet.Current().maxRow, 3 + 100000);
    EXPECT_EQ(sheet.GetTextRC(3 + 100000, 1), "U1-99999");
    EXPECT_EQ(win.ExtentHeight(), 30000);
}

} // namespace

