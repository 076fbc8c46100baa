// The asset files come from outside the program. Whatever a file holds, the
// loader either takes exactly its data block, when the header gives its
// length, or stops with a diagnostic
// (ProgramEnd); it never reads or writes past a buffer.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "machine/machine.h"

namespace {

std::string TempPath() {
  return "/tmp/tarven-fuzz-asset-" + std::to_string(::getpid()) + ".OVL";
}

bool Loads(void (*load)(const std::string&)) {
  try {
    load(TempPath());
    return true;
  } catch (const ProgramEnd& end) {
    if (end.status != kExitFatal) std::abort();
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = TempPath();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);

  const size_t n = size >= 7 ? static_cast<size_t>(data[5] | (data[6] << 8)) : 0;
  // The header gives the data's length exactly; DOS's end-of-file mark may follow.
  const bool whole = size >= 7 && (size == 7 + n || (size == 8 + n && data[size - 1] == 0x1A));

  ResetMachine();
  M.pixels.fill(0xAA);
  const bool screenLoaded = Loads([](const std::string& p) { LoadScreenImage(p); });
  if (screenLoaded != whole) std::abort();
  if (screenLoaded) {
    // The data block lands from the first pixel; the rest of the screen stays.
    const size_t shown = std::min<size_t>(n, M.pixels.size());
    if (std::memcmp(M.pixels.data(), data + 7, shown) != 0) std::abort();
    for (size_t i = shown; i < M.pixels.size(); ++i) {
      if (M.pixels[i] != 0xAA) std::abort();
    }
  }

  // The palette file goes into a table of 1,538 bytes, as the game loads it.
  static uint8_t table[1538];
  const bool tableLoaded =
      Loads([](const std::string& p) { LoadScreenImage(p, table, sizeof table); });
  if (tableLoaded != (whole && n <= sizeof table)) std::abort();
  if (tableLoaded && n > 0 && std::memcmp(table, data + 7, n) != 0) std::abort();

  ::unlink(path.c_str());
  return 0;
}
