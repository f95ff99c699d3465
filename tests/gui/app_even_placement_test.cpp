// Streamlines ▸ Even placement: a check item that takes effect at the next
// Placement or First streamline, and whose mode the status text names.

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

}  // namespace
}  // namespace corvane::testing
