// kestravon acquire, stats and events over the virtual cameras: the files
// and summary of the main job, settings in the order given, every save
// format, and the errors of bad options and frames that do not come.

#include <gtest/gtest.h>

#include <filesystem>

#include "DecodedImage.h"
#include "ToolRunner.h"

namespace KestravonTest {
namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Counts the direct entries, subfolders included, and throws when the folder does not exist.
size_t FilesIn(const std::string& folder) {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

// Twelve frames are chosen to fill the 4 x 3 contact sheet exactly. The exit code is asserted
// first, because the checks after it read files that a failed run would not have left behind.
TEST(Acquire, TheMainJobSavesEveryFrameDrawsTheSheetAndSummarises) {
  ScratchFolder folder("acquire");
  const ToolRun run = RunTool({"acquire", "--count", "12", "--width", "320", "--height", "240", "--save",
                               folder / "frames", "--contact-sheet", folder / "sheet.png"});
  ASSERT_EQ(0, run.exitCode) << run.err;
  EXPECT_TRUE(Has(run.out, "camera      VM-2448 Virtual Mono (serial 21300001)\n")) << run.out;
  EXPECT_TRUE(Has(run.out, "acquired    12 frames in ")) << run.out;
  // Matched as one string, so the three lines must also follow each other in this order.
  EXPECT_TRUE(Has(run.out, "incomplete  0\nlost        0\nimage       320 x 240 Mono8\n")) << run.out;
  EXPECT_TRUE(Has(run.out, "saved       12 png files in " + folder / "frames" + "\n")) << run.out;
  EXPECT_TRUE(Has(run.out, "sheet       " + folder / "sheet.png" + " (4 x 3 thumbnails)\n")) << run.out;
  // Not a terminal: plain progress lines, the last one at the count.
  EXPECT_TRUE(Has(run.err, "acquired 12/12 frames, ")) << run.err;
  // A carriage return would mean that the progress line is redrawn in place, which garbles a
  // captured log.
  EXPECT_FALSE(Has(run.err, "\r")) << run.err;

  // Together with the two names read below, this pins the numbering: it starts at 000001 and ends
  // at 000012, with nothing else in the folder.
  EXPECT_EQ(12u, FilesIn(folder / "frames"));
  const auto first = KestravonTest::ReadPng(folder / "frames/frame-000001.png");
  EXPECT_EQ(320u, first.width);
  EXPECT_EQ(240u, first.height);
  EXPECT_EQ(1u, first.channels);
  EXPECT_EQ(320u, KestravonTest::ReadPng(folder / "frames/frame-000012.png").width);
  // Cells of 160 x 120 with gaps of 4, in 4 columns and 3 rows.
  const auto sheet = KestravonTest::ReadPng(folder / "sheet.png");
  // Each column takes 160 + 4 pixels and one more gap closes the row: 4 * 164 + 4 = 660 wide, and
  // likewise 3 * 124 + 4 = 376 high.
  EXPECT_EQ(4u * 164 + 4, sheet.width);
  EXPECT_EQ(3u * 124 + 4, sheet.height);
  EXPECT_EQ(3u, sheet.channels);
  // A thumbnail shows the scene, the gaps the background.
  EXPECT_NE(32u, sheet.At(4 + 80, 4 + 60, 0));
  // Pixel (1, 1) lies in the 4 pixel gap around the first cell, whereas (84, 64) above is the
  // middle of its thumbnail.
  EXPECT_EQ(32u, sheet.At(1, 1, 0));
}

TEST(Acquire, ConvertsAndSavesInEveryFormat) {
  ScratchFolder folder("acquire_formats");
  struct Case {
    // Kept apart from the format name because the two differ for jpeg (jpg) and tiff (tif).
    const char* format;
    const char* extension;
  } cases[] = {{"png", "png"}, {"jpeg", "jpg"}, {"tiff", "tif"}, {"jp2", "jp2"},
               {"bmp", "bmp"}, {"ppm", "ppm"},  {"raw", "raw"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    const std::string out = folder / c.format;
    // Camera 1 delivers BayerRG8, so every format here is fed from a real conversion to BGR8. Each
    // format saves into a folder of its own.
    const ToolRun run = RunTool({"acquire", "--camera", "1", "--count", "2", "--width", "64", "--height", "48",
                                 "--convert", "BGR8", "--algorithm", "hq_linear", "--save", out, "--format", c.format});
    ASSERT_EQ(0, run.exitCode) << run.err;
    EXPECT_TRUE(Has(run.out, "image       64 x 48 BayerRG8\nconverted   BGR8\n")) << run.out;
    // Looking for the second file shows that saving went on past the first frame.
    EXPECT_TRUE(std::filesystem::is_regular_file(out + "/frame-000002." + c.extension));
  }
  const auto ppm = KestravonTest::ReadPnm(folder / "ppm/frame-000001.ppm");
  EXPECT_EQ(64u, ppm.width);
  EXPECT_EQ(3u, ppm.channels);
  // Mono frames as PGM, without conversion.
  const ToolRun pgm = RunTool(
      {"acquire", "--count", "1", "--width", "64", "--height", "48", "--save", folder / "pgm", "--format", "pgm"});
  ASSERT_EQ(0, pgm.exitCode) << pgm.err;
  EXPECT_EQ(1u, KestravonTest::ReadPnm(folder / "pgm/frame-000001.pgm").channels);
}

// An option such as --width and a NAME=VALUE setting reach the same feature, so giving both shows
// which came last. Width=640 followed by --width 320 yields 320, and the reverse order yields 640.
// The dimension a row leaves alone keeps its default, 2448 wide or 2048 high.
TEST(Acquire, SettingsApplyInTheOrderGiven) {
  struct Case {
    std::vector<std::string> settings;
    const char* image;
  } cases[] = {
      {{"Width=640", "--width", "320"}, "image       320 x 2048 Mono8\n"},
      {{"--width", "320", "Width=640"}, "image       640 x 2048 Mono8\n"},
      {{"--pixel-format", "Mono16", "Height=64", "--height", "32"}, "image       2448 x 32 Mono16\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments{"acquire", "--count", "1"};
    arguments.insert(arguments.end(), c.settings.begin(), c.settings.end());
    const ToolRun run = RunTool(arguments);
    EXPECT_EQ(0, run.exitCode) << run.err;
    EXPECT_TRUE(Has(run.out, c.image)) << run.out;
  }
}

// Covers both outcomes of triggered acquisition: with software triggers all three frames arrive,
// and with a silent line the command gives up after the 300 ms it was given and exits with 2.
TEST(Acquire, SoftwareTriggerFiresOncePerFrame) {
  const ToolRun run = RunTool({"acquire", "--count", "3", "--trigger", "software", "--exposure", "1000"});
  EXPECT_EQ(0, run.exitCode) << run.err;
  EXPECT_TRUE(Has(run.out, "acquired    3 frames")) << run.out;
  // A trigger that never fires runs into the timeout.
  const ToolRun waiting =
      RunTool({"acquire", "--count", "1", "TriggerMode=On", "TriggerSource=Line0", "--timeout", "300"});
  EXPECT_EQ(2, waiting.exitCode);
  EXPECT_TRUE(Has(waiting.err, "kestravon: no frame within 300 ms")) << waiting.err;
}

// Exit code 1 stands for arguments the command can reject by itself, 2 for values that are well
// formed but refused later. So --count many gives 1, while --width 5 is a proper number outside
// 8..2448 and gives 2.
TEST(Acquire, BadOptionsAreUsageErrorsAndDeviceFailuresExitWithTwo) {
  ScratchFolder folder("acquire_bad");
  // A regular file used as a parent folder: file/frames cannot be created under it, whatever
  // rights the test runs with.
  const std::string file = folder.Write("file", "not a folder");
  struct Case {
    std::vector<std::string> arguments;
    int code;
    const char* says;
  } cases[] = {
      {{"--convert", "NoSuchFormat"}, 1, "--convert: no pixel format NoSuchFormat"},
      {{"--algorithm", "HQ_LINEAR"}, 1, "--algorithm needs --convert"},
      {{"--convert", "BGR8", "--algorithm", "fastest"}, 1, "--algorithm is one of DEFAULT"},
      {{"--format", "gif", "--save", folder / "x"}, 1, "--format"},
      {{"--trigger", "hardware"}, 1, "--trigger"},
      {{"--count", "many"}, 1, "--count"},
      {{"Width"}, 1, "setting 'Width' is not NAME=VALUE"},
      {{"--width", "5"}, 2, "Width: 5 is out of range 8..2448"},
      {{"--pixel-format", "RGB8"}, 2, "PixelFormat has no entry 'RGB8'"},
      {{"NoSuchFeature=1"}, 2, "no feature NoSuchFeature"},
      {{"--save", file + "/frames"}, 2, "kestravon: "},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments{"acquire", "--count", "2"};
    // The row's arguments come after --count 2, so in the --count row the option appears twice and
    // the second, bad value must still be reported.
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    // Names the failing row by its last argument.
    SCOPED_TRACE(arguments.back());
    const ToolRun run = RunTool(arguments);
    EXPECT_EQ(c.code, run.exitCode);
    EXPECT_TRUE(Has(run.err, c.says)) << run.err;
    // A refused run must not report a finished acquisition as well.
    EXPECT_FALSE(Has(run.out, "acquired    2 frames")) << run.out;
  }
}

// Eight rows over the 256 values of Mono8 make 32 values a row, hence 0-31 as the first label and
// 224-255 as the last. A mono image has a single grey channel; after conversion to BGR8 there are
// red, green and blue and no grey.
TEST(Stats, PrintsEachChannelWithItsHistogramAndPlotsIt) {
  ScratchFolder folder("stats");
  const ToolRun mono = RunTool({"stats", "--count", "2", "--rows", "8", "--plot", folder / "plot.png"});
  ASSERT_EQ(0, mono.exitCode) << mono.err;
  EXPECT_TRUE(Has(mono.out, "frames      2 of 2448 x 2048 Mono8\ngrey        values ")) << mono.out;
  EXPECT_TRUE(Has(mono.out, "\n      0-31    |")) << mono.out;
  EXPECT_TRUE(Has(mono.out, "\n    224-255   |")) << mono.out;
  EXPECT_FALSE(Has(mono.out, "red")) << mono.out;
  const auto plot = KestravonTest::ReadPng(folder / "plot.png");
  EXPECT_EQ(276u, plot.width);
  EXPECT_EQ(220u, plot.height);

  const ToolRun colour = RunTool({"stats", "--camera", "1", "--convert", "BGR8", "--width", "256", "--height", "128"});
  ASSERT_EQ(0, colour.exitCode) << colour.err;
  // Each channel is searched for separately, so their order in the output is left open. The
  // leading newline ties the name to the start of a line.
  for (const char* channel : {"\nred         values ", "\ngreen       values ", "\nblue        values "})
    EXPECT_TRUE(Has(colour.out, channel)) << colour.out;
  EXPECT_FALSE(Has(colour.out, "grey")) << colour.out;
}

TEST(Events, PrintsDeviceEventsAsTheyComeUpToTheCount) {
  const ToolRun run = RunTool({"events", "--enable", "ExposureEnd", "--acquire", "--count", "3"});
  ASSERT_EQ(0, run.exitCode) << run.err;
  // One line per event and nothing else on standard output; the closing total goes to standard
  // error, so it does not disturb this count.
  EXPECT_EQ(3u, static_cast<size_t>(std::count(run.out.begin(), run.out.end(), '\n')));
  // Position 0 means the output begins with an event line. The text stops after 0x, which leaves
  // the ID itself unchecked.
  EXPECT_EQ(0u, run.out.find("device   EventExposureEnd (ID 0x")) << run.out;
  EXPECT_TRUE(Has(run.err, "3 events")) << run.err;

  const ToolRun unknown = RunTool({"events", "--enable", "NoSuchEvent", "--count", "1"});
  EXPECT_EQ(2, unknown.exitCode);
  EXPECT_TRUE(Has(unknown.err, "EventSelector has no entry 'NoSuchEvent'")) << unknown.err;
}

// The colour camera comes and goes every 200 ms: whenever the command starts
// listening, the next two events are its arrival and its removal, in some order.
TEST(Events, PrintsCamerasArrivingAndLeaving) {
  const ToolRun run =
      RunTool({"events", "--count", "2"}, {{"KESTRAVON_VIRTUAL_CAMERAS", "mono,color@100ms+100ms+100ms"}});
  ASSERT_EQ(0, run.exitCode) << run.err;
  // Exactly two lines, with both texts found below, means one arrival and one removal. The order
  // is not checked: a command that starts while the camera is present sees the removal first.
  EXPECT_EQ(2u, static_cast<size_t>(std::count(run.out.begin(), run.out.end(), '\n'))) << run.out;
  EXPECT_TRUE(Has(run.out, "arrival  camera 21400001\n")) << run.out;
  EXPECT_TRUE(Has(run.out, "removal  camera 21400001\n")) << run.out;
}

}  // namespace
}  // namespace KestravonTest
