// A sitting recorded through the window host itself: SDL's dummy video and
// audio drivers, real SDL events pushed from a second thread as a player's
// hands would give them, in real time. The runner must replay the recording
// with every screen matching, and a recording with one click moved must
// diverge at the first screen check after it.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "board/layout.h"
#include "flow/flow.h"
#include "host/render/viewport.h"
#include "host/sdl/sdl_host.h"
#include "host/sdl/sdl_replay.h"
#include "machine/machine.h"
#include "sitting/recording.h"
#include "sitting/script.h"
#include "support/harness.h"

namespace {

namespace fs = std::filesystem;

// The dummy window keeps the size the host asks for.
const ViewRect kWindow = FitPicture(960, 720);

void Push(SDL_Event event) {
  SDL_PushEvent(&event);
}

void PressLetter(char letter) {
  SDL_Event down{};
  down.type = SDL_KEYDOWN;
  down.key.keysym.scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_A + (letter - 'a'));
  down.key.keysym.sym = letter;
  Push(down);
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  text.text.text[0] = letter;
  Push(text);
  SDL_Event up = down;  // a key is let go again: a held one is a single keystroke
  up.type = SDL_KEYUP;
  Push(up);
}

// Where the hand has put the host pointer: where the game puts its arrow
// when a level starts. In play the window holds the mouse and follows the
// hand's motion (xrel, yrel), as SDL reports it along with the place.
ViewPoint hand = MouseToWindow(kWindow, 200, 100);

// A left click on the graphics screen's pixel (x, y).
void ClickPixel(int x, int y) {
  const ViewPoint at = MouseToWindow(kWindow, 2 * x, y);
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = at.x;
  motion.motion.y = at.y;
  motion.motion.xrel = at.x - hand.x;
  motion.motion.yrel = at.y - hand.y;
  hand = at;
  Push(motion);
  SDL_Event press{};
  press.type = SDL_MOUSEBUTTONDOWN;
  press.button.button = SDL_BUTTON_LEFT;
  press.button.x = at.x;
  press.button.y = at.y;
  Push(press);
}

void SleepUntil(std::chrono::steady_clock::time_point start, double seconds) {
  std::this_thread::sleep_until(start +
                                std::chrono::milliseconds(static_cast<int>(seconds * 1000)));
}

// Box (column, row) of the board, at its middle, in pixels.
constexpr int BoxMiddleX(int column) {
  return 6 + 25 * (column - 1) + 12;
}
constexpr int BoxMiddleY(int row) {
  return 6 + 21 * (row - 1) + 10;
}
constexpr int SlotMiddleX(int kind) {
  return SlotX(kind) + 12;
}

// The title, no instructions, two canal pieces placed, the quit dialog, the
// closing screen, then the window closed.
void Player() {
  hand = MouseToWindow(kWindow, 200, 100);
  const auto start = std::chrono::steady_clock::now();
  SleepUntil(start, 11);
  PressLetter('n');
  SleepUntil(start, 15.5);
  ClickPixel(SlotMiddleX(1), 186);
  SleepUntil(start, 16.5);
  ClickPixel(BoxMiddleX(5), BoxMiddleY(4));
  SleepUntil(start, 17.5);
  ClickPixel(SlotMiddleX(2), 186);
  SleepUntil(start, 18.5);
  ClickPixel(BoxMiddleX(7), BoxMiddleY(4));
  SleepUntil(start, 19.5);
  PressLetter('q');
  SleepUntil(start, 20.5);
  PressLetter('q');
  SleepUntil(start, 23);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(quit);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// A player whose only input is a stray key (a replay must ignore it) and, at
// the end, closing the window.
void Onlooker() {
  const auto start = std::chrono::steady_clock::now();
  SleepUntil(start, 5);
  PressLetter('y');
  SleepUntil(start, 23);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(quit);
}

// One sitting in the window, recorded: the player's events, or a replay.
std::string RecordSitting(void (*hands)(), const std::string& replay = "") {
  const fs::path dir = harness::MakeGameDir();
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::string error;
  if (!sdl_host::Open(sdl_host::WindowOptions{}, error)) {
    ADD_FAILURE() << error;
    return "";
  }
  ResetMachine();  // as a fresh program starts
  M.timeOfDayAtStartNs = (9 * 3600 + 59 * 60 + 58) * kNsPerSecond + 370'000'000;
  if (!replay.empty()) {
    std::ofstream("replay.txt") << replay;
    sitting::Preamble preamble;
    EXPECT_TRUE(sdl_host::OpenReplay("replay.txt", preamble, error)) << error;
  }
  recording::Start(M.timeOfDayAtStartNs, nullptr, nullptr);
  std::thread player(hands);
  const int status = RunGame();
  player.join();
  recording::Finish("the program ended", true);
  sdl_host::Close();
  const std::string recorded = recording::Text();
  recording::Stop();
  fs::current_path(here);
  fs::remove_all(dir);
  EXPECT_EQ(status, 0);
  return recorded;
}

TEST(WindowRecording, ReplaysExactlyAndAMovedClickDivergesAtTheNextCheck) {
  for (const char* name : {"TARVEN1.OVL", "TARVEN2.OVL", "TARVEN.DAT"}) {
    if (!fs::exists(fs::path(TARVEN_GAME_DIR) / name)) GTEST_SKIP() << "no asset files";
  }
  const std::string recorded = RecordSitting(Player);
  const std::vector<std::string> lines = Lines(recorded);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[1], "clock 09:59:58.37");
  EXPECT_EQ(lines[2], "score-file none");
  EXPECT_EQ(lines.back(), "# the window was closed");
  // Find the board click of the first piece: the second click.
  size_t boardMove = 0;
  int clicks = 0;
  for (size_t i = 0; i < lines.size() && clicks < 2; ++i) {
    if (lines[i] == "click" && ++clicks == 2) boardMove = i - 1;
  }
  ASSERT_EQ(clicks, 2) << recorded;
  ASSERT_EQ(lines[boardMove].rfind("move ", 0), 0u) << recorded;
  size_t nextCheck = boardMove;
  while (nextCheck < lines.size() && lines[nextCheck].rfind("expect-screen", 0) != 0) ++nextCheck;
  ASSERT_LT(nextCheck, lines.size()) << recorded;

  const fs::path fresh = harness::MakeGameDir();
  const harness::RunResult replay = harness::RunScript(fresh, recorded);
  EXPECT_EQ(replay.exitStatus, 0) << recorded << replay.log;
  EXPECT_TRUE(replay.Find("diverged").empty()) << replay.log;
  EXPECT_EQ(replay.Events().back(), "end");
  // The quit dialog and the closing screen were reached and checked.
  EXPECT_EQ(replay.Find("mode text").size(), 1u) << replay.log;

  // The same piece two columns to the left.
  std::vector<std::string> moved = lines;
  moved[boardMove] = "move " + std::to_string(BoxMiddleX(3)) + " " + std::to_string(BoxMiddleY(4));
  const harness::RunResult divergent = harness::RunScript(fresh, Joined(moved));
  EXPECT_EQ(divergent.exitStatus, 3) << divergent.log;
  const std::vector<std::string> diverged = divergent.Find("diverged");
  ASSERT_FALSE(diverged.empty()) << divergent.log;
  EXPECT_NE(diverged[0].find("diverged at line " + std::to_string(nextCheck + 1) + ": "),
            std::string::npos)
      << diverged[0];
  fs::remove_all(fresh);

  // Replayed in the window (the stray key ignored) and recorded again: the
  // same inputs at the same times, the same screens, up to the last input.
  const std::vector<std::string> again = Lines(RecordSitting(Onlooker, recorded));
  size_t lastInput = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("key ", 0) == 0 || lines[i].rfind("click", 0) == 0) lastInput = i;
  }
  ASSERT_GT(again.size(), lastInput);
  for (size_t i = 0; i <= lastInput; ++i) EXPECT_EQ(again[i], lines[i]) << "line " << i + 1;
}

// What the window is given to record into or replay is checked before a
// window opens: without a display, the refusal (status 2, the reason) must
// come first.
TEST(WindowRecording, BadRecordAndReplayFilesAreRefusedBeforeTheWindow) {
  const fs::path dir = harness::MakeGameDir();
  std::ofstream(dir / "bad.txt") << "wait 1s\nkey n\nexpect-screen 12\n";
  fs::create_directory(dir / "folder");
  struct Case {
    std::string arguments;
    std::string message;
  } cases[] = {
      {"--record missing/rec.txt", "cannot write the recording to 'missing/rec.txt'"},
      {"--record folder", "cannot write the recording to 'folder'"},
      {"--record=", "cannot write the recording to ''"},
      {"--replay none.txt", "cannot open none.txt (No such file or directory)"},
      {"--replay bad.txt", "bad.txt line 3: bad screen CRC '12' (eight hex digits)"},
      {"--replay folder", "folder is not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const std::string command = "cd '" + dir.string() +
                                "' && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER '" +
                                TARVEN_SDL_PATH + "' " + c.arguments + " 2> err.txt";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    const std::string errors = harness::ReadFileBytes(dir / "err.txt");
    EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
  }
  fs::remove_all(dir);
}

}  // namespace
