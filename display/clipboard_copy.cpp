#include "display/clipboard_copy.h"

#include "display/CTexture.h"
#include "frame/message_box.h"

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~WaitCursor() { End(); }
    void End() {
        if (m_active) QGuiApplication::restoreOverrideCursor();
        m_active = false;
    }

private:
    bool m_active = true;
};

// Framebuffer pixels from the bottom left.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// Reads the rectangle as red, green, blue bytes, rows bottom first and
// tightly packed. The picture as last painted lives in the widget's
// framebuffer object; a multisampled one cannot be read directly and is
// resolved into a plain one first.
bool read_pixels(QOpenGLWidget* view, PixelRect const& r, unsigned char* buffer) {
    view->makeCurrent();
    QOpenGLFunctions* gl = view->context()->functions();
    while (gl->glGetError() != GL_NO_ERROR) {
    }

    gl->glBindFramebuffer(GL_FRAMEBUFFER, view->defaultFramebufferObject());
    // The widget's own format does not tell: its samples live in the
    // framebuffer object, so ask the bound framebuffer.
    GLint sampleBuffers = 0;
    gl->glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
    std::unique_ptr<QOpenGLFramebufferObject> resolved;
    if (sampleBuffers > 0) {
        if (!QOpenGLFramebufferObject::hasOpenGLFramebufferBlit()) return false;
        double const ratio = view->devicePixelRatioF();
        QSize const size(static_cast<int>(std::lround(view->width() * ratio)),
                         static_cast<int>(std::lround(view->height() * ratio)));
        resolved = std::make_unique<QOpenGLFramebufferObject>(size);
        if (!resolved->isValid()) return false;
        QOpenGLExtraFunctions* extra = view->context()->extraFunctions();
        extra->glBindFramebuffer(GL_READ_FRAMEBUFFER, view->defaultFramebufferObject());
        extra->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved->handle());
        extra->glBlitFramebuffer(0, 0, size.width(), size.height(), 0, 0, size.width(), size.height(),
                                 GL_COLOR_BUFFER_BIT, GL_NEAREST);
        extra->glBindFramebuffer(GL_FRAMEBUFFER, resolved->handle());
    }

    gl->glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl->glPixelStorei(GL_PACK_ROW_LENGTH, r.width);
    gl->glReadPixels(r.x, r.y, r.width, r.height, GL_RGB, GL_UNSIGNED_BYTE, buffer);
    gl->glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    bool const ok = gl->glGetError() == GL_NO_ERROR;

    if (resolved) gl->glBindFramebuffer(GL_FRAMEBUFFER, view->defaultFramebufferObject());
    return ok;
}

// A BMP file is the 14-byte file header ("BM", file size, two reserved
// words, offset of the pixels) followed by the packed bitmap.
QByteArray bmp_file_from_dib(std::vector<unsigned char> const& dib) {
    auto const fileSize = static_cast<std::uint32_t>(bitmap_file_header_size + dib.size());
    std::uint32_t const pixelOffset = bitmap_file_header_size + bitmap_info_header_size;
    QByteArray file(static_cast<qsizetype>(fileSize), '\0');
    auto* out = reinterpret_cast<unsigned char*>(file.data());
    out[0] = 'B';
    out[1] = 'M';
    for (int i = 0; i < 4; ++i) {
        out[2 + i] = static_cast<unsigned char>(fileSize >> (8 * i));
        out[10 + i] = static_cast<unsigned char>(pixelOffset >> (8 * i));
    }
    std::memcpy(out + bitmap_file_header_size, dib.data(), dib.size());
    return file;
}

// The same picture top row first, as images are held everywhere but in a DIB.
QImage image_from_texture(CTexture const& texture) {
    QImage image(texture.m_width, texture.m_height, QImage::Format_BGR888);
    if (image.isNull()) return image;
    std::size_t const rowBytes = static_cast<std::size_t>(texture.m_width) * 3;
    for (int y = 0; y < texture.m_height; ++y) {
        int const dibRow = texture.m_height - 1 - y;
        std::memcpy(image.scanLine(y), texture.m_pixels.get() + static_cast<std::size_t>(dibRow) * texture.m_stride,
                    rowBytes);
    }
    return image;
}

}  // namespace

bool CopyViewportToClipboard(QOpenGLWidget* view, Viewport const& viewport) {
    // Without a rendering context there is no picture to copy.
    if (!view || !view->context() || !view->context()->isValid()) return false;

    PixelRect const r{viewport.left, viewport.bottom, viewport.right - viewport.left, viewport.top - viewport.bottom};
    if (r.width <= 0 || r.height <= 0) return false;

    WaitCursor wait;
    // A read-back larger than any bitmap can hold is refused as unavailable
    // memory before it is attempted.
    std::uint64_t const bytes = static_cast<std::uint64_t>(r.width) * r.height * 3;
    std::unique_ptr<unsigned char[]> buffer(bytes <= max_bitmap_pixel_bytes ? new (std::nothrow) unsigned char[bytes]
                                                                            : nullptr);
    if (!buffer) {
        // The box is not kept waiting under a busy cursor.
        wait.End();
        AfxMessageBox(QStringLiteral("insufficient memory"), MB_OK);
        return false;
    }

    QClipboard* clipboard = QGuiApplication::clipboard();
    CTexture texture;
    bool const built = read_pixels(view, r, buffer.get()) &&
                       texture.CopyFromBuffer(buffer.get(), r.width, r.height, 24) && texture.SwapRedAndBlue();
    buffer.reset();
    std::vector<unsigned char> const dib = built ? texture.ToGlobalDib() : std::vector<unsigned char>{};
    if (dib.empty()) {
        clipboard->clear();
        return false;
    }

    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("image/bmp"), bmp_file_from_dib(dib));
    QImage const image = image_from_texture(texture);
    if (!image.isNull()) mime->setImageData(image);
    clipboard->setMimeData(mime);
    return true;
}
