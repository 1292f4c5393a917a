/*
 * Builds a demo recording and writes it as a .dat file; the output path is required, the ID
 * defaults to 1 and the sample count to 8 * 3600. Arguments are range-checked before any sample is
 * made. A usage or range error exits with 2, a failed write with 1.
 */
#include <iostream>
#include <string>

#include "demo_recording.h"
#include "store/dat_file.h"
#include "store/file_io.h"
#include "store/ini_file.h"
#include "store/recording_store.h"

int main(int argc, char** argv) {
  // An option is no file name: "--help" must not become a file called "--help".
  if (argc < 2 || argc > 4 || argv[1][0] == '-') {
    std::cerr << "usage: nivarel-demo-data OUT.dat [ID] [SAMPLES]\n";
    return 2;
  }
  int id = 1;
  int count = 8 * 3600;
  // A missing ID or count keeps its default, because the short-circuit skips parsing; a present
  // one must parse.
  const bool numbers = (argc <= 2 || nivarel::ParseLeadingInt(argv[2], id)) &&
                       (argc <= 3 || nivarel::ParseLeadingInt(argv[3], count));
  if (!numbers || id < 1 || id > 127 || count < 0 || count > nivarel::kMaxSamples) {
    std::cerr << "ID must be 1..127 and SAMPLES 0.." << nivarel::kMaxSamples << '\n';
    return 2;
  }
  const auto samples = nivarel::MakeDemoRecording(id, count);
  const auto bytes =
      nivarel::EncodeDatFile(static_cast<std::uint8_t>(id), samples, nivarel::kDefaultReportTitle);
  if (const auto written = nivarel::WriteFileReplacing(argv[1], bytes); !written) {
    std::cerr << "Can't create the file: " << written.reason() << '\n';
    return 1;
  }
  return 0;
}
