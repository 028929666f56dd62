// Locating the settings file.
#include "shell/DV_IniSearch.h"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

std::optional<std::string> Env(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return std::string(value);
}

bool IsFile(const std::string& path)
{
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

} // namespace

std::string DV_JoinFolder(const std::string& folder, const std::string& name)
{
    if (!folder.empty() && folder.back() == '/') {
        return folder + name;
    }
    return folder + "/" + name;
}

DV_IniSearch DV_IniSearch::FromProcess(int argc, char** argv)
{
    DV_IniSearch search;
    if (argc > 1 && argv[1] != nullptr) {
        search.firstArgument = argv[1];
    }
    std::error_code ec;
    search.currentFolder = fs::current_path(ec).string();
    search.dervappFolder = Env("DERVAPP");

    auto program = fs::read_symlink("/proc/self/exe", ec);
    if (ec && argc > 0 && argv[0] != nullptr) {
        program = fs::absolute(argv[0], ec);
    }
    search.programFolder = program.parent_path().string();

    if (const auto xdg = Env("XDG_CONFIG_HOME")) {
        search.configFolder = DV_JoinFolder(*xdg, "dervane");
    } else if (const auto home = Env("HOME")) {
        search.configFolder = DV_JoinFolder(*home, ".config/dervane");
    }
    return search;
}

std::vector<std::string> DV_IniSearchPlaces(const DV_IniSearch& search)
{
    std::string name = kDefaultIniName;
    if (search.firstArgument && !search.firstArgument->empty() && search.firstArgument->front() != '-') {
        if (search.firstArgument->find('/') != std::string::npos) {
            return {*search.firstArgument};
        }
        name = *search.firstArgument;
    }
    std::vector<std::string> folders{search.currentFolder};
    if (search.dervappFolder) {
        folders.push_back(*search.dervappFolder);
    }
    folders.push_back(search.programFolder);
    if (search.configFolder) {
        folders.push_back(*search.configFolder);
    }
    std::vector<std::string> places;
    for (const auto& folder : folders) {
        places.push_back(DV_JoinFolder(folder, name));
    }
    return places;
}

std::optional<std::string> DV_FindIniFile(const DV_IniSearch& search)
{
    const auto places = DV_IniSearchPlaces(search);
    if (search.firstArgument && !search.firstArgument->empty() && search.firstArgument->front() != '-' &&
        search.firstArgument->find('/') != std::string::npos) {
        return places.front(); // a path given by the user is taken as it stands
    }
    for (const auto& path : places) {
        if (IsFile(path)) {
            return path;
        }
    }
    return std::nullopt;
}
