// A keyboard hook of the user-interface thread: sees every key press of the application before the window that has
// the focus, and may swallow it. Stands where a thread keyboard hook stood.
#pragma once

#include <QObject>
#include <functional>
#include <utility>

class QKeyEvent;

namespace platform {

class KeyboardHook : public QObject {
public:
    // The callback gets the key and the window it is meant for; true discards the key.
    using Callback = std::function<bool(QKeyEvent& key, QObject* target)>;

    explicit KeyboardHook(Callback callback);
    ~KeyboardHook() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Callback callback_;
    bool announced_ = false;
    bool swallow_ = false;
    std::pair<int, int> announcedKey_;
};

} // namespace platform
