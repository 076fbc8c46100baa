#include "host/sdl/sdl_replay.h"

#include <climits>
#include <cstdio>
#include <fstream>

#include "machine/machine.h"
#include "machine/recording.h"

namespace sdl_host {
namespace {

std::vector<ReplayItem> items;
size_t next = 0;

}  // namespace

bool ReadReplay(const std::string& path, Replay& replay, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the recording '" + path + "'";
    return false;
  }
  replay = Replay{};
  int64_t at = 0;
  bool started = false;  // an input or a wait has been read
  int lineNumber = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNumber;
    ScriptCommand command;
    std::string reason;
    auto fail = [&](const std::string& why) {
      error = path + " line " + std::to_string(lineNumber) + ": " + why;
      return false;
    };
    if (!ParseScriptLine(line, command, reason)) return fail(reason);
    switch (command.kind) {
      case CommandKind::None:
      case CommandKind::Dump:  // the window writes no files of the runner's
      case CommandKind::Shot:
        break;
      case CommandKind::Clock:
        if (started || replay.clockGiven || replay.scoreFileGiven) {
          return fail("'clock' only as the first command");
        }
        replay.clockGiven = true;
        replay.timeOfDayAtStartNs = command.durationNs;
        break;
      case CommandKind::ScoreFile:
        if (started) return fail("'score-file' only at the start, before the first input or wait");
        replay.scoreFileGiven = true;
        replay.scoreFileAbsent = command.fileAbsent;
        replay.scoreFile = command.file;
        break;
      case CommandKind::Idle:
        return fail("'idle' waits on the program; only tarven-run replays it");
      case CommandKind::Wait:
        started = true;
        if (command.durationNs > INT64_MAX / 4 - at) return fail("the waits add up too long");
        at += command.durationNs;
        break;
      case CommandKind::Key:
      case CommandKind::Text:
      case CommandKind::Move:
      case CommandKind::Click:
      case CommandKind::ExpectScreen:
        started = true;
        replay.items.push_back(ReplayItem{at, lineNumber, std::move(command)});
        break;
    }
  }
  return true;
}

void StartReplay(std::vector<ReplayItem> replayItems) {
  items = std::move(replayItems);
  next = 0;
}

bool Replaying() {
  return next < items.size();
}

int64_t NextReplayAt() {
  return next < items.size() ? items[next].at : INT64_MAX;
}

bool DeliverReplayed(int64_t now) {
  bool input = false;
  while (next < items.size() && items[next].at <= now) {
    const ReplayItem& item = items[next++];
    const ScriptCommand& c = item.command;
    const auto place = [&] { QueueMove(item.at, c.mouseUnits ? c.x : 2 * c.x, c.y); };
    switch (c.kind) {
      case CommandKind::Key:
      case CommandKind::Text:
        for (const Keystroke& k : c.keys) QueueKey(item.at, k);
        input = true;
        break;
      case CommandKind::Move:
        place();
        break;
      case CommandKind::Click:
        if (c.hasPosition) place();
        QueuePress(item.at, c.button);
        input = true;
        break;
      case CommandKind::ExpectScreen:
        if (const uint32_t crc = recording::ScreenCrc(); crc != c.crc) {
          std::fprintf(
              stderr, "tarven: the replay diverged at line %d: screen CRC %s, expected %s\n",
              item.line, recording::CrcText(crc).c_str(), recording::CrcText(c.crc).c_str());
        }
        break;
      default:
        break;
    }
  }
  if (next == items.size() && !items.empty()) {
    items.clear();
    next = 0;
    std::fprintf(stderr, "tarven: the replay has ended; play goes on\n");
  }
  return input;
}

}  // namespace sdl_host
