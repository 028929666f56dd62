// The sheet window makes its sheet when created (or keeps one loaded earlier) and hands each notification to its
// handler with the cell and the typed text.
#include "foundation/sheet/TSSWindow.h"

#include "platform/spreadsheet/QtTestEnvironment.h"
#include "platform/spreadsheet/SheetView.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class RecordingWindow : public TSSWindow {
public:
    std::vector<std::string> calls;
    void OnClick(int row, int col) override { calls.push_back("click " + std::to_string(row) + "," + std::to_string(col)); }
    void OnDblClick(int row, int col) override { calls.push_back("dblclick"); }
    void OnRClick(int row, int col) override { calls.push_back("rclick"); }
    void OnStartEdit(const std::string& text, int* cancel) override { calls.push_back("start " + text); }
    void OnEndEdit(std::string& text, int* cancel) override {
        calls.push_back("end " + text);
        if (text == "ky")
            text = "KY"; // a handler may tidy what was typed
    }
    void OnCancelEdit() override { calls.push_back("cancel"); }
    void OnStartRecalc() override { calls.push_back("recalc"); }
    void OnEndRecalc() override { calls.push_back("endrecalc"); }
};

} // namespace

TEST(TSSWindow, NotificationsReachTheirHandlers) {
    RecordingWindow window;
    EXPECT_EQ(window.GetBook(), nullptr); // no sheet before the window is created
    ASSERT_TRUE(window.Create());
    ASSERT_NE(window.GetBook(), nullptr);
    EXPECT_TRUE(window.Sheet().Owned());
    window.resize(500, 300);
    window.GetBook()->SetTextRC(2, 2, "7");
    window.calls.clear();

    auto* view = window.View();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->CellRect(2, 2).center());
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, view->CellRect(2, 2).center());
    ASSERT_TRUE(view->StartEdit());
    view->Editor()->setText("8");
    ASSERT_TRUE(view->CommitEdit());
    EXPECT_EQ(window.calls, (std::vector<std::string>{"click 2,2", "rclick", "start 7", "end 8", "recalc",
                                                      "endrecalc"}));
    ASSERT_TRUE(view->StartEdit());
    view->Editor()->setText("ky");
    ASSERT_TRUE(view->CommitEdit());
    EXPECT_EQ(window.GetBook()->GetTextRC(2, 2), "KY");
}

TEST(TSSWindow, KeepsASheetLoadedBeforeCreation) {
    TSSWindow window;
    ASSERT_EQ(window.Sheet().Ensure(), 0); // a template read into a windowless sheet first
    platform::ss::Book* book = window.GetBook();
    book->SetTextRC(1, 1, "template");
    ASSERT_TRUE(window.Create());
    EXPECT_EQ(window.GetBook(), book);
    EXPECT_EQ(window.View()->GetBook(), book);
}
