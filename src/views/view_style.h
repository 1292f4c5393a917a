/*
 * Shared drawing constants for the view pages: colours, pens and fonts, grouped by the page that
 * uses them (trend, table, analysis, review) and built on the Color, Pen and Font types of the
 * canvas header. Each is an inline constexpr variable, so every file that includes this header
 * sees the one same definition, and pages pick these by name rather than building their own.
 */
#pragma once

#include "views/canvas.h"

namespace nivarel::views::style {

inline constexpr Color kBlack{0, 0, 0};
inline constexpr Color kWhite{255, 255, 255};
// Pens take a colour, a width and a PenStyle in that order; this one is solid and one unit wide in
// kBlack.
inline constexpr Pen kDefaultPen{kBlack, 1, PenStyle::kSolid};

// Trend page.
inline constexpr Color kTrendBackground{255, 182, 147};
inline constexpr Color kTrendHeaderFill{184, 192, 169};
inline constexpr Color kSpo2PanelFill{250, 245, 171};
inline constexpr Color kPrPanelFill{193, 250, 253};
inline constexpr Pen kHeaderRulePen{{0, 0, 255}, 1, PenStyle::kSolid};
inline constexpr Pen kAxisPen{{79, 79, 79}, 2, PenStyle::kSolid};
inline constexpr Pen kSpo2CurvePen{{255, 0, 0}, 1, PenStyle::kSolid};
// kPrCurvePen reuses kBlack, as do kDefaultPen, kDottedPen and kOverviewWindowPen, so changing
// kBlack changes all four.
inline constexpr Pen kPrCurvePen{kBlack, 1, PenStyle::kSolid};
inline constexpr Pen kCursorArrowPen{{128, 128, 255}, 1, PenStyle::kSolid};
inline constexpr Color kTrendDesaturationMark{220, 0, 0};
// kTrendTitleFont holds the same three values as the table page's kTitleFont; they are separate
// constants, so changing one leaves the other as it is.
inline constexpr Font kTrendTitleFont{25, true, true};
inline constexpr Font kTrendLabelFont{19, true, false};
inline constexpr Font kTrendValueFont{18, false, false};
// kTrendSmallFont and the analysis page's kSmallFont also hold equal values while staying
// independent.
inline constexpr Font kTrendSmallFont{13, false, false};

// Table page.
inline constexpr Color kTableBackground{202, 200, 159};
inline constexpr Pen kGridPen{{191, 189, 140}, 1, PenStyle::kSolid};
inline constexpr Font kTitleFont{25, true, true};
inline constexpr Font kTableLabelFont{18, true, false};
inline constexpr Font kTableValueFont{18, false, false};
inline constexpr Font kCellFont{16, false, false};

// Analysis page.
inline constexpr Color kAnalysisBackground{196, 196, 196};
// kDottedPen and kReviewGridPen are the only two pens here drawn with PenStyle::kDot; every other
// pen is solid.
inline constexpr Pen kDottedPen{kBlack, 1, PenStyle::kDot};
inline constexpr Pen kSummarySpo2Pen{{0, 255, 0}, 1, PenStyle::kSolid};
inline constexpr Pen kSummaryPrPen{{0, 0, 250}, 1, PenStyle::kSolid};
inline constexpr Font kSmallBoldFont{14, true, false};
inline constexpr Font kSmallFont{13, false, false};

// Review page.
inline constexpr Color kReviewBackground{236, 238, 242};
inline constexpr Color kMissingBand{214, 214, 214};
// SpO2 below 50 %: drawn, but outside the analysed range.
inline constexpr Color kOutsideRangeBand{240, 232, 214};
inline constexpr Color kDesaturationShade{204, 222, 255};
// The selected and unselected shades come in pairs, one pair for desaturations and one for pulse
// events, so each pair's two values are meant to be told apart when a change is made.
inline constexpr Color kSelectedDesaturationShade{150, 186, 255};
inline constexpr Color kPulseEventShade{255, 226, 196};
inline constexpr Color kSelectedPulseEventShade{255, 190, 130};
inline constexpr Color kReadoutFill{255, 255, 225};
inline constexpr Pen kReviewGridPen{{200, 200, 200}, 1, PenStyle::kDot};
inline constexpr Pen kReviewFramePen{{120, 120, 120}, 1, PenStyle::kSolid};
inline constexpr Pen kReviewSpo2Pen{{200, 0, 0}, 1, PenStyle::kSolid};
inline constexpr Pen kReviewPrPen{{0, 0, 170}, 1, PenStyle::kSolid};
inline constexpr Pen kOverviewSpo2Pen{{110, 130, 170}, 1, PenStyle::kSolid};
inline constexpr Pen kOverviewEventPen{{220, 0, 0}, 1, PenStyle::kSolid};
// kOverviewWindowPen is two units wide, twice the width of the other overview pens.
inline constexpr Pen kOverviewWindowPen{kBlack, 2, PenStyle::kSolid};
inline constexpr Pen kPointerPen{{0, 140, 0}, 1, PenStyle::kSolid};
inline constexpr Pen kMotionPen{{120, 90, 30}, 1, PenStyle::kSolid};
inline constexpr Font kReviewHeaderFont{18, true, false};
// The night's edits: seconds outside the analysis period, excluded stretches (hatched), the
// selection being made, and the lights off / lights on markers.
inline constexpr Color kOutsidePeriodShade{222, 222, 228};
inline constexpr Color kExcludedFill{246, 236, 236};
inline constexpr Pen kExcludedHatchPen{{190, 120, 120}, 1, PenStyle::kSolid};
inline constexpr Color kSelectionShade{255, 244, 170};
// kPeriodMarkerPen is two units wide, like kAxisPen and kOverviewWindowPen; each other pen in this
// header is one unit wide.
inline constexpr Pen kPeriodMarkerPen{{120, 60, 160}, 2, PenStyle::kSolid};

}  // namespace nivarel::views::style
