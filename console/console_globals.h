// The console library's globals together: the mouse state, the motion axes,
// the German letters switch and the viewer's attributes.
#pragma once

// Puts every one of them back at its first value (no mouse, no motion axes,
// the letters off, grey on black with black on grey bars). The lister does
// this at its start; tests before and after each case.
void reset_console_globals();
