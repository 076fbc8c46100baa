// The framed window's working geometry, apart from its drawing so that the
// growth of an exploding window can be checked frame by frame.
#pragma once

#include <vector>

// An interior: rows top..bottom, columns left..right (the border lies one
// cell outside it).
struct WindowBox {
  int top = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;
  bool operator==(const WindowBox&) const = default;
};

// The interiors WINDOW draws, in order: the requested one alone, or, when
// `explode` is -1, every frame of the opening from the centre out (the last
// one being the requested interior).
std::vector<WindowBox> WindowFrames(const WindowBox& requested, int explode);
