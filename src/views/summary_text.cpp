/*
 * Formats durations, decimals, percentages and clock times for the summary pages, and splits
 * totals and text for layout. Only WrapText measures text, using whatever font is selected on the
 * canvas, so the caller selects the font first.
 */
#include "views/summary_text.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

#include "store/sample_time_text.h"

namespace nivarel::views {

std::string HoursMinutesText(long long seconds) {
  // Negative durations show as 0:00. Adding 30 before dividing rounds to the nearest minute.
  const long long minutes = (std::max(seconds, 0LL) + 30) / 60;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%lld:%02lld", minutes / 60, minutes % 60);
  return buffer;
}

std::string OneDecimal(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f", value);
  return buffer;
}

std::string PercentOf(long long part, long long whole) {
  return OneDecimal(whole <= 0 ? 0.0
                               : 100.0 * static_cast<double>(part) / static_cast<double>(whole));
}

std::string ClockText(std::span<const SampleRecord> samples, int second) {
  if (second < 0 || static_cast<std::size_t>(second) >= samples.size()) return {};
  return SampleTimeText(samples[static_cast<std::size_t>(second)]).substr(0, 5);
}

std::vector<long long> RoundedShares(std::span<const long long> parts, long long unit) {
  const long long total = std::accumulate(parts.begin(), parts.end(), 0LL);
  std::vector<long long> shares(parts.size());
  std::vector<std::size_t> order(parts.size());
  long long given = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    shares[i] = parts[i] / unit;
    given += shares[i];
    order[i] = i;
  }
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return parts[a] % unit > parts[b] % unit; });
  // The target is the total rounded to the nearest unit. Parts 90, 90 and 60 with unit 60 floor to
  // 1, 1 and 1, the target is 4, and the extra unit goes to the first 30 s remainder, giving 2, 1
  // and 1.
  const long long target = (total + unit / 2) / unit;
  for (std::size_t k = 0; k < order.size() && given < target; ++k, ++given) ++shares[order[k]];
  return shares;
}

std::vector<std::string> WrapText(Canvas& canvas, std::string_view text, int width) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Using <= lets an empty text, or a text ending in a line feed, yield a final empty line.
  while (start <= text.size()) {
    const std::size_t feed = std::min(text.find('\n', start), text.size());
    std::string_view paragraph = text.substr(start, feed - start);
    do {
      std::size_t fit = paragraph.size();
      while (canvas.TextWidth(paragraph.substr(0, fit)) > width) {
        const std::size_t space = paragraph.rfind(' ', fit - 1);
        // A word that cannot be broken at an inner space is kept whole on its line.
        if (space == std::string_view::npos || space == 0) break;
        fit = space;
      }
      lines.emplace_back(paragraph.substr(0, fit));
      paragraph.remove_prefix(std::min(paragraph.size(), fit + 1));
    } while (!paragraph.empty());
    start = feed + 1;
  }
  return lines;
}

}  // namespace nivarel::views
