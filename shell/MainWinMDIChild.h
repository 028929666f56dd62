// The program's MDI children: TDecoratedMDIChild carries an optional tool bar of its own and sends its hints to
// the main window's status bar; MainWinMDIChild holds one client window of a known kind (a report window now),
// sizes itself to its content, owns the report of a report window and follows the program-wide command switch.
#pragma once

#include <QMdiSubWindow>
#include <QPointer>

#include <memory>
#include <string>
#include <vector>

class DV_TripList;
class DV_TripSheetLayout;
class QMdiArea;
class QToolBar;
class RPT_RptWFtrs;
class RPT_Win;
class TipStatusBar;

class TDecoratedMDIChild : public QMdiSubWindow {
public:
    // The child shows title and holds clientWindow (taken over) below its tool bar, if any.
    TDecoratedMDIChild(QMdiArea* client, const std::string& title, QWidget* clientWindow);

    // Puts a tool bar above the client window (taken over).
    void SetToolBar(QToolBar* toolBar);
    QToolBar* ToolBar() const { return toolBar_; }
    QWidget* ClientWindow() const { return clientWindow_; }
    // The status bar that shows the hints of this child's tool bar and menus (the main window's).
    void SetHintBar(TipStatusBar* bar) { hintBar_ = bar; }
    // Whether the child may close now (asked before the main window closes); a child with unsaved work may ask the
    // user and refuse.
    virtual bool CanClose() { return true; }
    // Closes the child without asking CanClose again (the caller has asked it already).
    void CloseAgreed();

protected:
    bool event(QEvent* event) override;
    // A close asks CanClose first (the user's close button, File > Close); a refusal keeps the child open.
    void closeEvent(QCloseEvent* event) override;
    // Whether the close under way was agreed by its caller (CloseAgreed), so nothing is asked again.
    bool IsCloseAgreed() const { return closeAgreed_; }
    QMdiArea* client_;

private:
    QWidget* frame_;
    QWidget* clientWindow_;
    QToolBar* toolBar_ = nullptr;
    TipStatusBar* hintBar_ = nullptr; // the main window's, which outlives its children
    bool closeAgreed_ = false;
};

// The parts of one long report, in order; the children of its report windows share it.
struct MainWinReportChain {
    std::string title;
    std::string selectionCode; // the report's code in SelectionOptions, for the proposed file name
    std::vector<QPointer<RPT_Win>> parts;
};

class MainWinMDIChild : public TDecoratedMDIChild {
public:
    MainWinMDIChild(QMdiArea* client, const std::string& title, QWidget* clientWindow);
    // Deletes the report of a report window.
    ~MainWinMDIChild() override;

    RPT_Win* GetRptWin() const { return rptWin_; }
    DV_TripSheetLayout* GetTripSheetLayout() const { return tripSheet_; }
    DV_TripList* GetTripList() const { return tripList_; }
    const std::shared_ptr<MainWinReportChain>& Chain() const { return chain_; }
    void SetChain(std::shared_ptr<MainWinReportChain> chain) { chain_ = std::move(chain); }

    // Shows the child when it does not exist yet, else brings it to the top.
    void CreateOrRaise();
    // Sizes the child to its content's extent, limited by the client area from its current position (moved left
    // and up first as far as it must to show its content whole); a hidden child stays hidden.
    void FitToContent();

    bool CommandsEnabled() const { return commandsEnabled_; }
    // Also the trip sheet's own commands, when the child holds one.
    void DisableCommands();
    void EnableCommands();

    // A trip sheet's window and tool bar take no input while a window of its trip (stops, routing) is open.
    void DisableTripSheet();
    void EnableTripSheet();
    // A trip sheet saves its trip before it closes; a tax form the user typed into asks whether to save it (Yes
    // saves, No drops the changes, Cancel keeps the window).
    bool CanClose() override;
    // The first window of the client area that a trip sheet opened for its trip (a TripSheetMDIChild), or null.
    TDecoratedMDIChild* FindCompanion() const;

protected:
    // A closed part leaves its report's chain at once (the window itself is deleted later). A trip sheet closes
    // its companion first.
    void closeEvent(QCloseEvent* event) override;
    // A trip sheet that gets the focus or is made active keeps its companion in front of it.
    void focusInEvent(QFocusEvent* event) override;
    // Shows the window opened for this trip sheet's trip (when one is open) in front, as the active window.
    void BringCompanionForward();

private:
    RPT_Win* rptWin_ = nullptr;
    DV_TripSheetLayout* tripSheet_ = nullptr;
    DV_TripList* tripList_ = nullptr;
    std::shared_ptr<MainWinReportChain> chain_;
    bool commandsEnabled_ = true;
    bool created_ = false;
};
