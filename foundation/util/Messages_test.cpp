// Error and warning boxes: captions, icons and modality, texts composed from formats and string-table entries.
#include "foundation/util/Messages.h"

#include "platform/os/MessageBox.h"
#include "resources/StringTable.h"

#include <gtest/gtest.h>

using platform::BoxButtons;
using platform::BoxIcon;
using platform::ScriptedBoxes;

TEST(ShowError, SystemModalErrorBoxWithComposedText) {
    ScriptedBoxes boxes;
    ShowError("Cannot open file %s", "/data/forms/NY.tft");
    ASSERT_EQ(boxes.Shown().size(), 1u);
    const auto& box = boxes.Shown()[0];
    EXPECT_EQ(box.title, "Error:  ");
    EXPECT_EQ(box.text, "Cannot open file /data/forms/NY.tft");
    EXPECT_EQ(box.buttons, BoxButtons::Ok);
    EXPECT_EQ(box.icon, BoxIcon::Warning);
    EXPECT_TRUE(box.systemModal);
}

TEST(ShowWarning, WarningBoxNotSystemModal) {
    ScriptedBoxes boxes;
    ShowWarning("Error getting TRAKVEL version.  %d", 3);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].title, "Warning:");
    EXPECT_EQ(boxes.Shown()[0].text, "Error getting TRAKVEL version.  3");
    EXPECT_EQ(boxes.Shown()[0].icon, BoxIcon::Warning);
    EXPECT_FALSE(boxes.Shown()[0].systemModal);
}

TEST(ShowError, OutsideTextGoesInAsAnArgumentUnchanged) {
    ScriptedBoxes boxes;
    const std::string path = "/data/100%s done %n.tfm" + std::string(3000, 'x');
    ShowError("%s", path);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, path) << "a long text is shown whole, its % signs as they stand";
}

TEST(ShowErrorId, StringTableFormatsComposedExactly) {
    struct Case {
        int id;
        std::string shown;
    } cases[] = {
        {131, "File: '/imports/trips.csv' does not exist!!\nPlease specify an existing import file!"},
        {146, "Invalid format.\nField Length of UnitID should not be > 20"},
        {27, "Cannot read product version"},
        {479, "No Route found"},
    };
    ScriptedBoxes boxes;
    ShowErrorId(131, "/imports/trips.csv");
    ShowErrorId(146, "UnitID", ">", 20);
    ShowErrorId(27, "ignored", 5); // no placeholders: extra arguments are ignored
    ShowErrorId(479);
    ASSERT_EQ(boxes.Shown().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(boxes.Shown()[i].text, cases[i].shown) << cases[i].id;
        EXPECT_EQ(boxes.Shown()[i].title, "Error:  ");
        EXPECT_TRUE(boxes.Shown()[i].systemModal);
    }
}

TEST(ShowErrorId, UnknownIdShowsNothing) {
    ScriptedBoxes boxes;
    ShowErrorId(0);
    ShowErrorId(-27);
    ShowErrorId(99999, "anything");
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST(StringTable, NumberedTextsOfTheProgram) {
    struct Case {
        int id;
        const char* text;
    } cases[] = {
        {27, "Cannot read product version"},
        {38, "You must enter a valid Origin"},
        {98, "' already exists"},
        {240, "Could not make a backup of database file: \n%s\nDo you wish continue ?"},
        {419, "YYYYMMDD,YYMMDD,YYYYDDMM,YYDDMM,DDMMYYYY,DDMMYY,MMDDYYYY,MMDDYY"},
        {1128, "You are trying to enter negative miles into the database."},
        {24337, "Print the active trip sheet, report, or tax form\nPrint"}, // the hint of Ctrl+P
    };
    for (const Case& c : cases) {
        auto text = resources::LoadStringText(c.id);
        ASSERT_TRUE(text.has_value()) << c.id;
        EXPECT_EQ(*text, c.text);
    }
    EXPECT_FALSE(resources::LoadStringText(4).has_value());
    EXPECT_FALSE(resources::LoadStringText(100000).has_value());
}

TEST(StringTable, ErrorFormatsAreCutTo255Characters) {
    for (const auto& entry : resources::StringTableEntries()) {
        std::string format;
        ASSERT_TRUE(LoadErrorFormat(entry.id, format));
        EXPECT_EQ(format, entry.text.substr(0, 255));
        EXPECT_FALSE(entry.text.empty()) << entry.id;
    }
}
