#pragma once

#include "display/viewport.h"

class QOpenGLWidget;

// The Copy command: reads back the viewport of the widget's last paint and
// puts it on the clipboard as a 24-bit bitmap ("image/bmp", a BMP file) and
// as a plain image (which the clipboard offers as PNG and other types).
//
// `viewport` is the one the last paint gave to glViewport, in framebuffer
// pixels from the bottom left (device pixels on a high-DPI screen).
//
// Returns false when nothing was copied: no rendering context, an empty
// viewport, no memory for the read-back ("insufficient memory" is shown) or
// a failed read-back. A failure once the pixels are being read leaves the
// clipboard empty: the command empties it before handing the picture over.
bool CopyViewportToClipboard(QOpenGLWidget* view, Viewport const& viewport);
