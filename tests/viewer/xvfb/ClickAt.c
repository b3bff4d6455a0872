/* Clicks the left mouse button at each x y pair on $DISPLAY, through the
 * XTest extension (declared here: Debian ships the library without headers
 * unless libxtst-dev is installed). */
#include <X11/Xlib.h>
#include <stdlib.h>
#include <unistd.h>

int XTestFakeMotionEvent(Display *, int, int, int, unsigned long);
int XTestFakeButtonEvent(Display *, unsigned int, Bool, unsigned long);

int main(int argc, char **argv)
{
    Display *display = XOpenDisplay(NULL);
    if (!display)
        return 2;
    for (int i = 1; i + 1 < argc; i += 2) {
        XTestFakeMotionEvent(display, 0, atoi(argv[i]), atoi(argv[i + 1]), 0);
        XTestFakeButtonEvent(display, 1, True, 0);
        XTestFakeButtonEvent(display, 1, False, 0);
        XSync(display, False);
        usleep(300000);
    }
    XCloseDisplay(display);
    return 0;
}
