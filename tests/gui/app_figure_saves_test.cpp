// The saves beyond the classic three: each offers its own filter, asks
// before replacing a file, writes a file that the format's own reader
// accepts, and fails like the classic saves.

#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include <filesystem>

#include "app_fixture.h"

namespace corvane::testing {
namespace {

// Runs a program; its standard output, or nothing when it is missing or fails.
struct ToolRun {
    bool ran = false;
    std::string output;
};
ToolRun RunTool(QString const& program, QStringList const& arguments) {
    if (QStandardPaths::findExecutable(program).isEmpty()) return {};
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {true, "failed: " + process.readAllStandardError().toStdString()};
    return {true, process.readAllStandardOutput().toStdString()};
}

// What the format's reader makes of the file: a short description, compared
// with the case's expectation.
using Reader = std::function<std::string(std::string const& path, std::string const& scratch)>;

std::string ReadWithVtk(std::string const& path, std::string const&) {
    QString const script = QStringLiteral(
        "import sys, vtk\n"
        "r = vtk.vtkPolyDataReader(); r.SetFileName(sys.argv[1]); r.Update()\n"
        "print('lines', r.GetOutput().GetNumberOfLines())\n");
    ToolRun const run = RunTool(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, QString::fromStdString(path)});
    return run.ran ? run.output : "skip";
}

struct SaveCase {
    char const* name;
    UINT command;
    char const* pattern;
    Reader reader;
    std::function<std::string(std::size_t streamlines)> expected;
};

class FigureSaves : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        if (IsSkipped()) return;
        StartWith(field);
        Run(ID_PLACEMENT);
    }
    static std::vector<SaveCase> Cases() {
        return {
            {"vtk", ID_SAVE_AS_VTK, "*.vtk", ReadWithVtk,
             [](std::size_t n) { return "lines " + std::to_string(n) + "\n"; }},
        };
    }
    // Accepts the next save dialog with `path`, answering the overwrite
    // question with Yes; records what the dialog offered.
    void AnswerSave(std::string const& path) {
        CFileDialog::SetModalHook([this, path](QFileDialog& dialog) {
            filters = dialog.nameFilters();
            confirms = !dialog.testOption(QFileDialog::DontConfirmOverwrite);
            dialog.selectFile(QString::fromStdString(path));
            AnswerNextMessageBox(QMessageBox::Yes);
            static_cast<QDialog&>(dialog).accept();
        });
    }
    QStringList filters;
    bool confirms = false;
};

TEST_F(FigureSaves, EachWritesAFileItsReaderAccepts) {
    for (SaveCase const& c : Cases()) {
        SCOPED_TRACE(c.name);
        std::string const path = dir.file(std::string("placement ") + c.name);  // used as typed
        AnswerSave(path);
        Run(c.command);
        EXPECT_EQ(filters, QStringList{QString::fromLatin1(c.pattern)});
        EXPECT_TRUE(confirms);
        ASSERT_TRUE(std::filesystem::exists(path));
        std::string const read = c.reader(path, dir.file(std::string("scratch ") + c.name));
        if (read == "skip") {
            ADD_FAILURE() << "the reader of " << c.name << " is not installed (tools/install-deps.sh)";
            continue;
        }
        EXPECT_EQ(read, c.expected(Streamlines()));
    }
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// As the classic saves: a folder that does not exist and a device that
// takes no data are reported with the path, nothing is left behind, the
// placement stays; a cancelled dialog writes nothing.
TEST_F(FigureSaves, FailuresAreReportedLikeTheClassicSaves) {
    std::string const missingFolder = dir.file("no such folder/placement");
    for (SaveCase const& c : Cases()) {
        for (std::string const& target : {missingFolder, std::string("/dev/full")}) {
            SCOPED_TRACE(std::string(c.name) + " " + target);
            messages.clear();
            AnswerSave(target);
            Run(c.command);
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].rfind("The placement was not saved: ", 0), 0u) << messages[0];
            EXPECT_NE(messages[0].find(target), std::string::npos) << messages[0];
        }
        messages.clear();
        CFileDialog::SetModalHook([](QFileDialog& dialog) { dialog.reject(); });
        Run(c.command);
        EXPECT_TRUE(messages.empty());
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "no such folder"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);  // the field only
    EXPECT_TRUE(Doc()->m_placementFinished && Doc()->m_placement);
}

} // namespace
} // namespace corvane::testing
