#include "foundation/report/RPT_StyleList.h"

RPT_Style* RPT_StyleList::Find(RPT_Text name) {
    if (name) {
        position_ = 0;
        ended_ = false;
        for (const auto& style : styles_)
            if (style->GetName() == *name) return style.get();
        return nullptr;
    }
    if (styles_.empty()) return nullptr;
    if (position_ < styles_.size()) return styles_[position_++].get();
    if (!ended_) {
        ended_ = true;
        return nullptr;
    }
    ended_ = false;
    position_ = 1;
    return styles_[0].get();
}

int RPT_StyleList::Add(std::unique_ptr<RPT_Style> style) {
    if (!style) return 0;
    if (Find(style->GetName()) == style.get()) {
        (void)style.release(); // already owned by this list
        return 1;
    }
    styles_.push_back(std::move(style));
    return 0;
}
