// A settings file in the profile format (sections in brackets, key=value lines) read and rewritten in place.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Holds the lines of one settings file. Section and key names are compared without regard to case, the first
// matching section and key win, and values are trimmed of surrounding blanks (and one pair of enclosing quotes).
// Writing a key changes only that key's line, or adds the line (and its section) when missing, so comments,
// blank lines, the order of keys and the file's line endings survive a rewrite. A UTF-8 byte-order mark before the
// first line is not part of it (the first section is found behind it) and is written back.
class DV_IniFile {
public:
    DV_IniFile() = default;

    // Reads the file at path. A file that does not exist gives an empty settings file whose path is still kept, so
    // every key reads as missing and a later Save creates it. A file that exists but cannot be read whole reads
    // empty too, and Save refuses it: writing what was read would drop the rest of the file.
    static DV_IniFile Load(const std::string& path);

    // Builds from text already in memory (path empty until Save is given one).
    static DV_IniFile FromText(std::string_view text, const std::string& path = {});

    const std::string& Path() const { return path_; }

    // The value of key in section, or nothing when the section or the key is missing.
    std::optional<std::string> Get(std::string_view section, std::string_view key) const;

    // Replaces the value of key in section, or adds the key at the end of the section (and the section at the
    // end of the file) when missing.
    void Set(std::string_view section, std::string_view key, std::string_view value);

    // Writes the lines back to Path(). Answers false, leaving the file as it was, when the file is read-only,
    // could not be read when it was loaded, or cannot be written completely; false as well when the new file is
    // in place but the disk refuses to flush its folder, so that a power cut could still bring the old one back.
    [[nodiscard]] bool Save() const;

    // The file's text as Save would write it.
    std::string Text() const;

private:
    struct Line {
        std::string text;  // without its line ending
    };

    // Index of the line that opens the first section of that name, or npos.
    std::size_t FindSection(std::string_view section) const;
    // Index of the key's line inside the section that opens at sectionLine, or npos.
    std::size_t FindKey(std::size_t sectionLine, std::string_view key) const;

    std::string path_;
    std::vector<Line> lines_;
    std::string eol_ = "\n";
    bool finalEol_ = true;
    bool unread_ = false; // the file exists but could not be read whole
    bool byteOrderMark_ = false; // the file begins with the UTF-8 mark that some editors write; kept on rewrite
};
