/*
 * Changes a night's analysis settings: lights-off and lights-on marks, excluded stretches and
 * report details, each stamped with a UTC time and the user's login name. Each setter checks order
 * and range, and on a refused value returns false and leaves the edits as they were.
 * AnalysisEditsHash digests only the marks and stretch bounds, sorted.
 */
#include "store/night_edits.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace nivarel {
namespace {

// The login name of the user running the program: the password entry of the effective user,
// else LOGNAME or USER, else the user number.
std::string LoginName() {
  // getpwuid_r stores the entry's strings in this buffer; if it fails or finds no entry, the
  // environment variables are tried next.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_name && found->pw_name[0] != '\0') {
    return found->pw_name;
  }
  for (const char* variable : {"LOGNAME", "USER"}) {
    const char* name = std::getenv(variable);
    if (name && name[0] != '\0') return name;
  }
  return "uid " + std::to_string(::geteuid());
}

}  // namespace

EditStamp StampAt(std::time_t time, std::string who) {
  std::tm utc{};
  ::gmtime_r(&time, &utc);
  char text[32];
  // Fixed-width ISO 8601 in UTC: time 0 gives "1970-01-01T00:00:00Z", 20 characters, which fits in
  // 32.
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return {text, std::move(who)};
}

EditStamp StampNow() {
  return StampAt(std::time(nullptr), LoginName());
}

bool ReportDetails::Empty() const {
  return dateOfBirth.empty() && recordNumber.empty() && reviewer.empty() && interpretation.empty();
}

bool NightEdits::Empty() const {
  return !lightsOff && !lightsOn && excluded.empty() && report.Empty();
}

bool SetLightsOff(NightEdits& edits, int second, const EditStamp& stamp) {
  // Lights-off must come strictly before any lights-on already set: with lights-on at 3600, a
  // lights-off at 3600 is refused and 3599 is accepted.
  if (second < 0 || (edits.lightsOn && second >= edits.lightsOn->second)) return false;
  edits.lightsOff = PeriodMark{second, stamp};
  return true;
}

bool SetLightsOn(NightEdits& edits, int second, const EditStamp& stamp) {
  if (second < 0 || (edits.lightsOff && second <= edits.lightsOff->second)) return false;
  edits.lightsOn = PeriodMark{second, stamp};
  return true;
}

bool ExcludeStretch(NightEdits& edits, int start, int end, std::string reason,
                    const EditStamp& stamp) {
  if (start < 0 || end <= start) return false;
  edits.excluded.push_back({start, end, std::move(reason), stamp});
  return true;
}

bool IncludeAgain(NightEdits& edits, int start, int end) {
  std::vector<ExcludedStretch> kept;
  bool changed = false;
  for (const ExcludedStretch& s : edits.excluded) {
    // The end is exclusive, so a stretch that only touches the range is kept whole. An overlapping
    // stretch keeps only its parts outside the range: excluding 100-500 and then including 200-300
    // leaves 100-200 and 300-500.
    if (s.end <= start || s.start >= end) {
      kept.push_back(s);
      continue;
    }
    changed = true;
    if (s.start < start) kept.push_back({s.start, start, s.reason, s.stamp});
    if (s.end > end) kept.push_back({end, s.end, s.reason, s.stamp});
  }
  // The list is replaced only when some stretch overlapped, so false means the edits are exactly
  // as before.
  if (changed) edits.excluded = std::move(kept);
  return changed;
}

bool RemoveExclusion(NightEdits& edits, std::size_t index) {
  if (index >= edits.excluded.size()) return false;
  edits.excluded.erase(edits.excluded.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

std::optional<std::size_t> ExclusionAt(const NightEdits& edits, int second) {
  // Searching from the back means that where stretches overlap, the one added last is the one
  // found.
  for (std::size_t i = edits.excluded.size(); i-- > 0;) {
    const ExcludedStretch& s = edits.excluded[i];
    if (second >= s.start && second < s.end) return i;
  }
  return std::nullopt;
}

std::string AnalysisEditsHash(const NightEdits& edits) {
  std::string text;
  if (edits.lightsOff) text += "lights-off=" + std::to_string(edits.lightsOff->second) + "\n";
  if (edits.lightsOn) text += "lights-on=" + std::to_string(edits.lightsOn->second) + "\n";
  std::vector<std::pair<int, int>> spans;
  for (const ExcludedStretch& s : edits.excluded) spans.emplace_back(s.start, s.end);
  // Sorting makes the hash the same whatever order the stretches were added in; reasons, stamps
  // and report details are left out, so changing them keeps the hash.
  std::sort(spans.begin(), spans.end());
  for (const auto& [start, end] : spans) {
    text += "exclude=" + std::to_string(start) + "-" + std::to_string(end) + "\n";
  }
  return Sha256Hex(text);
}

}  // namespace nivarel
