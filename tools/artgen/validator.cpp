/*
 * Checks the generated art: the palette table, the play screen and the title screen, each giving
 * readable problem messages that CheckAll gathers under a file prefix. The play-screen check cuts
 * the screen into an Atlas of sprites and tests pixel rules on their rings, corners and side
 * midpoints. Only if those pass does it replay water on a scratch board with the machine's
 * FloodFill, comparing screens before and after to find leaks. All of this works in the shared
 * global M.pixels, so each entry point saves it and restores it before returning. The title check
 * traces the region its animation floods and compares it with FloodFill's result.
 */
#include "artgen/validator.h"
#include "board/layout.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <set>
#include <sstream>

#include "machine/machine.h"

namespace artcheck {
namespace {

// Colour indices the checks look for: dry channel, the bank that bounds every fill, the corner
// mark of a taken box, and the water the fills paint. A box is 25 by 21 pixels.
constexpr int kChannelColour = 1;
constexpr int kBankColour = 153;
constexpr int kOccupiedColour = 152;
constexpr int kWaterColour = 90;
constexpr int kBoxW = 25, kBoxH = 21;

// Board columns and rows count from 1. Column 1 starts at x 6 and column 12 at 281; row 1 starts
// at y 6 and row 8 at 153. The 12 by 8 board therefore covers x 6..305 and y 6..173.
int BoxX(int c) {
  return 6 + 25 * (c - 1);
}
int BoxY(int r) {
  return 6 + 21 * (r - 1);
}

// A side number is also a bit position in an opening set (top is 1, right is 8) and an index into
// kSideName and kSideProbes.
enum Side { kTop = 0, kBottom = 1, kLeft = 2, kRight = 3 };
const char* const kSideName[4] = {"top", "bottom", "left", "right"};

std::string Pt(int x, int y) {
  return "(" + std::to_string(x) + "," + std::to_string(y) + ")";
}

// A sprite as the game holds it, with the name the game gives it and where
// it was cut, so that problems name the box and the pixel.
struct Sprite {
  std::string name;
  std::string from;  // "box (11,7) at (256,132)", "bar slot 3 at (60,176)"
  int x = 0, y = 0;  // where it was cut
  SpriteBuffer buffer;

  int W() const { return buffer.Width(); }
  int H() const { return buffer.Height(); }
  // Pixels start four bytes into buffer.bytes, stored row after row W() wide. px must be below W()
  // and py below H(), since nothing checks them.
  int At(int px, int py) const { return buffer.bytes[4 + static_cast<size_t>(py) * W() + px]; }
  std::string Where(int px, int py) const {
    return name + " (" + from + "): pixel " + Pt(px, py) + " at screen " + Pt(x + px, y + py);
  }
};

// Cuts the inclusive rectangle (x1,y1)-(x2,y2) of the current M.pixels. x and y keep the top-left
// corner so that Where can report screen positions.
Sprite Cut(const std::string& name, const std::string& from, int x1, int y1, int x2, int y2) {
  Sprite s{name, from, x1, y1, SpriteBuffer::WithRoom(BlockRoom(x2 - x1 + 1, y2 - y1 + 1))};
  GrabBlock(x1, y1, x2, y2, s.buffer);
  return s;
}

std::string BoxName(int c, int r) {
  return "box (" + std::to_string(c) + "," + std::to_string(r) + ") at " + Pt(BoxX(c), BoxY(r));
}

// A whole box: 25 by 21 pixels from BoxX, BoxY to +24, +20.
Sprite CutBox(const std::string& name, int c, int r) {
  return Cut(name, BoxName(c, r), BoxX(c), BoxY(r), BoxX(c) + 24, BoxY(r) + 20);
}

// The sprites of the play screen, cut in the order and manner of CutSprites,
// and the screen it leaves behind: the board with all its boxes blank.
struct Atlas {
  Sprite bar, gauge, canal[12], blank, hand, sourceMark, borderPatch, corner, cornerFlash;
  Sprite openLake, estate[5], savedTile, lostTile, obstacle[3], lake, leftStrip;
  Screen board{};
};

Atlas CutAtlas(const Screen& play) {
  Atlas a;
  // M.pixels is overwritten here and left holding the cleaned board; CheckPlayScreen saves and
  // restores it around this call. The order of the cuts matters because later steps change the
  // screen that earlier cuts read.
  M.pixels = play;
  a.bar = Cut("BarSprite", "(1,174)-(317,198)", 1, 174, 317, 198);
  a.gauge = Cut("ClockGaugeSprite", "(308,12)-(317,170)", 308, 12, 317, 170);
  for (int k = 1; k <= kSlotCount; ++k) {
    const int x = SlotX(k);
    a.canal[k] = Cut("CanalSprite(" + std::to_string(k) + ")",
                     "bar slot " + std::to_string(k) + " at " + Pt(x, kSlotY), x, kSlotY, x + 24,
                     kSlotY + 20);
  }
  a.blank = CutBox("BlankBoxSprite", 1, 1);
  a.hand = Cut("ClockHandSprite", "(308,18)-(313,27)", 308, 18, 313, 27);
  a.sourceMark = Cut("SourceMarkSprite", "(0,97)-(4,103)", 0, 97, 4, 103);
  a.borderPatch = Cut("BorderPatchSprite", "(0,10)-(4,20)", 0, 10, 4, 20);
  // The border patch, cut from rows 10..20 of the left border, goes over rows 93..103 and covers
  // the source mark cut just before. CheckBorder compares these two row ranges.
  PutBlock(0, 93, a.borderPatch.buffer);
  a.corner = Cut("CornerSprite", "(303,0)-(319,9)", 303, 0, 319, 9);
  a.cornerFlash = Cut("CornerFlashSprite", "(304,0)-(319,8)", 304, 0, 319, 8);
  a.openLake = CutBox("OpenLakeSprite", 10, 5);
  struct Step {
    Sprite* into;
    std::string name;
    int c, r;
  };
  const Step steps[] = {
      {&a.estate[1], "EstateSprite(1)", 11, 7},     {&a.estate[2], "EstateSprite(2)", 12, 7},
      {&a.estate[3], "EstateSprite(3)", 11, 8},     {&a.estate[4], "EstateSprite(4)", 12, 8},
      {&a.savedTile, "SavedTileSprite", 11, 6},     {&a.lostTile, "LostTileSprite", 12, 6},
      {&a.obstacle[1], "ObstacleSprite(1)", 11, 5}, {&a.lake, "LakeSprite", 12, 5},
      {&a.obstacle[2], "ObstacleSprite(2)", 10, 6}};
  // Each sample box is cut while still intact and blanked on the next round with the blank box
  // from (1,1). lastC and lastR start at the open lake's box (10,5) so it is blanked first, and
  // the call after the loop blanks the last one, (10,6). The screen saved in a.board thus has all
  // ten sample boxes blank.
  int lastC = 10, lastR = 5;
  for (const Step& s : steps) {
    PutBlock(BoxX(lastC), BoxY(lastR), a.blank.buffer);
    *s.into = CutBox(s.name, s.c, s.r);
    lastC = s.c;
    lastR = s.r;
  }
  PutBlock(BoxX(10), BoxY(6), a.blank.buffer);
  // Cut after the patch went on, so the strip shows the plain border where the mark was.
  a.leftStrip = Cut("LeftStripSprite", "(0,5)-(5,170)", 0, 5, 5, 170);
  a.board = M.pixels;
  return a;
}

struct Report {
  std::vector<std::string> problems;
  void Add(const std::string& p) { problems.push_back(p); }
  // Keeps one failing picture from burying every other message.
  bool Full() const { return problems.size() > 200; }
};

// The colour at a side's midpoint probe, with kSideProbes giving its offset inside the box.
int Probe(const Sprite& s, int side) {
  return s.At(kSideProbes[side].dx, kSideProbes[side].dy);
}

// The opening span of a side: five pixels of the ring centred on the midpoint.
bool InOpeningSpan(int side, int px, int py) {
  // Top and bottom spans are columns 10..14 around centre column 12 of 25; left and right spans
  // are rows 8..12 around centre row 10 of 21.
  switch (side) {
    case kTop:
      return py == 0 && px >= 10 && px <= 14;
    case kBottom:
      return py == kBoxH - 1 && px >= 10 && px <= 14;
    case kLeft:
      return px == 0 && py >= 8 && py <= 12;
    default:
      return px == kBoxW - 1 && py >= 8 && py <= 12;
  }
}

bool OnRing(int px, int py) {
  return px == 0 || py == 0 || px == kBoxW - 1 || py == kBoxH - 1;
}

// Sides whose midpoint probe reads the channel colour.
int Openings(const Sprite& s) {
  // Example: a piece whose top and right probes read channel gives 1 | 8 = 9, which SideList
  // prints as "top+right"; 15 means all four sides.
  int set = 0;
  for (int side = 0; side < 4; ++side)
    if (Probe(s, side) == kChannelColour) set |= 1 << side;
  return set;
}

std::string SideList(int set) {
  std::string out;
  for (int side = 0; side < 4; ++side)
    if (set & (1 << side)) out += std::string(out.empty() ? "" : "+") + kSideName[side];
  return out.empty() ? "none" : out;
}

// The outer ring is bank everywhere except across the openings (each the
// full five-pixel span, channel in the middle), and except the corner of an
// occupied picture.
void CheckRing(Report& rep, const Sprite& s, int openings, bool occupied) {
  // An opening pixel may be any colour but bank, so a channel edge in another shade passes; every
  // other ring pixel must be exactly bank. Occupied pictures skip (0,0), which CheckCorner covers.
  for (int py = 0; py < kBoxH; ++py)
    for (int px = 0; px < kBoxW; ++px) {
      if (!OnRing(px, py)) continue;
      if (occupied && px == 0 && py == 0) continue;
      bool inOpening = false;
      for (int side = 0; side < 4; ++side)
        if ((openings & (1 << side)) && InOpeningSpan(side, px, py)) inOpening = true;
      const int c = s.At(px, py);
      if (inOpening && c == kBankColour) {
        rep.Add(s.Where(px, py) +
                " is BankColour inside an opening: every opening is five pixels wide");
      } else if (!inOpening && c != kBankColour) {
        rep.Add(s.Where(px, py) + " on the outer ring has colour " + std::to_string(c) +
                ", not BankColour 153: the water would leak through it");
      }
    }
}

// Pixel (0,0) carries the taken mark: occupied pictures must have kOccupiedColour there and free
// ones must not.
void CheckCorner(Report& rep, const Sprite& s, bool occupied) {
  const int c = s.At(0, 0);
  if (occupied && c != kOccupiedColour) {
    rep.Add(s.Where(0, 0) + ": the corner has colour " + std::to_string(c) +
            ", not OccupiedColour 152, so a canal could be put on it");
  } else if (!occupied && c == kOccupiedColour) {
    rep.Add(s.Where(0, 0) + ": the corner has OccupiedColour 152, so the box would read as taken");
  }
}

// Reports only the first matching pixel in row order, so one sprite adds at most one message per
// call.
void CheckNoColour(Report& rep, const Sprite& s, int colour, const std::string& why) {
  for (int py = 0; py < s.H(); ++py)
    for (int px = 0; px < s.W(); ++px)
      if (s.At(px, py) == colour) {
        rep.Add(s.Where(px, py) + " has colour " + std::to_string(colour) + ": " + why);
        return;
      }
}

// A scratch board: the screen CutSprites leaves, with pictures put on boxes.
struct Scene {
  // before holds the board after the pictures are put and before water is let in. Start must come
  // first, Put after it, and Snapshot after the Puts.
  Screen before{};
  void Start(const Atlas& a) { M.pixels = a.board; }
  void Put(const Sprite& s, int c, int r) { PutBlock(BoxX(c), BoxY(r), s.buffer); }
  void Snapshot() { before = M.pixels; }
};

struct Rect {
  int x1, y1, x2, y2;
  bool Holds(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};
Rect BoxRect(int c, int r) {
  return {BoxX(c), BoxY(r), BoxX(c) + 24, BoxY(r) + 20};
}

// The first pixel the fill changed outside the allowed rectangles, or none.
bool FindLeak(const Screen& before, const std::vector<Rect>& allowed, int& lx, int& ly) {
  // Scans row by row and stops at the first changed pixel that no allowed rectangle holds. lx and
  // ly are written only when it returns true.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const size_t i = static_cast<size_t>(y) * 320 + x;
      if (M.pixels[i] == before[i]) continue;
      bool ok = false;
      for (const Rect& r : allowed) ok |= r.Holds(x, y);
      if (!ok) {
        lx = x;
        ly = y;
        return true;
      }
    }
  return false;
}

bool Changed(const Screen& before, const Rect& r) {
  for (int y = r.y1; y <= r.y2; ++y)
    for (int x = r.x1; x <= r.x2; ++x)
      if (M.pixels[static_cast<size_t>(y) * 320 + x] != before[static_cast<size_t>(y) * 320 + x])
        return true;
  return false;
}

// Returns the lowest set bit, so the order top, bottom, left, right decides where water enters; an
// empty set gives -1.
int FirstOpening(int set) {
  for (int side = 0; side < 4; ++side)
    if (set & (1 << side)) return side;
  return -1;
}

// Water let in at the probe of one side of the picture at (c, r).
void Flood(int c, int r, int side) {
  // The fill starts at the probe pixel of that side of the box, with kBankColour as the colour
  // that bounds it.
  FloodFill(BoxX(c) + kSideProbes[side].dx, BoxY(r) + kSideProbes[side].dy, kWaterColour,
            kBankColour);
}

void CheckPictures(Report& rep, const Atlas& a) {
  // Canal pieces: eleven different opening sets, channels joined, bank ring.
  std::set<int> sets;
  // Each of the eleven canal pieces needs two or more openings and a set no other piece shares; a
  // failed std::set insert marks a repeat.
  for (int k = 1; k <= 11; ++k) {
    const Sprite& s = a.canal[k];
    const int set = Openings(s);
    if (std::popcount(static_cast<unsigned>(set)) < 2) {
      rep.Add(s.name + " (" + s.from + ") opens to " + SideList(set) +
              ": a canal piece needs ChannelColour 1 at two or more side midpoints");
    }
    if (!sets.insert(set).second) {
      rep.Add(s.name + " (" + s.from + ") opens to " + SideList(set) +
              ", the same sides as another canal piece");
    }
    // Canal pieces are free boxes: their ring is closed apart from the openings, they carry no
    // taken mark, and no pixel may already be in water colour.
    CheckRing(rep, s, set, false);
    CheckCorner(rep, s, false);
    CheckNoColour(rep, s, kWaterColour,
                  "a channel already in WaterColour stops the fill from spreading through it");
  }
  // The blank box: closed, free.
  CheckRing(rep, a.blank, 0, false);
  CheckCorner(rep, a.blank, false);
  for (int side = 0; side < 4; ++side)
    if (Probe(a.blank, side) == kChannelColour)
      rep.Add(a.blank.Where(kSideProbes[side].dx, kSideProbes[side].dy) + ": the " +
              kSideName[side] + " midpoint of the blank box has ChannelColour 1");
  // Occupied pictures.
  for (int n = 1; n <= 2; ++n) {
    // Obstacles and the play lake are occupied and closed: the ring is bank all round except the
    // marked corner.
    CheckRing(rep, a.obstacle[n], 0, true);
    CheckCorner(rep, a.obstacle[n], true);
  }
  CheckRing(rep, a.lake, 0, true);
  CheckCorner(rep, a.lake, true);
  for (int side = 0; side < 4; ++side)
    if (Probe(a.lake, side) == kChannelColour)
      rep.Add(a.lake.Where(kSideProbes[side].dx, kSideProbes[side].dy) +
              ": the play lake has ChannelColour 1 at its " + kSideName[side] +
              " midpoint, so it would count as a dry canal");
  // Estates are occupied but open, so their ring must leave room for each inlet the probes find.
  for (int n = 1; n <= 4; ++n) {
    const Sprite& s = a.estate[n];
    const int set = Openings(s);
    if (set == 0)
      rep.Add(s.name + " (" + s.from + ") has no inlet: no side midpoint has ChannelColour 1");
    CheckRing(rep, s, set, true);
    CheckCorner(rep, s, true);
    CheckNoColour(rep, s, kWaterColour, "the water fill would stop at it");
  }
  // The open lake must open on all four sides (set 15) and keep channel colour at (13,1), just
  // below the top opening span.
  const Sprite& ol = a.openLake;
  if (Openings(ol) != 15)
    rep.Add(ol.name + " (" + ol.from + ") opens to " + SideList(Openings(ol)) +
            ": an open lake needs ChannelColour 1 at all four midpoints");
  if (ol.At(13, 1) != kChannelColour)
    rep.Add(ol.Where(13, 1) +
            " is not ChannelColour 1: ReleaseWater reads it to see whether water came");
  CheckRing(rep, ol, 15, true);
  CheckCorner(rep, ol, true);
  CheckNoColour(rep, ol, kWaterColour, "the water fill would stop at it");
  // Saved and lost tiles need a free corner, and none of their four probes may read channel or
  // water.
  for (const Sprite* t : {&a.savedTile, &a.lostTile}) {
    CheckCorner(rep, *t, false);
    for (int side = 0; side < 4; ++side) {
      const int c = Probe(*t, side);
      if (c == kChannelColour || c == kWaterColour)
        rep.Add(t->Where(kSideProbes[side].dx, kSideProbes[side].dy) + ": the " + kSideName[side] +
                " midpoint has colour " + std::to_string(c) +
                ", so a covered box would count as a canal");
    }
  }
}

// Within each picture: the channel of a piece joins all its openings; each
// estate inlet is a dead end of its own; the open lake joins all four sides
// and its point (13,1).
void CheckChannelsInside(Report& rep, const Atlas& a) {
  Scene sc;
  // joined puts one picture alone at the inner box (6,4) of the blank board and floods it from one
  // side. It then checks that the four inner corner points stay dry and that each other opening is
  // wet exactly when wantJoined is set.
  auto joined = [&](const Sprite& s, int from, int set, bool wantJoined, const char* what) {
    sc.Start(a);
    sc.Put(s, 6, 4);
    sc.Snapshot();
    Flood(6, 4, from);
    // The channel is walled in: the land in the box's corners stays dry.
    const int lands[4][2] = {{1, 1}, {23, 1}, {1, 19}, {23, 19}};
    for (const auto& land : lands)
      if (ReadPixel(BoxX(6) + land[0], BoxY(4) + land[1]) == kWaterColour)
        rep.Add(s.Where(land[0], land[1]) + ": water let in at the " + kSideName[from] +
                " opening floods the land here: a bank of the channel is missing");
    for (int side = 0; side < 4; ++side) {
      if (!(set & (1 << side)) || side == from) continue;
      const int px = kSideProbes[side].dx, py = kSideProbes[side].dy;
      const bool wet = ReadPixel(BoxX(6) + px, BoxY(4) + py) == kWaterColour;
      if (wet != wantJoined)
        rep.Add(s.Where(px, py) + ": water let in at the " + kSideName[from] + " opening " +
                (wet ? "reaches" : "does not reach") + " the " + kSideName[side] + " opening (" +
                what + ")");
    }
  };
  // Canals: water from the first opening must reach every other opening.
  for (int k = 1; k <= 11; ++k) {
    const int set = Openings(a.canal[k]);
    if (set)
      joined(a.canal[k], FirstOpening(set), set, true, "a canal's channel joins all its openings");
  }
  // Estates: water let in at each inlet in turn must reach none of the others.
  for (int n = 1; n <= 4; ++n) {
    const int set = Openings(a.estate[n]);
    for (int side = 0; side < 4; ++side)
      if (set & (1 << side))
        joined(a.estate[n], side, set, false, "each inlet of an estate is a dead end");
  }
  joined(a.openLake, kLeft, 15, true, "an open lake passes water to all its outlets");
  // This reads M.pixels while it still holds the open-lake scene left by the joined call above, so
  // it must come straight after that call.
  if (ReadPixel(BoxX(6) + 13, BoxY(4) + 1) != kWaterColour)
    rep.Add(a.openLake.Where(13, 1) + ": water let in at the left opening does not reach it");
}

// Two pictures side by side (s2 right of or below s1): water let into one
// of them reaches the other exactly when both open toward each other, and
// never leaves the boxes it should fill.
void CheckPair(Report& rep, const Atlas& a, const Sprite& s1, const Sprite& s2, bool across,
               bool fromSecond) {
  // s1 sits at box (6,4), and s2 either right of it at (7,4) or below it at (6,5). toward is s1's
  // side facing s2; back is s2's side facing s1.
  const int set1 = Openings(s1), set2 = Openings(s2);
  const int c1 = 6, r1 = 4;
  const int c2 = across ? 7 : 6, r2 = across ? 4 : 5;
  const int toward = across ? kRight : kBottom, back = across ? kLeft : kTop;
  const Sprite& src = fromSecond ? s2 : s1;
  const Sprite& dst = fromSecond ? s1 : s2;
  // Water enters at the source's first opening, and a source with no opening tests nothing. For
  // canals one opening stands for all, because CheckChannelsInside checks that the channel joins
  // them.
  const int from = FirstOpening(fromSecond ? set2 : set1);
  if (from < 0) return;
  const int sc_ = fromSecond ? c2 : c1, sr = fromSecond ? r2 : r1;
  const int dc = fromSecond ? c1 : c2, dr = fromSecond ? r1 : r2;
  Scene sc;
  sc.Start(a);
  sc.Put(s1, c1, r1);
  sc.Put(s2, c2, r2);
  sc.Snapshot();
  Flood(sc_, sr, from);
  // Example: side by side, s1 opening right (bit 8) and s2 opening left (bit 4) must connect. If
  // either bit is missing, the destination box must stay unchanged.
  const bool expect = (set1 & (1 << toward)) && (set2 & (1 << back));
  const bool reached = Changed(sc.before, BoxRect(dc, dr));
  const std::string pair = src.name + " with " + dst.name +
                           (across ? (fromSecond ? " to its left" : " to its right")
                                   : (fromSecond ? " above it" : " below it"));
  if (reached != expect) {
    // The message names the destination's probe on the side that faces the source.
    const int side = fromSecond ? toward : back;
    rep.Add(pair + ": water " + (reached ? "reaches" : "does not reach") + " it at " +
            dst.Where(kSideProbes[side].dx, kSideProbes[side].dy) +
            (expect ? " though both open to each other"
                    : " though they do not both open to each other"));
  }
  // Water may change only the source box, plus the destination box when the two connect; any other
  // changed pixel is a leak.
  std::vector<Rect> allowed = {BoxRect(sc_, sr)};
  if (expect) allowed.push_back(BoxRect(dc, dr));
  int lx, ly;
  if (FindLeak(sc.before, allowed, lx, ly))
    rep.Add(pair + ": the water leaks out of the canals to screen pixel " + Pt(lx, ly) +
            " (colour " + std::to_string(sc.before[static_cast<size_t>(ly) * 320 + lx]) + ")");
}

// The source in every pair is a canal, so water always starts in a channel.
void CheckWaterRun(Report& rep, const Atlas& a) {
  std::vector<const Sprite*> others = {&a.blank,       &a.openLake,  &a.lake,     &a.obstacle[1],
                                       &a.obstacle[2], &a.savedTile, &a.lostTile, &a.estate[1],
                                       &a.estate[2],   &a.estate[3], &a.estate[4]};
  // Runs every ordered pair of canals in both placements, then each canal beside every other
  // picture on all four sides. The Full cap is tested once per k1, so a round already started runs
  // to its end.
  for (int k1 = 1; k1 <= 11 && !rep.Full(); ++k1) {
    for (int k2 = 1; k2 <= 11; ++k2) {
      CheckPair(rep, a, a.canal[k1], a.canal[k2], true, false);
      CheckPair(rep, a, a.canal[k1], a.canal[k2], false, false);
    }
    for (const Sprite* o : others) {
      // The canal on either side of the other picture, the water let in at the canal.
      CheckPair(rep, a, a.canal[k1], *o, true, false);
      CheckPair(rep, a, a.canal[k1], *o, false, false);
      CheckPair(rep, a, *o, a.canal[k1], true, true);
      CheckPair(rep, a, *o, a.canal[k1], false, true);
    }
  }
  // An estate is reached through a facing inlet only, on that side only.
  const int kSideStep[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
  // For each estate and side, the cross goes in the neighbouring box, using offsets in Side order.
  for (int n = 1; n <= 4; ++n) {
    const Sprite& e = a.estate[n];
    const int set = Openings(e);
    for (int side = 0; side < 4; ++side) {
      const bool vertical = side == kTop || side == kBottom;
      // The cross opens every way: its channel faces the estate from any side.
      Scene sc;
      sc.Start(a);
      sc.Put(e, 6, 4);
      // Water enters the cross by a side that does not face the estate: its left side when the
      // cross is above or below, its top when it is left or right. Example: side = kRight puts the
      // cross at (7,4) and floods from its top. Only the estate's right midpoint may turn wet, and
      // only if the estate opens right.
      const int cc = 6 + kSideStep[side][0], cr = 4 + kSideStep[side][1];
      sc.Put(a.canal[11], cc, cr);
      sc.Snapshot();
      Flood(cc, cr, vertical ? kLeft : kTop);
      for (int probe = 0; probe < 4; ++probe) {
        const int px = kSideProbes[probe].dx, py = kSideProbes[probe].dy;
        const bool wet = ReadPixel(BoxX(6) + px, BoxY(4) + py) == kWaterColour;
        const bool expect = probe == side && (set & (1 << side));
        if (wet != expect)
          rep.Add(e.Where(px, py) + ": water from a canal at its " + kSideName[side] + " side " +
                  (wet ? "reaches" : "does not reach") + " its " + kSideName[probe] + " midpoint");
      }
    }
  }
  // The open lake passes the water on to canals at all its outlets.
  {
    // Crosses go on all four sides of the open lake. Water let in at the left cross must reach the
    // centre pixel (12,10) of each of the other three.
    Scene sc;
    sc.Start(a);
    sc.Put(a.openLake, 6, 4);
    sc.Put(a.canal[11], 5, 4);
    sc.Put(a.canal[11], 7, 4);
    sc.Put(a.canal[11], 6, 3);
    sc.Put(a.canal[11], 6, 5);
    Flood(5, 4, kLeft);
    const int outlets[3][2] = {{7, 4}, {6, 3}, {6, 5}};
    for (const auto& o : outlets)
      if (ReadPixel(BoxX(o[0]) + 12, BoxY(o[1]) + 10) != kWaterColour)
        rep.Add(a.openLake.name + ": water let in from the left does not pass on to the canal at " +
                BoxName(o[0], o[1]));
  }
  // Canals in the board's outer boxes that open toward the edge.
  for (int k = 1; k <= 11 && !rep.Full(); ++k) {
    // Each canal goes in every one of the 36 outer boxes (columns 1 and 12, rows 1 and 8). The
    // fill may change nothing outside that box.
    const int from = FirstOpening(Openings(a.canal[k]));
    if (from < 0) continue;
    for (int c = 1; c <= 12; ++c)
      for (int r = 1; r <= 8; ++r) {
        if (c != 1 && c != 12 && r != 1 && r != 8) continue;
        Scene sc;
        sc.Start(a);
        sc.Put(a.canal[k], c, r);
        sc.Snapshot();
        Flood(c, r, from);
        int lx, ly;
        if (FindLeak(sc.before, {BoxRect(c, r)}, lx, ly))
          rep.Add(a.canal[k].name + " in " + BoxName(c, r) +
                  ": the water leaks out of the board to screen pixel " + Pt(lx, ly));
      }
  }
}

// The left border stops the water beside column 1, except where the source
// mark meets a left opening.
void CheckBorder(Report& rep, const Atlas& a) {
  // x = 5 is the column just left of BoxX(1) = 6. It is checked over rows 6..173, all eight board
  // rows.
  for (int y = BoxY(1); y < BoxY(9); ++y) {
    const int c = a.board[static_cast<size_t>(y) * 320 + 5];
    if (c != kBankColour)
      rep.Add("left border: pixel (5," + std::to_string(y) + ") next to column 1 has colour " +
              std::to_string(c) + ", not BankColour 153");
  }
  // The sample mark was covered by plain border.
  for (int y = 93; y <= 103; ++y)
    for (int x = 0; x <= 4; ++x)
      if (a.board[static_cast<size_t>(y) * 320 + x] !=
          a.board[static_cast<size_t>(y - 83) * 320 + x]) {
        // Rows 93..103 are where CutAtlas put the patch and rows 10..20 are where it came from, 83
        // rows apart. Setting y past the range ends both loops after one message.
        rep.Add("left border: pixel " + Pt(x, y) +
                " after the border patch differs from the plain border");
        y = 104;
        break;
      }
  // This runs only after CheckPictures reported nothing, so each canal has at least two openings
  // and FirstOpening never returns -1 here.
  for (int k = 1; k <= 11; ++k) {
    const int set = Openings(a.canal[k]);
    const bool opensLeft = set & (1 << kLeft);
    for (int r = 1; r <= 8; ++r) {
      Scene sc;
      sc.Start(a);
      sc.Put(a.canal[k], 1, r);
      // The 5 by 7 mark is pasted against the canal's left side, at x 1..5 and rows
      // BoxY(r)+7..+13, which is the rectangle named mark below.
      PutBlock(1, BoxY(r) + 7, a.sourceMark.buffer);
      sc.Snapshot();
      const int ys = BoxY(r) + 10;
      // The game fills from (8, ys) only when it reads a dry channel there;
      // otherwise water that reaches this canal arrives through an opening.
      if (ReadPixel(8, ys) == kChannelColour)
        FloodFill(8, ys, kWaterColour, kBankColour);
      else
        Flood(1, r, FirstOpening(set));
      const Rect mark{1, BoxY(r) + 7, 5, BoxY(r) + 13};
      int lx, ly;
      if (FindLeak(sc.before, {BoxRect(1, r), mark}, lx, ly))
        rep.Add(a.canal[k].name + " in " + BoxName(1, r) +
                " beside the source mark: the water leaks to screen pixel " + Pt(lx, ly));
      // The mark must take water exactly when the canal opens left.
      if (Changed(sc.before, mark) != opensLeft)
        rep.Add(a.sourceMark.name + " put at " + Pt(1, BoxY(r) + 7) + " beside " + a.canal[k].name +
                (opensLeft ? ": the mark does not meet the canal's left opening"
                           : ": the water reaches the mark though the canal does not open left"));
    }
  }
}

void CheckFrameParts(Report& rep, const Atlas& a, const Screen& play) {
  // Every board box but the samples is the blank box.
  const std::set<std::pair<int, int>> samples = {{10, 5}, {11, 5}, {12, 5}, {10, 6}, {11, 6},
                                                 {12, 6}, {11, 7}, {12, 7}, {11, 8}, {12, 8}};
  // The ten sample boxes are skipped. Every other box must match the blank sprite pixel for pixel,
  // with at most one message per box.
  for (int c = 1; c <= 12; ++c)
    for (int r = 1; r <= 8; ++r) {
      if (samples.count({c, r})) continue;
      for (int py = 0; py < kBoxH; ++py)
        for (int px = 0; px < kBoxW; ++px) {
          const int v = play[static_cast<size_t>(BoxY(r) + py) * 320 + BoxX(c) + px];
          if (v != a.blank.At(px, py)) {
            rep.Add(BoxName(c, r) + ": pixel " + Pt(px, py) + " at screen " +
                    Pt(BoxX(c) + px, BoxY(r) + py) + " differs from the blank box (1,1)");
            py = kBoxH;
            break;
          }
        }
    }
  // The clock hand: inside the gauge, and visible on its glass, so the trail
  // it leaves going down shows.
  const Sprite& h = a.hand;
  // The hand is cut from (308,18) and the gauge from (308,12), so gauge row 150-12 is screen row
  // 150. The hand's top two rows are therefore compared with the gauge at screen rows 150..151, in
  // the same columns.
  bool differs = false;
  for (int py = 0; py < 2; ++py)
    for (int px = 0; px < h.W(); ++px) differs |= h.At(px, py) != a.gauge.At(px, 150 - 12 + py);
  if (!differs)
    rep.Add(h.name + " (" + h.from +
            "): its top rows look like the empty gauge, so the hand's trail would not show");
  // The corner's flash picture must look different from the corner.
  bool flash = false;
  // The flash is cut one pixel right of the corner, so pixel (px,py) compares screen x 304+px with
  // 303+px. If all 16 by 9 pixels match, the corner does not change along x there and a swap would
  // show nothing.
  for (int py = 0; py < 9; ++py)
    for (int px = 0; px < 16; ++px) flash |= a.cornerFlash.At(px, py) != a.corner.At(px, py);
  if (!flash)
    rep.Add(a.cornerFlash.name +
            ": shifting the corner one pixel changes nothing, so it never flashes");
}

}  // namespace

// An empty folder gives bare file names. Each screen image passes through M.pixels and is copied
// out, then M.pixels is restored. The data file is read into a zeroed 1538-byte table, and only
// its first palette.size() bytes become the palette.
Assets LoadAssets(const std::string& folder) {
  Assets a;
  const std::string prefix = folder.empty() ? "" : folder + "/";
  const Screen saved = M.pixels;
  LoadScreenImage(prefix + "TARVEN1.OVL");
  a.title = M.pixels;
  LoadScreenImage(prefix + "TARVEN2.OVL");
  a.play = M.pixels;
  M.pixels = saved;
  std::array<uint8_t, 1538> table{};
  LoadScreenImage(prefix + "TARVEN.DAT", table.data(), table.size());
  std::memcpy(a.palette.data(), table.data(), a.palette.size());
  return a;
}

std::vector<std::string> CheckPalette(const PaletteTable& p) {
  Report rep;
  auto rgb = [&](int i, int k) { return static_cast<int>(p[static_cast<size_t>(i) * 3 + k]); };
  auto name = [](int i) { return "palette entry " + std::to_string(i); };
  // Entries are three bytes (red, green, blue), each at most 63. The test runs per byte, so one
  // entry can add three messages.
  for (size_t i = 0; i < p.size(); ++i)
    if (p[i] > 63) rep.Add(name(static_cast<int>(i / 3)) + " has a value above 63");
  if (rgb(0, 0) || rgb(0, 1) || rgb(0, 2)) rep.Add(name(0) + " is not black");
  // bright means all three channels are at least 48.
  auto bright = [&](int i) { return std::min({rgb(i, 0), rgb(i, 1), rgb(i, 2)}) >= 48; };
  if (!bright(15)) rep.Add(name(15) + " is not white: the text colour");
  // A key entry needs a strongest channel of 56 or more and a channel total of 100 or more.
  for (int key : {198, 254}) {
    const int mx = std::max({rgb(key, 0), rgb(key, 1), rgb(key, 2)});
    const int sum = rgb(key, 0) + rgb(key, 1) + rgb(key, 2);
    if (mx < 56 || sum < 100)
      rep.Add(name(key) + " is not bright enough for a key letter on black");
  }
  // distance is the sum of channel differences: (10,20,30) against (12,20,25) gives 2 + 0 + 5 = 7.
  auto distance = [&](int i, int j) {
    return std::abs(rgb(i, 0) - rgb(j, 0)) + std::abs(rgb(i, 1) - rgb(j, 1)) +
           std::abs(rgb(i, 2) - rgb(j, 2));
  };
  // Channel, bank, water and entry 0 must differ pairwise by at least 12. The occupied colour, by
  // contrast, must stay within 8 of the bank.
  const int roles[4] = {kChannelColour, kBankColour, kWaterColour, 0};
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j)
      if (distance(roles[i], roles[j]) < 12)
        rep.Add(name(roles[i]) + " and " + name(roles[j]) +
                " look alike: channel, bank and water must be told apart");
  if (distance(kOccupiedColour, kBankColour) > 8)
    rep.Add(name(kOccupiedColour) + " does not blend with the bank colour around it");
  // Water needs blue more than 20 above red, and blue of at least 40.
  if (!(rgb(kWaterColour, 2) > rgb(kWaterColour, 0) + 20 && rgb(kWaterColour, 2) >= 40))
    rep.Add(name(kWaterColour) + " is not a clear blue");
  // Each entry from 16 to 115 needs a strongest channel of 45 or more and at least 18 between its
  // strongest and weakest channels.
  for (int i = 16; i <= 115; ++i) {
    const int mx = std::max({rgb(i, 0), rgb(i, 1), rgb(i, 2)});
    const int mn = std::min({rgb(i, 0), rgb(i, 1), rgb(i, 2)});
    if (mx < 45 || mx - mn < 18) rep.Add(name(i) + " is not vivid: the title flashes in 16..115");
  }
  return rep.problems;
}

std::vector<std::string> CheckPlayScreen(const Screen& play) {
  Report rep;
  // Saved before CutAtlas overwrites M.pixels, and restored at the end.
  const Screen saved = M.pixels;
  const Atlas a = CutAtlas(play);
  CheckPictures(rep, a);
  CheckFrameParts(rep, a, play);
  if (rep.problems.empty()) {
    // The water runs only make sense on pictures that keep their rings.
    CheckChannelsInside(rep, a);
    CheckBorder(rep, a);
    CheckWaterRun(rep, a);
  }
  M.pixels = saved;
  return rep.problems;
}

std::vector<std::string> CheckTitle(const Screen& title) {
  Report rep;
  auto at = [&](int x, int y) { return static_cast<int>(title[static_cast<size_t>(y) * 320 + x]); };
  // A seed of colour 0 would be part of the bound itself, so nothing else can be checked.
  if (at(173, 108) == 0) {
    rep.Add("title: pixel (173,108) has colour 0, so the title's flashing fill paints nothing");
    return rep.problems;
  }
  // The region the title animation floods: 4-connected, bounded by colour 0.
  std::vector<uint8_t> in(64000, 0);
  std::vector<std::pair<int, int>> todo = {{173, 108}};
  in[108 * 320 + 173] = 1;
  int count = 0;
  // The jolting block and the band around the question's row; the region may enter neither.
  const Rect block{238, 4, 297, 47}, band{0, 174, 319, 185};
  for (size_t i = 0; i < todo.size(); ++i) {
    const auto [x, y] = todo[i];
    ++count;
    if (x == 0 || y == 0 || x == 319 || y == 199) {
      rep.Add("title: the region around (173,108) reaches the screen edge at " + Pt(x, y) +
              "; it must be bounded by colour 0 inside the picture");
      return rep.problems;
    }
    if (block.Holds(x, y) || band.Holds(x, y)) {
      rep.Add("title: the region around (173,108) runs into " +
              std::string(block.Holds(x, y) ? "the jolting block" : "the question's text row") +
              " at " + Pt(x, y));
      return rep.problems;
    }
    const int d[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& s : d) {
      const int nx = x + s[0], ny = y + s[1];
      const size_t k = static_cast<size_t>(ny) * 320 + nx;
      if (!in[k] && at(nx, ny) != 0) {
        in[k] = 1;
        todo.push_back({nx, ny});
      }
    }
  }
  if (count < 1500)
    rep.Add("title: the region around (173,108) has only " + std::to_string(count) +
            " pixels; the flashing shape should be sizeable");
  // One colour throughout, so the picture looks the same before and after a flood.
  for (const auto& [x, y] : todo) {
    if (at(x, y) != at(173, 108)) {
      rep.Add("title: pixel " + Pt(x, y) + " of the region around (173,108) has colour " +
              std::to_string(at(x, y)) + ", not " + std::to_string(at(173, 108)) +
              "; the flooded region must be flat, or the first flood wipes its texture");
      break;
    }
  }
  // The machine's fill paints exactly that region, pass after pass.
  const Screen saved = M.pixels;
  M.pixels = title;
  // The title goes into M.pixels and is filled from the seed three times: twice with one colour,
  // so the second fill meets a region already in the colour it paints, then with another. After
  // each pass the pixels marked in must hold that colour and every other pixel its title value.
  // Only the first mismatch per pass is reported.
  for (int colour : {37, 37, 101}) {
    FloodFill(173, 108, colour, 0);
    for (size_t k = 0; k < 64000; ++k) {
      const int want = in[k] ? colour : title[k];
      if (M.pixels[k] != want) {
        rep.Add("title: the fill with colour " + std::to_string(colour) + " gives pixel " +
                Pt(static_cast<int>(k % 320), static_cast<int>(k / 320)) + " colour " +
                std::to_string(M.pixels[k]) + ", not " + std::to_string(want));
        break;
      }
    }
  }
  M.pixels = saved;
  // The jolting block must show at least six distinct colours.
  std::set<int> colours;
  for (int y = block.y1; y <= block.y2; ++y)
    for (int x = block.x1; x <= block.x2; ++x) colours.insert(at(x, y));
  if (colours.size() < 6)
    rep.Add("title: the block (238,4)-(297,47) holds only " + std::to_string(colours.size()) +
            " colours; it should show a small picture that jolts");
  // The area x 24..295, y 176..183 must be all 0; setting y to 184 ends both loops after the first
  // offender.
  for (int y = 176; y <= 183; ++y)
    for (int x = 24; x <= 295; ++x)
      if (at(x, y) != 0) {
        rep.Add("title: pixel " + Pt(x, y) + " of text row 23 has colour " +
                std::to_string(at(x, y)) + "; the row under the question must be calm black");
        y = 184;
        break;
      }
  return rep.problems;
}

// Palette messages carry no prefix; play-screen and title messages are prefixed with their file
// names.
std::vector<std::string> CheckAll(const Assets& assets) {
  std::vector<std::string> all = CheckPalette(assets.palette);
  for (auto& p : CheckPlayScreen(assets.play)) all.push_back("TARVEN2.OVL: " + p);
  for (auto& p : CheckTitle(assets.title)) all.push_back("TARVEN1.OVL: " + p);
  return all;
}

}  // namespace artcheck
