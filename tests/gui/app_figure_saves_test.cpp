// The saves beyond the classic three: each offers its own filter, asks
// before replacing a file, writes a file that the format's own reader
// accepts, and fails like the classic saves.

#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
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
    ToolRun const run =
        RunTool(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, QString::fromStdString(path)});
    return run.ran ? run.output : "skip";
}

// A picture as the reader draws it: "drawn in colour" when some pixel is
// neither grey nor white, "drawn in grey" when only grey ones are drawn.
std::string Describe(QImage const& image) {
    if (image.isNull()) return "no picture";
    bool drawn = false, coloured = false;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            QColor const c = image.pixelColor(x, y);
            if (c.alpha() == 0 || c.rgb() == qRgb(255, 255, 255)) continue;
            drawn = true;
            coloured |= std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 30;
        }
    }
    return !drawn ? "blank" : coloured ? "drawn in colour" : "drawn in grey";
}

std::string ReadPng(std::string const& path, std::string const&) {
    return Describe(QImage(QString::fromStdString(path), "PNG"));
}

std::string ReadWithRsvg(std::string const& path, std::string const& scratch) {
    ToolRun const lint = RunTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QString::fromStdString(path)});
    if (lint.ran && lint.output.rfind("failed", 0) == 0) return lint.output;
    ToolRun const run =
        RunTool(QStringLiteral("rsvg-convert"),
                {QStringLiteral("-o"), QString::fromStdString(scratch + ".png"), QString::fromStdString(path)});
    if (!run.ran) return "skip";
    return run.output.rfind("failed", 0) == 0 ? run.output : ReadPng(scratch + ".png", "");
}

std::string ReadWithPdftoppm(std::string const& path, std::string const& scratch) {
    ToolRun const run =
        RunTool(QStringLiteral("pdftoppm"),
                {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-singlefile"),
                 QString::fromStdString(path), QString::fromStdString(scratch)});
    if (!run.ran) return "skip";
    return run.output.rfind("failed", 0) == 0 ? run.output : ReadPng(scratch + ".png", "");
}

struct SaveCase {
    char const* name;
    UINT command;
    UINT setting;  // a view command run before the save and after it, or 0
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
        auto const is = [](char const* text) { return [text](std::size_t) { return std::string(text); }; };
        return {
            {"svg", ID_SAVE_AS_SVG, 0, "*.svg", ReadWithRsvg, is("drawn in grey")},
            {"pdf", ID_SAVE_AS_PDF, 0, "*.pdf", ReadWithPdftoppm, is("drawn in grey")},
            {"png", ID_SAVE_AS_PNG, 0, "*.png", ReadPng, is("drawn in grey")},
            {"png in colour", ID_SAVE_AS_PNG, ID_VIEW_COLOUR_BY_MAGNITUDE, "*.png", ReadPng, is("drawn in colour")},
            {"svg in colour", ID_SAVE_AS_SVG, ID_VIEW_COLOUR_BY_MAGNITUDE, "*.svg", ReadWithRsvg,
             is("drawn in colour")},
            {"vtk", ID_SAVE_AS_VTK, 0, "*.vtk", ReadWithVtk,
             [](std::size_t n) { return "lines " + std::to_string(n) + "\n"; }},
        };
    }
    // Accepts the next save dialog with `path`, answering the overwrite
    // question with Yes where there is a file to replace (an answer armed
    // for no question would stay to answer a later one); records what the
    // dialog offered.
    void AnswerSave(std::string const& path) {
        CFileDialog::SetModalHook([this, path](QFileDialog& dialog) {
            filters = dialog.nameFilters();
            confirms = !dialog.testOption(QFileDialog::DontConfirmOverwrite);
            dialog.selectFile(QString::fromStdString(path));
            if (std::filesystem::exists(path)) AnswerNextMessageBox(QMessageBox::Yes);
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
        if (c.setting) Run(c.setting);
        Run(c.command);
        if (c.setting) Run(c.setting);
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

}  // namespace
}  // namespace corvane::testing
