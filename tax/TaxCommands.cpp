#include "tax/TaxCommands.h"

#include "shell/DV_Application.h"
#include "shell/DV_MainMenu.h"
#include "shell/DV_MainWindow.h"
#include "tax/DV_TaxFormsDlg.h"

DV_CommandModule TaxCommandModule() {
    return [](DV_Application& app, DV_MainWindow& window, MainWinMDIClient&) -> std::shared_ptr<void> {
        window.Commands().Add(cm::kTaxForms, [&app, &window] {
            DV_TaxFormsDlg dialog(&window, app);
            dialog.Execute();
        });
        return nullptr;
    };
}
