// The machine's screens: the 320 x 200 graphics screen with its palette and
// the 80 x 25 text screen, switching between them, blocks and boxes.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "host/host.h"
#include "machine/machine.h"

namespace {

// The standard VGA power-on palette: the 16 text colours, a grey ramp, then
// nine rings of 24 hues (three brightnesses times three saturations), then black.
std::array<uint8_t, 768> DefaultPalette() {
  // Value-initialised, so all 768 bytes (256 entries of red, green, blue) start at 0; entries
  // never written stay black.
  std::array<uint8_t, 768> p{};
  static constexpr uint8_t kText[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                           {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                           {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                           {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  static constexpr uint8_t kGreys[16] = {0,  5,  8,  11, 14, 17, 20, 24,
                                         28, 32, 36, 40, 45, 50, 56, 63};
  static constexpr uint8_t kRings[9][5] = {
      {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
      {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
      {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
  // Levels 0..4 of the ring's five values for red, green, blue, round the hue circle
  // from blue through magenta, red, yellow, green and cyan.
  static constexpr uint8_t kHue[24][3] = {
      {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
      {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
      {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4}};
  // i walks the flat table. The text colours fill bytes 0..47 and the greys 48..95. The rings, 9 x
  // 24 x 3 = 648 bytes, fill 96..743, leaving 744..767 zero.
  size_t i = 0;
  for (const auto& c : kText) {
    for (uint8_t v : c) p[i++] = v;
  }
  for (uint8_t g : kGreys) {
    for (int k = 0; k < 3; ++k) p[i++] = g;
  }
  for (const auto& ring : kRings) {
    for (const auto& hue : kHue) {
      // Each hue's levels index into the ring's five values; for example, hue {4, 0, 0} in the
      // first ring gives 63, 0, 0.
      for (uint8_t level : hue) p[i++] = ring[level];
    }
  }
  return p;  // entries 248..255 stay black
}

Machine PowerOnMachine() {
  Machine m;
  // cells holds pairs of character and attribute, so the power-on text screen is blanks in
  // attribute 7.
  for (size_t c = 0; c < m.cells.size(); c += 2) {
    m.cells[c] = ' ';
    m.cells[c + 1] = 7;
  }
  m.palette = DefaultPalette();
  return m;
}

void BlankTextScreen(uint8_t attribute) {
  for (size_t c = 0; c < M.cells.size(); c += 2) {
    M.cells[c] = ' ';
    M.cells[c + 1] = attribute;
  }
}

bool OnScreen(int x, int y) {
  return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight;
}

// Little-endian 16-bit read; at + 1 must be inside bytes.
uint16_t Word(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

void PutWord(std::vector<uint8_t>& bytes, size_t at, unsigned value) {
  bytes[at] = static_cast<uint8_t>(value & 0xFF);
  bytes[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

// The largest asset file: the header and a data block of 65,535 bytes, and
// perhaps the end-of-file mark DOS tools put behind it.
constexpr size_t kLargestAsset = 7 + 65535 + 1;
constexpr char kDosEndOfFile = 0x1A;

// Reads an asset file: the 7-byte header, then N data bytes. A file whose
// header does not give the length of its data is damaged.
std::string ReadAssetData(const std::string& fileName) {
  std::string contents, reason;
  if (ReadFileAtMost(fileName, kLargestAsset, contents, reason) != FileRead::Read) {
    Fatal(fileName + ": " + reason);
  }
  if (contents.size() < 7) Fatal(fileName + " is damaged: too short for its header");
  // The data length is the little-endian word in header bytes 5 and 6, so it is at most 65535,
  // which kLargestAsset allows for.
  const size_t n = static_cast<uint8_t>(contents[5]) | (static_cast<uint8_t>(contents[6]) << 8);
  const size_t held = contents.size() - 7;
  // Example: a header giving 100 and a 108-byte file hold 101 data bytes. That is accepted only if
  // the last byte is the end mark, which substr then drops.
  const bool endMark = held == n + 1 && contents.back() == kDosEndOfFile;
  if (held != n && !endMark) {
    Fatal(fileName + " is damaged: its header gives " + std::to_string(n) +
          " data bytes, it holds " + std::to_string(held));
  }
  return contents.substr(7, n);
}

}  // namespace

// The one global machine, built at static initialisation; ResetMachine replaces every field with
// its power-on value.
Machine M = PowerOnMachine();

void ResetMachine() {
  M = PowerOnMachine();
}

int SpriteBuffer::Width() const {
  // The first header word holds the width times 8. A buffer of fewer than 4 bytes gives 0, which
  // PutBlock rejects.
  return bytes.size() < 4 ? 0 : Word(bytes, 0) / 8;
}
int SpriteBuffer::Height() const {
  return bytes.size() < 4 ? 0 : Word(bytes, 2);
}

void SetGraphicsMode() {
  if (M.graphicsActive) return;  // every level start calls it; the picture must stay
  M.graphicsActive = true;
  // Entering graphics clears the pixels, reloads the palette, homes the cursor and sets text
  // colour 15, all before the host hears of the change.
  M.pixels.fill(0);
  M.palette = DefaultPalette();
  M.cursorRow = 1;
  M.cursorColumn = 1;
  M.textColour = 15;
  // Every visible change bumps screenVersion; a change of state that does not bump it goes
  // unnoticed by whatever compares versions.
  ++M.screenVersion;
  host::ModeChanged(true);
}

void SetTextMode() {
  if (!M.graphicsActive) return;
  M.graphicsActive = false;
  BlankTextScreen(7);
  M.palette = DefaultPalette();  // a mode set reloads the colour registers
  M.cursorRow = 1;
  M.cursorColumn = 1;
  M.textColour = 7;
  ++M.screenVersion;
  host::ModeChanged(false);
}

void LoadPalette(const uint8_t* table768) {
  // table768 must hold at least M.palette.size() bytes; the mask keeps each value in 0..63.
  for (size_t i = 0; i < M.palette.size(); ++i) M.palette[i] = table768[i] & 0x3F;
  ++M.screenVersion;
}

void LoadScreenImage(const std::string& fileName) {
  const std::string data = ReadAssetData(fileName);
  // A longer block would run into memory behind the screen; only the screen is kept.
  const size_t n = std::min(data.size(), M.pixels.size());
  // A shorter image overwrites only its own length; the rest of the pixels keep their old values.
  std::memcpy(M.pixels.data(), data.data(), n);
  ++M.screenVersion;
}

void LoadScreenImage(const std::string& fileName, uint8_t* table, size_t room) {
  const std::string data = ReadAssetData(fileName);
  if (data.size() > room) {
    Fatal(fileName + " holds " + std::to_string(data.size()) + " bytes, the table has room for " +
          std::to_string(room));
  }
  // Writes only into the caller's table, so screenVersion is not bumped.
  std::memcpy(table, data.data(), data.size());
}

void GrabBlock(int x1, int y1, int x2, int y2, SpriteBuffer& buffer) {
  // Corners may come in any order and both are inclusive. For example, (10, 5)-(3, 8) gives left
  // 3, right 10, top 5, bottom 8, so w 8 and h 4.
  const int left = std::min(x1, x2), right = std::max(x1, x2);
  const int top = std::min(y1, y2), bottom = std::max(y1, y2);
  if (!OnScreen(left, top) || !OnScreen(right, bottom)) {
    Fatal("GrabBlock of a rectangle off the screen: (" + std::to_string(x1) + ", " +
          std::to_string(y1) + ") - (" + std::to_string(x2) + ", " + std::to_string(y2) + ")");
  }
  const int w = right - left + 1, h = bottom - top + 1;
  // The buffer is never resized; it must already have at least BlockRoom(w, h) bytes.
  if (buffer.bytes.size() < BlockRoom(w, h)) {
    Fatal("GrabBlock of " + std::to_string(w) + " x " + std::to_string(h) + " pixels into " +
          std::to_string(buffer.bytes.size()) + " bytes");
  }
  PutWord(buffer.bytes, 0, static_cast<unsigned>(w) * 8);
  PutWord(buffer.bytes, 2, static_cast<unsigned>(h));
  uint8_t* out = buffer.bytes.data() + 4;
  // Rows follow the 4-byte header packed back to back, w bytes each, top row first; GrabBlock only
  // reads the screen, so no version bump.
  for (int y = top; y <= bottom; ++y, out += w) {
    std::memcpy(out, &M.pixels[static_cast<size_t>(y) * kScreenWidth + left],
                static_cast<size_t>(w));
  }
}

void PutBlock(int x, int y, const SpriteBuffer& buffer) {
  const int w = buffer.Width(), h = buffer.Height();
  if (w < 1 || h < 1 || buffer.bytes.size() < BlockRoom(w, h)) {
    Fatal("PutBlock of a buffer that holds no block");
  }
  // Unlike FillBox, nothing is clipped: a block reaching past any edge is fatal.
  if (x < 0 || y < 0 || x + w > kScreenWidth || y + h > kScreenHeight) {
    Fatal("PutBlock of " + std::to_string(w) + " x " + std::to_string(h) + " pixels at (" +
          std::to_string(x) + ", " + std::to_string(y) + ") reaches past the screen");
  }
  const uint8_t* in = buffer.bytes.data() + 4;
  for (int row = 0; row < h; ++row, in += w) {
    std::memcpy(&M.pixels[static_cast<size_t>(y + row) * kScreenWidth + x], in,
                static_cast<size_t>(w));
  }
  ++M.screenVersion;
}

int ReadPixel(int x, int y) {
  // -1 marks off-screen, since every pixel value is 0..255.
  if (!OnScreen(x, y)) return -1;
  return M.pixels[static_cast<size_t>(y) * kScreenWidth + x];
}

void FillBox(int x1, int y1, int x2, int y2, int colour) {
  // Corners in any order, clamped to the screen. For example, FillBox(-5, 20, 10, -3, c) fills
  // columns 0..10 of rows 0..20.
  const int left = std::max(std::min(x1, x2), 0);
  const int right = std::min(std::max(x1, x2), kScreenWidth - 1);
  const int top = std::max(std::min(y1, y2), 0);
  const int bottom = std::min(std::max(y1, y2), kScreenHeight - 1);
  // A box wholly off one side leaves left > right or top > bottom, so nothing is drawn and the
  // version stays.
  if (left > right || top > bottom) return;
  for (int y = top; y <= bottom; ++y) {
    // Only the low byte of colour is used.
    std::memset(&M.pixels[static_cast<size_t>(y) * kScreenWidth + left], colour & 0xFF,
                static_cast<size_t>(right - left + 1));
  }
  ++M.screenVersion;
}

void ClearScreen() {
  if (M.graphicsActive) {
    M.pixels.fill(0);
  } else {
    // Text mode blanks with the current attribute, so its background colour fills the screen.
    BlankTextScreen(static_cast<uint8_t>(M.textColour));
  }
  M.cursorRow = 1;
  M.cursorColumn = 1;
  ++M.screenVersion;
}

void SetTextColour(int foreground, int background) {
  if (M.graphicsActive) {
    // In graphics the foreground is a palette index and background is ignored.
    if (foreground < 0 || foreground > 255) {
      Fatal("SetTextColour: colour " + std::to_string(foreground) + " outside 0..255");
    }
    M.textColour = foreground;
    return;
  }
  if (foreground < 0 || foreground > 31 || background < 0 || background > 15) {
    Fatal("SetTextColour (" + std::to_string(foreground) + ", " + std::to_string(background) +
          ") outside 0..31, 0..15");
  }
  // The attribute takes background % 8 in bits 4..6, foreground % 16 in bits 0..3, and bit 7 for
  // foregrounds 16..31. For example, (20, 9) gives 16 + 4 + 128 = 148.
  M.textColour = (background % 8) * 16 + foreground % 16 + (foreground >= 16 ? 128 : 0);
}

void SetCursorVisible(bool visible) {
  // No bump when nothing changes, so repeated calls cost no redraw.
  if (M.cursorVisible == visible) return;
  M.cursorVisible = visible;
  ++M.screenVersion;
}
