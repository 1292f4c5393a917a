#include "store/records.h"

#include "store/byte_io.h"

namespace nivarel {

SampleBytes EncodeSample(const SampleRecord& s) {
  SampleBytes b = {s.byId,     s.byYear, s.byMonth,     s.byDay, s.byHour, s.byMinute,
                   s.bySecond, s.bySpo2, s.byPulseRate, 0,       0};
  StoreU16(&b[9], s.wAux);
  return b;
}

SampleRecord DecodeSample(const std::uint8_t* b) {
  SampleRecord s;
  s.byId = b[0];
  s.byYear = b[1];
  s.byMonth = b[2];
  s.byDay = b[3];
  s.byHour = b[4];
  s.byMinute = b[5];
  s.bySecond = b[6];
  s.bySpo2 = b[7];
  s.byPulseRate = b[8];
  s.wAux = LoadU16(&b[9]);
  return s;
}

PatientBytes EncodePatient(const PatientRecord& p) {
  ByteWriter w;
  w.I32(p.nId);
  w.Bytes(p.szName.data(), p.szName.size());
  w.Zeros(2);
  w.I32(p.nGender);
  w.I32(p.nAge);
  w.F32(p.fHeight);
  w.F32(p.fWeight);
  w.Bytes(p.szPhysician.data(), p.szPhysician.size());
  w.Bytes(p.szNote1.data(), p.szNote1.size());
  w.Bytes(p.szNote2.data(), p.szNote2.size());
  w.Bytes(p.szComments.data(), p.szComments.size());
  w.Zeros(2);
  w.I32(p.nUnitSystem);
  PatientBytes out{};
  std::copy(w.bytes().begin(), w.bytes().end(), out.begin());
  return out;
}

PatientRecord DecodePatient(const PatientBytes& bytes) {
  ByteReader r(bytes);
  PatientRecord p;
  p.nId = r.I32();
  r.Bytes(p.szName.data(), p.szName.size());
  r.Skip(2);
  p.nGender = r.I32();
  p.nAge = r.I32();
  p.fHeight = r.F32();
  p.fWeight = r.F32();
  r.Bytes(p.szPhysician.data(), p.szPhysician.size());
  r.Bytes(p.szNote1.data(), p.szNote1.size());
  r.Bytes(p.szNote2.data(), p.szNote2.size());
  r.Bytes(p.szComments.data(), p.szComments.size());
  r.Skip(2);
  p.nUnitSystem = r.I32();
  return p;
}

}  // namespace nivarel
