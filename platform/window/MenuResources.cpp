#include "platform/window/MenuResources.h"

#include "platform/window/CommandTable.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QStatusTipEvent>
#include <QShortcut>
#include <map>

namespace platform {
namespace {

std::map<int, std::vector<MenuItem>>& Menus() {
    static std::map<int, std::vector<MenuItem>> menus;
    return menus;
}

std::map<int, std::vector<Accelerator>>& AcceleratorTables() {
    static std::map<int, std::vector<Accelerator>> tables;
    return tables;
}

std::function<void(int)>& HintHandler() {
    static std::function<void(int)> handler;
    return handler;
}

std::function<std::string(int)>& StatusTipSource() {
    static std::function<std::string(int)> source;
    return source;
}

// Qt gives no hint for a grayed entry; the program's menus do, as the pointer reaches it.
class GrayedEntryHints : public QObject {
public:
    explicit GrayedEntryHints(QMenu& menu) : QObject(&menu), menu_(menu) { menu.installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::MouseMove) {
            return false;
        }
        QAction* action = menu_.actionAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (action == last_) {
            return false;
        }
        last_ = action;
        if (action && !action->isEnabled() && !action->isSeparator() && !action->menu()) {
            // After the menu has handled the move (it clears the hint of the entry it leaves).
            QMetaObject::invokeMethod(this, [this, entry = QPointer<QAction>(action)] {
                if (!entry || last_ != entry || !menu_.isVisible()) {
                    return;
                }
                // Where Qt sends an entry's status tip: the widget the menu was opened from (the menu bar).
                QWidget* from = &menu_;
                while (qobject_cast<QMenu*>(from) && from->parentWidget()) {
                    from = from->parentWidget();
                }
                QStatusTipEvent tip(entry->statusTip());
                QCoreApplication::sendEvent(from, &tip);
                if (HintHandler()) {
                    HintHandler()(entry->data().toInt());
                }
            }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    QMenu& menu_;
    QAction* last_ = nullptr;
};

void Fill(QMenu& menu, const std::vector<MenuItem>& items) {
    new GrayedEntryHints(menu);
    for (const MenuItem& item : items) {
        if (item.text.empty()) {
            menu.addSeparator();
        } else if (!item.items.empty() || item.command == 0) {
            QMenu* popup = menu.addMenu(QString::fromStdString(item.text));
            Fill(*popup, item.items);
        } else {
            QAction* action = menu.addAction(QString::fromStdString(item.text));
            const int command = item.command;
            action->setData(command);
            // Qt sends an entry's status tip to its window as the pointer reaches it (an empty one clears the
            // status bar), so the hint travels as the status tip.
            if (StatusTipSource()) {
                action->setStatusTip(QString::fromStdString(StatusTipSource()(command)));
            }
            if (!item.shortcut.empty()) {
                action->setShortcut(QKeySequence(QString::fromStdString(item.shortcut)));
                action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            }
            QObject::connect(action, &QAction::triggered, [command] { RouteCommand(command); });
            QObject::connect(action, &QAction::hovered, [command] {
                if (HintHandler()) {
                    HintHandler()(command);
                }
            });
        }
    }
    // Before the menu shows, every entry asks the command route whether it is enabled and checked.
    QObject::connect(&menu, &QMenu::aboutToShow, &menu, [&menu] {
        for (QAction* action : menu.actions()) {
            if (action->menu() || action->isSeparator()) {
                continue;
            }
            CommandState state = QueryCommand(action->data().toInt());
            action->setEnabled(state.enabled);
            action->setCheckable(state.checked.has_value());
            if (state.checked) {
                action->setChecked(*state.checked);
            }
        }
    });
    QObject::connect(&menu, &QMenu::aboutToHide, &menu, [&menu] {
        // A pop-up closing inside an open menu (the pointer moved on to another entry) leaves that entry's hint.
        if (HintHandler() && !qobject_cast<QMenu*>(menu.parentWidget())) {
            HintHandler()(0);
        }
    });
}

} // namespace

void RegisterMenu(int resourceId, std::vector<MenuItem> items) {
    Menus()[resourceId] = std::move(items);
}

bool HasMenu(int resourceId) {
    return Menus().count(resourceId) != 0;
}

bool BuildMenuBar(int resourceId, QMenuBar& bar) {
    auto it = Menus().find(resourceId);
    if (it == Menus().end()) {
        return false;
    }
    bar.clear();
    for (const MenuItem& item : it->second) {
        QMenu* popup = bar.addMenu(QString::fromStdString(item.text));
        Fill(*popup, item.items);
    }
    return true;
}

bool BuildPopupMenu(int resourceId, QMenu& menu, int popupIndex) {
    auto it = Menus().find(resourceId);
    if (it == Menus().end()) {
        return false;
    }
    if (popupIndex < 0) {
        Fill(menu, it->second);
        return true;
    }
    if (popupIndex >= static_cast<int>(it->second.size())) {
        return false;
    }
    Fill(menu, it->second[popupIndex].items);
    return true;
}

void SetMenuHintHandler(std::function<void(int)> handler) {
    HintHandler() = std::move(handler);
}

void SetMenuStatusTipSource(std::function<std::string(int)> source) {
    StatusTipSource() = std::move(source);
}

void RegisterAccelerators(int resourceId, std::vector<Accelerator> keys) {
    AcceleratorTables()[resourceId] = std::move(keys);
}

namespace {

// The keys of child windows (MDI children): they act while the focus is inside the window and win over the frame's
// keys and its menu bar's mnemonics (Alt+F in a trip sheet is its Fuel Stops, not the frame's File menu).
class ChildAccelerators : public QObject {
public:
    static ChildAccelerators& Instance() {
        static auto* filter = [] {
            auto* made = new ChildAccelerators(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(made);
            return made;
        }();
        return *filter;
    }
    void Add(QWidget* window, const std::vector<Accelerator>& keys) {
        auto& table = tables_[window];
        for (const Accelerator& key : keys) {
            table.emplace_back(QKeySequence(QString::fromStdString(key.keys)), key.command);
        }
        QObject::connect(window, &QObject::destroyed, this, [this, window] { tables_.erase(window); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) {
            return false;
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || tables_.empty()) {
            return false;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence pressed(key->keyCombination());
        for (QWidget* w = widget; w; w = w->parentWidget()) {
            auto it = tables_.find(w);
            if (it == tables_.end()) {
                // A window of its own on the way (a dialog or pop-up opened over the child, its parent inside it)
                // has the keyboard: the child behind it takes no keys meanwhile.
                if (w->isWindow()) {
                    return false;
                }
                continue;
            }
            for (const auto& [sequence, command] : it->second) {
                if (sequence != pressed || !QueryCommand(command, widget).enabled) {
                    continue;
                }
                // The override keeps the frame's shortcuts from taking the key; the key press runs the command.
                event->accept();
                if (event->type() == QEvent::KeyPress) {
                    RouteCommand(command, widget);
                }
                return true;
            }
            return false;
        }
        return false;
    }

private:
    using QObject::QObject;
    std::map<QWidget*, std::vector<std::pair<QKeySequence, int>>> tables_;
};

} // namespace

bool InstallAccelerators(int resourceId, QWidget* window) {
    auto it = AcceleratorTables().find(resourceId);
    if (it == AcceleratorTables().end() || !window) {
        return false;
    }
    if (qobject_cast<QMdiSubWindow*>(window)) {
        ChildAccelerators::Instance().Add(window, it->second);
        return true;
    }
    for (const Accelerator& key : it->second) {
        auto* shortcut = new QShortcut(QKeySequence(QString::fromStdString(key.keys)), window);
        shortcut->setContext(Qt::WindowShortcut);
        const int command = key.command;
        QObject::connect(shortcut, &QShortcut::activated, [command] {
            if (QueryCommand(command).enabled) {
                RouteCommand(command);
            }
        });
    }
    return true;
}

} // namespace platform
