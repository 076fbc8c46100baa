#include "host/render/presenter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

uint32_t At(const Picture& p, int x, int y) {
  return p.argb[static_cast<size_t>(y) * p.width + x];
}

class PresenterTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetMachine(); }
  Presenter presenter;
};

TEST_F(PresenterTest, AFrameOnlyWhenThePictureChanged) {
  M.graphicsActive = true;
  for (int c = 0; c < 3; ++c) M.palette[3 * 5 + c] = 63;  // colour 5 white
  ASSERT_TRUE(presenter.Take(0)) << "the first frame is always made";
  EXPECT_FALSE(presenter.Due(0));
  EXPECT_FALSE(presenter.Take(0));

  // Memory written with what it held: looked at, nothing to draw.
  M.pixels[0] = 0;
  ++M.screenVersion;
  EXPECT_TRUE(presenter.Due(1));
  EXPECT_FALSE(presenter.Take(1));
  EXPECT_FALSE(presenter.Due(1)) << "the same memory is not compared again";

  // A pixel that changes: a new frame, with the one before kept.
  M.pixels[321] = 5;
  ++M.screenVersion;
  ASSERT_TRUE(presenter.Take(2));
  EXPECT_EQ(At(presenter.Frame(), 1, 1), 0xFFFFFFFFu);
  EXPECT_EQ(At(presenter.Before(), 1, 1), 0xFF000000u);

  // A palette entry is part of the picture too.
  M.palette[3 * 5] = 0;
  ++M.screenVersion;
  ASSERT_TRUE(presenter.Take(3));
  EXPECT_EQ(At(presenter.Frame(), 1, 1), 0xFF00FFFFu);

  presenter.Forget();
  EXPECT_TRUE(presenter.Due(4));
  EXPECT_TRUE(presenter.Take(4)) << "a host that lost its picture gets one";
}

TEST_F(PresenterTest, ThePointerCountsOnlyWhileShown) {
  M.graphicsActive = true;
  M.pointerVisibility = -1;
  ASSERT_TRUE(presenter.Take(0));
  M.mouseX = 200;
  EXPECT_FALSE(presenter.Due(1)) << "a hidden pointer moved";
  M.pointerVisibility = 0;
  EXPECT_TRUE(presenter.Due(1));
  ASSERT_TRUE(presenter.Take(1));
  M.mouseY = 50;
  EXPECT_TRUE(presenter.Due(2));
  EXPECT_TRUE(presenter.Take(2));
  EXPECT_NE(presenter.Frame().argb, presenter.Before().argb);
}

TEST_F(PresenterTest, TextTurnsWithTheBlinkOnlyWhenACellBlinks) {
  M.graphicsActive = false;
  M.cells[0] = 'A';
  M.cells[1] = 0x07;
  ASSERT_TRUE(presenter.Take(0));
  EXPECT_EQ(presenter.Frame().width, kTextPictureWidth);
  EXPECT_EQ(presenter.NextTurn(0), INT64_MAX);
  EXPECT_FALSE(presenter.Due(kBlinkCycleNs / 2)) << "nothing blinks";

  M.cells[1] = 0x87;  // the same letter, blinking
  ++M.screenVersion;
  ASSERT_TRUE(presenter.Take(1));
  const int64_t turn = presenter.NextTurn(1);
  ASSERT_EQ(turn, kBlinkCycleNs / 2);
  EXPECT_FALSE(presenter.Due(turn - 1));
  ASSERT_TRUE(presenter.Due(turn));
  ASSERT_TRUE(presenter.Take(turn));
  // One phase shows the letter and the other hides it.
  EXPECT_NE(presenter.Frame().argb, presenter.Before().argb);
  EXPECT_EQ(presenter.NextTurn(turn), kBlinkCycleNs);
}

TEST_F(PresenterTest, AChangeOfModeIsANewFrameOfAnotherSize) {
  M.graphicsActive = false;
  ASSERT_TRUE(presenter.Take(0));
  M.graphicsActive = true;
  ASSERT_TRUE(presenter.Due(0));
  ASSERT_TRUE(presenter.Take(0));
  EXPECT_EQ(presenter.Frame().width, kScreenWidth);
  EXPECT_EQ(presenter.Before().width, kTextPictureWidth);
  // Back to a text screen that holds what it held: still a new frame.
  M.graphicsActive = false;
  EXPECT_TRUE(presenter.Take(1));
  EXPECT_EQ(presenter.Frame().width, kTextPictureWidth);
}

// What a host redraws: the whole first frame, then only the tiles that
// changed, and the whole frame again after a change of mode or a Forget.
TEST_F(PresenterTest, ChangedPartsAreTheWholeFrameOnlyWhenItMustBe) {
  const auto whole = [&] {
    return std::vector<Span>{{0, 0, presenter.Frame().width, presenter.Frame().height}};
  };
  M.graphicsActive = true;
  for (int c = 0; c < 3; ++c) M.palette[3 * 5 + c] = 63;
  ASSERT_TRUE(presenter.Take(0));
  EXPECT_EQ(presenter.ChangedParts(), whole()) << "the first frame";

  M.pixels[100 * kScreenWidth + 200] = 5;
  ++M.screenVersion;
  ASSERT_TRUE(presenter.Take(1));
  const std::vector<Span> parts = presenter.ChangedParts();
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_LT((parts[0].x1 - parts[0].x0) * (parts[0].y1 - parts[0].y0), 64 * 64);

  presenter.Forget();
  ASSERT_TRUE(presenter.Take(2));
  EXPECT_EQ(presenter.ChangedParts(), whole()) << "after a Forget, though nothing changed";

  M.graphicsActive = false;
  ASSERT_TRUE(presenter.Take(3));
  EXPECT_EQ(presenter.ChangedParts(), whole()) << "a frame of another size";
  M.cells[0] = 'A';
  M.cells[1] = 0x07;
  ++M.screenVersion;
  ASSERT_TRUE(presenter.Take(4));
  EXPECT_NE(presenter.ChangedParts(), whole()) << "one cell of a text screen";
}

}  // namespace
