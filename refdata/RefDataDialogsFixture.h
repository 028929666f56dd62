// The fixture of the reference-data dialogs' tests: each dialog run as its opener runs it, on both engines.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QDialog>

#include "foundation/db/DB_Record.h"
#include "foundation/ui/DB_DialogCore.h"
#include "platform/window/Application.h"
#include "refdata/RefDataTestSupport.h"

namespace refdata::test {


class RefDataDialogsTest : public testsupport::DbTest {
protected:
    static void SetUpTestSuite() { platform::Application::Ensure(); }
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;  // no server: nothing to set up, nothing to fail
        EnsureFuelTypes(*this);
    }

    // Runs a dialog as its opener does, with the action played on it.
    template <class Dialog>
    void Run(const std::function<void(Dialog&)>& action) {
        modals.OnDialog([&](QDialog& d) {
            auto& dialog = dynamic_cast<Dialog&>(d);
            action(dialog);
            if (dialog.isVisible()) {
                dialog.Dispatch(DB_DialogCore::kClose);
            }
        });
        Dialog dialog(nullptr);
        dialog.Execute();
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& box : boxes.Shown()) {
            texts.push_back(box.text);
        }
        return texts;
    }
    static std::string Value(const char* table, const char* column, const char* where) {
        DB_Record row(table, "*", where);
        row.Read();
        std::string value;
        row.GetString(column, value);
        return value;
    }

    platform::ScriptedModals modals;
};

} // namespace refdata::test
