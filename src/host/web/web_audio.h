// The browser's speaker: the machine's tone queue drawn by the shared
// synthesis and played by the page's audio worklet (web_audio.cpp).
#pragma once

#include <cstdint>

namespace web {

void SoundQueued(int64_t start, int frequency, int periods);
void SoundSilenced(int64_t at);
void SoundBeep(int64_t at);

}  // namespace web
