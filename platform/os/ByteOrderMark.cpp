#include "platform/os/ByteOrderMark.h"

namespace platform::os {

void SkipByteOrderMark(std::istream& input) {
    static constexpr char kMark[] = {'\xEF', '\xBB', '\xBF'};
    const auto start = input.tellg();
    char read[3] = {};
    input.read(read, 3);
    if (input.gcount() == 3 && read[0] == kMark[0] && read[1] == kMark[1] && read[2] == kMark[2]) {
        return;
    }
    input.clear();
    input.seekg(start);
}

} // namespace platform::os
