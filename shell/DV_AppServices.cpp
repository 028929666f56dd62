// The window layer's default wait: the splash's minimum time blocks the user-interface thread.
#include "shell/DV_AppServices.h"

#include <thread>

void DV_AppWindows::Wait(Clock::duration duration)
{
    std::this_thread::sleep_for(duration);
}
