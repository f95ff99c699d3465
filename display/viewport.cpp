#include "display/viewport.h"

#include <algorithm>
#include <cmath>

bool ComputeViewport(int clientWidth, int clientHeight, double domainWidth, double domainHeight, Viewport& out) {
    if (std::min(clientWidth, clientHeight) <= 10) return false;
    // A zero or non-finite domain would turn the aspect ratio into NaN or
    // infinity, and converting those to int is undefined.
    if (!(domainWidth > 0.0 && domainHeight > 0.0 && std::isfinite(domainWidth) && std::isfinite(domainHeight)))
        return false;

    // Every conversion below truncates toward zero, as static_cast does.
    double const W = clientWidth;
    double const H = clientHeight;
    int const s = std::min(clientWidth, clientHeight) - 10;
    int width = 0, height = 0, left = 0, bottom = 0;
    if (clientWidth > clientHeight) {
        double const a = domainHeight / domainWidth;
        if (a > H / W) {
            width = static_cast<int>(s / a);
            height = s;
            left = static_cast<int>((W - s / a) / 2 + 5);
            bottom = 5;
        } else {
            width = s;
            height = static_cast<int>(a * s);
            left = 5;
            bottom = static_cast<int>((H - a * s) / 2 + 5);
        }
    } else {
        double const b = domainWidth / domainHeight;
        if (b > W / H) {
            width = s;
            height = static_cast<int>(s / b);
            left = 5;
            bottom = static_cast<int>((H - s / b) / 2 + 5);
        } else {
            width = static_cast<int>(b * s);
            height = s;
            left = static_cast<int>((W - b * s) / 2 + 5);
            bottom = 5;
        }
    }
    // A very elongated domain in a small window can truncate one side to
    // nothing; such a viewport must not be set, nor copied later.
    if (width < 1 || height < 1) return false;

    out = Viewport{left, left + width, bottom, bottom + height};
    return true;
}
