// Log publishers and the file logger.
#include "routeserver/framework/Logging.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <locale>

std::uint32_t TIME_GetTickCount() {
    using namespace std::chrono;
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

static char* CopyText(const char* text) {
    if (!text) return nullptr;
    std::size_t length = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(std::malloc(length));
    if (copy) std::memcpy(copy, text, length);
    return copy;
}

LogPublisher::LogPublisher(long number, const char* text)
    : ticks_(TIME_GetTickCount()), number_(number), text_(CopyText(text)) {}

LogPublisher::LogPublisher(const LogPublisher& other)
    : ticks_(other.ticks_), number_(other.number_), text_(CopyText(other.text_)) {}

LogPublisher& LogPublisher::operator=(const LogPublisher& other) {
    if (this == &other) return *this;
    char* copy = CopyText(other.text_);
    std::free(text_);
    ticks_ = other.ticks_;
    number_ = other.number_;
    text_ = copy;
    return *this;
}

LogPublisher::~LogPublisher() { std::free(text_); }

void FileLogger::LogHandler(LogDataMsg* message) {
    if (!message) return;
    lock_.Enter();
    std::ofstream file(path_, std::ios::app);
    file.imbue(std::locale::classic());  // no digit grouping from a locale the host made global
    file << message->number << ' ' << (message->text ? message->text : "") << '\n';
    lock_.Exit();
    LogSubscriber::LogHandler(message);
}
