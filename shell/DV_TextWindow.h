// The program's own text viewer: a read-only window over one text file, closed by the user.
#pragma once

#include <string>

#include <QDialog>

class QPlainTextEdit;

class DV_TextWindow : public QDialog {
public:
    // Reads the file; a file that cannot be read shows why in place of its text.
    DV_TextWindow(const std::string& file, QWidget* parent = nullptr);

    QString Text() const;

private:
    QPlainTextEdit* text_;
};
