// The commands beyond the classic program: where their menu items and
// buttons sit (after the classic ones), that their keys clash with none,
// the check items' states, and the folder the file dialogs start in.

#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

#include <filesystem>
#include <set>

#include "app/corvane_resources.h"
#include "app_fixture.h"

namespace corvane::testing {
namespace {

class ExtendedMenus : public AppTest {
protected:
    QMenu* Menu(QString const& title) const {
        for (QMenu* menu : Frame()->menuBar()->findChildren<QMenu*>())
            if (menu->title() == title) return menu;
        return nullptr;
    }
    // The last `count` entries of a menu: command ids, ID_SEPARATOR for a line.
    static std::vector<UINT> Tail(QMenu* menu, std::size_t count) {
        std::vector<UINT> ids;
        for (QAction* action : menu->actions())
            ids.push_back(action->isSeparator() ? ID_SEPARATOR : action->property("commandId").toUInt());
        return {ids.end() - static_cast<std::ptrdiff_t>(std::min(count, ids.size())), ids.end()};
    }
};

TEST_F(ExtendedMenus, NewItemsComeAfterTheClassicOnes) {
    ASSERT_TRUE(Start());
    struct MenuCase {
        char const* title;
        std::vector<UINT> tail;
    };
    MenuCase const cases[] = {
        {"&View",
         {ID_VIEW_OPTIONS, ID_SEPARATOR, ID_VIEW_COLOUR_BY_MAGNITUDE, ID_VIEW_STREAMLINE_ARROWS, ID_VIEW_COLOUR_BAR,
          ID_SEPARATOR, ID_VIEW_ZOOM_IN, ID_VIEW_ZOOM_OUT, ID_VIEW_FIT, ID_SEPARATOR, ID_VIEW_NEXT_FRAME,
          ID_VIEW_PREVIOUS_FRAME}},
        {"&Streamlines", {ID_OPTIONS, ID_SEPARATOR, ID_EVEN_PLACEMENT}},
        {"Save placement",
         {ID_SAVE_AS_STL, ID_SAVE_AS_EPS_WITH_TAPERING, ID_SAVE_AS_EPS_WITHOUT_TAPERING, ID_SAVE_AS_SVG, ID_SAVE_AS_PDF,
          ID_SAVE_AS_PNG, ID_SAVE_AS_VTK, ID_SEPARATOR, ID_SAVE_VISIBLE_REGION, ID_SAVE_AXES}},
    };
    for (MenuCase const& c : cases) {
        SCOPED_TRACE(c.title);
        QMenu* menu = Menu(QString::fromUtf8(c.title));
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(Tail(menu, c.tail.size()), c.tail);
    }
    EXPECT_EQ(Action(ID_VIEW_ZOOM_IN)->text(), QStringLiteral("Zoom in\tCtrl++"));
    EXPECT_EQ(Action(ID_SAVE_AS_PDF)->text(), QStringLiteral("Save as pdf"));

    // The figure layers have a bar of their own, right after the first one.
    std::vector<UINT> buttons;
    for (QAction* action : Frame()->GetFigureToolBar().actions())
        buttons.push_back(action->property("commandId").toUInt());
    EXPECT_EQ(buttons, (std::vector<UINT>{ID_VIEW_COLOUR_BY_MAGNITUDE, ID_VIEW_STREAMLINE_ARROWS}));
    EXPECT_EQ(Frame()->toolBarArea(&Frame()->GetFigureToolBar()), Qt::TopToolBarArea);
}

TEST_F(ExtendedMenus, NoTwoCommandsShareAKey) {
    std::set<int> keys;
    for (AcceleratorResource const& entry : CorvaneResources().accelerators(IDR_MAINFRAME))
        EXPECT_TRUE(keys.insert(entry.keys.toCombined()).second) << QKeySequence(entry.keys).toString().toStdString();
}

// The check items start cleared (the colour bar, shown only while
// colouring, set), follow their commands in the menu and on their buttons,
// and the saves wait for a placement like the classic ones.
TEST_F(ExtendedMenus, CheckItemsAndSavesFollowTheirState) {
    StartWith(field);
    for (UINT id : {ID_VIEW_COLOUR_BY_MAGNITUDE, ID_VIEW_STREAMLINE_ARROWS, ID_EVEN_PLACEMENT, ID_SAVE_VISIBLE_REGION,
                    ID_SAVE_AXES}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(Action(id)->isChecked());
        Run(id);
        EXPECT_TRUE(Action(id)->isChecked());
    }
    EXPECT_TRUE(Action(ID_VIEW_COLOUR_BAR)->isChecked());
    Run(ID_VIEW_COLOUR_BAR);
    EXPECT_FALSE(Action(ID_VIEW_COLOUR_BAR)->isChecked());
    auto* button =
        qobject_cast<QToolButton*>(Frame()->GetFigureToolBar().widgetForAction(Action(ID_VIEW_STREAMLINE_ARROWS)));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isChecked());
    for (UINT id : {ID_SAVE_AS_SVG, ID_SAVE_AS_PDF, ID_SAVE_AS_PNG, ID_SAVE_AS_VTK}) EXPECT_FALSE(Enabled(id)) << id;
    Run(ID_FIRST_STREAMLINE);
    for (UINT id : {ID_SAVE_AS_SVG, ID_SAVE_AS_PDF, ID_SAVE_AS_PNG, ID_SAVE_AS_VTK}) EXPECT_TRUE(Enabled(id)) << id;
}

// Open and save dialogs start beside the open field; without one, in the
// folder chosen last, also after a restart.
TEST_F(ExtendedMenus, FileDialogsStartBesideTheOpenField) {
    std::filesystem::create_directories(dir.path() / "data");
    std::string const inData = (dir.path() / "data" / "f.vec").string();
    write_vec(inData, 8, 8, uniform_x);
    QString shown;
    CFileDialog::SetModalHook([&](QFileDialog& dialog) {
        shown = dialog.directory().absolutePath();
        dialog.reject();
    });
    auto folderOfDialog = [&](UINT command) {
        shown.clear();
        Run(command);
        return shown.toStdString();
    };
    StartWith(inData);
    Run(ID_PLACEMENT);
    EXPECT_EQ(folderOfDialog(ID_FILE_OPEN), (dir.path() / "data").string());
    EXPECT_EQ(folderOfDialog(ID_SAVE_AS_VTK), (dir.path() / "data").string());

    app.reset();
    ASSERT_TRUE(Start());
    CFileDialog::SetModalHook([&](QFileDialog& dialog) {
        dialog.selectFile(QString::fromStdString(field));
        static_cast<QDialog&>(dialog).accept();
    });
    Run(ID_FILE_OPEN);
    ASSERT_TRUE(Doc()->m_fieldLoaded);
    app.reset();
    ASSERT_TRUE(Start());
    CFileDialog::SetModalHook([&](QFileDialog& dialog) {
        shown = dialog.directory().absolutePath();
        dialog.reject();
    });
    EXPECT_EQ(folderOfDialog(ID_FILE_OPEN), dir.path().string());
}

}  // namespace
}  // namespace corvane::testing
