#include "import/ImportLineReader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kBlockBytes = std::size_t{1} << 16;

} // namespace

// The file's bytes are read into `raw` and decoded, a unit split between two blocks included (the decoder keeps
// its state), and so is a character of two units (a high surrogate ending a block waits for the next); a unit that
// is half of no pair becomes U+FFFD.
struct ImportLineReader::Wide {
    explicit Wide(QStringConverter::Encoding encoding) : decoder(encoding) {}

    // The UTF-8 of the next bytes of the file (none: its end) into `out`.
    void Decode(QByteArrayView bytes, std::vector<char>& out) {
        QString text = decoder(bytes);
        if (!waiting.isNull()) {
            text.prepend(waiting);
            waiting = QChar();
        }
        if (!bytes.isEmpty() && !text.isEmpty() && text.back().isHighSurrogate()) {
            waiting = text.back();
            text.chop(1);
        }
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
            else if (text[i].isSurrogate()) text[i] = QChar::ReplacementCharacter;
        }
        const QByteArray utf8 = text.toUtf8();
        out.assign(utf8.begin(), utf8.end());
    }

    QStringDecoder decoder;
    QChar waiting;
    std::vector<char> raw = std::vector<char>(kBlockBytes);
};

ImportLineReader::ImportLineReader(std::istream& input, std::size_t limit)
    : input_(input), limit_(limit), block_(kBlockBytes) {}

ImportLineReader::~ImportLineReader() = default;

bool ImportLineReader::Fill() {
    at_ = end_ = 0;
    if (wide_) return FillWide();
    if (!input_) return false;
    block_.resize(kBlockBytes);
    input_.read(block_.data(), static_cast<std::streamsize>(block_.size()));
    end_ = static_cast<std::size_t>(input_.gcount());
    if (!begun_) {
        begun_ = true;
        // The mark of UTF-16, little-endian (FF FE) or big-endian (FE FF), before the first line.
        const auto byte = [this](std::size_t at) { return static_cast<unsigned char>(block_[at]); };
        if (end_ >= 2 && ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF))) {
            wide_ = std::make_unique<Wide>(byte(0) == 0xFF ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
            const std::vector<char> first(block_.begin() + 2, block_.begin() + static_cast<std::ptrdiff_t>(end_));
            wide_->Decode(QByteArrayView(first.data(), static_cast<qsizetype>(first.size())), block_);
            end_ = block_.size();
            return end_ > 0 || FillWide();
        }
    }
    return end_ > 0;
}

bool ImportLineReader::FillWide() {
    // A block may decode to nothing (one byte of a unit, or half a pair): the next is read then.
    for (;;) {
        qsizetype got = 0;
        if (input_) {
            input_.read(wide_->raw.data(), static_cast<std::streamsize>(wide_->raw.size()));
            got = static_cast<qsizetype>(input_.gcount());
        }
        const bool atEnd = got == 0;
        wide_->Decode(QByteArrayView(wide_->raw.data(), got), block_);
        at_ = 0;
        end_ = block_.size();
        if (end_ > 0) return true;
        if (atEnd) return false;
    }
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
