// Help requests and the program's help book.
#include "shell/DV_Help.h"

#include <strings.h>

#include <fstream>

#include "shell/DV_IniSearch.h"

namespace {

struct KeywordEntry {
    int context;
    const char* keyword;
};

// The dialogs whose Help button opens a topic, by resource id.
constexpr KeywordEntry kKeywords[] = {
    {4, "Trailer Information dialog box"},
    {500, "Equipment Information dialog box"},
    {700, "Database Maintenance"},
    {800, "Importing data"},
    {900, "Defining an import format"},
    {1101, "Generating data reports"},
    {1200, "System settings (how to change)"},
    {1300, "Company Information dialog box"},
    {1500, "Jurisdiction Information dialog box"},
    {1700, "Generating tax returns"},
    {1800, "Viewing tax rates"},
    {1903, "Viewing tax periods"},
    {2000, "Preparer Information dialog box"},
    {2100, "Fleet Information dialog box"},
};

} // namespace

DV_HelpRequest DV_HelpFor(int context)
{
    using Kind = DV_HelpRequest::Kind;
    switch (context) {
    case 24381:
        return {Kind::Contents, {}};
    case 24382:
        return {Kind::UsingHelp, {}};
    case 24383:
        return {Kind::Search, {}};
    case 24389:
        return {Kind::About, {}};
    default:
        break;
    }
    for (const auto& entry : kKeywords) {
        if (entry.context == context) {
            return {Kind::Keyword, entry.keyword};
        }
    }
    return {};
}

std::optional<DV_HelpBook> DV_HelpBook::Open(const std::string& folder)
{
    std::ifstream in(DV_JoinFolder(folder, "keywords.txt"));
    if (!in) {
        return std::nullopt;
    }
    DV_HelpBook book;
    book.folder_ = folder;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const auto tab = line.find('\t');
        if (tab == std::string::npos || line.front() == '#') {
            continue;
        }
        const auto page = line.substr(tab + 1);
        // Pages are names inside the book's folder, never paths that lead out of it.
        if (page.empty() || page.find('/') != std::string::npos) {
            continue;
        }
        book.topics_.push_back({line.substr(0, tab), DV_JoinFolder(folder, page)});
    }
    return book;
}

std::string DV_HelpBook::ContentsPage() const
{
    return DV_JoinFolder(folder_, "contents.html");
}

std::string DV_HelpBook::UsingHelpPage() const
{
    return DV_JoinFolder(folder_, "usinghelp.html");
}

std::vector<DV_HelpBook::Topic> DV_HelpBook::Find(const std::string& partial) const
{
    std::vector<Topic> found;
    for (const auto& topic : topics_) {
        if (topic.keyword.size() >= partial.size() &&
            strncasecmp(topic.keyword.c_str(), partial.c_str(), partial.size()) == 0) {
            found.push_back(topic);
        }
    }
    return found;
}
