// Fields of the data formats in the desktop program: File ▸ Open offers them
// after the .vec entry, a dropped file of any format opens, the status text
// names the grid and the format, and masked cells show light grey.

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <filesystem>

#include "app_fixture.h"

namespace corvane::testing {
namespace {

std::string Fixture(std::string const& name) { return std::string(CORVANE_TEST_DATA_DIR) + "/" + name; }

class DataFormats : public AppTest {};

TEST_F(DataFormats, OpenOffersTheFormatsAfterTheVecEntry) {
    ASSERT_TRUE(Start());
    QStringList offered;
    CFileDialog::SetModalHook([&](QFileDialog& dialog) {
        offered = dialog.nameFilters();
        dialog.reject();
    });
    Run(ID_FILE_OPEN);
    QStringList const expected{
        QStringLiteral("vector field Files (*.vec)"),
        QStringLiteral("NumPy arrays (*.npy *.npz)"),
        QStringLiteral("VTK image data (*.vtk *.vti)"),
        QStringLiteral("NetCDF files (*.nc *.nc4 *.cdf)"),
        QStringLiteral("Column text (*.csv *.txt *.dat)"),
        QStringLiteral("All vector fields (*.vec *.npy *.npz *.vtk *.vti *.nc *.nc4 *.cdf *.csv *.txt *.dat)"),
        QStringLiteral("All Files (*)"),
    };
    EXPECT_EQ(offered, expected);
}

// Dropped, a field of every format loads with its grid and format in the
// status text. A .vec opens as before under any name: one that tells no
// format, or one of column text.
TEST_F(DataFormats, AFieldOfAnyFormatOpens) {
    ASSERT_TRUE(Start());
    struct FormatCase {
        char const* file;
        char const* format;
    };
    FormatCase const cases[] = {
        {"common_field.npy", "NumPy .npy"}, {"common_field.npz", "NumPy .npz"},
        {"common_field.vtk", "legacy VTK"}, {"common_field.vti", "VTK XML image data"},
        {"common_field.nc", "NetCDF"},      {"common_field.csv", "column text"},
    };
    for (FormatCase const& c : cases) {
        SCOPED_TRACE(c.file);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(Fixture(std::string("formats/") + c.file)))});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Frame(), &enter);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Frame(), &drop);
        QCoreApplication::processEvents();
        ASSERT_TRUE(Doc()->m_fieldLoaded) << (messages.empty() ? "" : messages[0]);
        EXPECT_EQ(Status(), std::string("Vector field loaded.. 21 x 21  grid (") + c.format + ")");
        EXPECT_EQ(Caption(), std::string(c.file) + " - QUORIX - Streamline placement");
        Run(ID_PLACEMENT);
        EXPECT_GT(Streamlines(), 0u);
    }

    for (char const* name : {"field.data", "field.txt", "field.dat"}) {
        SCOPED_TRACE(name);
        std::string const renamed = dir.file(name);
        std::filesystem::copy_file(field, renamed);
        ASSERT_TRUE(Open(renamed));
        EXPECT_EQ(Status(), "Vector field loaded.. 8 x 8  grid ");
    }
    EXPECT_TRUE(messages.empty());
}

// A file that neither its format's reader nor the .vec reader takes is
// refused in the words of its format, and the field on screen stays.
TEST_F(DataFormats, ABadDataFileLeavesTheOpenField) {
    StartWith(field);
    Run(ID_PLACEMENT);
    std::string const bad = Fixture("formats/bad_strings.npy");
    EXPECT_FALSE(Open(bad));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind(bad + ": ", 0), 0u) << messages[0];
    EXPECT_NE(messages[0].find("npy"), std::string::npos) << messages[0];
    EXPECT_EQ(Doc()->m_field->x_samples(), 8);
    EXPECT_TRUE(Doc()->m_placementFinished);
    EXPECT_EQ(Caption(), "field.vec - QUORIX - Streamline placement");
}

// The middle node of 9 × 9 is masked: the four cells around it, from 3/8 to
// 5/8 of the domain's width and height, are light grey and carry no arrow
// (4 × 4 of the 16 × 16, whose tails lie at (k + 0.5) / 16); the rest is as
// before.
TEST_F(DataFormats, MaskedCellsAreLightGrey) {
    StartWith(Fixture("desktop/masked_middle.npy"));
    EXPECT_EQ(Status(), "Vector field loaded.. 9 x 9  grid (NumPy .npy)");
    QSize const extra = Frame()->size() - View()->size();
    Frame()->resize(extra + QSize(400, 400));
    QCoreApplication::processEvents();
    QImage const picture = View()->grabFramebuffer();
    Viewport const v = View()->m_viewport;
    auto pixel = [&](double u, double w) {
        double const x = v.left + (u + 0.1) / 1.2 * (v.right - v.left);
        double const y = v.bottom + (w + 0.1) / 1.2 * (v.top - v.bottom);
        return picture.pixelColor(static_cast<int>(x), picture.height() - 1 - static_cast<int>(y)).rgb();
    };
    QRgb const grey = QColor::fromRgbF(0.85f, 0.85f, 0.85f).rgb();
    for (auto const& [u, w] : {std::pair{0.5, 0.5}, {0.39, 0.39}, {0.61, 0.6}}) EXPECT_EQ(pixel(u, w), grey) << u << " " << w;
    for (auto const& [u, w] : {std::pair{0.36, 0.5}, {0.5, 0.64}}) EXPECT_NE(pixel(u, w), grey) << u << " " << w;
    EXPECT_EQ(Doc()->m_arrows.size(), 256u - 16u);
}

} // namespace
} // namespace corvane::testing
