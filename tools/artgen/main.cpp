// tarven-artgen GAME_DIR PREVIEW_DIR: draws the game's three asset files
// into GAME_DIR, enlarged previews of them and the browser version's icons
// into PREVIEW_DIR, then checks
// the files it wrote as the game will read them.
#include <cstdio>
#include <string>

#include "artgen/art.h"
#include "artgen/validator.h"

namespace {

// Every box picture on one sheet, in the order of the sprite atlas.
art::Pic SpriteSheet() {
  std::vector<art::Pic> pics;
  for (int k = 1; k <= 11; ++k) pics.push_back(art::CanalPiece(k));
  pics.push_back(art::BlankBox());
  pics.push_back(art::OpenLake());
  pics.push_back(art::PlayLake());
  for (int n = 1; n <= 2; ++n) pics.push_back(art::Obstacle(n));
  for (int n = 1; n <= 4; ++n) pics.push_back(art::Estate(n));
  pics.push_back(art::SavedTile());
  pics.push_back(art::LostTile());
  pics.push_back(art::SourceMark());
  const int perRow = 6, cellW = art::kBoxW + 3, cellH = art::kBoxH + 3;
  const int rows = static_cast<int>((pics.size() + perRow - 1) / perRow);
  art::Pic sheet(perRow * cellW + 3, rows * cellH + 3, art::col::kFrame + 1);
  for (size_t i = 0; i < pics.size(); ++i)
    sheet.Paste(3 + static_cast<int>(i % perRow) * cellW, 3 + static_cast<int>(i / perRow) * cellH,
                pics[i]);
  return sheet;
}

bool Write(const std::string& path, const std::vector<uint8_t>& data) {
  std::string error;
  if (art::WriteAsset(path, data, error)) return true;
  std::fprintf(stderr, "tarven-artgen: %s\n", error.c_str());
  return false;
}

// The browser version's icons, at the two sizes a web app manifest needs.
bool WriteWebIcons(const std::string& dir, const art::Palette& palette, std::string& error) {
  const art::Pic icon = art::AppIcon();
  return art::WritePreview(dir + "/icon-192.png", icon, palette, 192 / art::kIconSize, error) &&
         art::WritePreview(dir + "/icon-512.png", icon, palette, 512 / art::kIconSize, error);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tarven-artgen GAME_DIR PREVIEW_DIR\n");
    return 2;
  }
  const std::string game = argv[1], preview = argv[2];
  const art::Palette palette = art::BuildPalette();
  const art::Pic title = art::DrawTitle();
  const art::Pic play = art::DrawPlayScreen();
  if (!Write(game + "/TARVEN1.OVL", title.px) || !Write(game + "/TARVEN2.OVL", play.px) ||
      !Write(game + "/TARVEN.DAT", std::vector<uint8_t>(palette.begin(), palette.end()))) {
    return 1;
  }
  std::string error;
  if (!art::WritePreview(preview + "/title.png", title, palette, 3, error) ||
      !art::WritePreview(preview + "/play.png", play, palette, 3, error) ||
      !art::WritePreview(preview + "/sprites.png", SpriteSheet(), palette, 6, error) ||
      !WriteWebIcons(preview, palette, error)) {
    std::fprintf(stderr, "tarven-artgen: %s\n", error.c_str());
    return 1;
  }
  // A picture that breaks a convention would break the game's logic: refuse it.
  const auto problems = artcheck::CheckAll(artcheck::LoadAssets(game));
  for (const auto& p : problems) std::fprintf(stderr, "tarven-artgen: %s\n", p.c_str());
  return problems.empty() ? 0 : 1;
}
