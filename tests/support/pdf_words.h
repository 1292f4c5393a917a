#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace nivarel::testing {

// A word of a PDF page as poppler's pdftotext -bbox-layout reads it back, in points from the
// page's top-left corner. The box reaches from the font's ascent to its descent.
struct PdfWord {
  double xMin = 0;
  double yMin = 0;
  double xMax = 0;
  double yMax = 0;
  std::string text;

  // Where the letters stand, from the ascent and descent of Liberation Sans, which every face
  // of the pages shares.
  double Baseline() const;
  friend bool operator==(const PdfWord&, const PdfWord&) = default;
};

// Every word of every page of the PDF file.
std::vector<PdfWord> ReadPdfWords(const std::filesystem::path& pdf);

// One page of a PDF file: its size in points and its words.
struct PdfPage {
  double width = 0;
  double height = 0;
  std::vector<PdfWord> words;
};
std::vector<PdfPage> ReadPdfPages(const std::filesystem::path& pdf);

// Pairs of words whose boxes cover each other by more than a hair, one line each. A word drawn
// twice on the same spot is one word.
std::vector<std::string> OverlappingWords(const std::vector<PdfWord>& words);

// Every label (a word ending in ':') and the nearest word after it on its line, which must stand
// on the label's baseline.
struct LabelPairs {
  int checked = 0;
  std::vector<std::string> offBaseline;
};
LabelPairs LabelsAndTheirValues(const std::vector<PdfWord>& words);

}  // namespace nivarel::testing
