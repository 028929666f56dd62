#include "refdata/RefDataTestSupport.h"

#include <filesystem>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

#include "foundation/db/DB_Record.h"
#include "shell/DV_MainWindow.h"

namespace refdata::test {

void EnsureFuelTypes(testsupport::DbTest& test) {
    struct Access : testsupport::DbTest {
        using testsupport::DbTest::Exec;
    };
    auto& exec = static_cast<Access&>(test);
    exec.Exec("create table if not exists FuelTypes (Abbreviation varchar(2) not null primary key, "
              "Name varchar(20) not null default '')");
    if (DBCountRows("FuelTypes") == 0) {
        exec.Exec("insert into FuelTypes (Abbreviation, Name) values ('D', 'Diesel'), ('G', 'Gasoline'), "
                  "('GH', 'Gasohol'), ('NG', 'Natural Gas'), ('P', 'Propane')");
    }
}

bool ChooseMenu(DV_MainWindow& window, const std::string& menu, const std::string& entry) {
    // Menu commands go to the active window, as the user's choice does.
    if (QApplication::activeWindow() != &window) {
        window.show();
        window.activateWindow();
        QApplication::processEvents();
    }
    for (QAction* top : window.menuBar()->actions()) {
        if (top->text().toStdString() != menu || !top->menu()) {
            continue;
        }
        QMenu* popup = top->menu();
        emit popup->aboutToShow();
        for (QAction* action : popup->actions()) {
            if (action->text().section('\t', 0, 0).toStdString() == entry) {
                if (!action->isEnabled()) {
                    return false;
                }
                action->trigger();
                return true;
            }
        }
    }
    return false;
}

void AnswerInput(platform::ScriptedModals& modals, const std::string& text, bool ok, std::string* proposal) {
    modals.OnDialog([text, ok, proposal](QDialog& dialog) {
        auto& box = static_cast<platform::Dialog&>(dialog);
        auto* edit = box.ControlAs<QLineEdit>(TInputDialog::kEdit);
        if (proposal && edit) {
            *proposal = edit->text().toStdString();
        }
        if (edit) {
            edit->setText(QString::fromStdString(text));
        }
        box.Dispatch(ok ? platform::IDOK : platform::IDCANCEL);
    });
}

void Type(platform::Dialog& dialog, int id, const std::string& text) {
    if (auto* edit = dialog.ControlAs<QLineEdit>(id)) {
        edit->setText(QString::fromStdString(text));
        edit->setModified(true);
    }
}

std::string GrabPath(const std::string& name) {
    const char* folder = std::getenv("DERVANE_GRAB_DIR");
    const std::filesystem::path dir = folder ? folder : std::filesystem::temp_directory_path().string();
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

} // namespace refdata::test
