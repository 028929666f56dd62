// The manual MPG dialog: "Yes" takes the three values as typed, and Escape puts back the stored ones.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QRadioButton>

#include "platform/window/Application.h"
#include "refdata/DV_ManualMPGDlg.h"
#include "refdata/RefDataTestSupport.h"
#include "shell/ManualMPGSettings.h"

using namespace refdata::test;

namespace {

struct MpgCase {
    const char* lower;
    const char* upper;
    const char* manual;
    double lowerTaken, upperTaken, manualTaken;
};

class ManualMpgTest : public ::testing::TestWithParam<MpgCase> {
protected:
    static void SetUpTestSuite() { platform::Application::Ensure(); }
};

// "Yes" takes the three values as they read, with no test of their range or order.
TEST_P(ManualMpgTest, ValuesAreTakenAsTyped)
{
    platform::ScriptedBoxes boxes;
    platform::ScriptedModals modals;
    ManualMPGSettings settings{false, 5.5, 8.0, 6.5};
    std::string shownLower;
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = static_cast<DV_ManualMPGDlg&>(d);
        shownLower = dialog.ControlAs<QLineEdit>(DV_ManualMPGDlg::kLower)->text().toStdString();
        dialog.ControlAs<QRadioButton>(DV_ManualMPGDlg::kYes)->click();
        Type(dialog, DV_ManualMPGDlg::kLower, GetParam().lower);
        Type(dialog, DV_ManualMPGDlg::kUpper, GetParam().upper);
        Type(dialog, DV_ManualMPGDlg::kManual, GetParam().manual);
        dialog.Dispatch(platform::IDOK);
    });
    DV_ManualMPGDlg dialog(&settings, nullptr);
    EXPECT_EQ(dialog.Execute(), platform::IDOK);
    EXPECT_EQ(shownLower, "5.5000");
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_TRUE(settings.useManual);
    EXPECT_DOUBLE_EQ(settings.lower, GetParam().lowerTaken);
    EXPECT_DOUBLE_EQ(settings.upper, GetParam().upperTaken);
    EXPECT_DOUBLE_EQ(settings.manual, GetParam().manualTaken);
}

INSTANTIATE_TEST_SUITE_P(Values, ManualMpgTest,
                         ::testing::Values(MpgCase{"4", "9.5", "6", 4, 9.5, 6}, MpgCase{"", "", "", 0, 0, 0},
                                           MpgCase{"9", "8", "0", 9, 8, 0}, MpgCase{"-1", "8", "6", -1, 8, 6},
                                           MpgCase{"1,234.5", "8.25x", "abc", 1234.5, 8.25, 0}));

TEST(ManualMpgUndoTest, EscapeRestoresTheStoredValuesAndKeepsTheDialogOpen)
{
    platform::Application::Ensure();
    platform::ScriptedModals modals;
    ManualMPGSettings settings{true, 5.5, 8.0, 6.5};
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = static_cast<DV_ManualMPGDlg&>(d);
        Type(dialog, DV_ManualMPGDlg::kManual, "99");
        dialog.Dispatch(platform::IDCANCEL);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.ControlAs<QLineEdit>(DV_ManualMPGDlg::kManual)->text().toStdString(), "6.5000");
        dialog.Dispatch(platform::IDOK);
    });
    DV_ManualMPGDlg dialog(&settings, nullptr);
    EXPECT_EQ(dialog.Execute(), platform::IDOK);
    EXPECT_DOUBLE_EQ(settings.manual, 6.5);
}

} // namespace
