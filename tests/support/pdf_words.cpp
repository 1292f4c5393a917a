#include "support/pdf_words.h"

#include <algorithm>
#include <cmath>
#include <regex>
#include <sstream>

#include "support/run_process.h"

namespace nivarel::testing {
namespace {

// Liberation Sans: ascent 1854 and descent 434 of 2048 units.
constexpr double kAscentShare = 1854.0 / (1854.0 + 434.0);
// Boxes may touch and round: a cover smaller than this is none.
constexpr double kHair = 0.5;
constexpr double kBaselineTolerance = 0.3;

std::string Describe(const PdfWord& w) {
  std::ostringstream out;
  out << '"' << w.text << "\" (" << w.xMin << ", " << w.yMin << ")-(" << w.xMax << ", " << w.yMax
      << ')';
  return out.str();
}

double Cover(double aMin, double aMax, double bMin, double bMax) {
  return std::min(aMax, bMax) - std::max(aMin, bMin);
}

bool OnOneLine(const PdfWord& a, const PdfWord& b) {
  const double lower = std::min(a.yMax - a.yMin, b.yMax - b.yMin);
  return Cover(a.yMin, a.yMax, b.yMin, b.yMax) > lower / 2;
}

}  // namespace

double PdfWord::Baseline() const {
  return yMin + (yMax - yMin) * kAscentShare;
}

std::vector<PdfWord> ReadPdfWords(const std::filesystem::path& pdf) {
  std::vector<PdfWord> words;
  for (PdfPage& page : ReadPdfPages(pdf)) {
    words.insert(words.end(), page.words.begin(), page.words.end());
  }
  return words;
}

std::vector<PdfPage> ReadPdfPages(const std::filesystem::path& pdf) {
  const ProcessResult read = RunProcess({"/usr/bin/pdftotext", "-bbox-layout", pdf.string(), "-"});
  static const std::regex kItem(
      R"re(<page width="([\d.]+)" height="([\d.]+)">|<word xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" yMax="([-\d.]+)">([^<]*)</word>)re");
  std::vector<PdfPage> pages;
  for (std::sregex_iterator it(read.out.begin(), read.out.end(), kItem), end; it != end; ++it) {
    const std::smatch& m = *it;
    if (m[1].matched) {
      pages.push_back({std::stod(m[1]), std::stod(m[2]), {}});
    } else if (!pages.empty()) {
      pages.back().words.push_back(
          {std::stod(m[3]), std::stod(m[4]), std::stod(m[5]), std::stod(m[6]), m[7]});
    }
  }
  return pages;
}

std::vector<std::string> OverlappingWords(const std::vector<PdfWord>& words) {
  std::vector<std::string> found;
  for (std::size_t i = 0; i < words.size(); ++i) {
    for (std::size_t j = i + 1; j < words.size(); ++j) {
      const PdfWord& a = words[i];
      const PdfWord& b = words[j];
      if (a == b) continue;
      if (Cover(a.xMin, a.xMax, b.xMin, b.xMax) > kHair &&
          Cover(a.yMin, a.yMax, b.yMin, b.yMax) > kHair) {
        found.push_back(Describe(a) + " covers " + Describe(b));
      }
    }
  }
  return found;
}

LabelPairs LabelsAndTheirValues(const std::vector<PdfWord>& words) {
  LabelPairs pairs;
  for (const PdfWord& label : words) {
    if (!label.text.ends_with(':')) continue;
    const PdfWord* next = nullptr;
    for (const PdfWord& w : words) {
      if (&w == &label || w.xMin < label.xMax - kHair || !OnOneLine(label, w)) continue;
      if (!next || w.xMin < next->xMin) next = &w;
    }
    if (!next) continue;
    ++pairs.checked;
    if (std::abs(next->Baseline() - label.Baseline()) > kBaselineTolerance) {
      pairs.offBaseline.push_back(Describe(label) + " and " + Describe(*next));
    }
  }
  return pairs;
}

}  // namespace nivarel::testing
