// The workbook file format (".vts"): readable, line-oriented text, so that templates are diffable sources.
// One directive a line: styles, then each sheet's settings and cells, then the defined names:
//
//   dervane-workbook 1
//   defaultstyle font "Arial" 200
//   style 1 numfmt "$#,##0.00" halign 4 font "Arial" 200 bold color #FF0000 border bottom 1 #000000 unlocked
//   sheet "Sheet1"
//   size 60 11
//   colwidth 2 3072
//   print area "$A$1:$K$60" header "&LPage &P of &N" scale 100 fit 1 1 999
//   cell B2 s1 n 12.5
//   cell B3 t "hello"
//   cell B4 f "SUM(B2:B3)"
//   name "Total" "Sheet1!$B$4"
//
// Strings are double-quoted with \" \\ \n escapes; colours are #RRGGBB.
#pragma once

#include "platform/spreadsheet/Workbook.h"

#include <memory>
#include <string>

namespace platform::ss {

// The workbook as text.
std::string WriteWorkbookText(const Workbook& book);

// A workbook from text, recalculated; null with a message naming the line when the text is not a workbook.
std::unique_ptr<Workbook> ReadWorkbookText(const std::string& text, std::string& error);

// File variants; false with a message when the file cannot be read or written or is not a workbook.
[[nodiscard]] bool WriteWorkbookFile(const Workbook& book, const std::string& path, std::string& error);
std::unique_ptr<Workbook> ReadWorkbookFile(const std::string& path, std::string& error);

} // namespace platform::ss
