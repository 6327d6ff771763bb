/*
 * Installs an Xlib error handler that does nothing with each error.
 */
#include "XErrorsIgnored.h"

#include <X11/Xlib.h>

namespace
{
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

void ignoreXErrors()
{
    XSetErrorHandler (ignoreXError);
}
