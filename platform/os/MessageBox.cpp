#include "MessageBox.h"

#include <cstdio>
#include <mutex>

namespace platform {
namespace {

std::mutex handlerMutex;
BoxHandler& CurrentHandler() {
    static BoxHandler handler;
    return handler;
}

} // namespace

BoxAnswer DefaultAnswer(BoxButtons buttons) {
    switch (buttons) {
    case BoxButtons::YesNo:
    case BoxButtons::YesNoCancel:
        return BoxAnswer::Yes;
    case BoxButtons::RetryCancel:
        return BoxAnswer::Retry;
    case BoxButtons::Ok:
    case BoxButtons::OkCancel:
        break;
    }
    return BoxAnswer::Ok;
}

BoxAnswer ShowMessageBox(const BoxRequest& request) {
    BoxHandler handler;
    {
        std::lock_guard lock(handlerMutex);
        handler = CurrentHandler();
    }
    if (handler) {
        return handler(request);
    }
    std::fprintf(stderr, "%s: %s\n", request.title.c_str(), request.text.c_str());
    return DefaultAnswer(request.buttons);
}

BoxHandler SetMessageBoxHandler(BoxHandler handler) {
    std::lock_guard lock(handlerMutex);
    BoxHandler previous = std::move(CurrentHandler());
    CurrentHandler() = std::move(handler);
    return previous;
}

ScriptedBoxes::ScriptedBoxes() {
    previous_ = SetMessageBoxHandler([this](const BoxRequest& request) {
        shown_.push_back(request);
        if (answers_.empty()) {
            return DefaultAnswer(request.buttons);
        }
        BoxAnswer answer = answers_.front();
        answers_.pop_front();
        return answer;
    });
}

ScriptedBoxes::~ScriptedBoxes() { SetMessageBoxHandler(std::move(previous_)); }

} // namespace platform
