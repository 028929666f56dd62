// The help window.
#include "shell/DV_HelpWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

DV_HelpWindow::DV_HelpWindow(DV_HelpBook book, QWidget* parent)
    : QWidget(parent, Qt::Window), book_(std::move(book)), browser_(new QTextBrowser(this)),
      keywordPanel_(new QWidget(this)), keywordEdit_(new QLineEdit(keywordPanel_)),
      keywordList_(new QListWidget(keywordPanel_))
{
    setObjectName("DV_HelpWindow");
    setWindowTitle(QStringLiteral("TRAKVEL|Dervane Help"));
    resize(760, 520);

    auto* panel = new QVBoxLayout(keywordPanel_);
    panel->addWidget(new QLabel(QStringLiteral("Type the first letters of a keyword:"), keywordPanel_));
    panel->addWidget(keywordEdit_);
    panel->addWidget(keywordList_);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(keywordPanel_, 1);
    layout->addWidget(browser_, 3);
    keywordPanel_->hide();

    browser_->setOpenLinks(true);
    browser_->setOpenExternalLinks(false);
    connect(keywordEdit_, &QLineEdit::textChanged, this, [this](const QString& text) { FillKeywords(text); });
    connect(keywordList_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        ShowPage(item->data(Qt::UserRole).toString().toStdString());
    });
}

void DV_HelpWindow::Show(const DV_HelpRequest& request)
{
    using Kind = DV_HelpRequest::Kind;
    switch (request.kind) {
    case Kind::Contents:
        keywordPanel_->hide();
        ShowPage(book_.ContentsPage());
        break;
    case Kind::UsingHelp:
        keywordPanel_->hide();
        ShowPage(book_.UsingHelpPage());
        break;
    case Kind::Search:
        ShowKeywords(request.keyword);
        break;
    case Kind::Keyword: {
        const auto topics = book_.Find(request.keyword);
        if (topics.size() == 1) {
            keywordPanel_->hide();
            ShowPage(topics.front().page);
        } else {
            ShowKeywords(request.keyword);
        }
        break;
    }
    case Kind::About:
    case Kind::None:
        return;
    }
    show();
    raise();
    activateWindow();
}

void DV_HelpWindow::ShowPage(const std::string& page)
{
    browser_->setSource(QUrl::fromLocalFile(QString::fromStdString(page)));
}

void DV_HelpWindow::ShowKeywords(const std::string& partial)
{
    keywordPanel_->show();
    keywordEdit_->setText(QString::fromStdString(partial));
    FillKeywords(keywordEdit_->text()); // also when the text did not change
    keywordEdit_->setFocus();
}

void DV_HelpWindow::FillKeywords(const QString& partial)
{
    keywordList_->clear();
    for (const auto& topic : book_.Find(partial.toStdString())) {
        auto* item = new QListWidgetItem(QString::fromStdString(topic.keyword), keywordList_);
        item->setData(Qt::UserRole, QString::fromStdString(topic.page));
    }
    if (keywordList_->count() > 0) {
        keywordList_->setCurrentRow(0);
    }
}

QString DV_HelpWindow::CurrentPage() const
{
    return browser_->source().toLocalFile();
}

bool DV_HelpWindow::KeywordListShown() const
{
    return !keywordPanel_->isHidden();
}

QStringList DV_HelpWindow::OfferedKeywords() const
{
    QStringList keywords;
    for (int i = 0; i < keywordList_->count(); ++i) {
        keywords << keywordList_->item(i)->text();
    }
    return keywords;
}
