// A tax form's workbook (a spreadsheet Book) as the fill sees it: cells by defined name.
#pragma once

#include "tax/TaxFormFill.h"

namespace platform::ss {
class Book;
}

class BookFormSheet : public TaxFormSheet {
public:
    explicit BookFormSheet(platform::ss::Book& book) : book_(book) {}
    bool HasName(std::string_view name) const override;
    std::string Text(std::string_view name) const override;
    double Number(std::string_view name) const override;
    std::string Formula(std::string_view name) const override;
    void WriteText(std::string_view name, std::string_view text) override;
    void WriteNumber(std::string_view name, double value) override;
    void SetFormat(std::string_view name, std::string_view format) override;
    void Lock(std::string_view name) override;

private:
    // Selects the named cell; false when the workbook lacks the name.
    bool Select(std::string_view name) const;
    platform::ss::Book& book_;
};
