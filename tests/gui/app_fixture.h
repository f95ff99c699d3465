#pragma once

// The real application object, started as the program starts it, for tests
// that drive it through its commands, keys and dialogs. Message boxes and
// dialogs are answered by hooks, so no test needs a person.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDropEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/CMainFrame.h"
#include "app/CcorvaneApp.h"
#include "app/CcorvaneDoc.h"
#include "app/resource.h"
#include "display/CcorvaneView.h"
#include "frame/dialog.h"
#include "frame/file_dialog.h"
#include "frame/message_box.h"
#include "frame/recent_file_list.h"
#include "support/temp_dir.h"

namespace corvane::testing {

// A .vec file of nx × ny samples of f (column by column, as the format has it).
inline void write_vec(std::string const& path, int nx, int ny, std::function<Vector2(int i, int j)> const& f) {
    std::ostringstream text;
    text << nx << ' ' << ny << '\n';
    text.precision(17);
    for (int i = 0; i < nx; ++i) {
        for (int j = 0; j < ny; ++j) {
            Vector2 const v = f(i, j);
            text << v.x << ' ' << v.y << '\n';
        }
    }
    write_file(path, text.str());
}

inline Vector2 uniform_x(int, int) { return {1.0, 0.0}; }

class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "the OpenGL view needs an X server: run the tests under xvfb-run -a";
        QSettings(QStringLiteral("Local AppWizard-Generated Applications"), QStringLiteral("corvane")).clear();
        AfxSetMessageBoxHook([this](QString const& text, UINT) {
            messages.push_back(text.toStdString());
            return IDOK;
        });
        // The placement's progress log goes to standard output; keep the
        // test report readable.
        m_savedCout = std::cout.rdbuf(m_log.rdbuf());
        field = dir.file("field.vec");
        write_vec(field, 8, 8, uniform_x);
    }

    void TearDown() override {
        app.reset();
        QCoreApplication::processEvents();
        CDialog::SetModalHook(nullptr);
        CFileDialog::SetModalHook(nullptr);
        AfxSetMessageBoxHook(nullptr);
        if (m_savedCout) std::cout.rdbuf(m_savedCout);
    }

    // Starts the application as `corvane ARGUMENTS...`; false when it ends at once.
    bool Start(QStringList arguments = {}) {
        app = std::make_unique<CcorvaneApp>(QStringList{QStringLiteral("corvane")} + arguments);
        bool const started = app->InitInstance();
        QCoreApplication::processEvents();
        return started;
    }
    void StartWith(std::string const& path) { ASSERT_TRUE(Start({QString::fromStdString(path)})); }

    CMainFrame* Frame() const { return static_cast<CMainFrame*>(AfxGetMainWnd()); }
    CcorvaneView* View() const { return static_cast<CcorvaneView*>(Frame()->GetActiveView()); }
    CcorvaneDoc* Doc() const { return View()->GetDocument(); }

    // Resizes the frame so that the view's client area is w × h; the view
    // repaints inside the resize.
    void SetClientSize(int w, int h) {
        QSize const extra = Frame()->size() - View()->size();
        Frame()->resize(extra + QSize(w, h));
        QCoreApplication::processEvents();
        ASSERT_EQ(View()->size(), QSize(w, h));
    }

    void Run(UINT id) {
        Frame()->OnCommand(id);
        QCoreApplication::processEvents();
    }
    bool Open(std::string const& path) {
        bool const opened = app->OpenDocumentFile(QString::fromStdString(path)) != nullptr;
        QCoreApplication::processEvents();
        return opened;
    }
    // Drops `path` on the main window as a drag delivers it: the window
    // accepts the drag first, then the drop.
    void DropFile(std::string const& path) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Frame(), &enter);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Frame(), &drop);
        QCoreApplication::processEvents();
    }
    // What the menu item and toolbar button of the command show now.
    QAction* Action(UINT id) const { return Frame()->FindAction(id); }
    bool Enabled(UINT id) const { return Action(id)->isEnabled(); }
    std::string Status() const { return Frame()->GetStatusBar().GetPaneText(0).toStdString(); }
    std::string Caption() const { return Frame()->windowTitle().toStdString(); }
    std::size_t Streamlines() const {
        return static_cast<std::size_t>(Doc()->m_streamlinesEnd - Doc()->m_streamlinesBegin);
    }

    // A key as the window system delivers it to the focused view: first the
    // question whether a shortcut may take it, then the press itself.
    void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = View();
        QKeyEvent override(QEvent::ShortcutOverride, key, modifiers);
        QCoreApplication::sendEvent(target, &override);
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers);
        QCoreApplication::sendEvent(target, &release);
        QCoreApplication::processEvents();
    }

    // The window made active, so that keys go where the focus is, as when
    // a user works in it.
    void Activate() {
        Frame()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()));
    }
    // Clicks the title of a menu in the menu bar; the menu that opens, if any.
    QMenu* ClickMenu(QString const& title) {
        QMenuBar* bar = Frame()->menuBar();
        for (QAction* action : bar->actions()) {
            if (action->text() == title)
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(action).center());
        }
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }
    // Moves the pointer to `pos` in `widget`, and waits until the motion
    // the X server sends for it, as for a user's mouse, has been delivered.
    bool MoveMouse(QWidget* widget, QPoint pos) {
        struct Arrival : QObject {
            QPoint where;
            bool seen = false;
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::MouseMove && static_cast<QMouseEvent*>(e)->globalPosition().toPoint() == where)
                    seen = true;
                return false;
            }
        } arrival;
        arrival.where = widget->mapToGlobal(pos);
        qApp->installEventFilter(&arrival);
        QTest::mouseMove(widget, pos);
        bool const arrived = QTest::qWaitFor([&] { return arrival.seen; });
        qApp->removeEventFilter(&arrival);
        return arrived;
    }
    // A key typed on the keyboard: it goes to the open menu, or else to
    // whatever widget has the focus, shortcuts first.
    void TypeKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(static_cast<QWidget*>(nullptr), key, modifiers);
        QCoreApplication::processEvents();
    }

    TempDir dir;
    std::string field;  // 8 × 8 samples of a uniform field along x
    std::unique_ptr<CcorvaneApp> app;
    std::vector<std::string> messages;

private:
    std::ostringstream m_log;
    std::streambuf* m_savedCout = nullptr;
};

// Answers the next modal box of Qt's own (such as the file dialog's
// overwrite question) with `button`, once it is up.
inline void AnswerNextMessageBox(QMessageBox::StandardButton button) {
    auto* poll = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, tries, button] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            box->button(button)->click();
            poll->deleteLater();
        } else if (++*tries > 500) {
            poll->deleteLater();
        }
    });
    poll->start(10);
}

}  // namespace corvane::testing
