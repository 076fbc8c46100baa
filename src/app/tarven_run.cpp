// tarven-run SCRIPT: the game headless, in virtual time, driven by a script
// (a file, or - for standard input) and logging its events on standard output.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "host/headless/runner.h"

namespace {

std::FILE* recordFile = nullptr;

void WriteRecordedLine(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), recordFile);
  std::fputc('\n', recordFile);
  std::fflush(recordFile);
}

}  // namespace

int main(int argc, char** argv) {
  // --record FILE: the run written down as a recording (exact waits, screen
  // checks), as the window's --record writes a sitting.
  if (argc == 4 && std::string(argv[1]) == "--record") {
    recordFile = std::fopen(argv[2], "w");
    if (recordFile == nullptr) {
      std::fprintf(stderr, "tarven-run: cannot write the recording to '%s': %s\n", argv[2],
                   std::strerror(errno));
      return kExitBadScript;
    }
    headless::RecordTo(WriteRecordedLine);
    argv += 2;
    argc -= 2;
  }
  if (argc != 2) {
    std::fprintf(stderr,
                 "usage: tarven-run [--record FILE] SCRIPT   (a file, or - for standard input)\n");
    return kExitBadScript;
  }
  const std::string name = argv[1];
  if (name == "-") return RunHeadless(std::cin, std::cout);
  // A folder or a FIFO would read as an empty script, or wait for ever.
  struct stat st {};
  if (::stat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    std::fprintf(stderr,
                 "tarven-run: %s is not a regular file (a script, or - for standard input)\n",
                 name.c_str());
    return kExitBadScript;
  }
  std::ifstream script(name);
  if (!script) {
    std::fprintf(stderr, "tarven-run: cannot open %s (%s)\n", name.c_str(), std::strerror(errno));
    return kExitBadScript;
  }
  return RunHeadless(script, std::cout);
}
