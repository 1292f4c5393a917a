#include "app/average_char_width.h"

#include <QFontMetrics>
#include <QRawFont>
#include <QString>
#include <cmath>

namespace nivarel::app {
namespace {

struct LetterWeight {
  char letter;
  int perMille;
};

// How often each letter and the space occur in English text, in thousandths: the weighting
// that defines the classic average character width (TrueType OS/2 tables before version 3).
constexpr LetterWeight kLetterWeights[] = {
    {'a', 64}, {'b', 14}, {'c', 27}, {'d', 35}, {'e', 100}, {'f', 20}, {'g', 14},
    {'h', 42}, {'i', 63}, {'j', 3},  {'k', 6},  {'l', 35},  {'m', 20}, {'n', 56},
    {'o', 56}, {'p', 17}, {'q', 4},  {'r', 49}, {'s', 56},  {'t', 71}, {'u', 31},
    {'v', 10}, {'w', 18}, {'x', 3},  {'y', 18}, {'z', 2},   {' ', 166}};

}  // namespace

int ClassicAverageCharWidth(const QFont& font, int cellHeight) {
  QRawFont raw = QRawFont::fromFont(font);
  if (!raw.isValid()) return QFontMetrics(font).averageCharWidth();
  // At one pixel per font unit the advances and the cell are the font's own design figures.
  raw.setPixelSize(raw.unitsPerEm());
  QString letters;
  for (const LetterWeight& w : kLetterWeights) letters += QChar(w.letter);
  const QList<quint32> glyphs = raw.glyphIndexesForString(letters);
  const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics);
  if (advances.size() != letters.size()) return QFontMetrics(font).averageCharWidth();
  double weighted = 0;
  for (qsizetype i = 0; i < advances.size(); ++i) {
    weighted += advances[i].x() * kLetterWeights[i].perMille;
  }
  const double cellUnits = raw.ascent() + raw.descent();
  return static_cast<int>(std::lround(weighted / 1000 * cellHeight / cellUnits));
}

}  // namespace nivarel::app
