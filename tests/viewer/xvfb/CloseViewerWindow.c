/* Asks framescope's window on $DISPLAY to close, as the window manager's
 * close button would (WM_DELETE_WINDOW), so that it prints its close report. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <string.h>

/* Goes through the top-level windows, sends the close message to each visible one of the class
   framescope, and returns 0 if it sent any, 1 if it found none and 2 without a display. */
int main(void)
{
    Display *display = XOpenDisplay(NULL);
    if (!display)
        return 2;
    Window root, parent, *children;
    unsigned count;
    /* Lists only the direct children of the root, so a window that a window manager has put into a
       frame of its own is not found. */
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    int sent = 0;
    for (unsigned i = 0; i < count; ++i) {
        XClassHint hint = {0, 0};
        XWindowAttributes attributes;
        /* The hint starts out as null pointers, so a failed query leaves nothing to free below. */
        const int ours = XGetClassHint(display, children[i], &hint) && hint.res_class
                         && !strcmp(hint.res_class, "framescope")
                         && XGetWindowAttributes(display, children[i], &attributes)
                         && attributes.map_state == IsViewable;
        if (hint.res_name)
            XFree(hint.res_name);
        if (hint.res_class)
            XFree(hint.res_class);
        if (!ours)
            continue;
        XEvent event;
        memset(&event, 0, sizeof event);
        event.xclient.type = ClientMessage;
        event.xclient.window = children[i];
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = (long)deleteWindow;
        event.xclient.data.l[1] = CurrentTime;
        /* With an empty event mask the message goes to the client that created the window. */
        XSendEvent(display, children[i], False, NoEventMask, &event);
        sent = 1;
    }
    if (children)
        XFree(children);
    XFlush(display);
    XCloseDisplay(display);
    return sent ? 0 : 1;
}
