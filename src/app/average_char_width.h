#pragma once

#include <QFont>

namespace nivarel::app {

// The classic average character width of `font` for a cell `cellHeight` pixels high: the
// advances of the lowercase letters and the space, weighted by how often each occurs in English
// text, scaled to the em size whose ascent plus descent fills the cell and rounded to a pixel.
// The pages were laid out with this figure; a font's own average (its OS/2 table's, over every
// glyph) is about a third wider for Liberation Sans.
int ClassicAverageCharWidth(const QFont& font, int cellHeight);

}  // namespace nivarel::app
