// The library's plain error and warning boxes with printf-style texts, and error boxes whose format comes from
// the string table by number. Every box goes through platform::ShowMessageBox.
#pragma once

#include "foundation/util/TextFormat.h"

#include <string>
#include <string_view>

// Box captions, as the user sees them.
inline constexpr std::string_view kErrorCaption = "Error:  ";
inline constexpr std::string_view kWarningCaption = "Warning:";

// Shows an already composed text in the error box: caption "Error:  ", warning icon, one OK button, above all
// other windows.
void ShowErrorText(const std::string& text);
// Shows an already composed text in the warning box: caption "Warning:", warning icon, OK, not system-modal.
void ShowWarningText(const std::string& text);

// A format written in the program's source: texts from outside (paths, user input, database values) go in as
// arguments, never as the format.
struct LiteralFormat {
    consteval LiteralFormat(const char* format) : text(format) {}
    std::string_view text;
};

// Composes the text from a printf-style format and shows it in the error box.
template <typename... Args>
void ShowError(LiteralFormat format, const Args&... args) {
    ShowErrorText(FormatText(format.text, args...));
}

// Composes the text from a printf-style format and shows it in the warning box.
template <typename... Args>
void ShowWarning(LiteralFormat format, const Args&... args) {
    ShowWarningText(FormatText(format.text, args...));
}

// The format of a string-table entry as ShowErrorId uses it (at most 255 characters); false for an unknown id.
bool LoadErrorFormat(int id, std::string& format);

// Loads the format from the string table by id and shows the composed text in the error box; an unknown id shows
// nothing. Extra arguments are ignored.
template <typename... Args>
void ShowErrorId(int id, const Args&... args) {
    std::string format;
    if (LoadErrorFormat(id, format)) {
        ShowErrorText(FormatText(format, args...));
    }
}
