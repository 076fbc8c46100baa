// LeaveGame: the closing screen on the way back to DOS, reached by every
// quit (the quit dialog, the menu after a level, the menu after a game).
#include <string>

#include "machine/machine.h"
#include "screens/screens.h"

Step LeaveGame() {
  // Callers jump here from the graphics screen in whatever state it is in.
  ClearScreen();
  SetTextMode();
  SetTextColour(7, 1);
  ClearScreen();
  WaitTicks(2);

  // A double-lined panel, black on grey, over nearly the whole screen.
  int topRow = 3, leftColumn = 3, bottomRow = 23, rightColumn = 77;
  int frameStyle = 2;
  int foreground = 0, background = 7;
  int explode = 0;
  int shadowCode = 0;
  int titleColour = 0;
  std::string title;
  int page = 0, fast = 0;
  WINDOW(topRow, leftColumn, bottomRow, rightColumn, frameStyle, foreground, background, explode,
         shadowCode, titleColour, title, page, fast);
  // Set into the bottom border, in the panel's colours.
  PutText("< PRESS ANY KEY FOR DOS >", 24, 13, 0, 0);

  // Not flushed: a key already waiting ends the screen at once.
  ReadKey();
  SetTextColour(7, 0);
  ClearScreen();
  EndProgram(0);
}
