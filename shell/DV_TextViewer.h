// Showing a text file (readme, signature reminder, import notice) to the user and waiting until it is closed.
#pragma once

#include <functional>
#include <string>

class QWidget;

// The viewer is the settings' [Importing] Editor when one is given: that program is started with the file as its
// one argument (no shell is involved, so nothing in the file name or the setting is interpreted), and the
// program's windows keep handling events until it ends. Without an editor, or when it cannot be started, the
// program's own read-only text window shows the file.
class DV_TextViewer {
public:
    // Shows file in the program's own text window and returns when that window is closed.
    using OwnWindow = std::function<void(const std::string& file)>;

    DV_TextViewer(std::string editorCommand, OwnWindow ownWindow);

    // Returns once the viewer has been closed.
    void ShowAndWait(const std::string& file) const;

    // The file as an editor's one argument: a name beginning with "-" goes as "./-name", so that the editor takes
    // it for a file and never for one of its options. Every start of the settings' editor passes the file this way.
    static std::string EditorArgument(const std::string& file);

    // The program's own window: the file's text, read-only, in a modal window over the owner titled with the
    // file's name.
    static OwnWindow ReadOnlyWindow(QWidget* owner);

private:
    std::string editor_;
    OwnWindow ownWindow_;
};
