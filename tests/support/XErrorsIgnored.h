#pragma once

// Makes X errors harmless for the whole program. The framework handles them
// itself only in an application of its own; without a handler, Xlib ends the
// process on the first harmless one (a window property that a bare X server,
// without a window manager, does not know).
void ignoreXErrors();
