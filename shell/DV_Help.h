// Help requests: what each help command and each dialog's help context opens, and the program's help book.
#pragma once

#include <optional>
#include <string>
#include <vector>

// What one help context asks for.
struct DV_HelpRequest {
    enum class Kind {
        None,      // a context without help: nothing happens
        Contents,  // Help > Contents (24381)
        UsingHelp, // Help > Using help (24382)
        Search,    // Help > Search (24383): the keyword list, nothing typed yet
        About,     // Help > About (24389): the about box
        Keyword,   // a dialog's Help: the topics whose keyword begins with keyword
    };
    Kind kind = Kind::None;
    std::string keyword;
};

// The request of a help context: a Help menu command id or a dialog's resource id.
DV_HelpRequest DV_HelpFor(int context);

// The help book: HTML pages in one folder with a keyword list "keywords.txt" (one "keyword<TAB>page" per line),
// the contents page "contents.html" and the page on using help "usinghelp.html".
class DV_HelpBook {
public:
    struct Topic {
        std::string keyword;
        std::string page; // full path
    };

    // Reads the keyword list of the book in folder; nothing when there is no book there.
    static std::optional<DV_HelpBook> Open(const std::string& folder);

    std::string ContentsPage() const;
    std::string UsingHelpPage() const;
    const std::vector<Topic>& Topics() const { return topics_; }

    // The topics whose keyword begins with partial, compared without regard to case; every topic for an empty
    // partial keyword.
    std::vector<Topic> Find(const std::string& partial) const;

private:
    std::string folder_;
    std::vector<Topic> topics_;
};
