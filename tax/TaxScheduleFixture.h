// The fixture of the schedule tests: a computed return quarter, the application object the sheets need, helpers
// that find a sheet's lines, and a small template kept in memory.
#pragma once

#include "platform/spreadsheet/Book.h"
#include "platform/window/Application.h"
#include "tax/DV_TaxCalcs.h"
#include "tax/TaxFixture.h"

#include <memory>
#include <string>
#include <vector>

class TaxScheduleFixture : public taxtest::TaxTest {
protected:
    void SetUp() override {
        TaxTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        platform::Application::Ensure();
    }
    std::shared_ptr<DV_TaxCalcs> Computed() {
        auto calcs = std::make_shared<DV_TaxCalcs>(1, 2026, false);
        calcs->ReadBusinessData();
        EXPECT_TRUE(calcs->Compute());
        return calcs;
    }
    // The rows whose first cell holds the text, top to bottom.
    static std::vector<int> RowsWith(platform::ss::Book& book, const std::string& text, int col = 1) {
        std::vector<int> rows;
        for (int row = 1; row <= book.GetLastRow(); ++row) {
            if (book.GetTextRC(row, col) == text)
                rows.push_back(row);
        }
        return rows;
    }
    // The codes of the schedule's lines, from a row down to the first empty first cell.
    static std::vector<std::string> Codes(platform::ss::Book& book, int from, int col = 1) {
        std::vector<std::string> codes;
        for (int row = from; !book.GetTextRC(row, col).empty(); ++row)
            codes.push_back(book.GetTextRC(row, col));
        return codes;
    }
};

// A small template kept in memory: the model line in row m (3 unless given), "Jurisdiction2" in the row below,
// the text "BELOW" in the line that follows the list, and the distance total "SubTotalDist" under it.
class SmallTemplate {
public:
    explicit SmallTemplate(const std::string& jurisdiction1 = "", int m = 3) { Shape(book, jurisdiction1, m); }
    // The same template made in a workbook of its own (a form window's).
    static void Shape(platform::ss::Book& book, const std::string& jurisdiction1 = "", int m = 3) {
        book.SetMaxRow(90);
        book.SetMaxCol(12);
        const char* names[] = {"Jurisdiction", "FuelType", "StateDist", "StateNetDist", "StateCalcFuel", "StateFuel",
                               "StateNetFuel", "TaxRate",  "TaxDue",    "InterestDue",  "TotalDue"};
        const std::string row = std::to_string(m);
        for (int col = 1; col <= 11; ++col) {
            book.SetDefinedName(names[col - 1], "$" + std::string(1, static_cast<char>('A' + col - 1)) + "$" + row);
        }
        book.SetDefinedName("Jurisdiction1", "$A$" + row);
        book.SetDefinedName("Jurisdiction2", "$A$" + std::to_string(m + 1));
        book.SetFormulaRC(m, 9, "IF(A" + row + "=\"\",0,ROUND(G" + row + "*H" + row + ",2))");
        if (!jurisdiction1.empty())
            book.SetTextRC(m, 1, jurisdiction1);
        book.SetTextRC(m + 2, 1, "BELOW");
        book.SetFormulaRC(m + 3, 3, "SUM(C" + row + ":C" + std::to_string(m + 1) + ")");
        book.SetDefinedName("SubTotalDist", "$C$" + std::to_string(m + 3));
    }
    platform::ss::Book book;
};
