// Drives the real game through the headless runner, as a player would, and
// reads back what it showed: the log of tones and events, screen dumps and
// the files it wrote.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace harness {

// A fresh folder holding the three asset files, ready for a run. It is
// removed when the test program ends, whatever the test left in it (folders
// made read-only included), so the suite leaves nothing in the temporary
// folder.
std::filesystem::path MakeGameDir();

// A temporary game folder of one scope: MakeGameDir's folder, removed when
// the object goes.
class TempGameFolder {
 public:
  TempGameFolder();
  ~TempGameFolder();
  TempGameFolder(const TempGameFolder&) = delete;
  TempGameFolder& operator=(const TempGameFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Removes a folder and all in it, making what the test locked writable first.
void RemoveFolder(const std::filesystem::path& dir);

struct RunResult {
  int exitStatus = -1;
  std::string log;                 // standard output of tarven-run
  std::string errors;              // its standard error
  std::vector<std::string> lines;  // log split into lines
  // Events of the log, without the time stamp ("tone 200 6", "mode graphics"...).
  std::vector<std::string> Events() const;
  // Log lines whose event starts with `prefix`.
  std::vector<std::string> Find(const std::string& prefix) const;
  // Virtual time (ms) of the first log line whose event starts with prefix; -1 if none.
  double TimeOf(const std::string& prefix) const;
};

// Runs tarven-run in `dir` with the script given as text, in the folder
// itself (--in-place); files the script dumps or shoots are removed first.
RunResult RunScript(const std::filesystem::path& dir, const std::string& script);

struct GraphicsDump {
  std::array<uint8_t, 64000> pixels{};
  std::array<uint8_t, 768> palette{};
  int Pixel(int x, int y) const { return pixels[static_cast<size_t>(y) * 320 + x]; }
  // The text of a row of the 40 x 25 grid, read back from the pixels with the
  // 8 x 8 font: a cell showing a glyph in any colour on colour 0 reads as that
  // character; any other cell reads as '?'.
  std::string RowText(int row) const;
  std::string TextAt(int row, int col, int length) const;
};

struct TextDump {
  std::array<uint8_t, 4000> cells{};
  char Char(int row, int col) const {
    return static_cast<char>(cells[((row - 1) * 80 + col - 1) * 2]);
  }
  int Attr(int row, int col) const { return cells[((row - 1) * 80 + col - 1) * 2 + 1]; }
  std::string RowText(int row) const;
  std::string TextAt(int row, int col, int length) const;
};

GraphicsDump ReadGraphicsDump(const std::filesystem::path& file);
TextDump ReadTextDump(const std::filesystem::path& file);
std::string ReadFileBytes(const std::filesystem::path& file);

}  // namespace harness
