// Fields read from data beside the classic .vec: the saves of a data field
// are the files corvane-place writes of it (the placement file, VTK and the
// pictures in the data's coordinates, EPS on the domain's page), and a .vec
// still opens under any name.

#include <QProcess>

#include <filesystem>

#include "app_fixture.h"
#include "support/data_files.h"

namespace corvane::testing {
namespace {

class DataFields : public AppTest {
protected:
    void Save(UINT command, std::string const& path) {
        CFileDialog::SetModalHook([path](QFileDialog& dialog) {
            dialog.selectFile(QString::fromStdString(path));
            static_cast<QDialog&>(dialog).accept();
        });
        Run(command);
    }
};

// x and y of the .npz run over [-3, 3]: the files the command line and the
// program write of it are the same to the byte, the pictures in colour, with
// the colour bar the view shows and with arrows (their colours looked up and their arrows spaced through the
// conversion back to the domain).
TEST_F(DataFields, SavesAreTheFilesOfTheCommandLine) {
    std::string const npz = data_file("common_field.npz");
    StartWith(npz);
    Run(ID_PLACEMENT);
    Run(ID_VIEW_COLOUR_BY_MAGNITUDE);
    Run(ID_VIEW_STREAMLINE_ARROWS);
    struct SaveCase {
        char const* name;
        UINT command;
        char const* option;
    };
    SaveCase const cases[] = {
        {"placement.stl", ID_SAVE_AS_STL, "--stl"},
        {"plain.eps", ID_SAVE_AS_EPS_WITHOUT_TAPERING, "--eps"},
        {"tapered.eps", ID_SAVE_AS_EPS_WITH_TAPERING, "--eps-tapered"},
        {"placement.vtk", ID_SAVE_AS_VTK, "--vtk"},
        {"placement.svg", ID_SAVE_AS_SVG, "-o"},
        {"placement.png", ID_SAVE_AS_PNG, "-o"},
    };
    QStringList arguments{QString::fromStdString(npz), QStringLiteral("--quiet"),  QStringLiteral("--color-by"),
                          QStringLiteral("magnitude"), QStringLiteral("--arrows"), QStringLiteral("--colorbar")};
    for (SaveCase const& c : cases) {
        Save(c.command, dir.file(std::string("desktop ") + c.name));
        arguments << QString::fromLatin1(c.option) << QString::fromStdString(dir.file(std::string("cli ") + c.name));
    }
    EXPECT_TRUE(messages.empty()) << messages.front();
    QProcess place;
    place.start(QStringLiteral(CORVANE_PLACE_BINARY), arguments);
    ASSERT_TRUE(place.waitForFinished(60000));
    ASSERT_EQ(place.exitCode(), 0) << place.readAllStandardError().toStdString();
    for (SaveCase const& c : cases) {
        SCOPED_TRACE(c.name);
        std::string const desktop = read_file(dir.file(std::string("desktop ") + c.name));
        ASSERT_FALSE(desktop.empty());
        EXPECT_TRUE(desktop == read_file(dir.file(std::string("cli ") + c.name)));
    }
    // The placement file starts with the size of the domain: 6 × 6 in the
    // data's units, where the .vec of the same field has 512 × 512.
    EXPECT_EQ(read_file(dir.file("desktop placement.stl")).rfind("6 6\n", 0), 0u);
}

// As the classic program read every file: a name that tells no format, and
// the names of column text, whose first line of two whole numbers marks a
// .vec.
TEST_F(DataFields, AVecOpensUnderAnyName) {
    ASSERT_TRUE(Start());
    for (char const* name : {"field.data", "field.txt", "field.dat"}) {
        SCOPED_TRACE(name);
        std::string const renamed = dir.file(name);
        std::filesystem::copy_file(field, renamed);
        ASSERT_TRUE(Open(renamed));
        EXPECT_EQ(Status(), "Vector field loaded.. 8 x 8  grid ");
    }
    EXPECT_TRUE(messages.empty());
}

}  // namespace
}  // namespace corvane::testing
