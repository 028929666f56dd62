// Printing a sheet into a PDF: its header and footer codes come out resolved and its cells printed, read back
// with pdftotext; pages break at the manual breaks, and the scripted print dialog can cancel.
#include "platform/spreadsheet/SheetPrinter.h"

#include "platform/spreadsheet/HeaderFooter.h"
#include "platform/spreadsheet/QtTestEnvironment.h"

#include <QPageLayout>
#include <QPrinter>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>

using namespace platform::ss;
namespace fs = std::filesystem;

namespace {

std::string PdfText(const fs::path& pdf) {
    std::string cmd = "pdftotext -layout '" + pdf.string() + "' -";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
    std::string out;
    std::array<char, 4096> buf;
    size_t n;
    while (pipe && (n = fread(buf.data(), 1, buf.size(), pipe.get())) > 0)
        out.append(buf.data(), n);
    return out;
}

fs::path TempPdf(const char* name) {
    return fs::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()) + ".pdf");
}

void FillForm(Book& book) {
    book.SetTextRC(1, 1, "Quarterly Fuel Tax");
    book.SetTextRC(3, 1, "KY");
    book.SetNumberRC(3, 2, 1234.5);
    book.SetFormulaRC(3, 3, "=ROUND(B3*0.285,2)");
    book.SetSelection(3, 3, 3, 3);
    book.SetNumberFormat("$#,##0.00");
    book.Print().header = "&LDervane Trucking&RPage &P of &N";
    book.Print().footer = "&C&\"Arial\"&08Sheet &A printed &D";
}

} // namespace

TEST(SheetPrinter, PdfShowsCellsAndResolvedHeaderAndFooter) {
    Book book;
    FillForm(book);
    fs::path pdf = TempPdf("print");
    PrintJob job;
    job.pdfPath = pdf.string();
    ASSERT_EQ(PrintBook(book, job), kSSOk);
    std::string text = PdfText(pdf);
    fs::remove(pdf);
    EXPECT_NE(text.find("Dervane Trucking"), std::string::npos) << text;
    EXPECT_NE(text.find("Page 1 of 1"), std::string::npos) << text;
    EXPECT_NE(text.find("Sheet Sheet1 printed " + NowContext(1, 1).date), std::string::npos) << text;
    EXPECT_NE(text.find("Quarterly Fuel Tax"), std::string::npos);
    EXPECT_NE(text.find("$351.83"), std::string::npos);
    EXPECT_EQ(text.find("&P"), std::string::npos);
}

TEST(SheetPrinter, ManualBreaksAndTitleRowsMakePages) {
    Book book;
    for (int r = 1; r <= 30; ++r)
        book.SetTextRC(r, 1, "Row " + std::to_string(r));
    book.SetTextRC(1, 2, "Heading");
    book.Print().titleRows = "A1:IV1";
    book.Print().footer = "&CPage &P of &N";
    book.AddRowPageBreak(11);
    book.AddRowPageBreak(21);
    PageLayout layout = LayoutPages(book, 9 * 1440, 12 * 1440);
    ASSERT_EQ(layout.rowBands.size(), 3u);
    EXPECT_EQ(layout.rowBands[0], std::make_pair(2, 10)); // row 1 is the title, repeated on each page
    EXPECT_EQ(layout.rowBands[2], std::make_pair(21, 30));

    fs::path pdf = TempPdf("breaks");
    PrintJob job;
    job.pdfPath = pdf.string();
    ASSERT_EQ(PrintBook(book, job), kSSOk);
    std::string text = PdfText(pdf);
    fs::remove(pdf);
    EXPECT_NE(text.find("Page 3 of 3"), std::string::npos) << text;
    EXPECT_EQ(text.find("Page 4"), std::string::npos);
    // The title row is printed on every page.
    size_t count = 0;
    for (size_t at = text.find("Heading"); at != std::string::npos; at = text.find("Heading", at + 1))
        ++count;
    EXPECT_EQ(count, 3u);
}

TEST(SheetPrinter, FitToPageScalesAWideSheetDown) {
    Book book;
    for (int c = 1; c <= 40; ++c)
        book.SetNumberRC(1, c, c);
    EXPECT_EQ(LayoutPages(book, 8 * 1440, 10 * 1440).colBands.size(), 5u); // 40 columns of 1260 twips
    book.SetPrintScale(100, true, 999, 1);
    PageLayout fitted = LayoutPages(book, 8 * 1440, 10 * 1440);
    EXPECT_EQ(fitted.colBands.size(), 1u);
    EXPECT_LT(fitted.scale, 0.5);
}

TEST(SheetPrinter, ScriptedDialogCancelsOrChoosesLandscape) {
    Book book;
    FillForm(book);
    auto previous = SetPrintDialogHook([](QPrinter&) { return false; });
    PrintJob job;
    job.showDialog = true;
    job.pdfPath = TempPdf("cancel").string();
    EXPECT_EQ(PrintBook(book, job), kSSFailed);
    EXPECT_FALSE(fs::exists(job.pdfPath));

    SetPrintDialogHook([](QPrinter& printer) {
        printer.setPageOrientation(QPageLayout::Landscape);
        return true;
    });
    EXPECT_EQ(PrintBook(book, job), kSSOk);
    EXPECT_TRUE(book.Print().landscape); // kept for the next print
    fs::remove(job.pdfPath);
    SetPrintDialogHook(previous);
}

// A sheet fit to one page keeps its last column and its last row on that page: the page's room, worked back from
// the scale that fit the sheet to it, can come out a hair short of the sheet's own size, which must not push the
// last column or row onto a page of its own.
TEST(SheetPrinter, FitToOnePageKeepsTheLastColumnAndRowOnThePage) {
    struct Case {
        int cols, colWidth, rows, rowHeight;
    } cases[] = {
        {7, 3672, 1, 255},  // width binds: 7 columns of 2008.1 twips on a page 8 inches wide
        {7, 3724, 1, 255},
        {1, 2560, 31, 525}, // height binds: 31 rows of 525 twips on a page 10 inches tall
        {1, 2560, 41, 385},
    };
    for (const Case& c : cases) {
        Book book;
        book.SetColWidth(1, c.cols, c.colWidth);
        book.SetRowHeight(1, c.rows, c.rowHeight);
        book.SetNumberRC(c.rows, c.cols, 1);
        book.SetPrintScale(100, true, 1, 1);
        const PageLayout layout = LayoutPages(book, 8 * 1440, 10 * 1440);
        EXPECT_EQ(layout.colBands.size(), 1u) << c.cols << " columns of " << c.colWidth;
        EXPECT_EQ(layout.rowBands.size(), 1u) << c.rows << " rows of " << c.rowHeight;
    }
}

// The same on paper: a form five columns wide and twenty-two rows tall, fit to one letter page with the default
// margins, prints on one page with its last column's and last row's figures.
TEST(SheetPrinter, AFormFitToOnePagePrintsOnOnePageWithItsLastCells) {
    for (const auto& [cols, colWidth, rows, rowHeight] :
         {std::array{5, 4780, 3, 255}, std::array{2, 2560, 22, 715}}) {
        Book book;
        book.SetColWidth(1, cols, colWidth);
        book.SetRowHeight(1, rows, rowHeight);
        book.SetTextRC(1, 1, "Fuel tax return");
        book.SetTextRC(rows, 1, "Total due");
        book.SetNumberRC(rows, cols, 4321.5);
        book.SetPrintScale(100, true, 1, 1);
        const fs::path pdf = TempPdf("fit");
        PrintJob job;
        job.pdfPath = pdf.string();
        ASSERT_EQ(PrintBook(book, job), kSSOk);
        const std::string text = PdfText(pdf);
        fs::remove(pdf);
        EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 1) << cols << "x" << rows << ":\n" << text;
        const std::string firstPage = text.substr(0, text.find('\f'));
        EXPECT_NE(firstPage.find("Fuel tax return"), std::string::npos) << text;
        EXPECT_NE(firstPage.find("Total due"), std::string::npos) << text;
        EXPECT_NE(firstPage.find("4321.5"), std::string::npos) << text;
    }
}

// Fit to as many pages tall as the sheet has parts between its manual breaks: each part on a page of its own,
// however unequal the parts, rather than a tall part running onto a further page.
TEST(SheetPrinter, FitToThePagesOfItsPartsPutsEachPartOnOnePage) {
    Book book;
    for (int r = 1; r <= 56; ++r)
        book.SetTextRC(r, 1, "Line " + std::to_string(r));
    book.SetRowHeight(1, 49, 400); // a return of 49 tall rows, then a continuation page of 7
    book.AddRowPageBreak(50);
    book.SetPrintScale(100, true, 2, 1);
    const PageLayout layout = LayoutPages(book, 10 * 1440, 7 * 1440);
    ASSERT_EQ(layout.rowBands.size(), 2u);
    EXPECT_EQ(layout.rowBands[0], std::make_pair(1, 49));
    EXPECT_EQ(layout.rowBands[1], std::make_pair(50, 56));
    // Parts that fit as they are keep the scale that fits the whole sheet.
    book.SetRowHeight(1, 49, 100);
    EXPECT_EQ(LayoutPages(book, 10 * 1440, 7 * 1440).scale, 1.0);
}

// A print into a file is done only when the whole document reached the disk: a device that refuses every write as
// a full disk does, or a folder that is not there, is a failed print, never one reported done.
TEST(SheetPrinter, APrintIntoAFileThatDidNotReachTheDiskWholeFails) {
    const fs::path good = TempPdf("whole");
    const struct {
        std::string path;
        int result;
    } cases[] = {
        {"/dev/full", kSSFailed},
        {(fs::temp_directory_path() / "no such folder" / "form.pdf").string(), kSSFailed},
        {good.string(), kSSOk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Book book;
        FillForm(book);
        PrintJob job;
        job.pdfPath = c.path;
        EXPECT_EQ(PrintBook(book, job), c.result);
    }
    EXPECT_NE(PdfText(good).find("Quarterly Fuel Tax"), std::string::npos);
    fs::remove(good);
}
