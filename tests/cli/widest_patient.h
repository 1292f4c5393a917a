#pragma once

#include "store/records.h"

namespace nivarel::testing {

// Every field filled to its width with the widest letter, and figures of the most digits.
inline PatientRecord LongestPatient() {
  PatientRecord p;
  p.nId = 3;
  p.szName.fill('W');
  p.nGender = 1;
  p.nAge = 103;
  p.fHeight = 100;
  p.fWeight = 999;
  p.szPhysician.fill('W');
  p.szNote1.fill('W');
  p.szNote2.fill('W');
  p.szComments.fill('W');
  return p;
}

}  // namespace nivarel::testing
