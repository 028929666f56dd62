// Locating the settings file: the command-line argument, then the folders searched in order.
#pragma once

#include <optional>
#include <string>
#include <vector>

// What the search looks at, gathered from the process (FromProcess) or given by a test.
struct DV_IniSearch {
    std::optional<std::string> firstArgument;  // argv[1]
    std::string currentFolder;
    std::optional<std::string> dervappFolder;  // environment variable DERVAPP
    std::string programFolder;                 // folder of the running program
    std::optional<std::string> configFolder;   // the user's configuration folder for Dervane

    // The running process's values: argv[1], the working folder, $DERVAPP, the folder of /proc/self/exe (argv[0]'s
    // when that cannot be read) and $XDG_CONFIG_HOME/dervane (or ~/.config/dervane).
    static DV_IniSearch FromProcess(int argc, char** argv);
};

inline constexpr const char* kDefaultIniName = "dervapp.ini";

// The settings file to use, or nothing when none is found.
// A first argument that begins with '-' is a switch and is ignored; one that contains '/' is the settings file's
// path and is taken as it stands, whether or not the file exists; any other names the file to search for in place
// of "dervapp.ini". The name is searched in the current folder, the DERVAPP folder, the program's folder and the
// user's configuration folder, in that order; the first existing file wins.
std::optional<std::string> DV_FindIniFile(const DV_IniSearch& search);
// Every path DV_FindIniFile looks at, in its order (the one path given as the first argument, when it is one).
std::vector<std::string> DV_IniSearchPlaces(const DV_IniSearch& search);

// folder + name, with one '/' between them however the folder ends.
std::string DV_JoinFolder(const std::string& folder, const std::string& name);
