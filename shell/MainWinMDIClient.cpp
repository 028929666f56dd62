#include "shell/MainWinMDIClient.h"

#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Record.h"
#include "foundation/report/RPT_Win.h"
#include "foundation/sheet/DV_BaseSS.h"
#include "foundation/ui/StatusPopup.h"
#include "foundation/ui/TipStatusBar.h"
#include "foundation/util/Messages.h"
#include "platform/os/MessageBox.h"
#include "platform/window/ModalScript.h"
#include "shell/DV_TaxFormView.h"
#include "shell/DV_TripList.h"
#include "shell/DV_TripSheetLayout.h"
#include "shell/MainWinMDIChild.h"

#include <algorithm>
#include <cctype>

#include "platform/window/PaperSize.h"

#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

#include <filesystem>

namespace {

QString FilterText(const DV_FileFilters& filters) {
    QStringList list;
    for (const auto& [description, pattern] : filters) {
        // A description that names its pattern already ("Zip files (*.zip)") is shown as it is.
        const std::string named = " (" + pattern + ")";
        const bool hasPattern = description.size() >= named.size() &&
                                description.compare(description.size() - named.size(), named.size(), named) == 0;
        list << QString::fromStdString(hasPattern ? description : description + named);
    }
    return list.join(";;");
}

const DV_FileFilters kTaxFormFilters = {{"Tax Form files (*.tfm)", "*.tfm"}};
const DV_FileFilters kTaxFormOpenFilters = {{"Tax Form files (*.tfm)", "*.tfm"}, {"All Files (*.*)", "*.*"}};

int FilterIndex(const DV_FileFilters& filters, const QString& chosen) {
    for (std::size_t i = 0; i < filters.size(); ++i)
        if (chosen.startsWith(QString::fromStdString(filters[i].first)))
            return static_cast<int>(i) + 1;
    return 1;
}

} // namespace

MainWinMDIClient::MainWinMDIClient(QMdiArea* area, TipStatusBar* hintBar) : area_(area), hintBar_(hintBar) {
    open_ = [this](const std::string& title, const DV_FileFilters& filters, std::string& path) {
        QString chosen;
        const QString file = QFileDialog::getOpenFileName(area_, QString::fromStdString(title),
                                                          QString::fromStdString(lastFolder_), FilterText(filters),
                                                          &chosen);
        if (file.isEmpty())
            return -1;
        path = file.toStdString();
        return FilterIndex(filters, chosen);
    };
    save_ = [this](const std::string& title, const DV_FileFilters& filters, std::string& path) {
        QFileDialog dialog(area_, QString::fromStdString(title),
                           QString::fromStdString((std::filesystem::path(lastFolder_) / path).string()),
                           FilterText(filters));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        if (!filters.empty() && filters[0].second.rfind("*.", 0) == 0)
            dialog.setDefaultSuffix(QString::fromStdString(filters[0].second.substr(2)));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return -1;
        path = dialog.selectedFiles().front().toStdString();
        return FilterIndex(filters, dialog.selectedNameFilter());
    };
}

MainWinMDIClient::~MainWinMDIClient() = default;

QPrinter& MainWinMDIClient::PrinterSetup() {
    if (!printerSetup_) {
        printerSetup_ = std::make_unique<QPrinter>();
        platform::ApplyDefaultPaper(*printerSetup_);
    }
    return *printerSetup_;
}

void MainWinMDIClient::SetFileDialogs(FileDialog open, FileDialog save) {
    if (open)
        open_ = std::move(open);
    if (save)
        save_ = std::move(save);
}

int MainWinMDIClient::GetOpenFileName(std::string& path, const std::string& title, const DV_FileFilters& filters) {
    if (filters.empty())
        return 0;
    const int result = open_(title, filters, path);
    if (result > 0)
        lastFolder_ = std::filesystem::path(path).parent_path().string();
    return result;
}

int MainWinMDIClient::GetSaveFileName(std::string& path, const std::string& title, const DV_FileFilters& filters) {
    if (filters.empty())
        return 0;
    const int result = save_(title, filters, path);
    if (result > 0)
        lastFolder_ = std::filesystem::path(path).parent_path().string();
    return result;
}

std::vector<MainWinMDIChild*> MainWinMDIClient::OpenReportWindows(std::vector<std::unique_ptr<RPT_RptWFtrs>> parts,
                                                                  const std::string& title,
                                                                  const std::string& selectionCode) {
    auto chain = std::make_shared<MainWinReportChain>();
    chain->title = title;
    chain->selectionCode = selectionCode;
    std::vector<MainWinMDIChild*> children;
    for (auto& part : parts) {
        // The window fills itself as it is made, inside the client: a long report's progress box holds the main
        // window meanwhile. It is not filled again here.
        auto* win = new RPT_Win(area_, part.release(), QString::fromStdString(title));
        auto* child = new MainWinMDIChild(area_, title, win); // owns the report from here on
        child->SetHintBar(hintBar_);
        child->SetChain(chain);
        chain->parts.emplace_back(win);
        child->CreateOrRaise();
        child->FitToContent();
        children.push_back(child);
    }
    return children;
}

std::vector<MainWinMDIChild*> MainWinMDIClient::Children() const {
    std::vector<MainWinMDIChild*> children;
    for (QMdiSubWindow* sub : area_->subWindowList(QMdiArea::CreationOrder))
        if (auto* child = dynamic_cast<MainWinMDIChild*>(sub))
            children.push_back(child);
    return children;
}

MainWinMDIChild* MainWinMDIClient::ActiveChild() const {
    return dynamic_cast<MainWinMDIChild*>(area_->activeSubWindow());
}

namespace {

DV_TaxFormView* TaxFormOf(const MainWinMDIChild* child) {
    return child ? dynamic_cast<DV_TaxFormView*>(child->ClientWindow()) : nullptr;
}

} // namespace

MainWinMDIChild* MainWinMDIClient::OpenTaxFormWindow(QWidget* formWindow, const std::string& title) {
    auto* child = new MainWinMDIChild(area_, title, formWindow);
    child->SetHintBar(hintBar_);
    child->CreateOrRaise();
    child->FitToContent();
    return child;
}

MainWinMDIChild* MainWinMDIClient::FindTaxFormWindow(const std::string& title) const {
    for (MainWinMDIChild* child : TaxFormChildren())
        if (child->windowTitle().toStdString() == title)
            return child;
    return nullptr;
}

namespace {
bool SameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}
} // namespace

DV_TaxFormView* MainWinMDIClient::FindTaxFormWindow(const std::string& formID, int year, int quarter,
                                                    const std::string& fuelType) const {
    for (MainWinMDIChild* child : TaxFormChildren()) {
        DV_TaxFormView* form = TaxFormOf(child);
        if (form->FormID() != formID || form->GetTaxYear() != year || form->GetTaxQuarter() != quarter)
            continue;
        if (!fuelType.empty() && !form->GetFuelType().empty() && !SameText(fuelType, form->GetFuelType()))
            continue;
        return form;
    }
    return nullptr;
}

void MainWinMDIClient::ResolveReferringForms(const DV_TaxFormView& form) {
    for (MainWinMDIChild* child : TaxFormChildren()) {
        DV_TaxFormView* other = TaxFormOf(child);
        if (other == &form || other->GetTaxYear() != form.GetTaxYear() ||
            other->GetTaxQuarter() != form.GetTaxQuarter())
            continue;
        const std::string fuel = other->GetFuelType();
        if (!fuel.empty() && !form.GetFuelType().empty() && !SameText(fuel, form.GetFuelType()))
            continue;
        for (int i = 0; i < 3; ++i) {
            const std::string ref = other->GetRefFormID(i);
            if (!ref.empty() && SameText(ref, form.FormID())) {
                other->ResolveReferences();
                break;
            }
        }
    }
}

std::vector<size_t> MainWinMDIClient::TaxFormPrintOrder(const std::vector<std::string>& formIDs, size_t children) {
    std::vector<size_t> order;
    const bool holdBack = children == 4 && !formIDs.empty() && SameText(formIDs[0], "qcifta02");
    bool held = holdBack;
    for (size_t i = 0; i < formIDs.size(); ++i) {
        if (holdBack && i == 0)
            continue;
        order.push_back(i);
        if (held && i == 1 && SameText(formIDs[1], "qcifta01")) {
            order.push_back(0);
            held = false;
        }
    }
    if (held)
        order.push_back(0);
    return order;
}

void MainWinMDIClient::CloseEmptyTaxForms() {
    for (MainWinMDIChild* child : TaxFormChildren())
        if (!TaxFormOf(child)->HasData())
            child->CloseAgreed();
}

std::vector<MainWinMDIChild*> MainWinMDIClient::TaxFormChildren() const {
    std::vector<MainWinMDIChild*> children;
    for (MainWinMDIChild* child : Children())
        if (TaxFormOf(child))
            children.push_back(child);
    return children;
}

void MainWinMDIClient::CmFileOpen() {
    std::string path;
    if (!taxFormOpener_ || GetOpenFileName(path, "Open Tax Form", kTaxFormOpenFilters) <= 0)
        return;
    taxFormOpener_(path);
}

MainWinMDIChild* MainWinMDIClient::FindByTitle(const std::string& title) const {
    for (MainWinMDIChild* child : Children())
        if (child->windowTitle().toStdString() == title)
            return child;
    return nullptr;
}

std::vector<MainWinMDIChild*> MainWinMDIClient::ReportChildren() const {
    std::vector<MainWinMDIChild*> children;
    for (MainWinMDIChild* child : Children())
        if (child->GetRptWin())
            children.push_back(child);
    return children;
}

void MainWinMDIClient::FitChildren() {
    area_->cascadeSubWindows();
    for (MainWinMDIChild* child : Children())
        child->FitToContent();
}

namespace {

// The windows a trip sheet opened for its trip (stops, routing trip sheet): every child that is no MainWinMDIChild.
std::vector<TDecoratedMDIChild*> Companions(QMdiArea& area) {
    std::vector<TDecoratedMDIChild*> companions;
    for (QMdiSubWindow* sub : area.subWindowList(QMdiArea::CreationOrder))
        if (auto* child = dynamic_cast<TDecoratedMDIChild*>(sub); child && !dynamic_cast<MainWinMDIChild*>(sub))
            companions.push_back(child);
    return companions;
}

} // namespace

bool MainWinMDIClient::CloseChildren() {
    if (!CanCloseChildren())
        return false;
    // A trip sheet's own windows first, as its own close does: they agreed already and are not asked again.
    for (TDecoratedMDIChild* companion : Companions(*area_))
        companion->CloseAgreed();
    for (QMdiSubWindow* sub : area_->subWindowList(QMdiArea::CreationOrder)) {
        if (auto* child = dynamic_cast<TDecoratedMDIChild*>(sub))
            child->CloseAgreed();
        else
            sub->close();
    }
    return Children().empty();
}

void MainWinMDIClient::TileChildren(bool vertically) {
    std::vector<QMdiSubWindow*> tiles;
    for (QMdiSubWindow* sub : area_->subWindowList(QMdiArea::StackingOrder))
        if (sub->isVisible() && !sub->isMinimized())
            tiles.push_back(sub);
    if (tiles.empty())
        return;
    const QRect space = area_->viewport()->rect();
    const int count = static_cast<int>(tiles.size());
    for (int i = 0; i < count; ++i) {
        QMdiSubWindow* sub = tiles[static_cast<std::size_t>(i)];
        if (sub->isMaximized())
            sub->showNormal();
        // Each tile's edges come from the whole space, so the last one closes the gap that rounding leaves.
        if (vertically) {
            const int left = space.width() * i / count, right = space.width() * (i + 1) / count;
            sub->setGeometry(left, 0, right - left, space.height());
        } else {
            const int top = space.height() * i / count, bottom = space.height() * (i + 1) / count;
            sub->setGeometry(0, top, space.width(), bottom - top);
        }
    }
}

bool MainWinMDIClient::CanCloseChildren() {
    // The windows a trip sheet opened for its trip are asked too (the stops window asks about typed stops), before
    // the trip sheets: closing the program or every window would otherwise drop what they hold unasked.
    for (TDecoratedMDIChild* companion : Companions(*area_))
        if (!companion->CanClose())
            return false;
    // A trip sheet that agrees has saved its trip with a commit, which lets go of every trip the connection held:
    // when a window after it refuses, everything stays open and the trip sheets hold their trips again, before
    // another program can change one that a later save would write over.
    bool tripSaved = false;
    for (MainWinMDIChild* child : Children()) {
        if (!child->CanClose()) {
            if (tripSaved && gDatabase.IsOpen())
                ShowTripsAgain();
            return false;
        }
        tripSaved = tripSaved || child->GetTripSheetLayout() != nullptr;
    }
    return true;
}

void MainWinMDIClient::DisableCommands() {
    commandsEnabled_ = false;
    for (MainWinMDIChild* child : Children())
        child->DisableCommands();
}

void MainWinMDIClient::EnableCommands() {
    commandsEnabled_ = true;
    for (MainWinMDIChild* child : Children())
        child->EnableCommands();
}

bool MainWinMDIClient::CeFile(int command) const {
    if (command == kPrintSetup)
        return true;
    if (!commandsEnabled_)
        return false;
    if (command == kFileOpen)
        return static_cast<bool>(taxFormOpener_); // saved tax forms, once the tax forms are part of the program
    const auto children = Children();
    if (command == kPrintAllReports)
        return !ReportChildren().empty();
    if (command == kPrintAllTaxForms)
        return !TaxFormChildren().empty();
    return !children.empty();
}

void MainWinMDIClient::CmFileClose() {
    if (MainWinMDIChild* child = ActiveChild())
        child->close();
}

namespace {

// The parts of the active report's chain that are still open, in order, up to the first closed one.
std::vector<RPT_Win*> OpenParts(const MainWinMDIChild& child) {
    std::vector<RPT_Win*> parts;
    if (!child.Chain()) {
        parts.push_back(child.GetRptWin());
        return parts;
    }
    for (const auto& part : child.Chain()->parts) {
        if (!part)
            break;
        parts.push_back(part.data());
    }
    return parts;
}

} // namespace

void MainWinMDIClient::CmFileSave() {
    MainWinMDIChild* child = ActiveChild();
    if (child && child->GetTripSheetLayout()) {
        SaveTripSheet(*child);
        return;
    }
    if (DV_TaxFormView* form = TaxFormOf(child)) {
        (void)SaveTaxForm(*form); // a cancelled choice of file needs nothing, a failure is shown by the form
        return;
    }
    if (!child || !child->GetRptWin())
        return;
    const std::vector<RPT_Win*> parts = OpenParts(*child);
    if (parts.empty())
        return;
    std::string path;
    if (child->Chain() && !child->Chain()->selectionCode.empty()) {
        std::string where;
        DB_Query::MakeCondition(where, "SelectionCode", child->Chain()->selectionCode);
        DB_Record options("SelectionOptions", "FileName", where.c_str());
        if (options.Read())
            options.GetString("FileName", path);
    }
    const int format = GetSaveFileName(path, "Save Report",
                                       {{"Excel (*.xls)", "*.xls"}, {"Tab delimited text (*.txt)", "*.txt"}});
    if (format <= 0)
        return;
    // Continuation parts can only follow one another in a text file: a report that has them is saved as text,
    // also when only its first part is still open.
    const bool continued = parts.size() > 1 || (child->Chain() && child->Chain()->parts.size() > 1);
    const int mode = (format == 2 || continued) ? RPT_Win::kExportText : RPT_Win::kExportSheet;
    RPT_Win::ExportParts(parts, path, mode); // a failure is shown by the report window
}

bool MainWinMDIClient::SaveTaxForm(DV_TaxFormView& form) {
    std::string path = form.FormFileName();
    if (GetSaveFileName(path, "Save Tax Form", kTaxFormFilters) <= 0)
        return false;
    return form.SaveForm(path); // a failure is shown by the form
}

std::function<bool()>& MainWinMDIClient::PrinterCheck() {
    static std::function<bool()> check = [] { return !QPrinterInfo::availablePrinterNames().isEmpty(); };
    return check;
}

namespace {

// A new printer with the choices of the set-up: printer or file, paper and margins, copies, colour, sides, pages.
// A printer whose writing once failed (a full disk under its file) writes nothing into any later job, so a failed
// print leaves the user's choices on a printer that can print again.
std::unique_ptr<QPrinter> PrinterLike(const QPrinter& setup) {
    auto printer = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
    if (setup.outputFormat() == QPrinter::NativeFormat)
        printer->setPrinterName(setup.printerName());
    printer->setOutputFormat(setup.outputFormat());
    printer->setOutputFileName(setup.outputFileName());
    printer->setResolution(setup.resolution());
    printer->setPageLayout(setup.pageLayout());
    printer->setFullPage(setup.fullPage());
    printer->setCopyCount(setup.copyCount());
    printer->setCollateCopies(setup.collateCopies());
    printer->setPageOrder(setup.pageOrder());
    printer->setColorMode(setup.colorMode());
    printer->setDuplex(setup.duplex());
    printer->setPrintRange(setup.printRange());
    printer->setFromTo(setup.fromPage(), setup.toPage());
    printer->setDocName(setup.docName());
    printer->setCreator(setup.creator());
    return printer;
}

// Printing straight to the printer with none set up (and no file chosen as the printer): said, nothing printed.
// On a machine without printers a fresh set-up is already a PDF one, but with no file named: that is no choice.
bool RefuseWithoutPrinter(const QPrinter* setup = nullptr) {
    if ((setup && setup->outputFormat() == QPrinter::PdfFormat && !setup->outputFileName().isEmpty()) ||
        MainWinMDIClient::PrinterCheck()())
        return false;
    platform::BoxRequest box;
    box.title = "Print";
    box.text = "No printer is set up on this computer, so nothing was printed. Set up a printer, or choose "
               "File > Print... and print to a PDF file.";
    box.icon = platform::BoxIcon::Warning;
    platform::ShowMessageBox(box);
    return true;
}

} // namespace

void MainWinMDIClient::CmPrint(bool showDialog) {
    MainWinMDIChild* child = ActiveChild();
    if (!showDialog && (TaxFormOf(child) || (child && (child->GetTripSheetLayout() || child->GetTripList()))) &&
        RefuseWithoutPrinter(TaxFormOf(child) ? nullptr : &PrinterSetup()))
        return;
    if (child && child->GetTripSheetLayout()) {
        if (!child->GetTripSheetLayout()->Print(showDialog, PrinterSetup()))
            printerSetup_ = PrinterLike(PrinterSetup());
        return;
    }
    if (DV_TaxFormView* form = TaxFormOf(child)) {
        if (signatureReminder_) {
            // The program's windows keep working while the reminder's viewer is open: a form closed meanwhile is
            // not printed.
            const QPointer<MainWinMDIChild> held(child);
            signatureReminder_();
            if (!held || TaxFormOf(held) != form)
                return;
        }
        form->PrintForm(showDialog);
        return;
    }
    if (child && child->GetTripList()) {
        if (!child->GetTripList()->Print(showDialog, PrinterSetup()))
            printerSetup_ = PrinterLike(PrinterSetup());
        return;
    }
    if (!child || !child->GetRptWin())
        return;
    bool first = true;
    for (RPT_Win* part : OpenParts(*child)) {
        part->Print(first && showDialog, false);
        first = false;
    }
}

void MainWinMDIClient::CmPrintAll(int command) {
    if (command == kPrintAllTaxForms) {
        const auto forms = TaxFormChildren();
        if (forms.empty() || RefuseWithoutPrinter())
            return;
        if (signatureReminder_)
            signatureReminder_();
        // The order is that of all children: Quebec's forms are held back only when they are the first two.
        const auto children = Children();
        std::vector<std::string> ids;
        for (MainWinMDIChild* child : children)
            ids.push_back(TaxFormOf(child) ? TaxFormOf(child)->FormID() : std::string());
        for (size_t index : TaxFormPrintOrder(ids, children.size()))
            if (DV_TaxFormView* form = TaxFormOf(children[index]))
                form->PrintForm(false);
        return;
    }
    if (command != kPrintAllReports)
        return;
    for (MainWinMDIChild* child : ReportChildren())
        child->GetRptWin()->Print(false, false);
}

void MainWinMDIClient::CmPrintSetup() {
    MainWinMDIChild* child = ActiveChild();
    if (child && child->GetRptWin()) {
        child->GetRptWin()->PrintSetup();
        return;
    }
    // A tax form prints by its own sheet's settings: its page set-up is the sheet's.
    if (auto* form = TaxFormOf(child) ? dynamic_cast<DV_BaseSS*>(child->ClientWindow()) : nullptr) {
        form->Sheet().FilePrintSetupDlg();
        return;
    }
    platform::ChoosePageSetup(area_, PrinterSetup()); // cancelled: the set-up stays as it was
}

bool MainWinBackupUi::AskSaveFile(const std::string& title, const DV_FileFilters& filters, std::string& path) {
    return client_ && client_->GetSaveFileName(path, title, filters) > 0;
}

bool MainWinBackupUi::AskOpenFile(const std::string& title, const DV_FileFilters& filters, std::string& path) {
    return client_ && client_->GetOpenFileName(path, title, filters) > 0;
}

std::string MainWinBackupUi::DesktopFolder() {
    // The folder the user's desktop settings name (XDG_DESKTOP_DIR), else "~/Desktop".
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation).toStdString();
}

std::string MainWinBackupUi::HomeFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::HomeLocation).toStdString();
}

MainWinBackupUi::MainWinBackupUi(MainWinMDIClient* client) : client_(client) {}

MainWinBackupUi::~MainWinBackupUi() = default;

void MainWinBackupUi::ShowStatus(const std::string& text) {
    QPoint at(50, 50);
    if (client_ && client_->Area())
        at = client_->Area()->mapToGlobal(QPoint(-50, 50));
    popup_ = std::make_unique<StatusPopup>(at.x(), at.y(), text);
}

void MainWinBackupUi::CloseStatus() {
    popup_.reset();
}
