// The file logger's lines: "<number> <text>", the number in plain digits whatever locale the host made global.
#include "routeserver/framework/Logging.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <locale>
#include <unistd.h>

namespace {

struct GroupingPunctuation : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

} // namespace

TEST(FileLogger, AppendsNumberAndTextWithoutDigitGrouping) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("tkvs-logger-" + std::to_string(::getpid()) + ".log");
    std::filesystem::remove(path);
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new GroupingPunctuation));
    {
        FileLogger logger(path.string());
        LogDataMsg first{1234567, "routes loaded"};
        LogDataMsg second{-42, nullptr};
        logger.LogHandler(&first);
        logger.LogHandler(&second);
    }
    std::locale::global(previous);
    std::ifstream in(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
              "1234567 routes loaded\n-42 \n");
    std::filesystem::remove(path);
}
