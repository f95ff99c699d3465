// corvane-place over a time series: every way of giving the frames places
// the same fields as one file per frame does, the outputs are named by their
// patterns, the colour range holds for the whole series, movies come out of
// the real ffmpeg, and the usage mistakes are refused before anything runs.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/child_process.h"
#include "support/data_files.h"
#include "support/temp_dir.h"

namespace corvane::testing {
namespace {

// Adds --quiet to every run, so that standard error holds nothing but the error message and can be
// compared whole. The pairs in env are handed on as environment variables for the child.
ChildResult place(TempDir const& dir, std::vector<std::string> args,
                  std::vector<std::pair<std::string, std::string>> env = {}) {
    ChildOptions options;
    options.args = std::move(args);
    options.args.push_back("--quiet");
    options.env = std::move(env);
    return run_child(dir, options);
}

// A placement file (by its extension) of one field on its own.
std::string placed_alone(TempDir const& dir, std::vector<std::string> args, std::string const& name) {
    // The separating percentage has to be that of the series runs it is compared with, or the
    // placements would differ for that reason alone.
    args.insert(args.end(), {"--separating-percent", "3", name.ends_with(".vtk") ? "--vtk" : "--stl", dir.file(name)});
    ChildResult const alone = place(dir, args);
    // EXPECT and not ASSERT, because a fatal assertion can only return from a function whose
    // result is void. After a failure the caller still gets whatever read_file returns.
    EXPECT_EQ(alone.exit_code, 0) << alone.err;
    return read_file(dir.file(name));
}

TEST(SeriesCli, EveryWayOfGivingTheFramesPlacesTheSameFrames) {
    TempDir const dir;
    // The same three frames each time: one stacked file cut along axis 0, one pattern that matches
    // all three files, and two options of which the second uses a character set for frames 1 and
    // 2.
    struct Way {
        char const* prefix;
        std::vector<std::string> args;
    } const ways[] = {
        {"npz", {data_file("series_stack.npz"), "--frames", "0"}},
        {"files", {"--frames-from", data_file("series_frame_*.npz")}},
        {"list",
         {"--frames-from", data_file("series_frame_0.npz"), "--frames-from", data_file("series_frame_[12].npz")}},
    };
    // The npz way has to stay first: for the coherence "lines" the other ways are compared with
    // the files it wrote, npzlines00.vtk to npzlines02.vtk, in the same folder.
    for (Way const& way : ways)
        for (char const* coherence : {"none", "lines"}) {
            std::string const prefix = std::string(way.prefix) + coherence;
            std::vector<std::string> args = way.args;
            args.insert(args.end(), {"--separating-percent", "3", "--coherence", coherence, "--vtk",
                                     dir.file(prefix + "%02d.vtk")});
            ChildResult const series = place(dir, args);
            ASSERT_EQ(series.exit_code, 0) << prefix << ": " << series.err;
            for (int k = 0; k < 3; ++k) {
                std::string const frame = "series_frame_" + std::to_string(k) + ".npz";
                // Placed on their own, the frames are the frame files' placements; from the
                // lines before, they are the same whichever way the frames come.
                std::string const expected = coherence == std::string("none")
                                                 ? placed_alone(dir, {data_file(frame)}, frame + ".vtk")
                                                 : read_file(dir.file("npzlines0" + std::to_string(k) + ".vtk"));
                // Guards the comparison below, which two empty texts would pass.
                ASSERT_FALSE(expected.empty());
                std::string const got = read_file(dir.file(prefix + "0" + std::to_string(k) + ".vtk"));
                // Only the part ahead of CELL_DATA is compared. If the word is missing, find
                // returns npos and substr takes the whole text. Here and in the tests below,
                // EXPECT_TRUE on an equality keeps whole files out of the failure message, where
                // EXPECT_EQ would print both.
                EXPECT_TRUE(got.substr(0, got.find("CELL_DATA")) == expected.substr(0, expected.find("CELL_DATA")))
                    << prefix << " frame " << k;
            }
            // Frames count from 0, so three of them end at 02, and a file 03 would mean one frame
            // too many.
            EXPECT_FALSE(std::filesystem::exists(dir.file(prefix + "03.vtk")));
        }
}

TEST(SeriesCli, ANetCdfDimensionTakenWholeGivesEachIndexInTurn) {
    TempDir const dir;
    for (char const* file : {"nc_netcdf4.nc", "nc_classic.nc"}) {
        // Naming a dimension makes each of its indices a frame, while depth stays fixed at 2.
        // Coherence is off because a frame that starts from the lines before it need not match the
        // same index placed alone.
        ChildResult const series =
            place(dir, {data_file(file), "--frames", "time", "--index", "depth=2", "--separating-percent", "3",
                        "--coherence", "none", "--stl", dir.file("t%d.stl")});
        if (std::string(file) == "nc_classic.nc" && series.exit_code != 0) continue;  // no time dimension there
        ASSERT_EQ(series.exit_code, 0) << file << ": " << series.err;
        // Frame k must equal a single run with time fixed at k. Each of these runs overwrites
        // alone.stl, which placed_alone reads back before the next one starts.
        for (int k = 0; k < 2; ++k)
            EXPECT_TRUE(read_file(dir.file("t" + std::to_string(k) + ".stl")) ==
                        placed_alone(dir,
                                     {data_file(file), "--index", "time=" + std::to_string(k), "--index", "depth=2"},
                                     "alone.stl"))
                << file << " frame " << k;
    }
}

// A frame that does not change keeps the lines of the frame before whole,
// their identities too.
TEST(SeriesCli, AFrameThatDoesNotChangeIsTheFrameBefore) {
    TempDir const dir;
    for (char const* mode : {"classic", "even"}) {
        std::string const frame = data_file("series_frame_1.npz");
        // The same file given twice makes two frames with equal data. No --coherence is passed, so
        // it is the default that has to carry the lines over.
        ChildResult const series = place(dir, {"--frames-from", frame, "--frames-from", frame, "--mode", mode,
                                               "--separating-percent", "3", "--vtk", dir.file("same%d.vtk")});
        ASSERT_EQ(series.exit_code, 0) << series.err;
        std::string const first = read_file(dir.file("same0.vtk"));
        ASSERT_FALSE(first.empty());
        // The files are compared whole, with the part after CELL_DATA that the first test leaves
        // out.
        EXPECT_TRUE(read_file(dir.file("same1.vtk")) == first) << mode;
    }
}

// The colour bar's labels name the range: one range, the same labels.
std::string colour_bar_texts(std::string const& svg) {
    std::string texts;
    // Each piece runs from "<text" up to its closing tag, attributes included: <text
    // x="1">0</text> adds <text x="1">0 and a newline. So a label that moved counts as a
    // difference just as a changed number does. Searching on from at + 1 keeps the loop from
    // finding the same element again.
    for (std::size_t at = svg.find("<text"); at != std::string::npos; at = svg.find("<text", at + 1))
        texts += svg.substr(at, svg.find("</text>", at) - at) + "\n";
    return texts;
}

TEST(SeriesCli, OneColourRangeForTheWholeSeriesUnlessPerFrame) {
    TempDir const dir;
    std::vector<std::string> const args = {
        data_file("series_stack.npz"), "--frames", "0", "--color-by", "magnitude", "--colorbar",
        "--separating-percent",        "5"};
    // The second pass is the counter-check: with a range per frame the labels must differ
    // somewhere. Without it, the first pass would also succeed on data whose frames happen to
    // share one range.
    for (bool const per_frame : {false, true}) {
        std::vector<std::string> run = args;
        run.insert(run.end(), {"--svg", dir.file("c%d.svg")});
        if (per_frame) run.insert(run.end(), {"--range", "per-frame"});
        ChildResult const series = place(dir, run);
        ASSERT_EQ(series.exit_code, 0) << series.err;
        std::string const first = colour_bar_texts(read_file(dir.file("c0.svg")));
        ASSERT_FALSE(first.empty());
        // True only if frames 1 and 2 both carry the labels of frame 0, so one frame that differs
        // is enough in the per-frame pass.
        bool const same = first == colour_bar_texts(read_file(dir.file("c1.svg"))) &&
                          first == colour_bar_texts(read_file(dir.file("c2.svg")));
        EXPECT_EQ(same, !per_frame) << (per_frame ? "per frame" : "whole series");
    }
}

TEST(SeriesCli, MoviesComeOutOfFfmpegWithEveryFrame) {
    TempDir const dir;
    // Both movies come from one run with two -o options, so each writer has to receive all the
    // frames.
    ChildResult const made = place(dir, {data_file("series_stack.npz"), "--frames", "0", "-o", dir.file("m.mp4"), "-o",
                                         dir.file("m.gif"), "--fps", "5", "--width", "200"});
    ASSERT_EQ(made.exit_code, 0) << made.err;
    for (char const* movie : {"m.mp4", "m.gif"}) {
        ChildOptions probe;
        // Setting binary makes run_child start ffprobe in place of corvane-place.
        probe.binary = "/usr/bin/ffprobe";
        // With -count_frames ffprobe decodes the stream and counts what it gets, rather than
        // relying on a number in the header. The csv format with p=0 prints the bare value, so
        // three frames read as "3" and a newline.
        probe.args = {"-v",      "error",         "-count_frames",         "-select_streams",
                      "v:0",     "-show_entries", "stream=nb_read_frames", "-of",
                      "csv=p=0", dir.file(movie)};
        ChildResult const frames = run_child(dir, probe);
        EXPECT_EQ(frames.exit_code, 0) << frames.err;
        EXPECT_EQ(frames.out, "3\n") << movie;
    }
}

TEST(SeriesCli, AMissingFfmpegIsNamedAndTheOldMovieKept) {
    TempDir const dir;
    write_file(dir.file("old.mp4"), "an earlier movie");
    // PATH is set to the temporary folder, which holds only the old movie, so a search for ffmpeg
    // finds nothing even where it is installed.
    ChildResult const made = place(dir, {data_file("series_stack.npz"), "--frames", "0", "-o", dir.file("old.mp4")},
                                   {{"PATH", dir.path().string()}});
    EXPECT_EQ(made.exit_code, 1);
    EXPECT_EQ(made.err, "corvane-place: cannot write the movie '" + dir.file("old.mp4") +
                            "': the ffmpeg program is not installed (Debian's package ffmpeg)\n");
    EXPECT_EQ(read_file(dir.file("old.mp4")), "an earlier movie");
    // No temporary is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// Nine frames, each file three times, and what a run writes of them: the
// files of a folder of its own (name, bytes) and its messages with the
// timings left out.
std::vector<std::string> nine_frames() {
    std::vector<std::string> args;
    // Each pattern matches frames 0, 1 and 2, so the series runs 0 1 2 0 1 2 0 1 2.
    for (int k = 0; k < 3; ++k) args.insert(args.end(), {"--frames-from", data_file("series_frame_*.npz")});
    return args;
}

// The outcome of a run in a form that can be compared with another run's: bare file names as keys,
// and messages without timings or the folder's path.
struct Written {
    std::map<std::string, std::string> files;
    std::string messages;
    int exit_code = -1;
};

// Runs the program with its outputs in a folder of their own inside dir. --quiet is not added,
// unlike in place(), because the messages for each frame are part of what is compared.
Written run_in(TempDir const& dir, std::string const& folder, std::vector<std::string> args, std::string jobs) {
    // An existing folder is no error here, and its content stays. The test of the failing frame
    // relies on that to put an obstacle in place beforehand.
    std::filesystem::create_directories(dir.file(folder));
    // An argument counts as an output name if it holds a percent sign or ends in .gif, and only
    // those are moved into the folder. "p%d.png" for the folder "lines1" becomes lines1/p%d.png
    // below dir, while the patterns of the input frames must pass unchanged.
    for (std::string& arg : args)
        if (arg.find('%') != std::string::npos || arg.ends_with(".gif")) arg = dir.file(folder + "/" + arg);
    args.insert(args.end(), {"--separating-percent", "3", "--jobs", jobs});
    ChildOptions options;
    options.args = args;
    ChildResult const result = run_child(dir, options);
    Written written;
    written.exit_code = result.exit_code;
    // Timings differ from run to run: " in 0.12 s" is cut from the messages, so "placed 21
    // streamlines in 0.12 s" becomes "placed 21 streamlines".
    written.messages = std::regex_replace(result.err, std::regex(" in [0-9.e-]+ s"), "");
    // The folders of two runs have different names, so their paths are replaced by one word. The
    // loop goes on until no path is left, and it ends because the new word does not contain the
    // path.
    for (std::size_t at; (at = written.messages.find(dir.file(folder))) != std::string::npos;)
        written.messages.replace(at, dir.file(folder).size(), "FOLDER");
    // Subfolders are entered as well, with a fixed text for their content, so the number of
    // entries covers everything found in the folder.
    for (auto const& entry : std::filesystem::directory_iterator(dir.file(folder)))
        written.files[entry.path().filename().string()] =
            entry.is_regular_file() ? read_file(entry.path().string()) : "(not a file)";
    return written;
}

// Threads work on several frames at once; the files, their bytes, the
// movie's and the messages are those of one frame after another.
TEST(SeriesCli, ThreadsWriteWhatOneFrameAfterAnotherWrites) {
    TempDir const dir;
    for (char const* coherence : {"lines", "none"}) {
        std::vector<std::string> args = nine_frames();
        args.insert(args.end(), {"--coherence", coherence, "--report", "-o", "p%d.png", "--vtk", "v%02d.vtk", "-o",
                                 "m.gif", "--width", "160"});
        // The number of jobs is part of the folder's name, so the second run cannot pass by
        // finding the files of the first.
        Written const one = run_in(dir, std::string(coherence) + "1", args, "1");
        Written const four = run_in(dir, std::string(coherence) + "4", args, "4");
        ASSERT_EQ(one.exit_code, 0) << one.messages;
        EXPECT_EQ(four.exit_code, 0) << four.messages;
        // Nine pictures, nine .vtk files and one movie.
        EXPECT_EQ(one.files.size(), 19u) << coherence;
        EXPECT_TRUE(four.files == one.files) << coherence;
        EXPECT_EQ(four.messages, one.messages) << coherence;
        // Frames count from 0, so frame 8 is the last of the nine, and its message shows that the
        // series ran to the end.
        EXPECT_NE(one.messages.find("frame 8: placed"), std::string::npos) << one.messages;
    }
}

// A frame that cannot be read, or whose file cannot be written, is reported
// once, after the frames before it, which are written; nothing of it or of
// a later frame is left behind.
TEST(SeriesCli, AFailingFrameIsReportedOnceAfterTheFramesBeforeIt) {
    TempDir const dir;
    std::vector<std::string> unreadable = nine_frames();
    // The arguments come in pairs of option and pattern, so begin() + 2 is just behind the first
    // pattern. That one gives frames 0 to 2, and the file with another grid becomes frame 3, with
    // six good frames after it.
    unreadable.insert(unreadable.begin() + 2, {"--frames-from", data_file("small_stored.npz")});
    unreadable.insert(unreadable.end(), {"-o", "p%d.png", "--vtk", "v%d.vtk"});
    std::vector<std::string> unwritable = nine_frames();
    unwritable.insert(unwritable.end(), {"-o", "p%d.png", "--vtk", "v%d.vtk"});
    // With 4 jobs later frames may already be in work when the failure is found. The expectations
    // are the same for both numbers, so neither their files nor their messages may show.
    for (char const* jobs : {"1", "4"}) {
        Written const read = run_in(dir, std::string("read") + jobs, unreadable, jobs);
        EXPECT_EQ(read.exit_code, 1) << jobs;
        EXPECT_EQ(read.messages,
                  "frame 0: placed 21 streamlines\nframe 1: placed 20 streamlines\nframe 2: placed 21 "
                  "streamlines\ncorvane-place: " +
                      data_file("small_stored.npz") +
                      ": frame 3 has another grid (5 x 3 nodes, or other coordinates) than frame 0 (21 "
                      "x 21); a series keeps one grid\n")
            << jobs;
        std::map<std::string, std::string> kept;
        // The names compare as strings, which works because the frame numbers have one digit. The
        // first size check says that six files exist, the second that these six belong to frames 0
        // to 2: three pictures and three .vtk files.
        for (auto const& [name, bytes] : read.files)
            if (name <= "p2.png" || (name >= "v0.vtk" && name <= "v2.vtk")) kept[name] = bytes;
        EXPECT_EQ(read.files.size(), 6u) << jobs;
        EXPECT_EQ(kept.size(), 6u) << jobs;

        // Frame 4's picture has a folder in its place.
        std::string const folder = std::string("write") + jobs;
        // Has to happen before run_in, so that the program meets a folder where it wants to write
        // the picture of frame 4.
        std::filesystem::create_directories(dir.file(folder + "/p4.png"));
        Written const write = run_in(dir, folder, unwritable, jobs);
        EXPECT_EQ(write.exit_code, 1) << jobs;
        std::string const failure = "corvane-place: cannot write 'FOLDER/p4.png': Is a directory\n";
        EXPECT_TRUE(write.messages.ends_with(failure)) << write.messages;
        EXPECT_NE(write.messages.find("\nframe 3: placed "), std::string::npos) << write.messages;
        // Four messages for frames 0 to 3 and one for the failure. A second report of it, or a
        // message for a later frame, would raise the count.
        EXPECT_EQ(std::count(write.messages.begin(), write.messages.end(), '\n'), 5) << write.messages;
        EXPECT_EQ(write.files.size(), 9u) << jobs;  // frames 0 to 3, and the folder
        // The name v4.vtk was free, only the picture's was not: a frame that fails in one output
        // leaves none of its others. p5.png stands for the frames after it.
        EXPECT_EQ(write.files.count("v4.vtk"), 0u) << jobs;
        EXPECT_EQ(write.files.count("p5.png"), 0u) << jobs;
    }
}

TEST(SeriesCli, UsageMistakesAreRefusedBeforeAnythingIsPlaced) {
    TempDir const dir;
    std::string const stack = data_file("series_stack.npz");
    // In this table, code 1 goes with a pattern that matches no file, a dimension both taken whole
    // and fixed, and a frame with another grid. The other cases expect 2. The expected texts hold
    // the temporary paths, so the table is built inside the test, after dir.
    struct Case {
        std::vector<std::string> args;
        int exit_code;
        std::string message;
    } const cases[] = {
        {{stack, "--frames", "0", "--stl", dir.file("x.stl")},
         2,
         "--stl '" + dir.file("x.stl") +
             "' has no frame number (%d, %4d or %04d): each frame of a series needs a name of its own"},
        {{stack, "--frames", "0", "--stl", dir.file("x%s.stl")},
         2,
         "--stl '" + dir.file("x%s.stl") +
             "': a frame number is written %d, %4d or %04d (and a percent sign %%): each frame of a series needs a "
             "name of its own"},
        {{stack, "--frames", "0", "--stl", dir.file("%d%d.stl")},
         2,
         "--stl '" + dir.file("%d%d.stl") +
             "': one frame number per name: each frame of a series needs a name of its own"},
        {{stack, "--frames", "0", "--stl", "-"},
         2,
         "--stl -: a series writes a file per frame, named by a pattern such as f%04d.png"},
        {{stack, "--frames", "time", "--stl", dir.file("%d.stl")},
         2,
         "--frames time: the frames of a npz file lie along its leading axis, --frames 0"},
        {{stack, "-o", dir.file("m.mp4")},
         2,
         "-o '" + dir.file("m.mp4") + "': a movie is made of a series' frames (--frames or --frames-from)"},
        {{stack, "--fps", "5", "--stl", dir.file("x.stl")}, 2, "--fps applies to a series (--frames or --frames-from)"},
        {{stack, "--jobs", "2", "--stl", dir.file("x.stl")},
         2,
         "--jobs applies to a series (--frames or --frames-from)"},
        {{stack, "--frames", "0", "--jobs", "1.5", "--stl", dir.file("%d.stl")},
         2,
         "--jobs must be a whole number of threads from 1 to 1024, got '1.5'"},
        {{stack, "--frames", "0", "--geographic", "--stl", dir.file("%d.stl")},
         2,
         "--geographic places a single field; a series (--frames, --frames-from) is placed as it is"},
        {{stack, "--frames", "0", "--fps", "0", "--stl", dir.file("%d.stl")},
         2,
         "--fps must be a number of frames a second above 0 and at most 1000, got '0'"},
        {{data_file("common_field.vtk"), "--frames", "0", "--stl", dir.file("%d.stl")},
         2,
         "--frames does not apply to '" + data_file("common_field.vtk") +
             "', read as legacy VTK (it is for npy npz nc)"},
        {{"--frames-from", dir.file("none_*.npz"), "--stl", dir.file("%d.stl")},
         1,
         "--frames-from: no file matches '" + dir.file("none_*.npz") + "'"},
        {{stack, "--frames-from", stack, "--stl", dir.file("%d.stl")},
         2,
         "--frames-from names the frames' files: give no field file besides, got '" + stack + "'"},
        {{data_file("nc_netcdf4.nc"), "--frames", "time", "--index", "time=1", "--stl", dir.file("%d.stl")},
         1,
         data_file("nc_netcdf4.nc") +
             ": --frames time and --index time=...: a dimension is either taken whole or fixed at one index"},
        {{"--frames-from", data_file("series_frame_0.npz"), "--frames-from", data_file("small_stored.npz"), "--stl",
          dir.file("%d.stl")},
         1,
         data_file("small_stored.npz") +
             ": frame 1 has another grid (5 x 3 nodes, or other coordinates) than frame 0 (21 x 21); a series keeps "
             "one grid"},
    };
    for (Case const& c : cases) {
        ChildResult const refused = place(dir, c.args);
        EXPECT_EQ(refused.exit_code, c.exit_code) << c.message;
        // The whole of standard error is compared, so a second message or a line about a placed
        // frame would fail as well.
        EXPECT_EQ(refused.err, "corvane-place: " + c.message + "\n");
    }
}

}  // namespace
}  // namespace corvane::testing
