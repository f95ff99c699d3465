/*
 * Repaints go through an offscreen colour buffer: Paint refreshes it when the size, key or stale
 * flag demands it, then blits it into the target. With no current context or an empty size, the
 * scene is drawn directly and nothing is kept.
 */
#include "display/scene_picture.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>

// Defined here, where QOpenGLFramebufferObject is complete, as the unique_ptr needs to delete it.
ScenePicture::ScenePicture() = default;
ScenePicture::~ScenePicture() = default;

void ScenePicture::Paint(Key const& key, QSize size, unsigned target, std::function<void()> const& draw) {
    QOpenGLContext* const context = QOpenGLContext::currentContext();
    if (!context || size.isEmpty()) {
        draw();
        return;
    }
    QOpenGLExtraFunctions* const gl = context->extraFunctions();
    if (!m_picture || m_picture->size() != size) {
        m_current = false;
        m_picture.reset();
        // Eight bits a channel, as the view's own framebuffer: the copy is exact.
        QOpenGLFramebufferObjectFormat format;
        format.setAttachment(QOpenGLFramebufferObject::NoAttachment);
        format.setInternalTextureFormat(GL_RGBA8);
        auto picture = std::make_unique<QOpenGLFramebufferObject>(size, format);
        // The fallback draw below needs the target bound, whatever binding creating the
        // framebuffer left.
        gl->glBindFramebuffer(GL_FRAMEBUFFER, target);
        if (!picture->isValid()) {
            draw();
            return;
        }
        m_picture = std::move(picture);
    }
    if (!m_current || m_key != key) {
        gl->glBindFramebuffer(GL_FRAMEBUFFER, m_picture->handle());
        draw();
        m_key = key;
        m_current = true;
    }
    // Source and destination rectangles are equal, so no pixel is scaled.
    gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, m_picture->handle());
    gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
    gl->glBlitFramebuffer(0, 0, size.width(), size.height(), 0, 0, size.width(), size.height(), GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
    // Joins the split read and draw bindings on the target again.
    gl->glBindFramebuffer(GL_FRAMEBUFFER, target);
}

void ScenePicture::Release() {
    m_picture.reset();
    m_current = false;
}
