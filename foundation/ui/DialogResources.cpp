#include "foundation/ui/DialogResources.h"

// Generated from resources/dialogs by the build.
void RegisterProgramDialogLayouts();

int DialogResource(int resourceId) {
    static const bool registered = (RegisterProgramDialogLayouts(), true);
    (void)registered;
    return resourceId;
}
