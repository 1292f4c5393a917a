#include "clinical_json.h"

#include <ostream>

#include "analysis/clinical_fields.h"

namespace nivarel::cli {

void WriteClinicalJson(std::ostream& out, const ClinicalFigures& figures) {
  char separator = '{';
  for (const ClinicalField& field : ClinicalFields()) {
    out << separator << '"' << field.name << "\":" << ClinicalFieldText(field, figures);
    separator = ',';
  }
  out << '}';
}

}  // namespace nivarel::cli
