// WINDOW: a framed panel on the colour text screen, written straight into
// the text cells, with an optional title, shadow and exploding opening.
#include "screens/window.h"

#include <string>

#include "machine/machine.h"
#include "screens/screens.h"

namespace {

// Corner and line characters of the five frame styles (code page 437):
// top-left, horizontal top, top-right, vertical, bottom-left, horizontal
// bottom, bottom-right. Style 0 is a border of blanks.
struct FrameChars {
  unsigned char topLeft, top, topRight, side, bottomLeft, bottom, bottomRight;
};
constexpr FrameChars kFrames[5] = {
    {' ', ' ', ' ', ' ', ' ', ' ', ' '}, {218, 196, 191, 179, 192, 196, 217},
    {201, 205, 187, 186, 200, 205, 188}, {214, 196, 183, 186, 211, 196, 189},
    {213, 205, 184, 179, 212, 205, 190},
};
constexpr char kShadowChar = static_cast<char>(176);

std::string Line(unsigned char first, unsigned char fill, unsigned char last, int width) {
  std::string line(static_cast<size_t>(width) + 2, static_cast<char>(fill));
  line.front() = static_cast<char>(first);
  line.back() = static_cast<char>(last);
  return line;
}

struct WindowLook {
  int frameStyle;
  int panelAttr;
  int titleAttr;
  int titleColour;
  int shadowCode;
  const std::string& title;
  int page;
  int fast;
};

void DrawShadow(const WindowBox& box, const WindowLook& look) {
  const int width = box.right - box.left + 1;
  if (look.shadowCode > 0) {
    const int attr = look.shadowCode & 0xFF;
    for (int row = box.top; row <= box.bottom + 1; ++row) {
      PutTextAttr(std::string(2, kShadowChar), row, box.left - 3, attr, look.page, look.fast);
    }
    PutTextAttr(std::string(static_cast<size_t>(width) + 2, kShadowChar), box.bottom + 2,
                box.left - 3, attr, look.page, look.fast);
    return;
  }
  // A negative code only recolours what lies under the shadow: -1 black on
  // black; -2, and any other negative code, dark grey on black.
  const int attr = look.shadowCode == -1 ? 0 : TextAttr(8, 0);
  FillTextBox(box.top, box.left - 3, box.bottom + 1, box.left - 2, attr, look.page, look.fast);
  FillTextBox(box.bottom + 2, box.left - 3, box.bottom + 2, box.right - 1, attr, look.page,
              look.fast);
}

// One complete frame of the current box. `titleFlag` outlives the frame: once
// the title has shown in its own colour, every later frame shows it so too.
void DrawFrame(const WindowBox& box, const WindowLook& look, bool& titleFlag) {
  const FrameChars& chars = kFrames[look.frameStyle];
  const int width = box.right - box.left + 1;
  std::string top = Line(chars.topLeft, chars.top, chars.topRight, width);
  const std::string middle = Line(chars.side, ' ', chars.side, width);
  const std::string bottom = Line(chars.bottomLeft, chars.bottom, chars.bottomRight, width);

  // The title needs its brackets and still leaves a border character and the
  // corner at the right end of the line.
  if (!look.title.empty() && static_cast<int>(look.title.size()) <= width - 3) {
    if (look.titleColour != -1) titleFlag = true;
    top.replace(1, look.title.size() + 2, "[" + look.title + "]");
  }
  PutTextAttr(top, box.top - 1, box.left - 1, look.panelAttr, look.page, look.fast);
  if (titleFlag) {
    PutTextAttr(look.title, box.top - 1, box.left + 1, look.titleAttr, look.page, look.fast);
  }
  for (int row = box.top; row <= box.bottom; ++row) {
    PutTextAttr(middle, row, box.left - 1, look.panelAttr, look.page, look.fast);
  }
  PutTextAttr(bottom, box.bottom + 1, box.left - 1, look.panelAttr, look.page, look.fast);
  if (look.shadowCode != 0) DrawShadow(box, look);
}

}  // namespace

std::vector<WindowBox> WindowFrames(const WindowBox& requested, int explode) {
  if (explode != -1) return {requested};

  // Start from the centre: a single column (row) for an odd size, an empty
  // one for an even size.
  const int halfWidth = (requested.right - requested.left + 1) / 2;
  const int halfHeight = (requested.bottom - requested.top + 1) / 2;
  WindowBox current{requested.top + halfHeight, requested.left + halfWidth,
                    requested.bottom - halfHeight, requested.right - halfWidth};
  std::vector<WindowBox> frames;
  // Grows three columns a side and one row a side per frame, so a wide panel
  // opens at the same pace as a tall one looks; the frames follow one another
  // with no pause.
  do {
    if (requested.left < current.left) {
      current.left -= 3;
      if (current.left < requested.left) current.left = requested.left;
    }
    if (requested.right > current.right) {
      current.right += 3;
      if (current.right > requested.right) current.right = requested.right;
    }
    if (requested.top < current.top) current.top -= 1;
    if (requested.bottom > current.bottom) current.bottom += 1;
    frames.push_back(current);
  } while (!(current == requested));
  return frames;
}

void WINDOW(int& TopRow, int& LeftColumn, int& BottomRow, int& RightColumn, int& FrameStyle,
            int& Foreground, int& Background, int& Explode, int& ShadowCode, int& TitleColour,
            std::string& Title, int& Page, int& Fast) {
  bool titleFlag = false;
  SetCursorVisible(false);
  if (FrameStyle < 0 || FrameStyle > 4) FrameStyle = 0;

  const WindowLook look{FrameStyle,
                        TextAttr(Foreground, Background),
                        TextAttr(TitleColour, Background),
                        TitleColour,
                        ShadowCode,
                        Title,
                        Page,
                        Fast};
  for (const WindowBox& box :
       WindowFrames(WindowBox{TopRow, LeftColumn, BottomRow, RightColumn}, Explode)) {
    DrawFrame(box, look, titleFlag);
  }

  Title.clear();
  ShadowCode = 0;
  Explode = 0;
}
