// The about box.
#include "shell/DV_QdrsAboutDlg.h"

#include <QPainter>
#include <QPushButton>

#include "shell/DV_Pictures.h"

DV_QdrsAboutDlg::DV_QdrsAboutDlg(QWidget* parent, const QString& version)
    : QDialog(parent), picture_(DV_Pictures::About(version)), ok_(new QPushButton(QStringLiteral("OK"), this))
{
    setObjectName("22000");
    setWindowTitle(QStringLiteral("About TRAKVEL|Dervane"));
    setFixedSize(picture_.deviceIndependentSize().toSize());
    ok_->setObjectName("1");
    ok_->setDefault(true);
    ok_->setGeometry(300, 96, 75, 24);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
}

void DV_QdrsAboutDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture_);
    // The road network's places come from GeoNames, whose licence asks for this credit.
    QFont small = font();
    small.setPointSize(7);
    painter.setFont(small);
    painter.setPen(Qt::white);
    painter.drawText(QRect(16, 97, 280, 12), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Place data: GeoNames (geonames.org), CC BY 4.0"));
}
