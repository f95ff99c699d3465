#include "display/view_layout.h"

#include <cmath>

#include "display/zoom_pan.h"

bool LayOutView(int clientWidth, int clientHeight, double domainWidth, double domainHeight, bool zoomed,
                int colourBarWidth, ViewLayout& out) {
    int const pictureWidth = clientWidth - colourBarWidth;
    Viewport fit;
    if (!ComputeViewport(pictureWidth, clientHeight, domainWidth, domainHeight, fit)) return false;
    ViewLayout layout;
    layout.viewport = fit;
    if (zoomed) {
        int const fitWidth = fit.right - fit.left;
        int const fitHeight = fit.top - fit.bottom;
        // Only an axis with room to spare grows; the other keeps the classic
        // offsets, so that a window of the domain's shape zooms as it ever did.
        if (fitWidth < pictureWidth - 10) {
            layout.viewport.left = 5;
            layout.viewport.right = pictureWidth - 5;
            layout.stretchX = static_cast<double>(pictureWidth - 10) / fitWidth;
        }
        if (fitHeight < clientHeight - 10) {
            layout.viewport.bottom = 5;
            layout.viewport.top = clientHeight - 5;
            layout.stretchY = static_cast<double>(clientHeight - 10) / fitHeight;
        }
    }
    if (colourBarWidth > 0) {
        // At Fit the bar stands by the domain's edge, in the viewport's
        // margin, which nothing but the strokes' edges reach; zoomed, the
        // picture may fill the viewport to its edge.
        int left = layout.viewport.right;
        if (!zoomed) {
            double const edge = (1.0 - ZoomPan::fit_low) / (ZoomPan::fit_high - ZoomPan::fit_low);
            left = fit.left + static_cast<int>(std::lround(edge * (fit.right - fit.left)));
        }
        layout.colourBar = {left, left + colourBarWidth, 0, clientHeight};
    }
    out = layout;
    return true;
}
