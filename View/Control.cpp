/*
 * Changes the enabled state, calling OnEnable only on an actual change.
 */
#include "View/Control.h"

namespace View {

void CControl::SetEnabled(bool enabled)
{
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    OnEnable(enabled);
}

} // namespace View
