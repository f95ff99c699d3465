// Streamlines ▸ Even placement: a check item that takes effect at the next
// Placement or First streamline, and whose mode the status text names.

#include <QLineEdit>

#include "app_fixture.h"
#include "support/examples.h"
#include "support/same_streamlines.h"

namespace corvane::testing {
namespace {

class EvenPlacement : public AppTest {
protected:
    std::vector<Streamline> Placed() const { return Doc()->m_placement->streamlines(); }
};

// On the vortex the classic placement stops early; the even one goes on.
TEST_F(EvenPlacement, TakesEffectAtTheNextPlacement) {
    StartWith(example_path("vortex.vec"));
    Run(ID_PLACEMENT);
    std::vector<Streamline> const classic = Placed();
    EXPECT_EQ(Status().rfind("Placement...done (", 0), 0u);
    EXPECT_EQ(Status().find("even"), std::string::npos);

    Run(ID_EVEN_PLACEMENT);
    EXPECT_TRUE(Action(ID_EVEN_PLACEMENT)->isChecked());
    EXPECT_TRUE(same_streamlines(Placed(), classic));  // the placement on screen stays as it is

    Run(ID_CLEAR);
    Run(ID_PLACEMENT);
    EXPECT_EQ(Doc()->m_placement->mode(), PlacementMode::even);
    EXPECT_FALSE(same_streamlines(Placed(), classic));
    EXPECT_NE(Status().find(" s, even placement)"), std::string::npos) << Status();

    Run(ID_CLEAR);
    Run(ID_FIRST_STREAMLINE);
    EXPECT_EQ(Status(), "Placement...done (even placement)");
    Run(ID_ONE_STREAMLINE);
    EXPECT_EQ(Status(), "Placement...done (even placement)");

    Run(ID_EVEN_PLACEMENT);
    EXPECT_FALSE(Action(ID_EVEN_PLACEMENT)->isChecked());
    Run(ID_CLEAR);
    Run(ID_PLACEMENT);
    EXPECT_TRUE(same_streamlines(Placed(), classic));
    Run(ID_CLEAR);
    Run(ID_FIRST_STREAMLINE);
    EXPECT_EQ(Status(), "Placement...done");
}

// What a user does to the saturation ratio in one run of the Options
// dialog before OK.
enum class RatioEdit { none, typed_1_6, set_to_2 };

struct RatioCase {
    char const* name;
    std::vector<RatioEdit> dialogs;  // each run of the Options dialog
    bool even;
    double ratio;  // the placement's
};

// Types into the field as from the keyboard, over its whole text.
void Type(QLineEdit* edit, char const* text) {
    edit->selectAll();
    for (char const* c = text; *c; ++c) {
        int const key = *c == '.' ? Qt::Key_Period : Qt::Key_0 + (*c - '0');
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(QLatin1Char(*c)));
        QCoreApplication::sendEvent(edit, &press);
    }
}

// The even mode runs at its own ratio unless the user gives one, and a ratio
// given is kept even when it is the classic mode's default, which the
// dialog shows.
TEST_F(EvenPlacement, RunsAtItsOwnSaturationRatioUnlessTheUserGivesOne) {
    RatioCase const cases[] = {
        {"classic, nothing given", {}, false, 1.6},
        {"classic, 1.6 typed", {RatioEdit::typed_1_6}, false, 1.6},
        {"even, nothing given", {}, true, 1.0},
        {"even, the dialog closed with OK untouched", {RatioEdit::none}, true, 1.0},
        {"even, 1.6 typed", {RatioEdit::typed_1_6}, true, 1.6},
        {"even, 1.6 typed, then OK untouched", {RatioEdit::typed_1_6, RatioEdit::none}, true, 1.6},
        {"even, 2 given", {RatioEdit::set_to_2}, true, 2.0},
        {"even, 2 given, then 1.6 typed", {RatioEdit::set_to_2, RatioEdit::typed_1_6}, true, 1.6},
    };
    for (RatioCase const& c : cases) {
        SCOPED_TRACE(c.name);
        StartWith(field);
        for (RatioEdit const edit : c.dialogs) {
            bool closedByOk = false;
            CDialog::SetModalHook([&](CDialog& dialog) {
                auto* ratio = static_cast<QLineEdit*>(dialog.GetDlgItem(IDC_SATURATION_RATIO));
                if (edit == RatioEdit::typed_1_6) Type(ratio, "1.6");
                if (edit == RatioEdit::set_to_2) ratio->setText(QStringLiteral("2"));
                dialog.ClickButton(IDOK);
                closedByOk = !dialog.isVisible();
            });
            Run(ID_OPTIONS);
            ASSERT_TRUE(closedByOk);
        }
        if (c.even) Run(ID_EVEN_PLACEMENT);
        Run(ID_FIRST_STREAMLINE);
        ASSERT_TRUE(Doc()->m_placement);
        EXPECT_EQ(Doc()->m_placement->saturation_ratio(), c.ratio);
        app.reset();  // the next case starts afresh
        QCoreApplication::processEvents();
    }
}

}  // namespace
}  // namespace corvane::testing
