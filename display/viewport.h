#pragma once

// The part of the view's client area that shows the domain, in window pixels
// counted from the bottom left of the client area.
struct Viewport {
    int left = 0;
    int right = 0;  // left + width
    int bottom = 0;
    int top = 0;  // bottom + height
};

// Lays out a viewport with the domain's aspect ratio for a client area of
// clientWidth × clientHeight pixels: its longer-fitting side is the shorter
// client side less 10 pixels, offset by 5; the other side is centred in the
// free space and then moved 5 pixels on.
//
// Returns false, leaving `out` untouched, when there is nothing sensible to
// set: a client side of 10 pixels or less (a minimised frame), a domain that
// is not a positive finite rectangle, or a layout that would come out less
// than one pixel wide or high.
bool ComputeViewport(int clientWidth, int clientHeight, double domainWidth, double domainHeight, Viewport& out);
