// The message-box hook: default answers, scripted answers, and restoring the previous handler.
#include "MessageBox.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(MessageBox, ScriptedAnswersInOrderThenFirstButton) {
    ScriptedBoxes boxes;
    boxes.Answer(BoxAnswer::No);
    EXPECT_EQ(ShowMessageBox({"Confirm", "Go on?", BoxButtons::YesNo}), BoxAnswer::No);
    EXPECT_EQ(ShowMessageBox({"Confirm", "Again?", BoxButtons::YesNo}), BoxAnswer::Yes);
    EXPECT_EQ(ShowMessageBox({"Error", "Retry?", BoxButtons::RetryCancel}), BoxAnswer::Retry);
    ASSERT_EQ(boxes.Shown().size(), 3u);
    EXPECT_EQ(boxes.Shown()[1].text, "Again?");
}

TEST(MessageBox, NestedScriptRestoresOuter) {
    ScriptedBoxes outer;
    {
        ScriptedBoxes inner;
        ShowMessageBox({"A", "inner"});
        EXPECT_EQ(inner.Shown().size(), 1u);
    }
    ShowMessageBox({"A", "outer"});
    ASSERT_EQ(outer.Shown().size(), 1u);
    EXPECT_EQ(outer.Shown()[0].text, "outer");
}
