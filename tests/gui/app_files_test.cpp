// Files in and out of the application: opening fields (menu, command line,
// drop), what a bad file leaves alone, saving placements, the caption and
// the recent-file list.

#include <QFile>
#include <QMenu>
#include <QMenuBar>

#include <filesystem>

#include "app_fixture.h"
#include "field/regular_grid_field.h"

namespace corvane::testing {
namespace {

class Files : public AppTest {
protected:
    // Answers the next save dialog with `path` (accepting it), or cancels it
    // when `path` is empty; returns what the dialog offered.
    struct Offered {
        QStringList filters;
        bool confirmsOverwrite = false;
        bool save = false;
    };
    std::shared_ptr<Offered> AnswerSaveDialog(std::string const& path) {
        auto offered = std::make_shared<Offered>();
        CFileDialog::SetModalHook([offered, path](QFileDialog& dialog) {
            offered->filters = dialog.nameFilters();
            offered->confirmsOverwrite = !dialog.testOption(QFileDialog::DontConfirmOverwrite);
            offered->save = dialog.acceptMode() == QFileDialog::AcceptSave;
            if (path.empty()) return dialog.reject();
            dialog.selectFile(QString::fromStdString(path));
            static_cast<QDialog&>(dialog).accept();
        });
        return offered;
    }
};

TEST_F(Files, CaptionNamesTheDocument) {
    ASSERT_TRUE(Start());
    EXPECT_EQ(Caption(), "Untitled - QUORIX - Streamline placement");
    ASSERT_TRUE(Open(field));
    EXPECT_EQ(Caption(), "field.vec - QUORIX - Streamline placement");
}

// 4 × 2 samples: the longer side is 512, the other 512 × 2 / 4 = 256 (the
// sides have the ratio of the counts); 16 × 16 arrows of 0.45 / 16 = 0.028125 with tails at (k + 0.5) / 16.
TEST_F(Files, OpeningAFieldReportsItsGridAndBuildsTheArrows) {
    std::string const path = dir.file("wide.vec");
    write_vec(path, 4, 2, uniform_x);
    StartWith(path);
    EXPECT_EQ(Status(), "Vector field loaded.. 4 x 2  grid ");
    EXPECT_EQ(Doc()->m_domainWidth, 512.0);
    EXPECT_EQ(Doc()->m_domainHeight, 256.0);
    ASSERT_EQ(Doc()->m_arrows.size(), 256u);
    EXPECT_EQ(Doc()->m_arrowSize, 0.028125);
    Arrow const& first = Doc()->m_arrows.front();
    EXPECT_EQ(first.tail.x, 0.5 / 16);
    EXPECT_EQ(first.tail.y, 0.5 / 16);
    EXPECT_DOUBLE_EQ(first.head.x, 0.5 / 16 + 0.028125);  // the field points along +x
    EXPECT_DOUBLE_EQ(first.head.y, 0.5 / 16);
    EXPECT_TRUE(messages.empty());
}

struct BadFileCase {
    char const* name;
    char const* content;  // nullptr: the file does not exist
};

// A file that cannot be opened, or that the reader refuses, is reported and
// leaves the field, the placement on screen, the flags, the caption and the
// recent files as they were.
TEST_F(Files, ABadFileKeepsThePreviousFieldAndPlacement) {
    StartWith(field);
    Run(ID_PLACEMENT);
    BadFileCase const cases[] = {
        {"truncated", "4 4\n1 0\n1 0\n"},
        {"not numbers", "four by four\n"},
        {"missing", nullptr},
    };
    for (BadFileCase const& c : cases) {
        SCOPED_TRACE(c.name);
        std::string const path = dir.file(std::string(c.name) + ".vec");
        if (c.content) write_file(path, c.content);
        messages.clear();
        StreamlinePlacement const* placement = Doc()->m_placement.get();
        RegularGridField const* oldField = Doc()->m_field.get();
        std::size_t const streamlines = Streamlines();
        std::string const status = Status();

        EXPECT_FALSE(Open(path));

        ASSERT_EQ(messages.size(), 1u);
        if (c.content) {
            EXPECT_EQ(messages[0], read_vec_file(path).error);
        } else {
            EXPECT_NE(messages[0].find(path), std::string::npos) << messages[0];
        }
        EXPECT_EQ(Doc()->m_placement.get(), placement);
        EXPECT_EQ(Doc()->m_field.get(), oldField);
        EXPECT_EQ(Streamlines(), streamlines);
        EXPECT_TRUE(Doc()->m_fieldLoaded && Doc()->m_placementStarted && Doc()->m_placementFinished);
        EXPECT_EQ(Status(), status);
        EXPECT_EQ(Caption(), "field.vec - QUORIX - Streamline placement");
        EXPECT_EQ(app->GetRecentFileList()->Paths(), QStringList{QString::fromStdString(field)});
    }
}

TEST_F(Files, OpeningAnotherFieldClearsThePlacement) {
    StartWith(field);
    Run(ID_PLACEMENT);
    std::string const other = dir.file("other.vec");
    write_vec(other, 5, 5, uniform_x);
    ASSERT_TRUE(Open(other));
    EXPECT_EQ(Doc()->m_placement, nullptr);
    EXPECT_EQ(Streamlines(), 0u);
    EXPECT_FALSE(Doc()->m_placementStarted || Doc()->m_placementFinished);
    EXPECT_EQ(Status(), "Vector field loaded.. 5 x 5  grid ");
    EXPECT_EQ(Caption(), "other.vec - QUORIX - Streamline placement");
}

// The file already open is only brought to the front: its placement stays.
TEST_F(Files, OpeningTheOpenFileAgainKeepsThePlacement) {
    StartWith(field);
    Run(ID_PLACEMENT);
    StreamlinePlacement const* placement = Doc()->m_placement.get();
    EXPECT_TRUE(Open(field));
    EXPECT_EQ(Doc()->m_placement.get(), placement);
    EXPECT_TRUE(Doc()->m_placementFinished);
}

TEST_F(Files, CommandLineOpensTheFileOrEndsTheProgram) {
    StartWith(field);
    EXPECT_EQ(Caption(), "field.vec - QUORIX - Streamline placement");
    EXPECT_TRUE(Doc()->m_fieldLoaded);
    app.reset();

    EXPECT_FALSE(Start({QString::fromStdString(dir.file("absent.vec"))}));
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
}

TEST_F(Files, ADroppedFileIsOpened) {
    ASSERT_TRUE(Start());
    DropFile(field);
    EXPECT_TRUE(Doc()->m_fieldLoaded);
    EXPECT_EQ(Caption(), "field.vec - QUORIX - Streamline placement");
}

struct SaveCase {
    char const* name;
    UINT command;
    char const* pattern;
    char const* firstLine;
};

// The save dialogs offer one filter each, ask before replacing a file, and
// use the name as typed. 8 × 8 samples make a 512 × 512 domain.
TEST_F(Files, SaveCommandsWriteTheChosenFile) {
    StartWith(field);
    Run(ID_PLACEMENT);
    SaveCase const cases[] = {
        {"ascii", ID_SAVE_AS_STL, "*.stl", "512 512"},
        {"eps", ID_SAVE_AS_EPS_WITHOUT_TAPERING, "*.eps", "%!PS-Adobe-2.0 EPSF-2.0"},
        {"eps tapered", ID_SAVE_AS_EPS_WITH_TAPERING, "*.eps", "%!PS-Adobe-2.0 EPSF-2.0"},
    };
    for (SaveCase const& c : cases) {
        SCOPED_TRACE(c.name);
        std::string const path = dir.file(std::string("out ") + c.name);  // no extension added
        auto const offered = AnswerSaveDialog(path);
        Run(c.command);
        EXPECT_TRUE(offered->save);
        EXPECT_EQ(offered->filters, QStringList{QString::fromLatin1(c.pattern)});
        EXPECT_TRUE(offered->confirmsOverwrite);
        std::string const text = read_file(path);
        EXPECT_EQ(text.substr(0, text.find('\n')), c.firstLine);
    }
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(Doc()->m_placementFinished);
}

TEST_F(Files, SavingOverAFileAsksFirst) {
    StartWith(field);
    Run(ID_PLACEMENT);
    std::string const path = dir.file("placement.stl");
    write_file(path, "old\n");
    for (auto const& [answer, replaced] : {std::pair{QMessageBox::No, false}, std::pair{QMessageBox::Yes, true}}) {
        CFileDialog::SetModalHook([&](QFileDialog& dialog) {
            dialog.selectFile(QString::fromStdString(path));
            AnswerNextMessageBox(answer);
            static_cast<QDialog&>(dialog).accept();
        });
        Run(ID_SAVE_AS_STL);
        EXPECT_EQ(read_file(path) != "old\n", replaced);
    }
}

// A save that fails says why, and the placement stays: a folder that does
// not exist, and a device that takes no data (/dev/full, written in place
// after the overwrite question).
TEST_F(Files, AFailedSaveIsReported) {
    StartWith(field);
    Run(ID_PLACEMENT);
    std::string const missingFolder = dir.file("no such folder/placement.stl");
    for (std::string const& target : {missingFolder, std::string("/dev/full")}) {
        SCOPED_TRACE(target);
        messages.clear();
        CFileDialog::SetModalHook([&](QFileDialog& dialog) {
            dialog.selectFile(QString::fromStdString(target));
            AnswerNextMessageBox(QMessageBox::Yes);
            static_cast<QDialog&>(dialog).accept();
        });
        Run(ID_SAVE_AS_STL);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].rfind("The placement was not saved: ", 0), 0u) << messages[0];
        EXPECT_NE(messages[0].find(target), std::string::npos) << messages[0];
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "no such folder"));
    EXPECT_TRUE(Doc()->m_placementFinished && Doc()->m_placement);
}

TEST_F(Files, CancelledSaveWritesNothing) {
    StartWith(field);
    Run(ID_PLACEMENT);
    AnswerSaveDialog("");
    Run(ID_SAVE_AS_STL);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);  // the field only
}

// At most 16 paths, newest first; opening a listed file again moves it to
// the front; the list is kept in the settings for the next start.
TEST_F(Files, RecentFilesKeepTheSixteenNewestFirst) {
    ASSERT_TRUE(Start());
    QStringList opened;
    for (int i = 0; i < 18; ++i) {
        std::string const path = dir.file("f" + std::to_string(i) + ".vec");
        write_vec(path, 2, 2, uniform_x);
        ASSERT_TRUE(Open(path));
        opened.prepend(QString::fromStdString(path));
    }
    QStringList expected = opened.mid(0, 16);
    EXPECT_EQ(app->GetRecentFileList()->Paths(), expected);

    ASSERT_TRUE(Open(expected[5].toStdString()));
    expected.move(5, 0);
    EXPECT_EQ(app->GetRecentFileList()->Paths(), expected);

    app.reset();
    QSettings settings(QStringLiteral("Local AppWizard-Generated Applications"), QStringLiteral("corvane"));
    EXPECT_EQ(settings.value(QStringLiteral("Recent File List/File1")).toString(), expected[0]);
    EXPECT_EQ(settings.value(QStringLiteral("Recent File List/File16")).toString(), expected[15]);
    EXPECT_FALSE(settings.contains(QStringLiteral("Recent File List/File17")));

    ASSERT_TRUE(Start());
    EXPECT_EQ(app->GetRecentFileList()->Paths(), expected);
    // The File menu lists them in place of the grayed placeholder.
    QMenu* file = Frame()->menuBar()->findChildren<QMenu*>().value(0);
    for (QMenu* menu : Frame()->menuBar()->findChildren<QMenu*>()) {
        if (menu->title() == QStringLiteral("&File")) file = menu;
    }
    emit file->aboutToShow();
    QAction* first = Action(ID_FILE_MRU_FILE1);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->text().startsWith(QStringLiteral("&1 ")));
    EXPECT_TRUE(first->isEnabled());
    first->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(Doc()->GetPathName(), expected[0]);
}

}  // namespace
}  // namespace corvane::testing
