// The owner of one sheet handle: the program's windows and the report window's temporary sheets reach the
// spreadsheet engine through it. It deletes only a sheet it created itself.
#pragma once

#include "platform/spreadsheet/Book.h"

#include <memory>
#include <string>

class QWidget;

class CSS {
public:
    CSS() = default;
    ~CSS();
    CSS(const CSS&) = delete;
    CSS& operator=(const CSS&) = delete;

    // Makes a sheet for a window (the window shows it through its own view); 0 for success.
    int CreateOnWindow(QWidget* window);
    // Makes a sheet without a window when there is none yet; 0 when a sheet exists afterwards.
    int Ensure();
    // Ensure, then empty the sheet; the first failure's result.
    int InitTable();
    // Ensure, then read a workbook file (the workbook text format); the first failure's result.
    int ReadFile(const std::string& path);

    // Uses a sheet that someone else owns; it is never deleted by this object.
    void Borrow(platform::ss::Book* book);

    bool Valid() const { return book_ != nullptr; }
    bool Owned() const { return owned_ != nullptr; }
    platform::ss::Book* Handle() const { return book_; }
    // Every operation of the sheet handle, forwarded: css->SetText("x").
    platform::ss::Book* operator->() const { return book_; }

    // Printing and the print set-up dialog (through the window layer's scriptable print dialog).
    int FilePrint(bool showDialog, const std::string& pdfPath = {});
    int FilePrintSetupDlg();

private:
    std::unique_ptr<platform::ss::Book> owned_;
    platform::ss::Book* book_ = nullptr;
};
