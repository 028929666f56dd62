// Choice lists of the sheet cells: lookups by key, id and text, and cyclic stepping.
#include "foundation/sheet/DV_ScrollEntry.h"

#include <gtest/gtest.h>

TEST(DV_ScrollEntry, StepsCyclicallyAndFindsByKeyIdAndText) {
    DV_ScrollEntry list;
    EXPECT_EQ(list.First(), nullptr);
    auto* n = list.Append("N", "Normal");
    auto* t = list.Append("T", "Toll");
    auto* s = list.Append("S", "Shortest");
    EXPECT_EQ(list.First(), n);
    EXPECT_EQ(list.Last(), s);
    EXPECT_EQ(n->next, t);

    EXPECT_EQ(list.FindKey("T", DV_ScrollEntry::kThis), t);
    EXPECT_EQ(list.FindKey("S", DV_ScrollEntry::kNext), n);     // last wraps to first
    EXPECT_EQ(list.FindKey("N", DV_ScrollEntry::kPrevious), s); // first wraps to last
    EXPECT_EQ(list.FindKey("T", 7), t);                         // any other mode: the entry itself
    for (int mode : {1, 2, 3})
        EXPECT_EQ(list.FindKey("X", mode), nullptr);
    EXPECT_EQ(list.FindKey("t"), nullptr); // keys compare exactly
    EXPECT_EQ(list.FindText("Toll"), t);
    EXPECT_EQ(list.FindText("toll"), nullptr);

    DV_ScrollEntry ids;
    ids.Append(10L, "Miles");
    auto* km = ids.Append(20L, "Kilometers");
    EXPECT_EQ(ids.FindId(10, DV_ScrollEntry::kNext), km);
    EXPECT_EQ(ids.FindId(30), nullptr);
    ids.Clear();
    EXPECT_EQ(ids.First(), nullptr);
    EXPECT_EQ(ids.Last(), nullptr);
}
