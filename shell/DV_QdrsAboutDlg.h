// The about box: the product's picture with one OK button, at the top-left corner of the screen.
#pragma once

#include <QDialog>
#include <QPixmap>

class QPushButton;

class DV_QdrsAboutDlg : public QDialog {
public:
    DV_QdrsAboutDlg(QWidget* parent, const QString& version);

    QPushButton* OkButton() const { return ok_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
    QPushButton* ok_;
};
