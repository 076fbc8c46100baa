// Many whole games played by a seeded random player through tarven-run, to
// the closing screen: clicks anywhere in the bar and on the board, the S, P
// and Q dialogs (P answered with a key, Q with D), stray keys, the space bar
// at random moments or the clock running out, instructions now and then,
// initials at the end, C and N in the menus. After each game the score file
// must read as the five lines the game writes, and the stack and the memory
// must stay flat from game to game.
//
// TARVEN_SOAK_GAMES=1000 plays a longer soak (default 100 games).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "soak/live_run.h"
#include "support/harness.h"

namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

constexpr int kGamesPerProcess = 25;
// Far more than the game needs, far less than a step that recursed into
// itself would need over a few hundred levels.
constexpr long kStackLimit = kSanitized ? 8L << 20 : 1L << 20;

// A random player writing the script of one game at a time. Every key it
// sends is chosen so that it means nothing harmful wherever it might land:
// the keys that act in the menus (C, N, Q, Y, G, R) are only sent where the
// game is known to wait for them.
class RandomPlayer {
 public:
  explicit RandomPlayer(unsigned seed) : random_(seed) {}

  // From program start to the first level.
  std::string Start() {
    std::ostringstream s;
    s << "clock " << Two(Pick(0, 23)) << ':' << Two(Pick(0, 59)) << ':' << Two(Pick(0, 59)) << '.'
      << Two(Pick(0, 99)) << "\nidle\n";
    if (Chance(15)) {
      // The instructions: two pages turned with any key, read again or not.
      s << "key " << (Chance(50) ? "y" : "Y") << "\n";
      for (bool again = true; again;) {
        s << "idle\nkey " << HarmlessKey() << "\nidle\nkey " << HarmlessKey() << "\nidle\n";
        s << "key " << HarmlessKey() << "\n";  // the last page waits for G or R only
        again = Chance(20);
        if (again) s << "key " << (Chance(50) ? "r" : "R") << "\n";
      }
      s << "key " << (Chance(50) ? "g" : "G") << "\n";
    } else {
      s << "key " << HarmlessKey() << "\nkey " << (Chance(50) ? "n" : "N") << "\n";
    }
    return s.str();
  }

  // One level from its start to where the game waits after its evaluation.
  std::string Level() {
    std::ostringstream s;
    s << "wait 3s\n";  // the layout is shown and the keys flushed before play
    // Well inside the level's minute, so that the level ends only where the
    // script says: with the space bar, or by the clock at the final idle.
    // Every wait counts, since a dialog key may be flushed by the play loop
    // (after a click) before it opens anything.
    int budgetMs = Pick(0, 45000);
    auto wait = [&](int ms) {
      budgetMs -= ms;
      s << "wait " << ms << "ms\n";
    };
    while (budgetMs > 0) {
      wait(Pick(1, 2500));
      const int action = Pick(0, 99);
      if (action < 30) {
        s << "click " << Pick(0, 319) << ' ' << Pick(170, 199) << '\n';
      } else if (action < 60) {
        s << "click " << Pick(0, 319) << ' ' << Pick(0, 175) << '\n';
      } else if (action < 65) {
        s << "move " << Pick(-20, 340) << ' ' << Pick(-20, 220) << "\n";
      } else if (action < 72) {
        // The sound message stands two seconds; nothing is typed over it.
        s << "key " << (Chance(50) ? "s" : "S") << "\n";
        wait(Pick(2100, 2600));
      } else if (action < 80) {
        s << "key " << (Chance(50) ? "p" : "P") << "\n";
        wait(Pick(100, 5000));
        s << "key " << AnyKeyButDialogs() << "\n";
        wait(100);
      } else if (action < 86) {
        s << "key " << (Chance(50) ? "q" : "Q") << "\n";
        wait(Pick(100, 3000));
        for (int i = Pick(0, 2); i > 0; --i) s << "key " << IgnoredByQuitDialog() << "\n";
        s << "key " << (Chance(50) ? "d" : "D") << "\n";
        wait(100);
      } else {
        s << "key " << HarmlessKey() << "\n";
      }
    }
    if (Chance(70)) s << "key space\n";
    // The water run and the evaluation, to its "press any key".
    s << "idle\nkey " << HarmlessKey() << "\nidle\n";
    return s.str();
  }

  // In the menu after levels 1 to 5: mostly the next level, now and then a
  // new game. True when the game goes on.
  std::string BetweenLevels(bool& newGame) {
    std::ostringstream s;
    for (int i = Pick(0, 2); i > 0; --i) s << "key " << HarmlessKey() << "\n";
    newGame = Chance(3);
    s << "key " << (newGame ? (Chance(50) ? "n" : "N") : (Chance(50) ? "c" : "C")) << "\n";
    return s.str();
  }

  // After level 6: initials in case the total made the table (if it did
  // not, the game-over screen ignores them), then the game-over screen.
  std::string EndOfGame() {
    std::ostringstream s;
    int typed = 0;
    while (typed < 3 && !Chance(20)) {
      if (Chance(25)) {
        s << "key " << RefusedByInitials() << "\n";
      } else {
        static const std::string kLetters = "abcdefghijklmoprstuvwxyzABCDEFGHIJKLMOPRSTUVWXYZ[]^_`";
        s << "key " << kLetters[static_cast<size_t>(Pick(0, static_cast<int>(kLetters.size()) - 1))]
          << "\n";
        ++typed;
      }
    }
    if (typed < 3) s << "key enter\n";
    s << "idle\nkey " << HarmlessKey() << "\nidle\n";
    return s.str();
  }

  std::string NextGame() { return std::string("key ") + (Chance(50) ? "n" : "N") + "\n"; }

  // The way out: Q on the game-over screen, the closing screen, any key.
  std::string Leave() {
    return std::string("key ") + (Chance(50) ? "q" : "Q") + "\nidle\nkey " + AnyKey() +
           "\nwait 1s\n";
  }

 private:
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  bool Chance(int percent) { return Pick(0, 99) < percent; }
  static std::string Two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

  std::string FromList(const std::vector<std::string>& keys) {
    return keys[static_cast<size_t>(Pick(0, static_cast<int>(keys.size()) - 1))];
  }
  // Means nothing in play, in any menu and on the game-over screen.
  std::string HarmlessKey() {
    return FromList({"x", "z", "1", "9", "enter", "esc", "tab", "backspace", "up", "left", "f1",
                     "f10", "home", "del", "b", "M", "?"});
  }
  // The answers to the dialogs also land in play when the dialog's key was
  // flushed before it opened: none of them may mean anything there.
  std::string AnyKeyButDialogs() {
    return FromList({"a", "x", "C", "N", "y", "g", "r", "d", "enter", "esc", "7", "f5"});
  }
  std::string IgnoredByQuitDialog() { return FromList({"esc", "enter", "a", "x", "up"}); }
  std::string RefusedByInitials() { return FromList({"1", "0", "space", "backspace", "@", "-"}); }
  std::string AnyKey() { return FromList({"x", "q", "enter", "esc", "space", "5", "f12"}); }

  std::mt19937 random_;
};

// One line of the score file as the game writes it, without its CR LF: three
// characters of initials (capitals, the six characters between the two
// alphabets, or blanks padding one or two; "---" by default), a comma, a
// blank or "-", the digits without leading zeros, a blank. False if not;
// otherwise `score` is its score.
bool ReadTableLine(const std::string& line, int& score) {
  static const std::string kInitials = "ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_` -";
  if (line.size() < 7 || line[3] != ',' || line.back() != ' ') return false;
  for (size_t i = 0; i < 3; ++i) {
    if (kInitials.find(line[i]) == std::string::npos) return false;
  }
  const std::string digits = line.substr(5, line.size() - 6);
  if (digits.empty() || digits.size() > 5 || (digits.size() > 1 && digits[0] == '0')) return false;
  if (digits.find_first_not_of("0123456789") != std::string::npos) return false;
  if (line[4] != ' ' && line[4] != '-') return false;
  score = (line[4] == '-' ? -1 : 1) * std::stoi(digits);
  return true;
}

// The score file: five such lines, each ending in CR LF, best first.
void ExpectScoreFile(const fs::path& file, const std::string& where) {
  const std::string bytes = harness::ReadFileBytes(file);
  std::vector<int> scores;
  size_t pos = 0;
  while (pos < bytes.size()) {
    const size_t end = bytes.find("\r\n", pos);
    ASSERT_NE(end, std::string::npos) << where << ": a line without CR LF in\n" << bytes;
    const std::string line = bytes.substr(pos, end - pos);
    int score = 0;
    ASSERT_TRUE(ReadTableLine(line, score)) << where << ": \"" << line << "\"";
    scores.push_back(score);
    pos = end + 2;
  }
  ASSERT_EQ(scores.size(), 5u) << where << ":\n" << bytes;
  for (size_t i = 1; i < scores.size(); ++i) {
    EXPECT_GE(scores[i - 1], scores[i]) << where << ": the table is not best first\n" << bytes;
  }
}

struct ProcessResult {
  int games = 0;
  std::vector<soak::MemoryFigures> memory;  // after each whole game
};

// One tarven-run process playing `games` whole games with its own seed.
ProcessResult PlayGames(unsigned seed, int games) {
  ProcessResult result;
  const fs::path dir = harness::MakeGameDir();
  const std::string where = "seed " + std::to_string(seed);
  RandomPlayer player(seed);
  soak::LiveOptions options;
  options.stackLimitBytes = kStackLimit;
  {
    soak::LiveRun run(TARVEN_RUN_PATH, dir, options);
    bool going = run.Send(player.Start());
    while (going && result.games < games) {
      for (int level = 1; going && level <= 6; ++level) {
        going = run.Send(player.Level());
        if (going && level < 6) {
          bool newGame = false;
          going = run.Send(player.BetweenLevels(newGame));
          if (newGame) level = 0;  // the game starts over at its first level
        }
      }
      going = going && run.Send(player.EndOfGame());
      if (!going) break;
      ++result.games;
      ExpectScoreFile(dir / "TARVROL.SCR", where + ", game " + std::to_string(result.games));
      result.memory.push_back(run.Memory());
      if (result.games < games) going = run.Send(player.NextGame());
    }
    if (going) run.Send(player.Leave());
    const int status = run.Finish();
    const std::vector<std::string> lines = run.LogLines();
    const std::string tail = lines.empty() ? "" : lines.back();
    EXPECT_EQ(status, 0) << where << ": " << tail << "\n" << run.Errors();
    EXPECT_EQ(result.games, games) << where << ": the player lost its way; last: " << tail;
    EXPECT_TRUE(tail.ends_with(" exit 0")) << where << ": " << tail;
    EXPECT_EQ(run.Log().find(" fatal "), std::string::npos) << where;
    EXPECT_EQ(run.Errors(), "") << where;
  }
  fs::remove_all(dir);
  return result;
}

int GamesWanted() {
  const char* text = std::getenv("TARVEN_SOAK_GAMES");
  const int games = text == nullptr ? 0 : std::atoi(text);
  return games > 0 ? games : 100;
}

TEST(Soak, RandomPlayersFinishEveryGameWithTheScoreFileWholeAndTheirMemoryFlat) {
  const int wanted = GamesWanted();
  int played = 0;
  for (unsigned seed = 1; played < wanted; ++seed) {
    const int games = std::min(kGamesPerProcess, wanted - played);
    const ProcessResult result = PlayGames(seed, games);
    played += games;
    if (::testing::Test::HasFailure()) return;
    if (result.memory.size() < 2) continue;

    // The second half of the games must need no more stack and no more
    // memory than the first: anything kept per level or per game would show.
    const soak::MemoryFigures& middle = result.memory[result.memory.size() / 2 - 1];
    const soak::MemoryFigures& last = result.memory.back();
    EXPECT_LE(last.stack, middle.stack + 4) << "seed " << seed << ": stack kB";
    if (!kSanitized) {  // the sanitizer's quarantine holds freed memory on purpose
      EXPECT_LE(last.peakResident, middle.peakResident + 256)
          << "seed " << seed << ": peak resident kB";
    }
  }
}

}  // namespace
