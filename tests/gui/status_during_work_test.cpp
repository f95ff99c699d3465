// What the status pane shows on the screen while a command works: the
// text must reach the X server before the work starts, not after it. The
// screen is read back from the server, over a connection of the test's own,
// at the moment the placement writes the first line of its log, which it
// does as it begins.

#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QWindow>

#include <chrono>
#include <streambuf>
#include <thread>

#include "app_fixture.h"

// After Qt's headers and the fixture: Xlib defines Status, Bool and None as macros.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace corvane::testing {
namespace {

// A stream buffer that calls `on_first_write` once, when the first
// character arrives, and keeps nothing.
class FirstWriteProbe : public std::streambuf {
public:
    explicit FirstWriteProbe(std::function<void()> on_first_write) : m_onFirstWrite(std::move(on_first_write)) {}

protected:
    int_type overflow(int_type c) override {
        if (m_onFirstWrite) std::exchange(m_onFirstWrite, nullptr)();
        return traits_type::not_eof(c);
    }

private:
    std::function<void()> m_onFirstWrite;
};

// The pixels of `area` of `window` as the X server has them.
QImage screen_area(Display* display, Window window, QRect const& area) {
    XImage* const image = XGetImage(display, window, area.x(), area.y(), static_cast<unsigned>(area.width()),
                                    static_cast<unsigned>(area.height()), AllPlanes, ZPixmap);
    if (!image) return {};
    QImage pixels;
    if (image->bits_per_pixel == 32)
        pixels = QImage(reinterpret_cast<uchar const*>(image->data), image->width, image->height, image->bytes_per_line,
                        QImage::Format_RGB32)
                     .copy();
    XDestroyImage(image);
    return pixels;
}

struct WorkCase {
    char const* name;
    UINT command;
    // Started from a toolbar button under the mouse, its prompt showing in
    // the pane, rather than from a key.
    bool prompt_showing;
};

void PrintTo(WorkCase const& c, std::ostream* out) { *out << c.name; }

class StatusDuringWork : public AppTest, public ::testing::WithParamInterface<WorkCase> {};

TEST_P(StatusDuringWork, PlacementShowsOnTheScreenBeforeTheWork) {
    StartWith(field);
    // Until the server has exposed the window, nothing of it is on the screen.
    QElapsedTimer waited;
    waited.start();
    while (!Frame()->windowHandle()->isExposed() && waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ASSERT_TRUE(Frame()->windowHandle()->isExposed());
    QCoreApplication::processEvents();
    WorkCase const& c = GetParam();
    QLabel* pane = Frame()->statusBar()->findChild<QLabel*>();
    ASSERT_NE(pane, nullptr);

    // A connection of its own, as another program has: it sees only what
    // the program has actually sent to the server, not what waits in the
    // program's buffer.
    Display* const observer = XOpenDisplay(nullptr);
    ASSERT_NE(observer, nullptr);
    QImage onScreen, expected;
    QString shown;
    FirstWriteProbe probe([&] {
        shown = pane->text();
        expected = pane->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The program is held here, inside its work, and can send nothing
        // more: whatever the server shows within the next seconds was sent
        // before the work began. The server may serve the observer's request
        // before one already sent by the program, so it is asked again.
        QPoint const at = pane->mapTo(Frame(), QPoint(0, 0));
        for (int attempt = 0; attempt < 100 && onScreen != expected; ++attempt) {
            if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            onScreen = screen_area(observer, static_cast<Window>(Frame()->winId()), QRect(at, pane->size()));
        }
    });
    if (c.prompt_showing) {
        QStatusTipEvent hover(Action(c.command)->statusTip());
        QCoreApplication::sendEvent(Frame(), &hover);
        ASSERT_EQ(pane->text(), Action(c.command)->statusTip());
    }
    // The window has just been composed, as it is all through a step
    // command: a repaint within a frame of that is the one Qt holds back.
    pane->update();
    QCoreApplication::sendPostedEvents(Frame(), QEvent::UpdateRequest);
    std::streambuf* const saved = std::cout.rdbuf(&probe);
    Run(c.command);
    std::cout.rdbuf(saved);
    XCloseDisplay(observer);

    onScreen.save("/tmp/i12_on.png");
    expected.save("/tmp/i12_exp.png");
    ASSERT_FALSE(expected.isNull()) << "the command wrote no log: it did no work";
    EXPECT_EQ(shown.toStdString(), "Placement...");
    EXPECT_TRUE(onScreen == expected) << "the screen does not show the pane's text yet";
}

// Placement and First Streamline each begin a placement, which logs as it
// starts.
INSTANTIATE_TEST_SUITE_P(Commands, StatusDuringWork,
                         ::testing::Values(WorkCase{"Placement", ID_PLACEMENT, false},
                                           WorkCase{"PlacementUnderItsPrompt", ID_PLACEMENT, true},
                                           WorkCase{"FirstStreamlineUnderItsPrompt", ID_FIRST_STREAMLINE, true}),
                         [](auto const& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvane::testing
