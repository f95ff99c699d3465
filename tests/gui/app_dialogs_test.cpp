// The two option dialogs, run modally by their commands and filled in as a
// user would: conversions in and out, refused values with their messages and
// where the focus goes, and Cancel.

#include <QLineEdit>

#include "app_fixture.h"

namespace corvane::testing {
namespace {

using Fields = std::vector<std::pair<UINT, char const*>>;

// What happened to a dialog that was filled in and sent OK.
struct DialogRun {
    // Stays false when the command opens no dialog, because only the hook sets it. Tests assert it
    // before they read `shown`, whose `at` throws on the empty map.
    bool opened = false;
    // Read from the dialog's visibility just after OK was pressed. It stays false for a dialog
    // that Cancel closed afterwards.
    bool closedByOk = false;
    UINT template_id = 0;
    UINT focus = 0;                     // control with the focus when OK was refused
    std::map<UINT, std::string> shown;  // the fields as the dialog opened
};

// The option dialogs both number their edit fields 1000 to 1004, so one helper can read and fill
// either of them.
class OptionDialogs : public AppTest {
protected:
    // Runs `command`, fills its dialog with `fields`, presses OK and, if the
    // dialog refuses, Cancel.
    DialogRun Fill(UINT command, Fields const& fields) {
        DialogRun run;
        // The hook runs while `Run(command)` below is still inside the modal dialog. It holds
        // references to `run` and `fields`, so it is meant only for the dialog opened before Fill
        // returns.
        CDialog::SetModalHook([&](CDialog& dialog) {
            run.opened = true;
            run.template_id = dialog.GetTemplateId();
            // Read before anything is typed, so `shown` holds what the program put in the fields
            // and not the test's own text.
            for (UINT id = 1000; id <= 1004; ++id)
                run.shown[id] = static_cast<QLineEdit*>(dialog.GetDlgItem(id))->text().toStdString();
            // Fields that are not listed keep the text they opened with. A refusal can therefore
            // be put down to the listed values, and an empty list sends the dialog back just as it
            // was shown.
            for (auto const& [id, text] : fields)
                static_cast<QLineEdit*>(dialog.GetDlgItem(id))->setText(QString::fromUtf8(text));
            dialog.ClickButton(IDOK);
            // A refused OK leaves the dialog on screen, so visibility tells the two outcomes
            // apart.
            run.closedByOk = !dialog.isVisible();
            if (!run.closedByOk) {
                // The focus has to be noted before Cancel closes the dialog. It stays 0 if none of
                // the five fields has it.
                for (UINT id = 1000; id <= 1004; ++id) {
                    if (dialog.focusWidget() == dialog.GetDlgItem(id)) run.focus = id;
                }
                // Without this a refused dialog would stay open and the modal `Run` would not
                // return.
                dialog.ClickButton(IDCANCEL);
            }
        });
        Run(command);
        return run;
    }
};

TEST_F(OptionDialogs, PlacementOptionsShowTheDistanceInPerCentOf512) {
    StartWith(field);
    // Nothing is typed, so OK sends the shown texts through the conversion and back. The last
    // check then shows that opening and accepting the dialog does not shift the distance.
    DialogRun const run = Fill(ID_OPTIONS, {});
    // Must stop the test here, since the lookups in `shown` below throw if the dialog never
    // opened.
    ASSERT_TRUE(run.opened);
    EXPECT_EQ(run.template_id, IDD_OPTION_DIALOG);
    // 12 / 512 × 100 = 2.34375, exact in binary; the rest as held.
    EXPECT_EQ(run.shown.at(IDC_SEPARATING_DISTANCE), "2.34375");
    EXPECT_EQ(run.shown.at(IDC_SATURATION_RATIO), "1.6");
    EXPECT_EQ(run.shown.at(IDC_SAMPLING_STEP), "1");
    // Held as the double 1.0 but shown without a decimal point, the same text as the integer
    // sampling step.
    EXPECT_EQ(run.shown.at(IDC_INTEGRATION_STEP), "1");
    EXPECT_EQ(run.shown.at(IDC_VECTOR_FRAME_SIZE), "16");
    EXPECT_TRUE(run.closedByOk);
    EXPECT_EQ(Doc()->m_separatingDistance, 12.0);  // 2.34375 × 0.01 × 512 rounds back to 12
}

struct StoredCase {
    char const* name;
    char const* percent;
    double distance;  // percent × 0.01 × 512
};

// The four values beside the distance differ from the defaults 1.6, 1, 1 and 16, so the first pass
// fails if one of them is not stored. Later passes run on the same document, where those four are
// already set and only the distance changes.
TEST_F(OptionDialogs, OkStoresEveryValueBack) {
    StartWith(field);
    StoredCase const cases[] = {
        {"lowest accepted", "0.1", 0.512},  // 0.1 × 5.12
        {"highest accepted", "10", 51.2},   // 10 × 5.12
        {"one per cent", "1", 5.12},
    };
    for (StoredCase const& c : cases) {
        SCOPED_TRACE(c.name);
        DialogRun const run = Fill(ID_OPTIONS, {{IDC_SEPARATING_DISTANCE, c.percent},
                                                {IDC_SATURATION_RATIO, "2"},
                                                {IDC_SAMPLING_STEP, "3"},
                                                {IDC_INTEGRATION_STEP, "0.5"},
                                                {IDC_VECTOR_FRAME_SIZE, "4"}});
        ASSERT_TRUE(run.closedByOk);
        // 0.01 has no exact binary form, so the converted distance may differ from the literal in
        // its last bits. The values below are not scaled and are exact in binary, so they are
        // compared with plain equality.
        EXPECT_DOUBLE_EQ(Doc()->m_separatingDistance, c.distance);
        EXPECT_EQ(Doc()->m_saturationRatio, 2.0);
        EXPECT_EQ(Doc()->m_samplingStep, 3);
        EXPECT_EQ(Doc()->m_integrationStep, 0.5);
        EXPECT_EQ(Doc()->m_vectorFrameSize, 4);
        EXPECT_EQ(Doc()->m_arrows.size(), 16u);  // rebuilt at once: 4 × 4
    }
}

// One row of the table below: the command picks the dialog, and `fields` lists just the texts to
// change in it. For accepted rows `focus` is 0 and is not checked.
struct RefusedCase {
    char const* name;
    UINT command;
    Fields fields;
    char const* message;  // "" when accepted
    UINT focus;
};

// googletest prints a parameter through this operator when a case fails; otherwise it would fall
// back to a dump of the bytes. It sits in the namespace of RefusedCase so that argument-dependent
// lookup finds it.
std::ostream& operator<<(std::ostream& os, RefusedCase const& c) { return os << c.name; }

class OptionValidation : public OptionDialogs, public ::testing::WithParamInterface<RefusedCase> {};

// A refused value keeps the dialog open with the framework's message. The
// focus goes to the field that did not parse, or, after a range failure, to
// the last field read before the checks (1003 in the placement dialog, 1002
// in the view dialog), whichever field failed.
TEST_P(OptionValidation, RefusesOutOfRangeAndUnreadableValues) {
    RefusedCase const& c = GetParam();
    StartWith(field);
    // One value from the document and one from the view, because the command may open either
    // dialog. Both are compared again after the refusal.
    double const distance = Doc()->m_separatingDistance;
    double const lineWidth = View()->m_lineWidth;
    DialogRun const run = Fill(c.command, c.fields);
    ASSERT_TRUE(run.opened);
    // Accepted rows end here. Their values are not looked at, only that OK closed the dialog and
    // brought up no message.
    if (*c.message == '\0') {
        EXPECT_TRUE(run.closedByOk);
        EXPECT_TRUE(messages.empty());
        return;
    }
    EXPECT_FALSE(run.closedByOk);
    // The whole list is compared, so a second message fails the test as well as a wrong one.
    EXPECT_EQ(messages, std::vector<std::string>{c.message});
    EXPECT_EQ(run.focus, c.focus);
    // Exact equality is right here: a refused dialog must leave the held value alone, not convert
    // it and write it back.
    EXPECT_EQ(Doc()->m_separatingDistance, distance);
    EXPECT_EQ(View()->m_lineWidth, lineWidth);
}

// The names become part of the test names, so they must be unique and use only letters, digits and
// underscores. Several rows sit close to a limit: a saturation ratio of 0.99 is refused while
// BoundsAccepted takes 1, and a sampling step of 6 is refused while 5 passes.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, OptionValidation,
    ::testing::Values(
        RefusedCase{"DistanceBelowRange",
                    ID_OPTIONS,
                    {{IDC_SEPARATING_DISTANCE, "0.05"}},
                    "Please enter a number between 0.1 and 10.",
                    IDC_INTEGRATION_STEP},
        RefusedCase{"DistanceAboveRange",
                    ID_OPTIONS,
                    {{IDC_SEPARATING_DISTANCE, "10.5"}},
                    "Please enter a number between 0.1 and 10.",
                    IDC_INTEGRATION_STEP},
        RefusedCase{"DistanceNotANumber",
                    ID_OPTIONS,
                    {{IDC_SEPARATING_DISTANCE, "1,5"}},
                    "Please enter a number.",
                    IDC_SEPARATING_DISTANCE},
        RefusedCase{
            "EmptyField", ID_OPTIONS, {{IDC_SATURATION_RATIO, " "}}, "Please enter a number.", IDC_SATURATION_RATIO},
        RefusedCase{"SaturationBelowOne",
                    ID_OPTIONS,
                    {{IDC_SATURATION_RATIO, "0.99"}},
                    "Please enter a number between 1 and 10.",
                    IDC_INTEGRATION_STEP},
        RefusedCase{"SamplingStepNotAnInteger",
                    ID_OPTIONS,
                    {{IDC_SAMPLING_STEP, "2.5"}},
                    "Please enter an integer.",
                    IDC_SAMPLING_STEP},
        RefusedCase{"SamplingStepZero",
                    ID_OPTIONS,
                    {{IDC_SAMPLING_STEP, "0"}},
                    "Please enter an integer between 1 and 5.",
                    IDC_INTEGRATION_STEP},
        RefusedCase{"SamplingStepSix",
                    ID_OPTIONS,
                    {{IDC_SAMPLING_STEP, "6"}},
                    "Please enter an integer between 1 and 5.",
                    IDC_INTEGRATION_STEP},
        RefusedCase{"IntegrationStepBelowRange",
                    ID_OPTIONS,
                    {{IDC_INTEGRATION_STEP, "0.05"}},
                    "Please enter a number between 0.1 and 10.",
                    IDC_INTEGRATION_STEP},
        // The frame size is read after the checks: a failed check never
        // reaches it, so its bad text brings no second message.
        RefusedCase{"RangeFailureStopsBeforeFrameSize",
                    ID_OPTIONS,
                    {{IDC_SEPARATING_DISTANCE, "0.05"}, {IDC_VECTOR_FRAME_SIZE, "many"}},
                    "Please enter a number between 0.1 and 10.",
                    IDC_INTEGRATION_STEP},
        RefusedCase{"FrameSizeNotAnInteger",
                    ID_OPTIONS,
                    {{IDC_VECTOR_FRAME_SIZE, "many"}},
                    "Please enter an integer.",
                    IDC_VECTOR_FRAME_SIZE},
        RefusedCase{"FrameSizeNegativeAccepted", ID_OPTIONS, {{IDC_VECTOR_FRAME_SIZE, "-3"}}, "", 0},
        RefusedCase{"FrameSizeTooLarge",
                    ID_OPTIONS,
                    {{IDC_VECTOR_FRAME_SIZE, "513"}},
                    "Please enter a vector frame size of at most 512.",
                    IDC_VECTOR_FRAME_SIZE},
        RefusedCase{"BoundsAccepted",
                    ID_OPTIONS,
                    {{IDC_SEPARATING_DISTANCE, "10"},
                     {IDC_SATURATION_RATIO, "1"},
                     {IDC_SAMPLING_STEP, "5"},
                     {IDC_INTEGRATION_STEP, "0.1"}},
                    "",
                    0},
        RefusedCase{"MinLineWidthAboveRange",
                    ID_VIEW_OPTIONS,
                    {{IDC_MIN_LINE_WIDTH, "3.5"}},
                    "Please enter a number between 0.1 and 3.4.",
                    IDC_TAPERING_RATIO},
        RefusedCase{"MaxLineWidthBelowRange",
                    ID_VIEW_OPTIONS,
                    {{IDC_MAX_LINE_WIDTH, "3.4"}},
                    "Please enter a number between 3.5 and 15.",
                    IDC_TAPERING_RATIO},
        RefusedCase{"TaperingRatioAboveRange",
                    ID_VIEW_OPTIONS,
                    {{IDC_TAPERING_RATIO, "0.6"}},
                    "Please enter a number between 0.1 and 0.5.",
                    IDC_TAPERING_RATIO},
        RefusedCase{"LineWidthNotANumber",
                    ID_VIEW_OPTIONS,
                    {{IDC_LINE_WIDTH, "wide"}},
                    "Please enter a number.",
                    IDC_LINE_WIDTH},
        RefusedCase{
            "ZeroAndNegativeSizesAccepted", ID_VIEW_OPTIONS, {{IDC_LINE_WIDTH, "0"}, {IDC_POINT_SIZE, "-1"}}, "", 0}),
    [](auto const& info) { return std::string(info.param.name); });

TEST_F(OptionDialogs, ViewOptionsShowThePointSizeTimes512) {
    StartWith(field);
    // Only the point size is typed, so the other four fields go back as shown, and OK must find
    // all of them within range.
    DialogRun const run = Fill(ID_VIEW_OPTIONS, {{IDC_POINT_SIZE, "3"}});
    ASSERT_TRUE(run.opened);
    EXPECT_EQ(run.template_id, IDD_VIEW_OPTION_DIALOG);
    EXPECT_EQ(run.shown.at(IDC_LINE_WIDTH), "3");
    EXPECT_EQ(run.shown.at(IDC_POINT_SIZE), "1.5");  // 0.0029296875 × 512
    EXPECT_EQ(run.shown.at(IDC_MIN_LINE_WIDTH), "1.9");
    EXPECT_EQ(run.shown.at(IDC_MAX_LINE_WIDTH), "5");
    EXPECT_EQ(run.shown.at(IDC_TAPERING_RATIO), "0.3");
    ASSERT_TRUE(run.closedByOk);
    EXPECT_EQ(View()->m_pointSize, 3.0 / 512);  // 3 × 0.001953125, exact
}

// The first tab stop holds the focus as a dialog opens, so Enter accepts;
// the tab order is OK, Annuler, then the fields 1000 to 1004.
TEST_F(OptionDialogs, FocusStartsOnOkAndTabsThroughTheFields) {
    StartWith(field);
    for (UINT command : {ID_OPTIONS, ID_VIEW_OPTIONS}) {
        SCOPED_TRACE(command);
        // Filled while the dialog exists and afterwards only compared as addresses, so the widgets
        // need not outlive it. Declared inside the loop so that each command starts with empty
        // lists.
        std::vector<QWidget*> order, expected;
        bool focusOnOk = false;
        CDialog::SetModalHook([&](CDialog& dialog) {
            focusOnOk = dialog.focusWidget() == dialog.GetDlgItem(IDOK);
            // The casts give the list a single element type, which a braced list in a range-based
            // for needs.
            for (UINT id : {UINT(IDOK), UINT(IDCANCEL), 1000u, 1001u, 1002u, 1003u, 1004u})
                expected.push_back(dialog.GetDlgItem(id));
            QWidget* w = dialog.GetDlgItem(IDOK);
            // The focus chain is a ring, so the walk is bounded by the number of expected widgets
            // and not by reaching an end.
            for (std::size_t i = 0; i < expected.size(); ++i, w = w->nextInFocusChain()) {
                while (w->focusPolicy() == Qt::NoFocus) w = w->nextInFocusChain();
                order.push_back(w);
            }
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            // Delivered at once to the widget with the focus, so the event can live on the stack.
            // It also has to close the dialog, or `Run` would not return.
            QCoreApplication::sendEvent(dialog.focusWidget(), &enter);
        });
        Run(command);
        // Also shows that the hook ran at all: without a dialog both lists would be empty and
        // compare equal below.
        EXPECT_TRUE(focusOnOk);
        EXPECT_EQ(order, expected);
        EXPECT_TRUE(messages.empty());
    }
}

TEST_F(OptionDialogs, CancelChangesNothing) {
    StartWith(field);
    // Captures nothing, so the same hook can serve both commands run below.
    CDialog::SetModalHook([](CDialog& dialog) {
        // 2 differs from every text the two dialogs open with, so a field that was stored in spite
        // of Cancel would show up in the checks below.
        for (UINT id = 1000; id <= 1004; ++id)
            static_cast<QLineEdit*>(dialog.GetDlgItem(id))->setText(QStringLiteral("2"));
        dialog.ClickButton(IDCANCEL);
    });
    Run(ID_OPTIONS);
    Run(ID_VIEW_OPTIONS);
    CcorvaneDoc const* doc = Doc();
    EXPECT_EQ(doc->m_separatingDistance, 12.0);
    EXPECT_EQ(doc->m_saturationRatio, 1.6);
    EXPECT_EQ(doc->m_samplingStep, 1);
    EXPECT_EQ(doc->m_integrationStep, 1.0);
    EXPECT_EQ(doc->m_vectorFrameSize, 16);
    // 16 × 16 arrows for the unchanged frame size; a stored 2 would have given 2 × 2 = 4.
    EXPECT_EQ(doc->m_arrows.size(), 256u);
    CcorvaneView const* view = View();
    EXPECT_EQ(view->m_lineWidth, 3.0);
    EXPECT_EQ(view->m_pointSize, 0.0029296875);
    EXPECT_EQ(view->m_minLineWidth, 1.9);
    EXPECT_EQ(view->m_maxLineWidth, 5.0);
    EXPECT_EQ(view->m_taperingRatio, 0.3);
}

// The integrator keeps the step it was made with; the next field opened
// gets the new one.
TEST_F(OptionDialogs, IntegrationStepAppliesToTheNextFieldOpened) {
    StartWith(field);
    Fill(ID_OPTIONS, {{IDC_INTEGRATION_STEP, "2"}});
    // The document has accepted the new step by now, but the integrator of the open field still
    // runs with the default of 1.
    EXPECT_EQ(Doc()->m_integrator->step_length(), 1.0);
    std::string const other = dir.file("other.vec");
    write_vec(other, 4, 4, uniform_x);
    // Stops the test if the file does not open, since the check below would then not be about a
    // newly opened field.
    ASSERT_TRUE(Open(other));
    EXPECT_EQ(Doc()->m_integrator->step_length(), 2.0);
}

}  // namespace
}  // namespace corvane::testing
