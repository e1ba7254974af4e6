// A pane that reaches up into the main window: refused.
#include "Pane.h"

#include "MainFrm.h"
