// The placement commands driven through the real frame: what each does to
// the document, the status texts it leaves, and the enabled state of every
// placement command afterwards, as menus and toolbar show it.

#include <QMenu>
#include <QRegularExpression>

#include "app_fixture.h"
#include "support/same_streamlines.h"

namespace corvane::testing {
namespace {

struct Flags {
    bool loaded, started, finished;
};

// Which placement commands are enabled: Placement, First streamline, the
// three that go on with a started placement (One, N streamlines, Resume),
// and the three saves. Options and Clear are always enabled.
struct EnabledSet {
    bool placement, first, one_n_resume, saves;
};

struct CommandStep {
    char const* name;
    std::function<void()> act;
    Flags flags;
    EnabledSet enabled;
    char const* status;  // regular expression for pane 0
};

class PlacementCommands : public AppTest {
protected:
    void ExpectState(CommandStep const& step) {
        SCOPED_TRACE(step.name);
        CcorvaneDoc const* doc = Doc();
        EXPECT_EQ(doc->m_fieldLoaded, step.flags.loaded);
        EXPECT_EQ(doc->m_placementStarted, step.flags.started);
        EXPECT_EQ(doc->m_placementFinished, step.flags.finished);
        EnabledSet const& want = step.enabled;
        EXPECT_EQ(Enabled(ID_PLACEMENT), want.placement);
        EXPECT_EQ(Enabled(ID_FIRST_STREAMLINE), want.first);
        for (UINT id : {ID_ONE_STREAMLINE, ID_N_STREAMLINES, ID_RESUME})
            EXPECT_EQ(Enabled(id), want.one_n_resume) << id;
        for (UINT id : {ID_SAVE_AS_STL, ID_SAVE_AS_EPS_WITH_TAPERING, ID_SAVE_AS_EPS_WITHOUT_TAPERING})
            EXPECT_EQ(Enabled(id), want.saves) << id;
        EXPECT_TRUE(Enabled(ID_OPTIONS));
        EXPECT_TRUE(Enabled(ID_CLEAR));
        EXPECT_TRUE(
            QRegularExpression(QString::fromLatin1(step.status)).match(QString::fromStdString(Status())).hasMatch())
            << "status: '" << Status() << "'";
    }
};

TEST_F(PlacementCommands, FlagsEnabledStatesAndStatusFollowEachCommand) {
    ASSERT_TRUE(Start());
    auto run = [this](UINT id) { return [this, id] { Run(id); }; };
    // Written out for each step rather than derived from the flags, so that a
    // wrong rule in the document cannot be repeated here.
    EnabledSet const nothing{false, false, false, false};
    EnabledSet const can_start{true, true, false, false};
    EnabledSet const stepping{false, false, true, true};
    EnabledSet const can_save{false, false, false, true};
    CommandStep const steps[] = {
        {"start", [] {}, {false, false, false}, nothing, "^Ready$"},
        {"Clear without a field", run(ID_CLEAR), {false, false, false}, nothing, "^$"},
        {"open", [this] { Open(field); }, {true, false, false}, can_start, "^Vector field loaded\\.\\. 8 x 8  grid $"},
        {"Placement", run(ID_PLACEMENT), {true, true, true}, can_save, "^Placement\\.\\.\\.done \\([0-9.e+-]+ s\\)$"},
        {"Clear", run(ID_CLEAR), {true, false, false}, can_start, "^$"},
        {"First streamline", run(ID_FIRST_STREAMLINE), {true, true, false}, stepping, "^Placement\\.\\.\\.done$"},
        {"One streamline", run(ID_ONE_STREAMLINE), {true, true, false}, stepping, "^Placement\\.\\.\\.done$"},
        {"N streamlines", run(ID_N_STREAMLINES), {true, true, false}, stepping, "^Placement\\.\\.\\.done$"},
        {"Resume", run(ID_RESUME), {true, true, true}, can_save, "^Placement\\.\\.\\.done$"},
        {"Placement while finished is not run",
         run(ID_PLACEMENT),
         {true, true, true},
         can_save,
         "^Placement\\.\\.\\.done$"},
        {"Clear after Resume", run(ID_CLEAR), {true, false, false}, can_start, "^$"},
    };
    for (CommandStep const& step : steps) {
        step.act();
        ExpectState(step);
    }
}

// One placement computed whole and the same computed step by step: the
// steps reach the same streamlines, and N streamlines with only three left
// places those three and stops.
TEST_F(PlacementCommands, StepsReachTheWholePlacementAndNStopsWhenNoSeedIsLeft) {
    StartWith(field);
    Run(ID_PLACEMENT);
    std::size_t const whole = Streamlines();
    ASSERT_GE(whole, 5u) << "the uniform field should give a few dozen streamlines";
    std::vector<corvane::Streamline> const expected = Doc()->m_placement->streamlines();

    Run(ID_CLEAR);
    EXPECT_EQ(Streamlines(), 0u);
    EXPECT_EQ(Doc()->m_placement, nullptr);

    Run(ID_FIRST_STREAMLINE);
    EXPECT_EQ(Streamlines(), 1u);
    // Each One adds a streamline; the one whose seed was the last adds its
    // streamline too and finishes the placement. Leave three to place.
    for (std::size_t placed = 1; placed < whole - 3; ++placed) Run(ID_ONE_STREAMLINE);
    EXPECT_EQ(Streamlines(), whole - 3);
    EXPECT_FALSE(Doc()->m_placementFinished);

    Run(ID_N_STREAMLINES);
    EXPECT_EQ(Streamlines(), whole);
    EXPECT_TRUE(Doc()->m_placementFinished);
    EXPECT_EQ(Status(), "Placement...done");
    EXPECT_TRUE(same_streamlines(Doc()->m_placement->streamlines(), expected));

    // Disabled now, so the frame does not run it; the handler itself would
    // only show its messages.
    Run(ID_ONE_STREAMLINE);
    Doc()->OnOneStreamline();
    EXPECT_EQ(Streamlines(), whole);
}

TEST_F(PlacementCommands, ResumeSaturatesLikeTheWholePlacement) {
    StartWith(field);
    Run(ID_PLACEMENT);
    std::vector<corvane::Streamline> const expected = Doc()->m_placement->streamlines();
    Run(ID_CLEAR);
    Run(ID_FIRST_STREAMLINE);
    Run(ID_RESUME);
    EXPECT_TRUE(Doc()->m_placementFinished);
    EXPECT_TRUE(same_streamlines(Doc()->m_placement->streamlines(), expected));
}

// A changed separating distance applies to the next placement, not to one
// in progress.
TEST_F(PlacementCommands, SeparatingDistanceAppliesToTheNextPlacement) {
    StartWith(field);
    Run(ID_FIRST_STREAMLINE);
    Doc()->m_separatingDistance = 24.0;
    Run(ID_ONE_STREAMLINE);
    EXPECT_EQ(Doc()->m_placement->separating_distance(), 12.0);
    Run(ID_CLEAR);
    Run(ID_PLACEMENT);
    EXPECT_EQ(Doc()->m_placement->separating_distance(), 24.0);
}

// Update handlers run when a menu opens, even before the idle update has
// caught up with a change.
TEST_F(PlacementCommands, MenuStateIsUpdatedWhenTheMenuOpens) {
    StartWith(field);
    QAction* one = Action(ID_ONE_STREAMLINE);
    ASSERT_FALSE(one->isEnabled());
    Doc()->OnFirstStreamline();  // no event processed since
    QMenu* menu = nullptr;
    for (QObject* object : one->associatedObjects()) {
        if ((menu = qobject_cast<QMenu*>(object))) break;
    }
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    EXPECT_TRUE(one->isEnabled());
    EXPECT_FALSE(Action(ID_PLACEMENT)->isEnabled());
}

}  // namespace
}  // namespace corvane::testing
