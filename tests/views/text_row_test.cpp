#include <gtest/gtest.h>

#include <array>

#include "recording_canvas.h"
#include "views/text_row.h"

namespace nivarel::views {
namespace {

using testing::RecordingCanvas;

// The recording canvas measures every character at two fifths of the font's height (7 for both
// fonts here) and puts the baseline four fifths down (15 and 14).
constexpr RowFonts kFonts{{19, true, false}, {18, false, false}};

TEST(TextRow, EachTextKeepsItsPlaceUnlessTheTextBeforeItNeedsTheRoom) {
  RecordingCanvas canvas;
  const std::array<RowText, 4> row = {kFonts.Label("Name :", 10),
                                      kFonts.Cut("WWWWWWWWWWWWWWWWWWWW", 40),
                                      kFonts.Label("Age : ", 100), kFonts.Figure("61", 160)};
  DrawTextRow(canvas, 50, row, 300);
  ASSERT_EQ(canvas.texts.size(), 4u);
  const auto box = [&](int i) { return canvas.texts[i].box; };
  // "Name :" is 42 wide: its value moves from 40 to just after it and ends before "Age : ".
  EXPECT_EQ(box(0).left, 10);
  EXPECT_EQ(box(0).right, 52);
  EXPECT_EQ(box(1).left, 52 + kTextGap);
  EXPECT_EQ(box(1).right, 100 - kTextGap);
  // A label and a figure with room keep their places; the last text ends at the row's end.
  EXPECT_EQ(box(2).left, 100);
  EXPECT_EQ(box(3).left, 160);
  EXPECT_EQ(box(3).right, 300);
  for (const auto& text : canvas.texts) {
    EXPECT_EQ(text.box.top + text.font.height * 4 / 5, 50) << text.text;
    EXPECT_EQ(text.box.Height(), text.font.height) << text.text;
    EXPECT_EQ(text.format, TextFormat::kSingleLine) << text.text;
  }
}

TEST(TextRow, AWholeTextPushesEverythingAfterIt) {
  RecordingCanvas canvas;
  const std::array<RowText, 3> row = {kFonts.Label("Pulse Rate (50 BPM per division)", 10),
                                      kFonts.Label("RecordDate : ", 100),
                                      RowText{"", kFonts.value, 150, false, 70}};
  DrawTextRow(canvas, 30, row, 1000);
  ASSERT_EQ(canvas.texts.size(), 3u);
  // 32 characters end at 234; the readout after the next label keeps its 70 however empty.
  EXPECT_EQ(canvas.texts[1].box.left, 234 + kTextGap);
  EXPECT_EQ(canvas.texts[2].box.left, 238 + 13 * 7 + kTextGap);
  EXPECT_EQ(canvas.texts[1].box.right, canvas.texts[2].box.left - kTextGap);
}

}  // namespace
}  // namespace nivarel::views
