// The tree reaches into a pane, which it must not see: refused.
#include "Shared.h"
#include "views/Pane.h"
