// The boxes an import shows while its transaction is being ended. Between the user's decision and the commit or
// rollback that carries it out, the import still holds the rows it wrote (the whole database file in local mode),
// so a box shown then would keep other clerks' saves waiting, or refused, until the user answers it. While a
// HeldBoxes lives, a box that only informs (OK, or the database error's OK or Cancel, whose answer changes nothing)
// is answered OK at once and kept; Release shows the kept boxes in their order once the transaction has ended. A
// question is still asked at once: its answer decides what the work does next.
#pragma once

#include <vector>

#include "platform/os/MessageBox.h"

class HeldBoxes {
public:
    HeldBoxes();
    // Releases what is still held.
    ~HeldBoxes();
    HeldBoxes(const HeldBoxes&) = delete;
    HeldBoxes& operator=(const HeldBoxes&) = delete;

    // Stops holding and shows the kept boxes through the handler that was in place before.
    void Release();

private:
    platform::BoxAnswer Take(const platform::BoxRequest& box);
    // Shows the box through the handler that was in place before (the program's own boxes, a test's script).
    platform::BoxAnswer ShowNow(const platform::BoxRequest& box);

    bool holding_ = true;
    platform::BoxHandler previous_;
    std::vector<platform::BoxRequest> held_;
};
