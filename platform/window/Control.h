// The base of the control objects: an object that stands for one control of a dialog's layout, found by its id,
// and lives as long as that control does.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace platform {

class Control : public QObject {
public:
    // Stands for the control `controlId` of `parent`; when the layout has no such control the object is inert
    // (Widget() is none) and belongs to the parent.
    Control(QWidget* parent, int controlId);

    QWidget* ParentWindow() const { return parent_; }
    int Id() const { return id_; }
    QWidget* Widget() const { return widget_.data(); }
    bool IsValid() const { return !widget_.isNull(); }

    void Enable(bool enable);
    bool IsEnabled() const;

private:
    QPointer<QWidget> parent_;
    QPointer<QWidget> widget_;
    int id_;
};

} // namespace platform
