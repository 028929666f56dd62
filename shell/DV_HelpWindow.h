// The help window: the pages of the program's help book, with its keyword list for searching.
#pragma once

#include <QWidget>

#include "shell/DV_Help.h"

class QLineEdit;
class QListWidget;
class QTextBrowser;

class DV_HelpWindow : public QWidget {
public:
    DV_HelpWindow(DV_HelpBook book, QWidget* parent = nullptr);

    // Carries out a help request (Contents, Using help, Search or a keyword) and brings the window forward.
    // A keyword that names one topic opens it; otherwise the keyword list opens at the keyword.
    void Show(const DV_HelpRequest& request);

    // The page shown now (a full path), empty while none is.
    QString CurrentPage() const;
    // Whether the keyword list is open, and the keywords it offers.
    bool KeywordListShown() const;
    QStringList OfferedKeywords() const;

private:
    void ShowPage(const std::string& page);
    void ShowKeywords(const std::string& partial);
    void FillKeywords(const QString& partial);

    DV_HelpBook book_;
    QTextBrowser* browser_;
    QWidget* keywordPanel_;
    QLineEdit* keywordEdit_;
    QListWidget* keywordList_;
};
