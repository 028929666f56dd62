// templatepack: packs a workbook source (".vts", the readable text format) into its password-protected archive,
// after checking that it reads as a workbook; with --check, reads an archive back and lists its defined names.
// The password comes from the environment variable DERVANE_TEMPLATE_PASSWORD, never from the command line.
#include "platform/spreadsheet/WorkbookFile.h"
#include "platform/zip/ZipArchive.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

std::string Password() {
    const char* p = std::getenv("DERVANE_TEMPLATE_PASSWORD");
    return p ? p : "";
}

std::string MemberName(const std::filesystem::path& archive) { return archive.stem().string() + ".vts"; }

int Pack(const std::filesystem::path& source, const std::filesystem::path& archive) {
    std::ifstream in(source, std::ios::binary);
    if (!in) {
        std::cerr << "templatepack: cannot read " << source << "\n";
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    if (!platform::ss::ReadWorkbookText(text.str(), error)) {
        std::cerr << source.string() << ": " << error << "\n";
        return 1;
    }
    auto written = platform::zip::WriteMember(archive.string(), MemberName(archive), text.str(), Password());
    if (!written) {
        std::cerr << "templatepack: " << written.error << "\n";
        return 1;
    }
    return 0;
}

int Check(const std::filesystem::path& archive) {
    std::string text;
    auto read = platform::zip::ReadMember(archive.string(), MemberName(archive), Password(), text);
    if (!read) {
        std::cerr << "templatepack: " << read.error << "\n";
        return 1;
    }
    std::string error;
    auto book = platform::ss::ReadWorkbookText(text, error);
    if (!book) {
        std::cerr << archive.string() << ": " << error << "\n";
        return 1;
    }
    for (const auto& name : book->Names())
        std::cout << name.name << " " << book->NameReference(name.name, true) << "\n";
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--check")
        return Check(argv[2]);
    if (argc == 3)
        return Pack(argv[1], argv[2]);
    std::cerr << "usage: templatepack <source.vts> <archive.sst>\n       templatepack --check <archive.sst>\n";
    return 2;
}
