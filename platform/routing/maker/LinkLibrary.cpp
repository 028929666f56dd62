// quorv_link: stop display names.
#include "platform/routing/maker/MakerCore.h"
#include "platform/routing/maker/quorv_link.h"

QUORV_EXTERN_C int Stop_BuildDisplayName(const QuorvStopInfo* stop, char* buffer, int length) {
    if (!stop || !buffer || length < 1)
        return -1;
    return quorv::Guard(-1, [&] { return quorv::CopyOut(quorv::DisplayName(*stop), buffer, length); });
}
