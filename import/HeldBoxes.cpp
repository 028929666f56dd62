#include "import/HeldBoxes.h"

HeldBoxes::HeldBoxes() {
    previous_ = platform::SetMessageBoxHandler([this](const platform::BoxRequest& box) { return Take(box); });
}

HeldBoxes::~HeldBoxes() { Release(); }

platform::BoxAnswer HeldBoxes::Take(const platform::BoxRequest& box) {
    if (box.buttons != platform::BoxButtons::Ok && box.buttons != platform::BoxButtons::OkCancel) {
        return ShowNow(box);
    }
    held_.push_back(box);
    return platform::BoxAnswer::Ok;
}

platform::BoxAnswer HeldBoxes::ShowNow(const platform::BoxRequest& box) {
    // The box goes through the handler that was in place before (none: the default), and holding resumes after it.
    platform::BoxHandler self = platform::SetMessageBoxHandler(previous_);
    const platform::BoxAnswer answer = platform::ShowMessageBox(box);
    previous_ = platform::SetMessageBoxHandler(std::move(self));
    return answer;
}

void HeldBoxes::Release() {
    if (!holding_) return;
    holding_ = false;
    platform::SetMessageBoxHandler(std::move(previous_));
    previous_ = nullptr;
    std::vector<platform::BoxRequest> boxes = std::move(held_);
    held_.clear();
    for (const platform::BoxRequest& box : boxes) platform::ShowMessageBox(box);
}
