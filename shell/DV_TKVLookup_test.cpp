// Place lookups over a stand-in routing library with a small place list: when the pick list opens, what the
// exact-entry check accepts without it, what a cancel leaves, the spelling retries of a misspelt place, and the
// lookups of stops read from the database, which never ask.
#include "shell/DV_TKVLookup.h"

#include <QLabel>
#include <QListWidget>

#include <gtest/gtest.h>

#include "platform/os/MessageBox.h"
#include "platform/window/Application.h"
#include "platform/window/ModalScript.h"
#include "shell/DV_Application.h"
#include "shell/DV_SpellHelp.h"
#include "shell/DV_TKVStop.h"
#include "shell/testing/ShellTestSupport.h"

namespace {

class PlaceLookupTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { platform::Application::Ensure(); }

    PlaceLookupTest()
    {
        const auto db = folder_.Write("dervane.db", "");
        folder_.Write("dervapp.ini", "[DataBase]\nName=" + db +
                                         "\n[Tax Forms]\nPath=forms\n[Trip Sheets]\nPath=sheets\n"
                                         "[Trakvel]\nPresent=Y\n");
        search_.currentFolder = folder_.Path();
        services_.database = &database_;
        services_.windows = &windows_;
        services_.programFolder = shelltest::DoubleFolder("places");
        services_.programVersion = "16.3";
        app_ = std::make_unique<DV_Application>(search_, services_);
        shelltest::ResetDouble("places");
    }

    // The texts looked up since the last call, one "text mode" line each.
    std::string Lookups()
    {
        std::string lines;
        const std::string log = shelltest::DoubleLog("places");
        for (std::size_t at = 0; at < log.size();) {
            const std::size_t end = log.find('\n', at);
            const std::string line = log.substr(at, end - at);
            if (line.rfind("TKVSLookup ", 0) == 0)
                lines += line.substr(11) + "\n";
            at = end == std::string::npos ? log.size() : end + 1;
        }
        shelltest::ResetDouble("places");
        return lines;
    }

    // The pick list's next answer: OK on its first line, or Cancel.
    void AnswerPickList(bool ok)
    {
        modals_.OnDialog([ok](QDialog& dialog) {
            auto& pick = dynamic_cast<DV_SpellHelp&>(dialog);
            pick.Dispatch(ok ? platform::IDOK : platform::IDCANCEL);
        });
    }

    std::size_t PickListsShown() const
    {
        std::size_t shown = 0;
        for (const auto& asked : modals_.Asked())
            shown += asked.rfind("dialog", 0) == 0;
        return shown;
    }

    shelltest::TempFolder folder_;
    platform::ScriptedBoxes boxes_;
    platform::ScriptedModals modals_;
    shelltest::FakeDatabase database_;
    shelltest::FakeWindows windows_;
    DV_IniSearch search_;
    DV_AppServices services_;
    std::unique_ptr<DV_Application> app_;
};

TEST_F(PlaceLookupTest, ThePickListDecidesWhetherAnExactFirstMatchIsTakenWithoutAsking)
{
    ASSERT_NE(app_->GetTKVTrip(), 0);
    TKVStopEntry entry;
    entry.enteredText = "Erie";
    DV_TKVLookup lookup(&entry);

    // Pick list on: several matches always ask, even when the first is the typed place.
    ASSERT_TRUE(app_->Settings().pickListEnabled);
    AnswerPickList(true);
    EXPECT_EQ(lookup.Lookup(nullptr, true), 1);
    EXPECT_EQ(PickListsShown(), 1u);
    EXPECT_EQ(entry.found, 1);

    // Pick list off: a typed text equal to the first match's place is taken at once ...
    app_->Settings().pickListEnabled = false;
    entry.fullName.clear();
    EXPECT_EQ(lookup.Lookup(nullptr, true), 1);
    EXPECT_EQ(PickListsShown(), 1u) << "no second pick list";
    EXPECT_EQ(entry.found, 1);
    DV_TKVStop::SplitFullName(entry);
    DV_TKVStop::BuildDisplayName(entry);
    EXPECT_EQ(entry.postalCode, "1650100");
    EXPECT_EQ(entry.place, "ERIE");
    EXPECT_EQ(entry.state, "PA");
    EXPECT_EQ(entry.fullName, "1650100 Erie, PA");

    // ... one that is only the start of it still asks.
    entry.enteredText = "Eri";
    AnswerPickList(true);
    EXPECT_EQ(lookup.Lookup(nullptr, true), 1);
    EXPECT_EQ(PickListsShown(), 2u);
    EXPECT_EQ(Lookups(), "Erie 0\nErie 0\nEri 0\n");
    EXPECT_TRUE(boxes_.Shown().empty());
}

TEST_F(PlaceLookupTest, ACancelledPickListLeavesTheEntryNotFoundWithABlankEnteredText)
{
    TKVStopEntry entry;
    entry.enteredText = "Springfield";
    DV_TKVLookup lookup(&entry);
    AnswerPickList(false);
    EXPECT_EQ(lookup.Lookup(nullptr, true), 0);
    EXPECT_EQ(entry.found, 0);
    EXPECT_EQ(entry.enteredText, " ");
    EXPECT_EQ(entry.fullName, "Springfield");

    // Cancel ends the spelling help too: nothing more is looked up.
    DV_TKVStop stops;
    stops.Insert(1, nullptr);
    AnswerPickList(false);
    Lookups();
    TKVStopEntry* typed = stops.SetStopText(1, "Springfield");
    EXPECT_EQ(typed->found, 0);
    EXPECT_EQ(Lookups(), "Springfield 0\n");
}

TEST_F(PlaceLookupTest, AMisspeltPlaceIsRetriedAsTwoLettersAndItsStateThenFromAAOn)
{
    DV_TKVStop stops;
    stops.Insert(1, nullptr);
    const struct {
        const char* typed;
        const char* lookups;
        int found;
        const char* fullName;
    } cases[] = {
        // Nothing for the text nor for "Pi,PA": AA,PA is tried, then AB,PA, which matches once.
        {"Pittsbrg PA", "Pittsbrg PA 0\nPi,PA 0\nAA,PA 0\nAB,PA 0\n", 1, "1730100 Abbottstown, PA"},
        // A text that begins with a digit gets no retries.
        {"12345 Nowhere", "12345 Nowhere 0\n", 0, "12345 Nowhere"},
    };
    for (const auto& c : cases) {
        Lookups();
        TKVStopEntry* entry = stops.SetStopText(1, c.typed);
        EXPECT_EQ(Lookups(), c.lookups) << c.typed;
        EXPECT_EQ(entry->found, c.found) << c.typed;
        EXPECT_EQ(entry->fullName, c.fullName) << c.typed;
    }
    EXPECT_EQ(PickListsShown(), 0u);
}

TEST_F(PlaceLookupTest, StopsReadFromTheDatabaseAreLookedUpWithoutEverAsking)
{
    DV_TKVStop stops;
    TKVStopEntry* entry = stops.AddStop(1, "Springfield");
    EXPECT_EQ(Lookups(), "Springfield 2\n");
    EXPECT_EQ(entry->found, 1);
    EXPECT_EQ(entry->fullName, "Springfield, IL");
    entry = stops.AddStop(2, "Qqqqqq, QZ");
    EXPECT_EQ(Lookups(), "Qqqqqq, QZ 2\n") << "no spelling help";
    EXPECT_EQ(entry->found, 0);
    EXPECT_EQ(entry->fullName, "Qqqqqq, QZ");
    EXPECT_EQ(PickListsShown(), 0u);
    EXPECT_TRUE(boxes_.Shown().empty());
}

// The pick list's count line quotes the text the user typed: a text that begins with a tag is shown as typed.
TEST_F(PlaceLookupTest, ThePickListQuotesATypedTextThatLooksLikeMarkupAsTyped)
{
    const std::string typed = "<b>Erie</b>";
    std::int32_t chosen = -1;
    DV_SpellHelp pick(nullptr, typed, app_->GetTKVTrip(), &chosen);
    pick.Create();
    auto* count = pick.ControlAs<QLabel>(DV_SpellHelp::kCount);
    ASSERT_NE(count, nullptr);
    EXPECT_NE(count->text().toStdString().find("'" + typed + "'"), std::string::npos) << count->text().toStdString();
    EXPECT_EQ(count->textFormat(), Qt::PlainText);
}

} // namespace
