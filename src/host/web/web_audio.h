// The browser's speaker: the machine's tone queue drawn by the shared
// synthesis and played by the page's audio worklet (web_audio.cpp).
#pragma once

#include "machine/machine.h"

namespace web {

void PlaySpeaker(const SpeakerEvent& event);

}  // namespace web
