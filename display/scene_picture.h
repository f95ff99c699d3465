#pragma once

#include <QSize>

#include <array>
#include <functional>
#include <memory>

class QOpenGLFramebufferObject;

// The last picture of the scene, kept in a framebuffer of the view's
// context. A large placement is a million vertices or more, and Mesa's
// software renderer spends most of a second setting up and rasterizing its
// lines, however they are sent (immediate mode, display lists and vertex
// buffers measure the same): a repaint that shows the same scene again (an
// exposed window, a closed menu, a grab for Copy) copies the kept picture
// instead, pixel for pixel.
//
// The scene is drawn anew, with the same calls in the same order as without
// the picture, when the key differs from the one it was drawn for (the
// values of the document and the view it depends on), when the size
// changes, or after Invalidate(), which the view calls whenever the
// document reports a change. Everything here needs the view's context to be
// current.
class ScenePicture {
public:
    using Key = std::array<double, 30>;

    ScenePicture();
    ~ScenePicture();
    ScenePicture(ScenePicture const&) = delete;
    ScenePicture& operator=(ScenePicture const&) = delete;

    // Puts the scene into `target`, the view's framebuffer, `size` pixels
    // large: from the kept picture, or through `draw` first. Where no
    // framebuffer can be made (the context has no memory left for it),
    // `draw` draws into `target` directly, as without a picture.
    void Paint(Key const& key, QSize size, unsigned target, std::function<void()> const& draw);

    // The document changed: the next paint draws the scene anew.
    void Invalidate() { m_current = false; }
    // Lets the framebuffer go. Qt frees it in its own context, or not at
    // all where that context is gone already.
    void Release();

private:
    std::unique_ptr<QOpenGLFramebufferObject> m_picture;
    Key m_key{};
    bool m_current = false;
};
