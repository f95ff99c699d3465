/*
 * Reads three named keyboard indicators from the X server when built with X11 and running on it,
 * and otherwise reports them all as off.
 */
#include "frame/lock_keys.h"

#ifdef CORVANE_HAVE_X11
#include <QGuiApplication>

#include <X11/XKBlib.h>

namespace {

bool indicator_on(Display* display, char const* name) {
    // True looks up an existing atom without creating one, so None means the server does not know
    // the name.
    Atom const atom = XInternAtom(display, name, True);
    if (atom == None) return false;
    Bool on = False;
    if (!XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr)) return false;
    return on == True;
}

}  // namespace

LockKeyState QueryLockKeys() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display) return {};
    return {indicator_on(display, "Caps Lock"), indicator_on(display, "Num Lock"),
            indicator_on(display, "Scroll Lock")};
}
#else
LockKeyState QueryLockKeys() { return {}; }
#endif
