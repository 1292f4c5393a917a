#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nivarel {

// What other programs call the signals a night is made of, in EDF labels and CSV column names
// alike: the one table of names the readers accept (the README lists it).
enum class SignalKind { kSpo2, kPulse, kMotion };

struct SignalName {
  std::optional<SignalKind> kind;  // nullopt: a name of none of them
  bool beatToBeat = false;         // "SpO2 B-B": a value every beat, not an averaged one
};

// "SPO2 (%)", "spo2" and "SpO2.1s" alike: letters and digits in lower case, units in brackets
// and a sampling suffix left out.
std::string NormalSignalName(std::string_view name);

// The meaning of a label or column name, whatever its letter case, blanks and punctuation, with
// units in brackets ("SPO2 (%)") or a sampling suffix ("SpO2.1s", "Pulse_3Hz") left out:
//   SpO2:   SpO2, SaO2, Sat, Saturation, Oxygen saturation, O2 sat, O2 saturation, Oxygen level,
//           A-SpO2
//   pulse:  Pulse, PR, HR, Heart rate, Pulse rate, A-Pulse
//   motion: Motion, Movement, Move, Activity, Actigraphy (a level of movement; an accelerometer
//           axis is none: at rest it reads gravity, not stillness)
// and SpO2 or pulse names followed by "B-B", "BB" or "beat-to-beat" are the beat-to-beat ones.
SignalName MeaningOfName(std::string_view name);

// Whether a physical dimension fits the kind: SpO2 "%", "percent" or none; pulse "bpm", "/min",
// "1/min", "min-1", "beats/min" or none.
bool FitsUnit(SignalKind kind, std::string_view unit);

}  // namespace nivarel
