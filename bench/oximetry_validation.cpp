// The clinical figures on real nights beside their published apnea-hypopnea index: reads a folder
// of .dat files with a README.md whose table gives `| record | hours | AHI | ... | group |` (as
// the Apnea-ECG copy in ../shared/data/apnea-ecg/ has it), prints one line per night and the
// Spearman correlation of ODI 3 with AHI, and fails when a severe night (AHI >= 30) has
// ODI 3 below 15 or a normal one (AHI < 5) has ODI 3 of 5 or more or a nadir below 80, or when
// a night has more ODI 4 events than ODI 3 events.
//
//   validate_oximetry [FOLDER]   (default ../shared/data/apnea-ecg)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/clinical_figures.h"
#include "store/dat_file.h"

namespace {

struct Night {
  std::string record;
  double ahi = 0.0;
  nivarel::ClinicalFigures figures;
};

// The rows of the README's table whose first cell names a .dat file of the folder.
std::vector<Night> ReadPublishedTable(const std::filesystem::path& folder) {
  std::ifstream readme(folder / "README.md");
  std::vector<Night> nights;
  for (std::string line; std::getline(readme, line);) {
    std::vector<std::string> cells;
    std::istringstream row(line);
    for (std::string cell; std::getline(row, cell, '|');) {
      cell.erase(0, cell.find_first_not_of(' '));
      cell.erase(cell.find_last_not_of(' ') + 1);
      cells.push_back(cell);
    }
    if (cells.size() < 4 || !std::filesystem::exists(folder / (cells[1] + ".dat"))) continue;
    nights.push_back({cells[1], std::stod(cells[3]), {}});
  }
  return nights;
}

// Ranks from 1, ties sharing the mean of their ranks.
std::vector<double> Ranks(const std::vector<double>& values) {
  std::vector<std::size_t> order(values.size());
  std::iota(order.begin(), order.end(), 0);
  std::ranges::sort(order, {}, [&](std::size_t i) { return values[i]; });
  std::vector<double> ranks(values.size());
  for (std::size_t i = 0; i < order.size();) {
    std::size_t j = i;
    while (j + 1 < order.size() && values[order[j + 1]] == values[order[i]]) ++j;
    for (std::size_t k = i; k <= j; ++k) ranks[order[k]] = (i + j) / 2.0 + 1;
    i = j + 1;
  }
  return ranks;
}

double Spearman(const std::vector<double>& x, const std::vector<double>& y) {
  const std::vector<double> rx = Ranks(x);
  const std::vector<double> ry = Ranks(y);
  const double n = static_cast<double>(x.size());
  const double mean = (n + 1) / 2;
  double sxy = 0.0, sxx = 0.0, syy = 0.0;
  for (std::size_t i = 0; i < rx.size(); ++i) {
    sxy += (rx[i] - mean) * (ry[i] - mean);
    sxx += (rx[i] - mean) * (rx[i] - mean);
    syy += (ry[i] - mean) * (ry[i] - mean);
  }
  return sxy / std::sqrt(sxx * syy);
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path folder = argc > 1 ? argv[1] : "../shared/data/apnea-ecg";
  std::vector<Night> nights = ReadPublishedTable(folder);
  if (nights.empty()) {
    std::printf("no nights in %s\n", folder.c_str());
    return 0;
  }
  std::printf(
      "| record | hours | ODI3 (/h) | ODI4 (/h) | T90 (%%) | nadir (%%) | burden (%%min/h) | "
      "long falls | pulse rises (/h) | below 50 %% (s) | artefacts (s) | AHI (/h) |\n"
      "|---|---|---|---|---|---|---|---|---|---|---|---|\n");
  std::vector<double> odi3, ahi;
  bool agrees = true;
  for (Night& night : nights) {
    const auto recording = nivarel::ReadDatFile(folder / (night.record + ".dat"));
    if (!recording) {
      std::printf("%s: cannot be read\n", night.record.c_str());
      return 1;
    }
    const nivarel::ClinicalFigures& f = night.figures =
        nivarel::ComputeClinicalFigures(recording->samples);
    std::printf("| %s | %.2f | %.1f | %.1f | %.1f | %d | %.1f | %d | %.1f | %d | %d | %.2f |\n",
                night.record.c_str(), f.validSeconds / 3600.0, f.odi3, f.odi4, f.below90Share,
                f.spo2Nadir, f.desaturationBurden, f.longFalls, f.pulseRiseIndex, f.below50Seconds,
                f.artefactSeconds, night.ahi);
    odi3.push_back(f.odi3);
    ahi.push_back(night.ahi);
    if ((night.ahi >= 30 && f.odi3 < 15) || (night.ahi < 5 && f.odi3 >= 5)) {
      std::printf("  %s: ODI 3 disagrees with its AHI group\n", night.record.c_str());
      agrees = false;
    }
    if (night.ahi < 5 && f.spo2Nadir < 80) {
      std::printf("  %s: the nadir of a normal night lies below 80\n", night.record.c_str());
      agrees = false;
    }
    if (f.odi4Events > f.odi3Events) {
      std::printf("  %s: more ODI 4 events than ODI 3 events\n", night.record.c_str());
      agrees = false;
    }
  }
  std::printf("Spearman correlation of ODI 3 with AHI over %zu nights: %.3f\n", nights.size(),
              Spearman(odi3, ahi));
  return agrees ? 0 : 1;
}
