// Memory running out during a command, and an input without an end: a
// message box says so, the document keeps its field (the placement is
// cleared where it cannot be kept), and the program goes on: the next
// command works. The address space is capped a little above what the
// running program holds, as `ulimit -v` would; the sanitizers reserve
// terabytes of it, so these tests need a plain build.

#include <sys/resource.h>

#include <cmath>
#include <fstream>

#include "app_fixture.h"

namespace corvane::testing {
namespace {

// The process's current size of address space, in bytes.
rlim_t address_space_in_use() {
    std::ifstream statm("/proc/self/statm");
    rlim_t pages = 0;
    statm >> pages;
    return pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

// Caps the address space for its lifetime.
class AddressSpaceCap {
public:
    explicit AddressSpaceCap(rlim_t headroom) {
        getrlimit(RLIMIT_AS, &m_saved);
        rlimit const cap{address_space_in_use() + headroom, m_saved.rlim_max};
        setrlimit(RLIMIT_AS, &cap);
    }
    ~AddressSpaceCap() { setrlimit(RLIMIT_AS, &m_saved); }

private:
    rlimit m_saved{};
};

// At the smallest distance, ratio and step, a varied field takes some 200 MB
// to place: far more than the 60 MB left.
Vector2 swirl(int i, int j) { return {std::cos(i + j * 0.7), std::sin(i * 1.3 - j)}; }

class OutOfMemory : public AppTest, public ::testing::WithParamInterface<UINT> {};

TEST_P(OutOfMemory, IsReportedAndTheFieldIsKept) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's reservations exceed any address space limit";
#endif
    write_vec(field, 4, 4, swirl);
    StartWith(field);
    CcorvaneDoc* doc = Doc();
    doc->m_separatingDistance = 0.512;
    // As the Options dialog gives a ratio.
    doc->m_saturationRatio = 1.0;
    doc->m_saturationRatioGiven = true;
    doc->m_integrator = std::make_unique<StreamlineIntegrator>(0.1);
    if (GetParam() == ID_RESUME) Run(ID_FIRST_STREAMLINE);
    RegularGridField const* const fieldBefore = doc->m_field.get();
    {
        AddressSpaceCap const cap(60u << 20);
        Frame()->OnCommand(GetParam());
    }
    QCoreApplication::processEvents();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].starts_with("There is not enough memory to ")) << messages[0];
    EXPECT_EQ(doc->m_field.get(), fieldBefore);
    EXPECT_TRUE(doc->m_fieldLoaded);
    EXPECT_EQ(doc->m_placement, nullptr);
    EXPECT_FALSE(doc->m_placementStarted);
    EXPECT_FALSE(doc->m_placementFinished);
    EXPECT_TRUE(Enabled(ID_PLACEMENT));

    // The program goes on: with a workable distance the placement runs.
    doc->m_separatingDistance = 12.0;
    Run(ID_PLACEMENT);
    EXPECT_TRUE(doc->m_placementFinished);
    EXPECT_GT(Streamlines(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Commands, OutOfMemory, ::testing::Values(ID_PLACEMENT, ID_RESUME), [](auto const& info) {
    return std::string(info.param == ID_PLACEMENT ? "Placement" : "Resume");
});

// A field too large for the memory left: the document keeps the field it had.
TEST_F(AppTest, OpeningAFieldWithoutMemoryForItKeepsTheDocument) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's reservations exceed any address space limit";
#endif
    StartWith(field);
    RegularGridField const* const fieldBefore = Doc()->m_field.get();
    // 3000 x 3000 pairs of "0 1": 36 MB of text for 144 MB of samples.
    std::string const big = dir.file("big.vec");
    {
        std::ofstream out(big);
        out << "3000 3000\n";
        std::string const line = "0 1\n";
        for (int k = 0; k < 3000 * 3000; ++k) out << line;
    }
    bool opened = true;
    {
        AddressSpaceCap const cap(80u << 20);
        opened = app->OpenDocumentFile(QString::fromStdString(big)) != nullptr;
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(opened);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "There is not enough memory to read '" + big + "'. The document is unchanged.");
    EXPECT_EQ(Doc()->m_field.get(), fieldBefore);
    EXPECT_EQ(Doc()->GetPathName().toStdString(), field);
}

// An input without an end is stopped at the input limit, lowered here to
// keep the test quick: the document keeps the field it had.
TEST_F(AppTest, OpeningAnEndlessInputStopsAtTheLimitAndKeepsTheDocument) {
    StartWith(field);
    RegularGridField const* const fieldBefore = Doc()->m_field.get();
    qputenv("CORVANE_MAX_INPUT_BYTES", "1M");
    bool const opened = Open("/dev/zero");
    qunsetenv("CORVANE_MAX_INPUT_BYTES");
    EXPECT_FALSE(opened);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0],
              "'/dev/zero' passes the input limit of 1048576 bytes (1 MiB); CORVANE_MAX_INPUT_BYTES "
              "raises the limit");
    EXPECT_EQ(Doc()->m_field.get(), fieldBefore);
    EXPECT_EQ(Doc()->GetPathName().toStdString(), field);
}

}  // namespace
}  // namespace corvane::testing
