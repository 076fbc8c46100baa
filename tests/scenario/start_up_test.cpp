// Start-up: the asset checks, the title animation and the question about
// the instructions, driven through the headless runner.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "scenario_helpers.h"

namespace {

using namespace scenario;
namespace fs = std::filesystem;

struct MissingCase {
  std::vector<std::string> removed;
  std::string message;
};

class MissingFiles : public ::testing::TestWithParam<MissingCase> {};

TEST_P(MissingFiles, OnlyTheFirstIsReportedAndTheGraphicsModeIsNeverSet) {
  const fs::path dir = harness::MakeGameDir();
  for (const std::string& name : GetParam().removed) fs::remove(dir / name);
  const std::string& message = GetParam().message;

  const RunResult run = harness::RunScript(dir, "wait 1s\ndump message.dmp\nwait 10s\n");

  EXPECT_NE(run.exitStatus, 0);
  EXPECT_EQ(
      harness::ReadTextDump(dir / "message.dmp").TextAt(1, 1, static_cast<int>(message.size())),
      message);
  EXPECT_NE(run.errors.find(message), std::string::npos) << run.errors;
  // Standard error names the folder it looked in.
  EXPECT_NE(run.errors.find("(looked in " + std::filesystem::canonical(dir).string() + ")"),
            std::string::npos)
      << run.errors;
  EXPECT_EQ(run.errors.find("MISSING"), run.errors.rfind("MISSING")) << run.errors;
  EXPECT_TRUE(run.Find("mode graphics").empty());
  ASSERT_EQ(run.Find("beep").size(), 1u);
  EXPECT_LT(run.TimeOf("beep"), 1.0);
  // The message stays for five seconds (90 ticks) before the end.
  const double exitAt = run.TimeOf("exit");
  EXPECT_GE(exitAt, 89 * kTickMs);
  EXPECT_LE(exitAt, 91 * kTickMs);
}

INSTANTIATE_TEST_SUITE_P(StartUp, MissingFiles,
                         ::testing::Values(MissingCase{{"TARVEN1.OVL", "TARVEN2.OVL", "TARVEN.DAT"},
                                                       "MISSING TARVEN1.OVL FILE"},
                                           MissingCase{{"TARVEN2.OVL", "TARVEN.DAT"},
                                                       "MISSING TARVEN2.OVL FILE"},
                                           MissingCase{{"TARVEN2.OVL"}, "MISSING TARVEN2.OVL FILE"},
                                           MissingCase{{"TARVEN.DAT"}, "MISSING TARVEN.DAT FILE"}),
                         [](const ::testing::TestParamInfo<MissingCase>& param) {
                           std::string name = "Without";
                           for (const std::string& file : param.param.removed) {
                             name += file.substr(0, file.find('.'));
                             name += file.substr(file.find('.') + 1);
                           }
                           return name;
                         });

// The title animation as a plain 4-connected fill over the title picture.
void Fill(Picture& screen, int x0, int y0, int colour) {
  if (screen.Pixel(x0, y0) == 0) return;
  std::vector<bool> seen(64000, false);
  std::vector<std::pair<int, int>> pending{{x0, y0}};
  seen[y0 * 320 + x0] = true;
  while (!pending.empty()) {
    const auto [x, y] = pending.back();
    pending.pop_back();
    screen.pixels[y * 320 + x] = static_cast<uint8_t>(colour);
    const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
    for (const auto& n : next) {
      if (n[0] < 0 || n[0] >= 320 || n[1] < 0 || n[1] >= 200) continue;
      const int i = n[1] * 320 + n[0];
      if (seen[i] || screen.pixels[i] == 0) continue;
      seen[i] = true;
      pending.push_back({n[0], n[1]});
    }
  }
}

void PutTitleBlock(Picture& screen, int x0, int y0) {
  for (int y = 0; y < 44; ++y) {
    for (int x = 0; x < 60; ++x) {
      screen.pixels[(y0 + y) * 320 + x0 + x] =
          static_cast<uint8_t>(TitlePicture().Pixel(238 + x, 4 + y));
    }
  }
}

TEST(TitleSequence, FlashesTenColoursFromTheUnseededGeneratorAndLeavesTheJoltStrips) {
  ASSERT_NE(TitlePicture().Pixel(173, 108), 0) << "the title needs a region around (173,108)";
  // The colours follow from the generator's start state.
  ResetMachine();
  std::vector<int> colours;
  for (int pass = 1; pass <= 10; ++pass) colours.push_back(INT(Random() * 100.0f) + 16);

  // A dump in the middle of each pass: the fill of pass i comes 36 + 10(i-1)
  // ticks after the start.
  std::string script;
  double now = 0;
  for (int pass = 1; pass <= 10; ++pass) {
    const double at = (36 + 10 * (pass - 1) + 5) * kTickMs;
    script += "wait " + std::to_string(std::lround(at - now)) + "ms\ndump pass" +
              std::to_string(pass) + ".dmp\n";
    now = static_cast<double>(std::lround(at));
  }
  script += "idle\ndump question.dmp\n";
  const fs::path dir = harness::MakeGameDir();
  const RunResult run = harness::RunScript(dir, script);

  Picture expected = TitlePicture();
  for (int pass = 1; pass <= 10; ++pass) {
    SCOPED_TRACE("pass " + std::to_string(pass));
    const GraphicsDump dump =
        harness::ReadGraphicsDump(dir / ("pass" + std::to_string(pass) + ".dmp"));
    EXPECT_EQ(dump.Pixel(173, 108), colours[pass - 1]);
    Fill(expected, 173, 108, colours[pass - 1]);
    const bool jolt = pass == 2 || pass == 5 || pass == 8;
    if (jolt) PutTitleBlock(expected, 234, 7);
    EXPECT_EQ(SameBlock(dump, 234, 7, TitlePicture(), 238, 4, 60, 44), jolt);
    PutTitleBlock(expected, 238, 4);
  }

  // At the question: the last colour, the block home, the strips of the
  // jolted copies left and below it; nothing else of the picture changed.
  const GraphicsDump question = harness::ReadGraphicsDump(dir / "question.dmp");
  EXPECT_EQ(question.TextAt(23, 5, 32), "DO YOU NEED INSTRUCTIONS (Y/N) ?");
  int differences = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const bool questionRow = y >= 176 && y <= 183 && x >= 32 && x < 288;
      if (!questionRow && question.Pixel(x, y) != expected.Pixel(x, y)) ++differences;
    }
  }
  EXPECT_EQ(differences, 0);
  // Silent, and the question comes after about nine and a half seconds.
  EXPECT_EQ(SoundsBetween(run, 0, 1e9), 0);
  EXPECT_TRUE(run.Find("mode text").empty());
}

struct AnswerCase {
  std::string keys;  // script lines typed at the question
  bool instructions;
};

class Question : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(Question, YesLeadsToTheTextScreenNoToTheFirstLevel) {
  const fs::path dir = harness::MakeGameDir();
  // Keys the question ignores come first; it keeps waiting through them.
  const RunResult run = harness::RunScript(
      dir,
      "idle\ndump asked.dmp\nkey enter\nkey esc\nkey x\nkey up\nkey 5\nkey f1\nwait 500ms\n"
      "dump ignored.dmp\n" +
          GetParam().keys + "wait 1s\ndump after.dmp\n");

  const GraphicsDump asked = harness::ReadGraphicsDump(dir / "asked.dmp");
  const GraphicsDump ignored = harness::ReadGraphicsDump(dir / "ignored.dmp");
  EXPECT_EQ(ignored.TextAt(23, 5, 32), "DO YOU NEED INSTRUCTIONS (Y/N) ?");
  EXPECT_EQ(asked.pixels, ignored.pixels);

  const double answered =
      TimeOfNth(run, "> " + GetParam().keys.substr(0, GetParam().keys.size() - 1));
  ASSERT_GE(answered, 0);
  const auto modeText = run.Find("mode text");
  if (GetParam().instructions) {
    ASSERT_FALSE(modeText.empty());
    EXPECT_GE(run.TimeOf("mode text"), answered);
  } else {
    EXPECT_TRUE(modeText.empty());
    // The first level of a game: the play screen with all eleven pieces in the bar.
    const GraphicsDump level = harness::ReadGraphicsDump(dir / "after.dmp");
    EXPECT_TRUE(SameBlock(level, 1, 174, PlayScreenPicture(), 1, 174, 317, 25));
  }
}

INSTANTIATE_TEST_SUITE_P(StartUp, Question,
                         ::testing::Values(AnswerCase{"key Y\n", true}, AnswerCase{"key y\n", true},
                                           AnswerCase{"key N\n", false},
                                           AnswerCase{"key n\n", false}),
                         [](const ::testing::TestParamInfo<AnswerCase>& param) {
                           const char key = param.param.keys[4];
                           return std::string(1, key) + (key >= 'a' ? "Lower" : "Upper");
                         });

}  // namespace
