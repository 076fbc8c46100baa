// ShowInstructions: three pages of instructions on the colour text screen,
// then read them again or go to the game.
#include <string>

#include "board/board.h"
#include "machine/machine.h"
#include "screens/screens.h"

namespace {

// Where one line of text goes on the text screen (row, column) and what it says.
struct PageLine {
  int row;
  int column;
  const char* text;
};

// Shares row 2 with the first line of kPage1, which starts at column 27 so that the two read as
// one sentence in different colours.
constexpr PageLine kHeading = {2, 2, " Welcome to Tarven Rolf."};

// Rows run from 2 to 22, with the page-turn prompt on row 25.
constexpr PageLine kPage1[] = {
    {2, 27, "Your task is to dig canals that carry fresh water"},
    {3, 2, " to the large estates that settlers have built out in the wilds, far from"},
    {4, 2, " any river. Every estate your water reaches is a home saved."},
    {6, 2, "     A row of canals is offered at the bottom of the screen. Choose one by"},
    {7, 2, " clicking on it with the left mouse button. The row then vanishes, and the"},
    {8, 2, " canal you chose is no longer shown anywhere, so keep it in your head!"},
    {9, 2, " Now click the left button on a box of the board, and your canal is dug"},
    {10, 2, " there. Think before you click: once a canal is chosen you cannot change"},
    {11, 2, " your mind, and it must be placed before the next row of canals is"},
    {12, 2, " offered."},
    {14, 2, "     Canals can only be dug in blank boxes. Mountains and cliffs cannot be"},
    {15, 2, " dug through, so your canals must find their way around them. A canal"},
    {16, 2, " joined to a lake is a great help: the lake sends the water on through its"},
    {17, 2, " three outlets, and from them further canals can reach estates that"},
    {18, 2, " would otherwise be cut off."},
    {20, 2, "     The clock on the right of the screen shows how much time you have"},
    {21, 2, " used. You have 60 seconds for each level, and every level is a little"},
    {22, 2, " harder than the one before."},
    {25, 28, " < Press Any Key For More >"},
};

// The last sentence breaks off at row 22 and is finished on row 2 of kPage3.
constexpr PageLine kPage2[] = {
    {2, 2, "     When the 60 seconds have run out, the water is let in. It flows from"},
    {3, 2, " the source canal, which lies somewhere on the left edge of the board."},
    {4, 2, " You may start building at the source or anywhere else on the board, but"},
    {5, 2, " take care: some canals will not fit into some boxes, and a single canal"},
    {6, 2, " in the wrong place can shut the way for good."},
    {7, 2, "     The water fills every canal that is linked to the source, and each"},
    {8, 2, " estate it reaches earns you points towards your total score."},
    {9, 2, "     Once all the estates are linked you need not wait for the clock:"},
    {10, 2, " press the space bar to let the water in at once, and every second you"},
    {11, 2, " save earns you extra points. Do not press it before the estates are"},
    {12, 2, " linked, or the water will run into an unfinished network. But if a"},
    {13, 2, " misplaced canal has made linking impossible, pressing the space bar"},
    {14, 2, " will at least earn you the points for the seconds you save, rather"},
    {15, 2, " than leaving you to wait for the clock."},
    {17, 2, "     For your first choice all 11 kinds of canal are offered, but after"},
    {18, 2, " that only two at a time. So you may have to lay a canal you do not want"},
    {19, 2, " in order to get to the one you need."},
    {20, 2, "     Choose with care: after the water has run, the canals left unlinked"},
    {21, 2, " and dry are counted as missed paths, and the number of missed paths"},
    {22, 2, " you leave behind"},
    {25, 28, " < Press Any Key For More >"},
};

// Ends with the R/G choice on row 23 instead of a page-turn prompt.
constexpr PageLine kPage3[] = {
    {2, 2, " lowers the score of the level. So once your estates are linked, it pays"},
    {3, 2, " to link up your loose canals as well: joining them to the water gains"},
    {4, 2, " you more than the few seconds you would save by pressing the space bar"},
    {5, 2, " straight away. Keep an eye on the clock, though: the water comes in"},
    {6, 2, " when the minute is up, whether you are ready or not."},
    {8, 2, "    Keys:"},
    {9, 2, "               <S>ound Toggle  on/off"},
    {10, 2, "               <P>ause Game"},
    {11, 2, "               <Q>uit  Game"},
    {14, 2, "     Good strategies come with practice, and with them a higher total"},
    {15, 2, " score. So off you go, and bring water to the thirsty natives of the"},
    {16, 2, " wilds!"},
    {20, 12, "                      Enjoy !!!!!!"},
    {23, 20, "    <R>ead Again      <G>o to Game  "},
};

// Every line goes straight into the text cells, waiting for the retrace.
void WriteLine(const PageLine& line, int attribute) {
  // The last two arguments are the page and the fast flag, as WINDOW passes them. Both are 0 here.
  PutTextAttr(line.text, line.row, line.column, attribute, 0, 0);
}

// Takes the array by reference, so N comes from the array itself and the loop needs no separate
// count.
template <size_t N>
void WritePage(const PageLine (&lines)[N], int attribute) {
  for (const PageLine& line : lines) WriteLine(line, attribute);
}

}  // namespace

// Each pass draws the three pages with a wait between them. The loop runs again only when the last
// answer was R. Otherwise it hands over to StartLevel.
Step ShowInstructions() {
  std::string answer;
  do {
    // The heading is drawn in colour 14 on 1. The same variable then holds 3 on 1 for every line
    // of all three pages.
    int attribute = TextAttr(14, 1);
    WriteLine(kHeading, attribute);
    attribute = TextAttr(3, 1);
    WritePage(kPage1, attribute);
    // Keys typed while a page was being drawn do not turn it.
    FlushKeys();
    ReadKey();
    // The screen must be cleared because each page writes only its own cells. Without it, longer
    // lines of the previous page, such as rows 14 to 18 of page 1, would show through.
    ClearScreen();

    WritePage(kPage2, attribute);
    FlushKeys();
    ReadKey();
    ClearScreen();

    // The choice is not flushed: an R or G typed ahead is taken at once.
    WritePage(kPage3, attribute);
    // Only these four keys end the wait. UpperCase makes r and R alike, so any answer other than R
    // is a G.
    answer = WaitKeyIn("gGRr");
    UpperCase(answer);
    ClearScreen();
  } while (answer == "R");
  // Returned only once the player has chosen G.
  return Step{StartLevel};
}
