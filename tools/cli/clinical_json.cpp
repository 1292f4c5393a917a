#include "clinical_json.h"

#include <charconv>
#include <ostream>
#include <string>

namespace nivarel::cli {
namespace {

// The shortest text that reads back as the same number, with a fraction even when it is whole.
std::string FractionNumber(double value) {
  char text[32];
  std::string number(text, std::to_chars(text, text + sizeof text, value).ptr);
  if (number.find_first_of(".e") == std::string::npos) number += ".0";
  return number;
}

}  // namespace

void WriteClinicalJson(std::ostream& out, const ClinicalFigures& f) {
  out << "{\"validSeconds\":" << f.validSeconds << ",\"invalidSeconds\":" << f.invalidSeconds
      << ",\"spo2Nadir\":" << f.spo2Nadir << ",\"spo2Mean\":" << FractionNumber(f.spo2Mean)
      << ",\"spo2Median\":" << FractionNumber(f.spo2Median) << ",\"prMin\":" << f.prMin
      << ",\"prMean\":" << FractionNumber(f.prMean) << ",\"prMax\":" << f.prMax
      << ",\"below90Seconds\":" << f.below90Seconds
      << ",\"atOrBelow88Seconds\":" << f.atOrBelow88Seconds
      << ",\"below80Seconds\":" << f.below80Seconds
      << ",\"homeOxygenRule\":" << (f.homeOxygenRule ? "true" : "false")
      << ",\"area90\":" << FractionNumber(f.area90) << ",\"odi3Events\":" << f.odi3Events
      << ",\"odi3\":" << FractionNumber(f.odi3) << ",\"odi4Events\":" << f.odi4Events
      << ",\"odi4\":" << FractionNumber(f.odi4)
      << ",\"desaturationBurden\":" << FractionNumber(f.desaturationBurden) << '}';
}

}  // namespace nivarel::cli
