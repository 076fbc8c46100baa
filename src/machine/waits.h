// The machine's own ways of letting time pass. Every wait and poll goes
// through these, so that queued input is taken by one rule (TakeDueInput)
// right after the host hands control back.
#pragma once

#include <cstdint>

#include "host/host.h"

void WaitUntil(int64_t deadline, host::WaitKind kind);  // host::Wait, then TakeDueInput
void PollHost();                                        // host::Poll, then TakeDueInput

// The console beep through the speaker, now; it does not wait for the tone queue.
void SpeakerBeep();
