/*
 * Walks a window tree depth first, each parent's upkeep before its children's.
 */
#include "platform/IdleUpkeep.h"

#include <wx/window.h>

void RunIdleUpkeep(wxWindow& window)
{
    window.OnInternalIdle();
    for (wxWindow* child : window.GetChildren())
        RunIdleUpkeep(*child);
}
