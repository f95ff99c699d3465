#pragma once

#include "display/viewport.h"

// Where the view puts the picture and the colour bar in its client area.
//
// At Fit the picture's viewport is the classic one (ComputeViewport) of the
// client area, less the colour bar's panel on its right when the bar is
// shown. Zoomed, the picture may use the whole client area: along an axis
// on which the Fit viewport leaves room, the viewport grows to the client
// area less the same 5 pixels on each side, so that a wide window shows
// more of the zoomed picture instead of empty margins; the drawing's scale
// stays that of the Fit viewport (the zoom window is stretched by the same
// ratio, ZoomPan::set_stretch). The colour bar's panel stands right of the
// domain's edge at Fit and right of the viewport zoomed, as high as the
// client area.
struct ViewLayout {
    Viewport viewport;   // the picture's, as set with glViewport
    Viewport colourBar;  // the colour bar's panel; empty without one
    double stretchX = 1.0;
    double stretchY = 1.0;  // the zoomed viewport's sides over the Fit one's
};

// False, leaving `out` untouched, where ComputeViewport finds no viewport
// for the picture's part of the client area. `colourBarWidth` 0: no bar.
bool LayOutView(int clientWidth, int clientHeight, double domainWidth, double domainHeight, bool zoomed,
                int colourBarWidth, ViewLayout& out);
