// Printing a sheet into a PDF: its header and footer codes come out resolved and its cells printed, read back
// with pdftotext; pages break at the manual breaks, and the scripted print dialog can cancel.
#include "platform/spreadsheet/SheetPrinter.h"

#include "platform/spreadsheet/HeaderFooter.h"
#include "platform/spreadsheet/QtTestEnvironment.h"

#include <QPageLayout>
#include <QPrinter>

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
