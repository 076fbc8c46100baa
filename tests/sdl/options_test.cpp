// The window game's command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/sdl/sdl_options.h"

namespace {

// status is 0 after help or version, printed on out, and 2 for a refusal, written on err. scale
// stays 0 where no scale is given.
struct Case {
  std::vector<const char*> args;
  int status;  // -1: the game starts
  bool fullscreen;
  int scale;
  const char* says;  // in what it prints
};

// The file name is read both as the next argument and after '=', and -f is read on either side of
// it.
TEST(WindowOptions, RecordTakesAFileName) {
  for (const std::vector<const char*>& args :
       {std::vector<const char*>{"tarven", "--record", "s.txt", "-f"},
        std::vector<const char*>{"tarven", "-f", "--record=s.txt"}}) {
    sdl_host::WindowOptions options;
    std::string out, err;
    EXPECT_EQ(sdl_host::ReadOptions(static_cast<int>(args.size()), args.data(), options, out, err),
              -1);
    EXPECT_TRUE(options.record);
    EXPECT_EQ(options.recordPath, "s.txt");
    EXPECT_TRUE(options.fullscreen);
  }
}

// Scales 2, 4 and 8 are taken; 0, 9, -3 and a non-number are refused. Help comes first: with -h
// before --bogus, ReadOptions still prints the usage and returns 0.
TEST(WindowOptions, ReadLikeARealProgram) {
  const Case cases[] = {
      {{}, -1, false, 0, ""},
      {{"--fullscreen"}, -1, true, 0, ""},
      {{"-f", "--scale", "4"}, -1, true, 4, ""},
      {{"--scale=2"}, -1, false, 2, ""},
      {{"-s", "8"}, -1, false, 8, ""},
      {{"--help"}, 0, false, 0, "usage: tarven"},
      {{"-h", "--bogus"}, 0, false, 0, "--fullscreen"},
      {{"--version"}, 0, false, 0, "tarven 1."},
      {{"--bogus"}, 2, false, 0, "unknown option '--bogus'"},
      {{"level1"}, 2, false, 0, "unexpected argument 'level1'"},
      {{"--scale"}, 2, false, 0, "needs a number"},
      {{"--scale", "0"}, 2, false, 0, "bad scale '0'"},
      {{"--scale", "9"}, 2, false, 0, "bad scale '9'"},
      {{"--scale=x"}, 2, false, 0, "bad scale 'x'"},
      {{"--scale", "-3"}, 2, false, 0, "bad scale '-3'"},
      {{"--record"}, 2, false, 0, "needs a file name"},
  };
  for (const Case& c : cases) {
    // ReadOptions gets the program name as argv[0] and counts it in argc, like a real main.
    std::vector<const char*> argv{"tarven"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    // The label, the arguments joined, names the failing case; it is empty for the case with no
    // arguments.
    std::string label;
    for (const char* a : c.args) label += std::string(a) + " ";
    sdl_host::WindowOptions options;
    std::string out, err;
    const int status =
        sdl_host::ReadOptions(static_cast<int>(argv.size()), argv.data(), options, out, err);
    EXPECT_EQ(status, c.status) << label;
    // A start prints nothing on either stream.
    if (status == -1) {
      EXPECT_EQ(options.fullscreen, c.fullscreen) << label;
      EXPECT_EQ(options.scale, c.scale) << label;
      EXPECT_TRUE(out.empty() && err.empty()) << label;
    } else if (status == 0) {
      EXPECT_NE(out.find(c.says), std::string::npos) << label << out;
      EXPECT_TRUE(err.empty()) << label;
    } else {
      // The reason first, then the usage, all on standard error.
      EXPECT_TRUE(err.starts_with("tarven: ")) << label << err;
      EXPECT_NE(err.find(c.says), std::string::npos) << label << err;
      EXPECT_NE(err.find("usage: tarven"), std::string::npos) << label;
      EXPECT_TRUE(out.empty()) << label;
    }
  }
}

}  // namespace
