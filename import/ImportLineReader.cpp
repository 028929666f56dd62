#include "import/ImportLineReader.h"

#include <algorithm>
#include <cstring>

ImportLineReader::ImportLineReader(std::istream& input, std::size_t limit)
    : input_(input), limit_(limit), block_(std::size_t{1} << 16) {}

bool ImportLineReader::Fill() {
    at_ = end_ = 0;
    if (!input_) return false;
    input_.read(block_.data(), static_cast<std::streamsize>(block_.size()));
    end_ = static_cast<std::size_t>(input_.gcount());
    return end_ > 0;
}

void ImportLineReader::Take(std::string& line, const char* begin, const char* end) {
    const auto length = static_cast<std::size_t>(end - begin);
    const std::size_t room = limit_ > line.size() ? limit_ - line.size() : 0;
    line.append(begin, std::min(length, room));
    if (length > room && !cut_) {
        cut_ = std::any_of(begin + room, end, [](char c) { return c != ' ' && c != '\t'; });
    }
}

bool ImportLineReader::Next(std::string& line) {
    line.clear();
    cut_ = false;
    bool started = false;
    for (;;) {
        if (at_ == end_ && !Fill()) return started;  // the last line may have no line end
        if (afterReturn_) {
            afterReturn_ = false;
            if (block_[at_] == '\n') {
                ++at_;
                continue;
            }
        }
        started = true;
        const char* begin = block_.data() + at_;
        const char* stop = block_.data() + end_;
        const auto* newline = static_cast<const char*>(std::memchr(begin, '\n', static_cast<std::size_t>(stop - begin)));
        const char* lineEnd = newline ? newline : stop;
        const auto* ret = static_cast<const char*>(std::memchr(begin, '\r', static_cast<std::size_t>(lineEnd - begin)));
        if (ret) lineEnd = ret;
        Take(line, begin, lineEnd);
        at_ = static_cast<std::size_t>(lineEnd - block_.data());
        if (lineEnd != stop) {
            afterReturn_ = *lineEnd == '\r';
            ++at_;
            return true;
        }
    }
}
