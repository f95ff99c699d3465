// Fields of other programs in the desktop program: File > Open offers their
// formats, a dropped file of any format opens, the status text names the
// grid and the format, and masked cells are light grey with no arrows.

#include <cmath>
#include <tuple>

#include "app_fixture.h"
#include "support/data_files.h"

namespace corvane::testing {
namespace {

class DataFormats : public AppTest {};

TEST_F(DataFormats, OpenOffersTheFormatsAfterTheVecEntry) {
    ASSERT_TRUE(Start());
    QStringList offered;
    std::string const path = data_file("common_field.npz");
    CFileDialog::SetModalHook([&](QFileDialog& dialog) {
        offered = dialog.nameFilters();
        dialog.selectFile(QString::fromStdString(path));
        static_cast<QDialog&>(dialog).accept();
    });
    Run(ID_FILE_OPEN);
    EXPECT_EQ(
        offered,
        (QStringList{QStringLiteral("vector field Files (*.vec)"), QStringLiteral("NumPy arrays (*.npy *.npz)"),
                     QStringLiteral("VTK image data (*.vtk *.vti)"), QStringLiteral("NetCDF files (*.nc *.nc4 *.cdf)"),
                     QStringLiteral("Column text (*.csv *.txt *.dat)"), QStringLiteral("All Files (*)")}));
    EXPECT_EQ(Caption(), "common_field.npz - QUORIX - Streamline placement");
    EXPECT_EQ(Status(), "Vector field loaded.. 21 x 21  grid (NumPy .npz)");
}

struct FormatCase {
    char const* file;
    char const* status;
};

// The common field in every format: the grid and the format in the status
// text, and a placement over it.
TEST_F(DataFormats, EveryFormatOpensAndNamesItself) {
    ASSERT_TRUE(Start());
    FormatCase const cases[] = {
        {"common_field.vec", "Vector field loaded.. 21 x 21  grid "},
        {"common_field.npy", "Vector field loaded.. 21 x 21  grid (NumPy .npy)"},
        {"common_field.npz", "Vector field loaded.. 21 x 21  grid (NumPy .npz)"},
        {"common_field.vtk", "Vector field loaded.. 21 x 21  grid (legacy VTK)"},
        {"common_field.vti", "Vector field loaded.. 21 x 21  grid (VTK XML image data)"},
        {"common_field.nc", "Vector field loaded.. 21 x 21  grid (NetCDF)"},
        {"common_field.csv", "Vector field loaded.. 21 x 21  grid (column text)"},
    };
    for (FormatCase const& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(Open(data_file(c.file)));
        EXPECT_EQ(Status(), c.status);
        EXPECT_EQ(Doc()->m_domainWidth, 512.0);
        Run(ID_PLACEMENT);
        EXPECT_GT(Streamlines(), 10u);
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(DataFormats, ADroppedVtiOpens) {
    ASSERT_TRUE(Start());
    DropFile(data_file("common_field.vti"));
    EXPECT_TRUE(Doc()->m_fieldLoaded);
    EXPECT_EQ(Status(), "Vector field loaded.. 21 x 21  grid (VTK XML image data)");
}

// A refused data file is reported with its name and keeps what is open.
TEST_F(DataFormats, ARefusedDataFileKeepsTheOpenField) {
    StartWith(field);
    EXPECT_FALSE(Open(data_file("bad_missing_v.npz")));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], data_file("bad_missing_v.npz") +
                               ": there is no array 'v' (--v NAME names another); the arrays present: 'u', 'w'");
    EXPECT_EQ(Caption(), "field.vec - QUORIX - Streamline placement");
    EXPECT_EQ(Status(), "Vector field loaded.. 8 x 8  grid ");
}

// A NetCDF-4 file that crashes the NetCDF library (it is read in a process
// of its own) is a message too, and the open field stays.
TEST_F(DataFormats, ANetCdf4FileThatCrashesTheLibraryKeepsTheOpenField) {
    StartWith(field);
    EXPECT_FALSE(Open(data_file("nc4_damaged_crash.nc")));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "cannot read '" + data_file("nc4_damaged_crash.nc") +
                               "': the NetCDF-4 library failed on this file (it crashed: segmentation fault)");
    EXPECT_EQ(Caption(), "field.vec - QUORIX - Streamline placement");
    EXPECT_EQ(Status(), "Vector field loaded.. 8 x 8  grid ");
}

// Save as STL writes a data field's placement in its coordinates, as
// corvane-place does; EPS keeps its page.
TEST_F(DataFormats, SavedPlacementFilesAreInTheDataCoordinates) {
    StartWith(data_file("common_field.npz"));
    Run(ID_PLACEMENT);
    for (auto const& [command, name, first_line] :
         {std::tuple{ID_SAVE_AS_STL, "out.stl", "6 6"},
          std::tuple{ID_SAVE_AS_EPS_WITHOUT_TAPERING, "out.eps", "%!PS-Adobe-2.0 EPSF-2.0"}}) {
        std::string const path = dir.file(name);
        CFileDialog::SetModalHook([&](QFileDialog& dialog) {
            dialog.selectFile(QString::fromStdString(path));
            static_cast<QDialog&>(dialog).accept();
        });
        Run(command);
        std::string const text = read_file(path);
        EXPECT_EQ(text.substr(0, text.find('\n')), first_line);
    }
    EXPECT_TRUE(messages.empty());
}

// masked_obstacle.npz masks the disk of radius 1 in the middle of [-3, 3]^2:
// 256 / 1 domain units across it. No arrow starts in a masked cell, the
// middle of the view is light grey, and a placement keeps out of it.
TEST_F(DataFormats, MaskedCellsAreLightGreyWithoutArrows) {
    StartWith(data_file("masked_obstacle.npz"));
    QSize const extra = Frame()->size() - View()->size();
    Frame()->resize(extra + QSize(400, 400));
    QCoreApplication::processEvents();
    RegularGridField const& f = *Doc()->m_field;
    ASSERT_TRUE(f.has_mask());
    std::size_t const arrows = Doc()->m_arrows.size();
    EXPECT_LT(arrows, 256u);
    EXPECT_GT(arrows, 200u);
    for (Arrow const& a : Doc()->m_arrows)
        EXPECT_FALSE(f.is_in_masked_cell({a.tail.x * Doc()->m_domainWidth, a.tail.y * Doc()->m_domainHeight}));

    Run(ID_PLACEMENT);
    ASSERT_GT(Streamlines(), 10u);
    View()->repaint();
    QImage const picture = View()->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    Viewport const& v = View()->m_viewport;
    QPoint const middle((v.left + v.right) / 2, View()->height() - (v.bottom + v.top) / 2);
    EXPECT_EQ(picture.pixel(middle), qRgb(217, 217, 217));
    // A corner of the domain is outside the mask: white or drawn on, never grey.
    QPoint const corner(v.left + (v.right - v.left) / 12 + 2,
                        View()->height() - v.bottom - (v.top - v.bottom) / 12 - 2);
    EXPECT_NE(picture.pixel(corner), qRgb(217, 217, 217));
}

}  // namespace
}  // namespace corvane::testing
