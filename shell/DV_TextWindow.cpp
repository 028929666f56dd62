// The program's own text viewer.
#include "shell/DV_TextWindow.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

DV_TextWindow::DV_TextWindow(const std::string& file, QWidget* parent)
    : QDialog(parent), text_(new QPlainTextEdit(this))
{
    const QString path = QString::fromStdString(file);
    setObjectName("DV_TextWindow");
    setWindowTitle(QFileInfo(path).fileName());
    resize(640, 480);
    text_->setReadOnly(true);
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    QFile in(path);
    if (in.open(QIODevice::ReadOnly)) {
        text_->setPlainText(QString::fromUtf8(in.readAll()));
    } else {
        text_->setPlainText(path + QStringLiteral(": ") + in.errorString());
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addWidget(buttons);
}

QString DV_TextWindow::Text() const
{
    return text_->toPlainText();
}
