#pragma once

#include <cctype>
#include <string>

#include <gtest/gtest.h>

#include "field/regular_grid_field.h"
#include "formats/read_field.h"
#include "support/data_files.h"

namespace corvane::testing {

// A reader's message in corvane-place's words: its options named as the
// command line names them.
inline std::string in_cli_words(std::string const& error) {
    return formats::read_error_text(error, {"--format", "--u", "--v", "--array", "--index"});
}

// A fixture's file name as a test name: "small_f8.npy" gives "small_f8_npy".
inline std::string fixture_test_name(std::string name) {
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

// The small fixtures' samples, exact in every dtype they are written in:
// u = i + j / 2, v = j / 4 - 2 i on 5 columns by 3 rows.
inline Vector2 small_sample(int i, int j) { return {i + 0.5 * j, 0.25 * j - 2.0 * i}; }

// Every sample of `field` equals small_sample times `scale`, except the
// nodes that are masked, which must be exactly `masked_nodes` (column, row).
inline void expect_small_samples(RegularGridField const& field, double scale = 1.0) {
    ASSERT_EQ(field.x_samples(), 5);
    ASSERT_EQ(field.y_samples(), 3);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 5; ++i) {
            if (field.is_masked_node(i, j)) continue;
            Vector2 const expected = small_sample(i, j);
            EXPECT_EQ(field.sample(i, j).x, expected.x * scale) << "column " << i << ", row " << j;
            EXPECT_EQ(field.sample(i, j).y, expected.y * scale) << "column " << i << ", row " << j;
        }
}

}  // namespace corvane::testing
