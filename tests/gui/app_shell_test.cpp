// The application shell: toolbar and status bar from the resources, prompts
// and tooltips from the string table, About, Exit, and the desktop file
// type registered for the user at start.

#include <QFile>
#include <QStatusTipEvent>
#include <QToolButton>

#include "app_fixture.h"

namespace corvane::testing {
namespace {

class Shell : public AppTest {};

TEST_F(Shell, ToolbarFollowsItsResource) {
    ASSERT_TRUE(Start());
    std::vector<UINT> buttons;
    for (QAction* action : Frame()->GetToolBar().actions())
        buttons.push_back(action->isSeparator() ? ID_SEPARATOR : action->property("commandId").toUInt());
    std::vector<UINT> const expected{
        ID_FILE_OPEN,          ID_SEPARATOR,           ID_EDIT_COPY,           ID_SEPARATOR,   ID_VIEW_STREAMLINES,
        ID_VIEW_TRIANGULATION, ID_VIEW_PRIORITY_QUEUE, ID_VIEW_BIGGEST_CAVITY, ID_VIEW_ARROWS, ID_SEPARATOR,
        ID_APP_ABOUT};
    EXPECT_EQ(buttons, expected);
    EXPECT_EQ(Frame()->GetToolBar().iconSize(), QSize(16, 15));
    EXPECT_EQ(Frame()->GetStatusBar().GetCount(), 4);
}

struct PromptCase {
    UINT id;
    char const* prompt;
    char const* tooltip;
};

// A hovered item shows its prompt in pane 0; leaving it shows the pane's
// own text again. Items without a string show no prompt.
TEST_F(Shell, HoverShowsThePromptAndButtonsTheirTooltip) {
    StartWith(field);
    PromptCase const cases[] = {
        {ID_N_STREAMLINES, "Place the next 10 streamlines", "Place the nexte 10 lines"},
        {ID_VIEW_BIGGEST_CAVITY, "View the biggest empty cavity", "View biggest vavity"},
        {ID_EDIT_COPY, "Copy client to the Clipboard as raster image", "Copy"},
        {ID_OPTIONS, "", ""},
    };
    for (PromptCase const& c : cases) {
        SCOPED_TRACE(c.id);
        QAction* action = Action(c.id);
        EXPECT_EQ(action->statusTip().toStdString(), c.prompt);
        if (*c.tooltip) {
            EXPECT_EQ(action->toolTip().toStdString(), c.tooltip);
        }
        QStatusTipEvent hover(action->statusTip());
        QCoreApplication::sendEvent(Frame(), &hover);
        EXPECT_EQ(Status(), *c.prompt ? c.prompt : "Vector field loaded.. 8 x 8  grid ");
        QStatusTipEvent leave{QString()};
        QCoreApplication::sendEvent(Frame(), &leave);
        EXPECT_EQ(Status(), "Vector field loaded.. 8 x 8  grid ");
    }
}

// The mouse moving over the menus: a greyed item shows its prompt as an
// enabled one does, whether it comes after an enabled or a greyed item; a
// separator and a closed menu show the pane's own text.
TEST_F(Shell, GreyedMenuItemsShowTheirPromptToo) {
    ASSERT_TRUE(Start());
    Activate();
    struct Step {
        QAction* item;
        std::string status;
    };
    auto hover = [&](QMenu* menu, std::initializer_list<Step> path) {
        for (Step const& step : path) {
            ASSERT_TRUE(MoveMouse(menu, menu->actionGeometry(step.item).center()));
            EXPECT_EQ(Status(), step.status) << step.item->text().toStdString();
        }
        TypeKey(Qt::Key_Escape);
        TypeKey(Qt::Key_Escape);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    };

    // The placeholder of the recent files, before there are any.
    QMenu* menu = ClickMenu(QStringLiteral("&File"));
    ASSERT_NE(menu, nullptr);
    QAction* recent = menu->actions().at(2);
    ASSERT_FALSE(recent->isEnabled());
    hover(menu, {{recent, "Open this document"}});
    EXPECT_EQ(Status(), "Ready");

    ASSERT_TRUE(Open(field));
    std::string const idle = "Vector field loaded.. 8 x 8  grid ";
    menu = ClickMenu(QStringLiteral("&Streamlines"));
    ASSERT_NE(menu, nullptr);
    ASSERT_FALSE(Action(ID_ONE_STREAMLINE)->isEnabled());
    ASSERT_FALSE(Action(ID_N_STREAMLINES)->isEnabled());
    ASSERT_FALSE(Action(ID_RESUME)->isEnabled());
    QAction* separator = menu->actions().at(1);
    ASSERT_TRUE(separator->isSeparator());
    hover(menu, {
                    {Action(ID_PLACEMENT), "Generate the whole placement"},
                    {Action(ID_ONE_STREAMLINE), "Place the next streamline"},
                    {Action(ID_RESUME), "Saturate the domain"},
                    {separator, idle},
                    {Action(ID_N_STREAMLINES), "Place the next 10 streamlines"},
                    {Action(ID_FIRST_STREAMLINE), "Place the first streamline"},
                    {Action(ID_RESUME), "Saturate the domain"},
                });
    EXPECT_EQ(Status(), idle);
}

TEST_F(Shell, AboutShowsDialog100) {
    ASSERT_TRUE(Start());
    UINT shown = 0;
    QString caption;
    CDialog::SetModalHook([&](CDialog& dialog) {
        shown = dialog.GetTemplateId();
        caption = dialog.windowTitle();
        dialog.ClickButton(IDOK);
    });
    Run(ID_APP_ABOUT);
    EXPECT_EQ(shown, IDD_ABOUTBOX);
    EXPECT_EQ(caption, QStringLiteral("About corvane"));
}

TEST_F(Shell, ExitClosesTheMainWindow) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Frame()->isVisible());
    PressKey(Qt::Key_X, Qt::ControlModifier);
    EXPECT_FALSE(Frame()->isVisible());
}

// At start the user's desktop learns the .vec type: the MIME package and
// icons as shipped, and a desktop entry that starts this very program.
TEST_F(Shell, StartRegistersTheFileTypeForTheUser) {
    ASSERT_TRUE(Start());
    QString const data = qEnvironmentVariable("XDG_DATA_HOME");
    auto read = [](QString const& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    QByteArray const mime = read(data + QStringLiteral("/mime/packages/x-corvane-vec.xml"));
    EXPECT_TRUE(mime.contains("<mime-type type=\"application/x-corvane-vec\">"));
    EXPECT_TRUE(mime.contains("<glob pattern=\"*.vec\"/>"));
    QByteArray const entry = read(data + QStringLiteral("/applications/corvane.desktop"));
    EXPECT_TRUE(entry.contains("MimeType=application/x-corvane-vec;"));
    EXPECT_TRUE(entry.contains("Exec=" + QCoreApplication::applicationFilePath().toUtf8() + " %f"))
        << entry.toStdString();
    EXPECT_FALSE(read(data + QStringLiteral("/icons/hicolor/scalable/apps/corvane.svg")).isEmpty());
}

}  // namespace
}  // namespace corvane::testing
