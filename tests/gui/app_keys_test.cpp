// The accelerator table as keys reach the window: the keys it binds run
// their commands (before any menu mnemonic), and keys that only appear in a
// menu label do nothing.

#include "app_fixture.h"

namespace corvane::testing {
namespace {

// Each KeyCase holds one key press and the state expected after it, and the parameterized test
// runs them all the same way: load a field, place a first streamline, press the key, then compare
// the dialog opened, the streamline count and the layer flag. Starting from one streamline makes
// both placing and doing nothing visible in the count. Two further tests cover what that start
// cannot show: Alt+F while no placement is started, and the keys that flip other view flags.
struct KeyCase {
    char const* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    UINT dialog;              // dialog template it opens, 0 for none
    std::size_t streamlines;  // after the key, starting from First streamline (1)
    bool showStreamlines;     // the streamlines layer after the key
};

// GoogleTest prints a parameter through this operator when a case fails. It has to be in the
// namespace of KeyCase to be found; otherwise the raw bytes of the struct would be printed.
std::ostream& operator<<(std::ostream& os, KeyCase const& c) { return os << c.name; }

// The TEST_F tests below share this fixture but carry no parameter, so they must not call
// GetParam().
class Accelerators : public AppTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(Accelerators, RunTheirCommandOrNothing) {
    KeyCase const& c = GetParam();
    StartWith(field);
    Run(ID_FIRST_STREAMLINE);
    UINT opened = 0;
    bool fileDialog = false;
    // The hooks have to be in place before the key is pressed: they note the dialog and dismiss it
    // at once, so a modal dialog cannot leave the test waiting for a user. Cancelling also keeps
    // the options as they were.
    CDialog::SetModalHook([&](CDialog& dialog) {
        opened = dialog.GetTemplateId();
        dialog.ClickButton(IDCANCEL);
    });
    CFileDialog::SetModalHook([&](QFileDialog& dialog) {
        fileDialog = true;
        dialog.close();
    });

    PressKey(c.key, c.modifiers);

    EXPECT_EQ(opened, c.dialog);
    EXPECT_FALSE(fileDialog);
    EXPECT_EQ(Streamlines(), c.streamlines);
    EXPECT_EQ(View()->m_showStreamlines, c.showStreamlines);
    EXPECT_TRUE(messages.empty());
}

// Counts start at 1: Space gives 1 + 1 = 2 and Alt+N gives 1 + 10 = 11. A key that does nothing
// leaves 1 and true, and S alone turns the flag to false.
INSTANTIATE_TEST_SUITE_P(
    Keys, Accelerators,
    ::testing::Values(KeyCase{"SpacePlacesOne", Qt::Key_Space, Qt::NoModifier, 0, 2, true},
                      KeyCase{"AltOPlacesOne", Qt::Key_O, Qt::AltModifier, 0, 2, true},
                      KeyCase{"AltNPlacesTen", Qt::Key_N, Qt::AltModifier, 0, 11, true},
                      KeyCase{"CtrlSDoesNothing", Qt::Key_S, Qt::ControlModifier, 0, 1, true},
                      KeyCase{"CtrlEDoesNothing", Qt::Key_E, Qt::ControlModifier, 0, 1, true},
                      KeyCase{"CtrlAltEDoesNothing", Qt::Key_E, Qt::ControlModifier | Qt::AltModifier, 0, 1, true},
                      KeyCase{"F6DoesNothing", Qt::Key_F6, Qt::NoModifier, 0, 1, true},
                      KeyCase{"ShiftF6DoesNothing", Qt::Key_F6, Qt::ShiftModifier, 0, 1, true},
                      KeyCase{"STogglesStreamlines", Qt::Key_S, Qt::NoModifier, 0, 1, false},
                      KeyCase{"ShiftSIsNotS", Qt::Key_S, Qt::ShiftModifier, 0, 1, true},
                      KeyCase{"CtrlPOpensPlacementOptions", Qt::Key_P, Qt::ControlModifier, IDD_OPTION_DIALOG, 1, true},
                      KeyCase{"CtrlVOpensViewOptions", Qt::Key_V, Qt::ControlModifier, IDD_VIEW_OPTION_DIALOG, 1, true},
                      KeyCase{"AltFIsDisabledWhileStarted", Qt::Key_F, Qt::AltModifier, 0, 1, true}),
    [](auto const& info) { return std::string(info.param.name); });

// Alt+F belongs to First streamline, not to the File menu's mnemonic.
TEST_F(Accelerators, AltFStartsAPlacementAndAltPRunsOne) {
    StartWith(field);
    PressKey(Qt::Key_F, Qt::AltModifier);
    EXPECT_EQ(Streamlines(), 1u);
    EXPECT_TRUE(Doc()->m_placementStarted);
    // Without clearing, the placement started by Alt+F would still be there, and Alt+P would not
    // be tested from an empty start.
    PressKey(Qt::Key_C, Qt::ControlModifier | Qt::AltModifier);  // Clear
    EXPECT_FALSE(Doc()->m_placementStarted);
    PressKey(Qt::Key_P, Qt::AltModifier);
    EXPECT_TRUE(Doc()->m_placementFinished);
}

// A menu opened with the mouse and closed with one Escape leaves the menu
// bar with the focus. The keys of the table still run their commands (none
// opens a menu), and the menu bar lets the focus go.
TEST_F(Accelerators, WorkAfterAMenuIsClosedWithEscape) {
    StartWith(field);
    Activate();
    ASSERT_NE(ClickMenu(QStringLiteral("&File")), nullptr);
    TypeKey(Qt::Key_Escape);
    ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
    ASSERT_EQ(QApplication::focusWidget(), Frame()->menuBar());

    TypeKey(Qt::Key_F, Qt::AltModifier);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(Streamlines(), 1u);
    EXPECT_EQ(QApplication::focusWidget(), View());
    EXPECT_EQ(Frame()->menuBar()->activeAction(), nullptr);
    TypeKey(Qt::Key_R, Qt::AltModifier);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(Doc()->m_placementFinished);

    // S is also the Streamlines menu's letter: the layer key wins there too.
    ASSERT_NE(ClickMenu(QStringLiteral("&View")), nullptr);
    TypeKey(Qt::Key_Escape);
    TypeKey(Qt::Key_S);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_FALSE(View()->m_showStreamlines);
}

TEST_F(Accelerators, LayerKeysToggleTheirLayers) {
    StartWith(field);
    struct Layer {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool CcorvaneView::*flag;
    };
    Layer const layers[] = {
        {Qt::Key_T, Qt::NoModifier, &CcorvaneView::m_showTriangulation},
        {Qt::Key_P, Qt::NoModifier, &CcorvaneView::m_showQueue},
        {Qt::Key_B, Qt::NoModifier, &CcorvaneView::m_showBiggestCavity},
        {Qt::Key_A, Qt::NoModifier, &CcorvaneView::m_showArrows},
        {Qt::Key_R, Qt::NoModifier, &CcorvaneView::m_tapering},
        {Qt::Key_A, Qt::ControlModifier, &CcorvaneView::m_antialiasing},
    };
    for (Layer const& layer : layers) {
        // Reading the flag just before the press makes the check independent of its default, so
        // layers that start on and layers that start off are tested alike.
        bool const before = View()->*layer.flag;
        PressKey(layer.key, layer.modifiers);
        EXPECT_NE(View()->*layer.flag, before) << layer.key;
    }
}

}  // namespace
}  // namespace corvane::testing
