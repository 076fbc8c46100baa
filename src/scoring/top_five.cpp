// The top-five table and its score file, "TARVROL.SCR": the only thing the
// game keeps between runs. A player must never lose it, and nothing in it
// may stop the game.
#include <iostream>
#include <string>
#include <string_view>
#include <utility>

#include "board/board.h"
#include "board/game_state.h"
#include "machine/machine.h"
#include "scoring/scoring.h"

namespace {

// Entries 1..5 are the table; 6 takes the new total; the reader fills at
// most 1..7 and ignores the rest of a file.
constexpr int kTableSize = 5;
constexpr int kMostEntriesRead = 7;
constexpr int kLowestScore = -32768;
constexpr int kHighestScore = 32767;

void WarnScoreFile(const std::string& problem, const std::string& consequence) {
  if (Game.scoreFileWarned) return;
  Game.scoreFileWarned = true;
  std::cerr << "tarven: score file " << problem << "; " << consequence << '\n';
}

std::string DefaultScoreFileText() {
  std::string text;
  for (int i = 0; i < kTableSize; ++i) text += "---," + NumberText(0) + " \r\n";
  return text;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// An optional sign and decimal digits; a number outside the 16-bit range is
// held at the nearest bound. False when the field is no number at all.
bool ReadScore(std::string_view field, int& score) {
  size_t pos = 0;
  bool negative = false;
  if (pos < field.size() && (field[pos] == '-' || field[pos] == '+')) {
    negative = field[pos] == '-';
    ++pos;
  }
  if (pos == field.size()) return false;
  long value = 0;
  for (; pos < field.size(); ++pos) {
    const char c = field[pos];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
    if (value > -static_cast<long>(kLowestScore)) value = -static_cast<long>(kLowestScore);
  }
  if (negative) value = -value;
  if (value < kLowestScore) value = kLowestScore;
  if (value > kHighestScore) value = kHighestScore;
  score = static_cast<int>(value);
  return true;
}

// One line of the file: a text field, a comma, an integer field. False when
// the entry cannot be read.
bool ReadEntry(std::string_view line, std::string& initials, int& score) {
  size_t pos = 0;
  while (pos < line.size() && IsBlank(line[pos])) ++pos;
  size_t comma;
  if (pos < line.size() && line[pos] == '"') {
    // A quoted text runs to the next double quote, commas included.
    const size_t close = line.find('"', pos + 1);
    if (close == std::string_view::npos) return false;
    initials = std::string(line.substr(pos + 1, close - pos - 1));
    comma = line.find(',', close + 1);
  } else {
    // Blanks inside the text and at its end belong to it.
    comma = line.find(',', pos);
    if (comma != std::string_view::npos) initials = std::string(line.substr(pos, comma - pos));
  }
  if (comma == std::string_view::npos) return false;

  pos = comma + 1;
  while (pos < line.size() && IsBlank(line[pos])) ++pos;
  size_t end = pos;
  while (end < line.size() && !IsBlank(line[end]) && line[end] != ',') ++end;
  // Whatever follows the number on its line is not looked at.
  return ReadScore(line.substr(pos, end - pos), score);
}

// A text the reader would not give back as it is (a comma in it, or a blank
// or a quote in front) is written in quotes. The game's own initials never
// need them.
std::string InitialsField(const std::string& initials) {
  const bool needsQuotes =
      initials.find(',') != std::string::npos ||
      (!initials.empty() && (IsBlank(initials.front()) || initials.front() == '"'));
  return needsQuotes ? "\"" + initials + "\"" : initials;
}

}  // namespace

void ParseScoreFile(const std::string& bytes) {
  Game.TopInitials.fill("");
  Game.TopScore.fill(0);
  int entry = 0;
  size_t pos = 0;
  while (pos < bytes.size() && entry < kMostEntriesRead) {
    // Lines end in CR LF; a lone LF or CR (a file edited elsewhere) ends one too.
    size_t end = bytes.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = bytes.size();
    const std::string_view line = std::string_view(bytes).substr(pos, end - pos);
    pos = end;
    if (pos < bytes.size() && bytes[pos] == '\r') ++pos;
    if (pos < bytes.size() && bytes[pos] == '\n') ++pos;

    if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
    ++entry;
    std::string initials;
    int score = 0;
    if (ReadEntry(line, initials, score)) {
      Game.TopInitials[entry] = std::move(initials);
      Game.TopScore[entry] = score;
    }
    // An entry that cannot be read stays "" and 0.
  }
}

void ReadScoreFile() {
  std::string bytes, reason;
  Game.leaveScoreFileAlone = false;
  switch (ReadFileAtMost(kScoreFile, kScoreFileLimit, bytes, reason)) {
    case FileRead::Read:
      break;
    case FileRead::Missing:
      bytes = DefaultScoreFileText();
      break;
    case FileRead::Refused:
      // Another user's file, a FIFO, a device: it may hold a table the game
      // cannot see, so it is never written over. This sitting plays on with
      // the default table.
      WarnScoreFile(FindFile(kScoreFile) + ": " + reason,
                    "it is left as it is and this game's table is not saved");
      Game.leaveScoreFileAlone = true;
      bytes = DefaultScoreFileText();
      break;
  }
  Game.scoreTableAsRead = bytes;
  ParseScoreFile(bytes);
}

std::string ScoreFileText() {
  std::string text;
  for (int i = 1; i <= kTableSize; ++i) {
    text += InitialsField(Game.TopInitials[i]) + "," + NumberText(Game.TopScore[i]) + " \r\n";
  }
  return text;
}

void WriteScoreFile() {
  if (Game.leaveScoreFileAlone) return;
  // Another game may have ended since the table was read: the file is read
  // again under the lock and this game's entry sorted in among what it holds
  // now. When nothing changed meanwhile this writes the very table shown.
  const std::string initials = Game.Initials;
  const int total = Game.GrandTotal;
  std::string error;
  const bool written = RewriteFile(
      kScoreFile, kScoreFileLimit,
      [&](bool missing, std::string& contents) {
        ParseScoreFile(missing ? Game.scoreTableAsRead : contents);
        Game.TopScore[6] = total;
        Game.TopInitials[6] = initials;
        SortTopEntries();
        for (int i = 1; i <= kTableSize; ++i) {
          std::string& entry = Game.TopInitials[i];
          if (entry.size() == 1) entry += "  ";
          if (entry.size() == 2) entry += " ";
        }
        contents = ScoreFileText();
        return true;
      },
      error);
  if (!written) WarnScoreFile(error, "the table is not saved");
}

void EnterInitials() {
  Game.Initials.clear();
  PrintAt(10, 10, "INPUT INITIALS: ___");
  for (;;) {
    int ascii = 0, scan = 0, left = 0, right = 0;
    WaitInput(0, ascii, scan, left, right);
    if (ascii == 13) break;
    // Letters and the six characters between the two alphabets; there is no
    // way to correct one, Backspace only clicks like every other key.
    if (ascii < 65 || ascii > 122) {
      ClickTone();
      continue;
    }
    Game.Initials += static_cast<char>(ascii);
    UpperCase(Game.Initials);
    ClickTone();
    PrintAt(10, 26, Game.Initials);
    if (Game.Initials.size() == 3) break;
  }
  STRIP(Game.Initials);
  UpperCase(Game.Initials);
  if (Game.Initials.empty()) Game.Initials = "---";
  if (Game.Initials.size() == 1) Game.Initials += "  ";
  if (Game.Initials.size() == 2) Game.Initials += " ";
}

void SortTopEntries() {
  // Equal scores never swap: an older entry stays above a newer equal one.
  for (int p = 2; p <= 7; ++p) {
    for (int j = 6; j >= p; --j) {
      if (Game.TopScore[j - 1] < Game.TopScore[j]) {
        std::swap(Game.TopScore[j - 1], Game.TopScore[j]);
        std::swap(Game.TopInitials[j - 1], Game.TopInitials[j]);
      }
    }
  }
}

void UpdateTopFive() {
  Game.scoreFileWarned = false;
  // A missing file is made with the default table, unless another game made
  // one meanwhile. A file that is there but cannot be read is not missing.
  std::string probe, reason;
  if (ReadFileAtMost(kScoreFile, kScoreFileLimit, probe, reason) == FileRead::Missing) {
    std::string error;
    const bool made = RewriteFile(
        kScoreFile, kScoreFileLimit,
        [](bool missing, std::string& contents) {
          if (!missing) return false;
          contents = DefaultScoreFileText();
          return true;
        },
        error);
    if (!made) WarnScoreFile(error, "the table is not saved");
  }
  ReadScoreFile();

  // The game's rule: a total is in the top five only when it will be kept,
  // that is when it beats at least one of the five (for the sorted table the
  // game writes, the fifth). A total equal to the fifth would be told it is
  // in the table and then dropped, since the older equal entry stays above it.
  Game.InTopFive = 0;
  for (int i = 1; i <= kTableSize; ++i) {
    if (Game.GrandTotal > Game.TopScore[i]) Game.InTopFive = 1;
  }
  if (Game.InTopFive == 0) return;

  PrintAt(5, 5, "  TARVEN ROLF  GAME COMPLETED");
  PrintAt(6, 5, "  ---------------------------");
  PrintAt(7, 10, "YOU'RE IN TOP FIVE !");
  Game.TopScore[6] = Game.GrandTotal;
  // The congratulation plays even with the sound switched off.
  PlayTune("o2 X", "L8CDEFGABC");
  FlushKeys();
  EnterInitials();
  Game.TopInitials[6] = Game.Initials;
  SortTopEntries();

  PrintAt(10, 10, "TOP FIVE SCORES........");
  for (int i = 1; i <= kTableSize; ++i) {
    std::string& initials = Game.TopInitials[i];
    if (initials.size() == 1) initials += "  ";
    if (initials.size() == 2) initials += " ";
    // Initials from a damaged file may be long: nothing may go past the
    // screen's last column.
    std::string shown = initials + ":";
    constexpr size_t kRoom = kGraphicsColumns - 14 + 1;
    if (shown.size() > kRoom) shown.resize(kRoom);
    PrintAt(12 + i, 14, shown);
    PrintAt(12 + i, 20, NumberText(Game.TopScore[i]));
  }
  WriteScoreFile();

  WaitSeconds(2);
  FlushKeys();
  PrintAt(23, 11, "< PRESS ANY KEY >");
  FlushKeys();
  ReadKey();
  FillBox(3, 174, 309, 198, 0);
}
