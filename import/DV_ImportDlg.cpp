#include "import/DV_ImportDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>

#include <filesystem>
#include <fstream>

#include "foundation/db/DB_Query.h"
#include "foundation/util/Messages.h"
#include "import/DV_Import.h"
#include "reports/GetMonthYearDlg.h"
#include "import/DV_ImportFP.h"
#include "import/DV_ImportMStop.h"
#include "import/DV_ImportMIL.h"
#include "import/DV_ImportNYT.h"
#include "import/DV_ImportSTA.h"
#include "import/DV_ImportTrailer.h"
#include "import/DV_ImportUnit.h"
#include "import/DV_ImportSettingDlg.h"
#include "import/DV_ProcessingDlg.h"
#include "import/ImportFormat.h"
#include "import/ImportKinds.h"
#include "import/ImportLineReader.h"
#include "platform/os/ByteOrderMark.h"
#include "platform/os/MessageBox.h"
#include "platform/window/ModalScript.h"
#include "resources/StringTable.h"
#include "shell/DV_Application.h"
#include "shell/DV_TextViewer.h"
#include "shell/MainWinMDIClient.h"

namespace {

std::string Text(int id) { return std::string(resources::LoadStringText(id).value_or("")); }

void ShowExclamation(const std::string& title, const std::string& text) {
    platform::BoxRequest box;
    box.title = title;
    box.text = text;
    box.icon = platform::BoxIcon::Warning;
    platform::ShowMessageBox(box);
}

bool HasCsv(const std::string& name) { return name.find(".csv") != std::string::npos; }

} // namespace

int ExecuteImportDlg(QWidget* parent, MainWinMDIClient* client) {
    DV_ImportDlg dialog(parent, client);
    return dialog.Execute();
}

DV_ImportDlg::DV_ImportDlg(QWidget* parent, MainWinMDIClient* client)
    : DB_Dialog(parent, kResource, kResource), client_(client) {
    Commands().Add(kImport, [this] { CmImport(); });
    Commands().Add(kBrowse, [this] { CmBrowse(); });
    Commands().Add(kShowHistory, [this] { CmShowHistory(); });
    if (auto* kinds = ControlAs<QComboBox>(kKinds)) {
        QObject::connect(kinds, &QComboBox::currentIndexChanged, this, [this] {
            if (!settingUp_) KindChanged();
        });
    }
    if (auto* formats = ControlAs<QComboBox>(kFormats)) {
        QObject::connect(formats, &QComboBox::currentIndexChanged, this, [this] {
            if (!settingUp_) FormatChanged();
        });
    }
    if (auto* file = ControlAs<QLineEdit>(kFile)) {
        QObject::connect(file, &QLineEdit::textChanged, this, [this] { UpdateImportButton(); });
    }
    Commands().Add(kAdvanced, [this] { CmAdvancedSettings(); });
}

DV_ImportDlg::~DV_ImportDlg() {
    // The last chance to keep the format's changes: a refusal is told by the store, and nothing is left to keep.
    if (format_) (void)format_->Store();
}

void DV_ImportDlg::SetupWindow() {
    DB_Dialog::SetupWindow();
    TransferData(platform::Transfer::Set);
}

void DV_ImportDlg::TransferData(platform::Transfer direction) {
    if (direction != platform::Transfer::Set) {
        return;
    }
    settingUp_ = true;
    FillKinds();
    FillFormats();
    settingUp_ = false;
    ResetSelection();
    EnableImportButton();
}

void DV_ImportDlg::FillKinds() {
    auto* kinds = ControlAs<QComboBox>(kKinds);
    if (!kinds) return;
    kinds->clear();
    DB_Query rows("ImportDescription", "Description", nullptr, nullptr, nullptr, "Kind");
    if (!rows.RunSelect()) return;
    std::string description;
    while (rows.FetchNext()) {
        rows.GetString(0, description);
        kinds->addItem(QString::fromStdString(description));
    }
    rows.CloseTable();
}

void DV_ImportDlg::FillFormats() {
    auto* formats = ControlAs<QComboBox>(kFormats);
    if (!formats) return;
    formats->clear();
    std::string where;
    DB_Query::MakeCondition(where, "DescriptionID", std::string(importkind::Code(kind_)));
    DB_Query rows("ImportFormats", "ID", where.c_str(), nullptr, "ID", "ID");
    if (!rows.RunSelect()) return;
    std::string id;
    while (rows.FetchNext()) {
        rows.GetString(0, id);
        formats->addItem(QString::fromStdString(id));
    }
    rows.CloseTable();
}

void DV_ImportDlg::ResetSelection() {
    settingUp_ = true;
    if (auto* kinds = ControlAs<QComboBox>(kKinds)) kinds->setCurrentIndex(kind_);
    SetFileText("");
    if (auto* formats = ControlAs<QComboBox>(kFormats)) formats->setCurrentIndex(formats->count() > 0 ? 0 : -1);
    settingUp_ = false;
    FormatChanged();
}

void DV_ImportDlg::EnableImportButton() { EnableControl(kImport, importEnabled_); }

std::string DV_ImportDlg::FileText() const {
    auto* file = ControlAs<QLineEdit>(kFile);
    return file ? file->text().toStdString() : std::string();
}

void DV_ImportDlg::SetFileText(const std::string& text) {
    if (auto* file = ControlAs<QLineEdit>(kFile)) file->setText(QString::fromStdString(text));
}

void DV_ImportDlg::KindChanged() {
    auto* kinds = ControlAs<QComboBox>(kKinds);
    kind_ = kinds ? std::max(0, kinds->currentIndex()) : 0;
    settingUp_ = true;
    FillFormats();
    if (auto* formats = ControlAs<QComboBox>(kFormats)) formats->setCurrentIndex(formats->count() > 0 ? 0 : -1);
    settingUp_ = false;
    FormatChanged();
    EnableImportButton();
}

bool DV_ImportDlg::ReplaceFormat(std::unique_ptr<ImportFormat> format) {
    const bool stored = !format_ || format_->Store();
    format_ = std::move(format);
    return stored;
}

void DV_ImportDlg::FormatChanged() {
    auto* formats = ControlAs<QComboBox>(kFormats);
    std::string id = formats ? formats->currentText().toStdString() : std::string();
    if (id.size() > 79) id.resize(79);
    ReplaceFormat(std::make_unique<ImportFormat>(id, kind_));
    const std::string file = FileText();
    if (kind_ == importkind::kStateMileage) {
        format_->CommaSeparated = format_->PlacesValuesOnly();
        if (HasCsv(file)) SetFileText("");
    } else {
        format_->CommaSeparated = HasCsv(file);
    }
    UpdateImportButton();
}

void DV_ImportDlg::UpdateImportButton() {
    auto* formats = ControlAs<QComboBox>(kFormats);
    importEnabled_ = !FileText().empty() && formats && formats->currentIndex() >= 0;
    if (format_ && kind_ != importkind::kStateMileage) format_->CommaSeparated = HasCsv(FileText());
    EnableImportButton();
}

void DV_ImportDlg::CmBrowse() {
    const auto filters = importkind::FileFilters(kind_);
    // The kind's own pattern is offered first.
    std::string filter;
    const auto add = [&filter](const importkind::FileFilter& f) {
        if (!filter.empty()) filter += ";;";
        std::string description = f.description;
        const auto paren = description.find('(');
        if (paren != std::string::npos) description.erase(paren);
        filter += description + " (" + f.pattern + ")";
    };
    if (kind_ < static_cast<int>(filters.size())) add(filters[static_cast<size_t>(kind_)]);
    for (size_t i = 0; i < filters.size(); ++i)
        if (static_cast<int>(i) != kind_) add(filters[i]);
    const auto chosen = platform::ChooseOpenFile(this, Text(133), "", filter);
    if (!chosen) return;
    SetFileText(*chosen);
    if (!HasCsv(*chosen)) {
        format_->CommaSeparated = kind_ == importkind::kStateMileage && format_->PlacesValuesOnly();
    } else if (kind_ == importkind::kStateMileage) {
        SetFileText("");
        format_->CommaSeparated = false;
        ShowExclamation("File Format Not Supported", "STA importing does not support CSV file types");
    } else {
        format_->CommaSeparated = true;
    }
    std::string upper = *chosen;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const DV_Application* app = DV_Application::Instance();
    if (upper.find("TITRIP.") != std::string::npos && app && app->Settings().importWarning) {
        DV_TextViewer viewer(app->Settings().editorCommand, DV_TextViewer::ReadOnlyWindow(this));
        viewer.ShowAndWait(app->ImportNoticeFile());
    }
}

void DV_ImportDlg::CmAdvancedSettings() {
    auto* formats = ControlAs<QComboBox>(kFormats);
    int position = formats ? std::max(0, formats->currentIndex()) : 0;
    if (!format_) return;
    {
        DV_ImportSettingDlg sheet(this, FileText(), kind_, &position, &format_);
        sheet.Execute();
    }
    // The sheet may have switched, created or deleted formats: the list follows, the format object stays. The list
    // shows the format the sheet left by its ID: a format created there was added at the end of the sheet's list,
    // and stands elsewhere among the stored IDs in their order.
    settingUp_ = true;
    FillFormats();
    if (formats) {
        int at = format_ ? formats->findText(QString::fromStdString(format_->ID())) : -1;
        if (at < 0) at = position < formats->count() ? position : (formats->count() > 0 ? 0 : -1);
        formats->setCurrentIndex(at);
    }
    settingUp_ = false;
}

void DV_ImportDlg::CmShowHistory() {
    const DV_Application* app = DV_Application::Instance();
    if (app) DV_ProcessingDlg::ShowFile(this, app->ImportHistoryFile());
}

long DV_ImportDlg::CountLines(const std::string& path) {
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(path, error)) {
        ShowErrorId(131, path);
        return 0;
    }
    std::ifstream input(path);
    // The import reads past a byte order mark: a first line of nothing else is no line it reads.
    platform::os::SkipByteOrderMark(input);
    // Lines end as the import ends them; a line is counted by its first character, not held whole.
    ImportLineReader lines(input, 1);
    std::string line;
    long count = 0;
    while (lines.Next(line)) {
        if (!line.empty()) ++count;
    }
    return count;
}

bool DV_ImportDlg::RequiredFieldsMapped(const ImportFormat& format) {
    if (format.IsMapped(2) && format.IsMapped(3)) return true;
    switch (format.Kind()) {
    case importkind::kFuelPurchases: return format.IsMapped(8);
    case importkind::kUnits: return format.IsMapped(0);
    case importkind::kCustomMileage: return format.IsMapped(4) || format.IsMapped(10);
    case importkind::kMultiStop: return format.IsMapped(3);
    case importkind::kTrailers: return format.IsMapped(0);
    default: return false;
    }
}

ImportContext DV_ImportDlg::MakeContext() const {
    ImportContext context;
    DV_Application* app = DV_Application::Instance();
    if (!app) return context;
    context.historyFile = app->ImportHistoryFile();
    context.server = app->TKVServer();
    context.serverId = app->RoutingServerId();
    context.routingTrip = [app] { return app->GetTKVTrip(); };
    context.secondName = app->Settings().useVendralServer;
    context.routedElsewhere = [app] { app->NoteRoutedTrip({}); };
    return context;
}

void DV_ImportDlg::EnableProgram(bool enable) {
    // Disabling the main window disables every window of the program under it, this dialog among them.
    QWidget* top = parentWidget() ? parentWidget()->window() : nullptr;
    if (top) top->setEnabled(enable);
    if (client_ && client_->Area()) client_->Area()->setEnabled(enable);
    setEnabled(enable);
}

void DV_ImportDlg::CmImport() {
    const std::string path = FileText();
    const long lines = CountLines(path);
    if (!format_ || !RequiredFieldsMapped(*format_)) {
        ShowExclamation(Text(133), Text(151));
        return;
    }
    if (lines == 0) {
        return;
    }
    // The format's own changes are committed before the import's transaction begins.
    if (!format_->Store()) {
        return;
    }
    const bool commaSeparated = format_->CommaSeparated;
    DV_Application* app = DV_Application::Instance();
    const ImportContext context = MakeContext();
    const bool routing = context.server && context.serverId != 0 && app && app->GetTKVTrip() != 0;
    EnableProgram(false);
    auto progress = std::make_unique<DV_ProcessingDlg>(this, path, lines, kind_, routing);
    progress->setEnabled(true);
    progress->Create();
    progress->show();
    if (!progress->UpdateCounts(0, 0, 0.0, 0)) {
        const bool runAllowed = importkind::RunAllowed(kind_, app && app->Settings().fuelPurchaseRun);
        progress->SetRunAllowed(runAllowed);
        format_->CommaSeparated = commaSeparated;
        int result = 0;
        if (kind_ == importkind::kMultiStop) {
            DV_ImportMStop importer(*progress, path, runAllowed, app ? &context : nullptr, *format_);
            result = importer.Run();
        } else if (kind_ == importkind::kOriginDestination || kind_ == importkind::kStateMileage) {
            DV_ImportSTA importer(*progress, path, runAllowed, app ? &context : nullptr, *format_);
            result = importer.Run();
        } else if (kind_ == importkind::kUnits) {
            DV_ImportUnit importer(*progress, path, runAllowed, app ? &context : nullptr, *format_);
            result = importer.Run();
        } else if (kind_ == importkind::kTrailers) {
            DV_ImportTrailer importer(*progress, path, runAllowed, app ? &context : nullptr, *format_);
            result = importer.Run();
        } else if (kind_ == importkind::kNewYorkTolls) {
            // A toll file is imported a month at a time: the month is asked first, over the progress dialog.
            int month = 0, year = 0;
            GetMonthYearDlg ask(progress.get(), month, year);
            if (ask.Execute() == platform::IDOK && month >= 1 && month <= 12) {
                DV_ImportNYT importer(*progress, path, runAllowed, app ? &context : nullptr, *format_, month, year);
                result = importer.Run();
            } else {
                // No month, no import: it ends as cancelled, with nothing to save.
                progress->Dispatch(DV_ProcessingDlg::kCancel);
            }
        } else if (kind_ == importkind::kCustomMileage) {
            DV_ImportMIL importer(*progress, path, runAllowed, app ? &context : nullptr, *format_);
            result = importer.Run();
        } else if (kind_ == importkind::kFuelPurchases) {
            DV_ImportFP importer(*progress, path, runAllowed, app ? &context : nullptr, *format_);
            result = importer.Run();
        } else {
            ShowExclamation(Text(133), Text(132));
        }
        if (app) app->InvalidateTaxCalcs();
        // An import that could not start (its work table could not be made: another program on a local file
        // holds the database while it changes it; a file gone since it was chosen) stored nothing: it ends as
        // cancelled, with no choice to save offered and never "Process finished".
        if (result < 0) progress->Dispatch(DV_ProcessingDlg::kCancel);
    }
    progress->FinishImport(ImportBaseName(path));
    EnableProgram(true);
    EnableImportButton();
    progress->close();
    progress.reset();
}
