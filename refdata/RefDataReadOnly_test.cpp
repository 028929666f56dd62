// The reference-data dialogs over a database the program may read but not change, driven from the running
// program's main window on both engines: on SQLite the database's folder cannot be written (made immutable, which
// holds for root too), so no change can make its journal; on PostgreSQL the program's user is granted SELECT alone.
// The refusal is told in the user's words, nothing is stored, and the dialog keeps what was typed.
#include <QLineEdit>

#include <gtest/gtest.h>

#include "foundation/db/DB_General.h"
#include "foundation/ui/DB_DialogCore.h"
#include "platform/os/ImmutableFlag.h"
#include "refdata/DV_EqpInfoDlg.h"
#include "refdata/DV_EqpInfoPages.h"
#include "refdata/RefDataTestSupport.h"
#include "refdata/RefDataWindowFixture.h"

using namespace refdata::test;
using platform::os::SetImmutable;

namespace {

class RefDataReadOnlyTest : public RefDataWindowTest {
protected:
    void TearDown() override {
        MakeWritable();
        RefDataWindowTest::TearDown();
    }
    void MakeWritable() {
        if (immutable_) SetImmutable(Database().Folder(), false);
        immutable_ = false;
        if (!role_.empty()) {
            gDatabase.RollbackWork();
            Exec("reset role");
            Exec("drop owned by " + role_);
            Exec("drop role " + role_);
            gDatabase.CommitWork();
        }
        role_.clear();
    }
    // Leaves the program's connection able to read the units but not to change them.
    bool MakeReadOnly() {
        if (!IsPostgres()) return immutable_ = SetImmutable(Database().Folder(), true);
        role_ = "dv_reader_" + std::to_string(::getpid());
        Exec("create role " + role_);
        Exec("grant select on all tables in schema public to " + role_);
        Exec("set role " + role_);
        return gDatabase.CommitWork();
    }
    bool immutable_ = false;
    std::string role_;
};

TEST_P(RefDataReadOnlyTest, AUnitChangedOnADatabaseThatMayOnlyBeReadIsToldAndKeptOnScreen) {
    Exec("insert into Units (ID, ActiveUnit, Driver) values ('U1', 'Y', 'Ann')");
    ASSERT_TRUE(gDatabase.CommitWork());
    if (!MakeReadOnly()) GTEST_SKIP() << "this file system cannot make a folder immutable";
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_EqpInfoDlg&>(d);
        Type(*dialog.Page(0), 510, "Sam Driver");
        dialog.Dispatch(DB_DialogCore::kClose);
        EXPECT_TRUE(dialog.isVisible()) << "the refused change closed the dialog";
        EXPECT_EQ(dialog.Page(0)->ControlAs<QLineEdit>(510)->text().toStdString(), "Sam Driver");
        dialog.Dispatch(platform::IDCANCEL);
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&Edit", "&Equipment Information..."));
    ASSERT_FALSE(boxes.Shown().empty());
    const std::string words = IsPostgres() ? "The database user named in the settings is not allowed"
                                           : "DERVANE may read this database but not change it";
    EXPECT_EQ(boxes.Shown()[0].text.rfind(words, 0), 0u) << boxes.Shown()[0].text;
    MakeWritable();
    EXPECT_EQ(Column("Units", "Driver", "ID = 'U1'"), "Ann");
}

DERVANE_DB_TEST_SUITE(RefDataReadOnlyTest);

} // namespace
