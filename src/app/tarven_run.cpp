// tarven-run SCRIPT: the game headless, in virtual time, driven by a script
// (a file, or - for standard input) and logging its events on standard output.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "host/headless/runner.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tarven-run SCRIPT   (a file, or - for standard input)\n");
    return kExitBadScript;
  }
  const std::string name = argv[1];
  if (name == "-") return RunHeadless(std::cin, std::cout);
  std::ifstream script(name);
  if (!script) {
    std::fprintf(stderr, "tarven-run: cannot open %s\n", name.c_str());
    return kExitBadScript;
  }
  return RunHeadless(script, std::cout);
}
