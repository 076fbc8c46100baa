// speaker-samples RATE FREQUENCY PERIODS COUNT: the first COUNT samples of a
// tone of FREQUENCY Hz for PERIODS sound periods (FREQUENCY 0: the beep)
// sounding alone from machine time 0, as the window's audio path draws them
// (SpeakerSynth fed as src/host/sdl hands it the tone queue and the beep),
// written to standard output as 32-bit floats. The browser's tests hold the
// page's samples against these.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "host/render/speaker_synth.h"
#include "machine/machine.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: speaker-samples RATE FREQUENCY PERIODS COUNT\n");
    return 2;
  }
  const int rate = std::atoi(argv[1]);
  const int frequency = std::atoi(argv[2]);
  const int periods = std::atoi(argv[3]);
  const int count = std::atoi(argv[4]);
  if (rate < 8000 || frequency < 0 || periods < 0 || count < 1) {
    std::fprintf(stderr, "speaker-samples: bad arguments\n");
    return 2;
  }
  SpeakerSynth synth(rate);
  if (frequency == 0) {
    synth.Play({SpeakerEvent::Kind::Beep, 0, kBeepHz, kBeepPeriods});
  } else {
    synth.Play({SpeakerEvent::Kind::Tone, 0, frequency, periods});
  }
  std::vector<float> samples(static_cast<size_t>(count));
  synth.Render(0, samples.data(), count);
  return std::fwrite(samples.data(), sizeof(float), samples.size(), stdout) == samples.size() ? 0
                                                                                              : 1;
}
