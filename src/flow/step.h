// Control passes from one procedure of the game to the next without ever
// returning up a chain: each hand-over procedure returns the step to run
// next, and one loop in RunGame runs them, so the stack stays flat however
// many levels and games a sitting holds.
#pragma once

struct Step {
  Step (*run)();
};
