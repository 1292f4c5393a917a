/*
 * Writes and reads the night-edits sidecar and chooses which of its two places to load from or
 * save to. FormatSidecar emits a header section, optional [period], [exclusion] and [report]
 * sections and a closing [end]. SidecarParser reads them back in two passes: it first splits the
 * text into Section records, then checks the header and turns each later section into NightEdits.
 * ReadCandidate sits between the file system and the parser for both LoadSidecar and SaveSidecar,
 * and Matching accepts a parsed file only when its recording identity equals the one given.
 */
#include "store/edits_sidecar.h"

#include <sys/stat.h>

#include <charconv>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <system_error>
#include <vector>

#include "store/file_io.h"
#include "store/output_file.h"
#include "store/text_encoding.h"

namespace nivarel {
namespace {

constexpr std::string_view kHeaderSection = "nivarel-edits";
constexpr std::string_view kPeriodSection = "period";
constexpr std::string_view kExclusionSection = "exclusion";
constexpr std::string_view kReportSection = "report";
constexpr std::string_view kEndSection = "end";

// Free text on one line: backslash, line breaks and tabs written as \\, \n, \r and \t.
std::string Escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Undoes Escaped. A backslash at the very end, or before anything other than a backslash, n, r or
// t, makes the whole value nullopt.
std::optional<std::string> Unescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (++i == text.size()) return std::nullopt;
    switch (text[i]) {
      case '\\':
        out += '\\';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      default:
        return std::nullopt;
    }
  }
  return out;
}

// Only the value is escaped. The parser splits at the first '=', so a value may itself hold '='
// but a key may not.
void Line(std::string& out, std::string_view key, std::string_view value) {
  out.append(key).append("=").append(Escaped(value)).append("\n");
}

// The prefix "lights-off-" gives the keys lights-off-edited and lights-off-by, and Stamp reads
// them back the same way.
void StampLines(std::string& out, std::string_view prefix, const EditStamp& stamp) {
  Line(out, std::string(prefix) + "edited", stamp.when);
  Line(out, std::string(prefix) + "by", stamp.who);
}

// One [section] of a sidecar as read: its keys and values, unescaped.
struct Section {
  std::string name;
  // The number of the [name] line, with blank and comment lines counted, used in messages.
  int line = 0;
  std::map<std::string, std::string, std::less<>> values;
};

// Parse fills sections_ and ended_ and keeps them, so each text needs a fresh parser, which
// ParseSidecar makes.
class SidecarParser {
 public:
  std::variant<ParsedSidecar, std::string> Parse(std::string_view text) {
    // Text that IsUtf8 refuses is rejected, and so is any control character other than line feed,
    // carriage return and tab.
    if (!IsUtf8(text)) return std::string("it is not a text file");
    for (const char c : text) {
      if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\r' && c != '\t') {
        return std::string("it is not a text file");
      }
    }
    if (auto fault = Split(text)) return *fault;
    if (sections_.empty() || sections_.front().name != kHeaderSection) {
      return std::string("it does not begin with [nivarel-edits]");
    }
    // A file that stops before [end] may have been cut short, so it is refused even when every
    // earlier section reads well.
    if (!ended_) return std::string("it ends early (no [end] line): it may have been cut short");
    ParsedSidecar parsed;
    if (auto fault = ReadHeader(sections_.front(), parsed)) return *fault;
    // Sections are applied in file order: a later [period] or [report] overwrites an earlier one,
    // while each [exclusion] adds a stretch.
    for (std::size_t i = 1; i < sections_.size(); ++i) {
      if (auto fault = ReadSection(sections_[i], parsed.edits)) return *fault;
    }
    const auto& e = parsed.edits;
    // This is checked only when both marks are set, and equal seconds are refused as well.
    if (e.lightsOff && e.lightsOn && e.lightsOn->second <= e.lightsOff->second) {
      return std::string("lights on is not after lights off");
    }
    return parsed;
  }

 private:
  // Lines are counted from 1 with blank and comment lines included, so messages point at the real
  // line. A trailing carriage return is dropped, so CRLF text reads the same.
  std::optional<std::string> Split(std::string_view text) {
    int number = 0;
    while (!text.empty()) {
      const std::size_t end = text.find('\n');
      std::string_view line = text.substr(0, end);
      text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
      ++number;
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (line.empty() || line.front() == '#' || line.front() == ';') continue;
      const std::string where = "line " + std::to_string(number);
      if (ended_) return where + " follows [end]";
      if (line.front() == '[') {
        // The name is everything between the first and last character, so "[period]" gives period.
        if (line.back() != ']') return where + " is no [section]";
        sections_.push_back({std::string(line.substr(1, line.size() - 2)), number, {}});
        ended_ = sections_.back().name == kEndSection;
        continue;
      }
      const std::size_t equals = line.find('=');
      // A key=value line that comes before the first section is refused.
      if (equals == std::string_view::npos || sections_.empty()) {
        return where + " is no key=value line of a section";
      }
      const auto value = Unescaped(line.substr(equals + 1));
      if (!value) return where + " holds a broken \\ escape";
      // A key repeated within one section is a fault, not a silent override.
      if (!sections_.back().values.emplace(line.substr(0, equals), *value).second) {
        return where + " repeats its key";
      }
    }
    return std::nullopt;
  }

  // A missing key is a fault. from_chars accepts only plain digits here, with no sign, space or
  // trailing text, and fails on 64-bit overflow; the result must also not exceed max.
  static std::optional<std::string> Number(const Section& s, std::string_view key,
                                           std::uint64_t max, std::uint64_t& value) {
    const auto found = s.values.find(key);
    if (found == s.values.end()) {
      return "[" + s.name + "] of line " + std::to_string(s.line) + " lacks " + std::string(key);
    }
    const std::string& text = found->second;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value > max) {
      return std::string(key) + " of line " + std::to_string(s.line) + " is no number up to " +
             std::to_string(max);
    }
    return std::nullopt;
  }

  // The INT_MAX cap lets the cast below keep the value, and because no sign is accepted the value
  // is never negative.
  static std::optional<std::string> Second(const Section& s, std::string_view key, int& second) {
    std::uint64_t value = 0;
    if (auto fault = Number(s, key, std::numeric_limits<int>::max(), value)) return fault;
    second = static_cast<int>(value);
    return std::nullopt;
  }

  // A missing key reads as empty, so text fields and stamps may be left out.
  static std::string Text(const Section& s, std::string_view key) {
    const auto found = s.values.find(key);
    return found == s.values.end() ? std::string() : found->second;
  }

  static EditStamp Stamp(const Section& s, std::string_view prefix) {
    return {Text(s, std::string(prefix) + "edited"), Text(s, std::string(prefix) + "by")};
  }

  // version must equal kSidecarVersion, and recording-bytes may use the full 64-bit range.
  // recording-sha256 is accepted when it is 64 characters long, and saved is kept as text for
  // LoadSidecar to compare.
  static std::optional<std::string> ReadHeader(const Section& s, ParsedSidecar& parsed) {
    std::uint64_t version = 0;
    if (auto fault = Number(s, "version", std::numeric_limits<int>::max(), version)) return fault;
    if (version != kSidecarVersion) {
      return "it is of format version " + std::to_string(version) + "; this Nivarel reads " +
             std::to_string(kSidecarVersion);
    }
    if (auto fault = Number(s, "recording-bytes", std::numeric_limits<std::uint64_t>::max(),
                            parsed.recording.bytes)) {
      return fault;
    }
    parsed.recording.sha256 = Text(s, "recording-sha256");
    if (parsed.recording.sha256.size() != 64) return std::string("recording-sha256 is no SHA-256");
    parsed.saved = Text(s, "saved");
    return std::nullopt;
  }

  static std::optional<std::string> ReadSection(const Section& s, NightEdits& edits) {
    if (s.name == kPeriodSection) {
      for (const auto& [key, mark] :
           {std::pair{"lights-off", &edits.lightsOff}, std::pair{"lights-on", &edits.lightsOn}}) {
        // Each mark is optional. A mark that is present needs a number and brings its own prefixed
        // stamp keys.
        if (!s.values.contains(key)) continue;
        PeriodMark read{0, Stamp(s, std::string(key) + "-")};
        if (auto fault = Second(s, key, read.second)) return fault;
        *mark = read;
      }
    } else if (s.name == kExclusionSection) {
      ExcludedStretch stretch{0, 0, Text(s, "reason"), Stamp(s, "")};
      if (auto fault = Second(s, "start", stretch.start)) return fault;
      if (auto fault = Second(s, "end", stretch.end)) return fault;
      // An empty stretch, where end equals start, is refused too.
      if (stretch.end <= stretch.start) {
        return "the exclusion of line " + std::to_string(s.line) + " ends before it starts";
      }
      edits.excluded.push_back(std::move(stretch));
    } else if (s.name == kReportSection) {
      edits.report = {Text(s, "date-of-birth"), Text(s, "record-number"), Text(s, "reviewer"),
                      Text(s, "interpretation"), Stamp(s, "")};
      // A [report] that leaves report.Empty() true becomes the default report, matching
      // FormatSidecar, which writes no [report] in that case.
      if (edits.report.Empty()) edits.report = {};
    } else if (s.name != kEndSection) {
      return "[" + s.name + "] of line " + std::to_string(s.line) + " is no section of this format";
    }
    return std::nullopt;
  }

  std::vector<Section> sections_;
  // Set by an [end] line; Split refuses every content line that follows it.
  bool ended_ = false;
};

// What lies at `path`, as far as loading or replacing it goes.
struct Candidate {
  // True whenever something is at the path, even a folder or a dangling link.
  bool exists = false;
  std::variant<ParsedSidecar, std::string> read = std::string();
};

Candidate ReadCandidate(const std::filesystem::path& path) {
  struct stat info {};
  // lstat does not follow links, so a link to a missing target counts as existing and is refused
  // as not a regular file instead of being passed over.
  if (::lstat(path.c_str(), &info) != 0) return {};
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  if (!std::filesystem::is_regular_file(status))
    return {true, std::string("it is not a regular file")};
  const auto size = std::filesystem::file_size(path, error);
  // When the size cannot be read, ReadRegularFile still enforces the same limit.
  if (!error && size > kMaxSidecarBytes) {
    return {true, "it is too large (" + std::to_string(size) + " bytes) to be one"};
  }
  const auto bytes = ReadRegularFile(path, kMaxSidecarBytes);
  if (!bytes) return {true, std::string("it cannot be read")};
  return {true, ParseSidecar(*bytes)};
}

// Returns nullptr both for a damaged file and for another recording's sidecar; RefusalOf tells the
// two apart by what read holds.
const ParsedSidecar* Matching(const Candidate& c, const FileIdentity& identity) {
  const auto* parsed = std::get_if<ParsedSidecar>(&c.read);
  return parsed && parsed->recording == identity ? parsed : nullptr;
}

std::string RefusalOf(const Candidate& c, const std::filesystem::path& path) {
  if (const auto* fault = std::get_if<std::string>(&c.read)) {
    return "The edits file " + path.string() + " is damaged: " + *fault +
           ". The night is shown without its edits.";
  }
  return "The edits file " + path.string() +
         " belongs to another recording (other length or content). Its edits are not applied.";
}

SidecarLoad Refused(const Candidate& c, const std::filesystem::path& path) {
  const bool damaged = std::holds_alternative<std::string>(c.read);
  return {damaged ? SidecarState::kDamaged : SidecarState::kOtherRecording,
          {},
          path,
          RefusalOf(c, path)};
}

// Creates the file, writes the text and commits. A failure at creation or at commit yields
// kFailed, with its reason placed both inside the user message and on its own.
SidecarSave WriteSidecar(const std::filesystem::path& path, const std::string& text) {
  auto out = OutputFile::Create(path);
  if (!out.ok()) {
    const std::string reason = out.result().reason();
    return {SidecarSaveOutcome::kFailed, path,
            "The edits cannot be written to " + path.string() + ": " + reason + ".", reason};
  }
  out.Write(text);
  if (const WriteResult written = out.Commit(); !written.ok()) {
    return {SidecarSaveOutcome::kFailed, path,
            "Writing the edits to " + path.string() + " failed: " + written.reason() + ".",
            written.reason()};
  }
  return {SidecarSaveOutcome::kSaved, path, {}};
}

}  // namespace

// Sections come in the order the parser accepts and end with the [end] it requires, and the
// leading # lines are comments it skips. Empty parts are left out: there is no [period] without a
// mark and no [report] when report.Empty() holds.
std::string FormatSidecar(const NightEdits& edits, const FileIdentity& recording,
                          std::string_view recordingName, const EditStamp& saved) {
  std::string out =
      "# Nivarel night edits: the analysis period, the stretches left out of the analysis and\n"
      "# the report details of one recording, which itself is never changed. Seconds count from\n"
      "# the recording's first sample. The README of Nivarel describes this format.\n";
  out += "[nivarel-edits]\n";
  Line(out, "version", std::to_string(kSidecarVersion));
  Line(out, "recording", recordingName);
  Line(out, "recording-bytes", std::to_string(recording.bytes));
  Line(out, "recording-sha256", recording.sha256);
  Line(out, "saved", saved.when);
  Line(out, "saved-by", saved.who);
  if (edits.lightsOff || edits.lightsOn) {
    out += "\n[period]\n";
    for (const auto& [key, mark] :
         {std::pair{"lights-off", &edits.lightsOff}, std::pair{"lights-on", &edits.lightsOn}}) {
      if (!*mark) continue;
      Line(out, key, std::to_string((*mark)->second));
      StampLines(out, std::string(key) + "-", (*mark)->stamp);
    }
  }
  for (const ExcludedStretch& s : edits.excluded) {
    out += "\n[exclusion]\n";
    Line(out, "start", std::to_string(s.start));
    Line(out, "end", std::to_string(s.end));
    Line(out, "reason", s.reason);
    StampLines(out, "", s.stamp);
  }
  if (!edits.report.Empty()) {
    out += "\n[report]\n";
    Line(out, "date-of-birth", edits.report.dateOfBirth);
    Line(out, "record-number", edits.report.recordNumber);
    Line(out, "reviewer", edits.report.reviewer);
    Line(out, "interpretation", edits.report.interpretation);
    StampLines(out, "", edits.report.stamp);
  }
  out += "\n[end]\n";
  return out;
}

std::variant<ParsedSidecar, std::string> ParseSidecar(std::span<const std::uint8_t> bytes) {
  return SidecarParser().Parse(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::filesystem::path SidecarBeside(const std::filesystem::path& recording) {
  return std::filesystem::path(recording.string() + std::string(kSidecarSuffix));
}

// The file is named by the content hash alone, so the same content maps to the same file wherever
// the recording lies.
std::filesystem::path SidecarInDataFolder(const std::filesystem::path& userDataFolder,
                                          const FileIdentity& recording) {
  return userDataFolder / "edits" / (recording.sha256 + std::string(kSidecarSuffix));
}

// Both places are read before choosing, so a usable sidecar in one place is applied even when the
// other holds a damaged or foreign file.
SidecarLoad LoadSidecar(const std::filesystem::path& recording, const FileIdentity& identity,
                        const std::filesystem::path& userDataFolder) {
  const std::filesystem::path besidePath = SidecarBeside(recording);
  const std::filesystem::path dataPath = SidecarInDataFolder(userDataFolder, identity);
  const Candidate beside = ReadCandidate(besidePath);
  const Candidate inData = ReadCandidate(dataPath);
  const ParsedSidecar* fromBeside = Matching(beside, identity);
  const ParsedSidecar* fromData = Matching(inData, identity);
  // saved is compared as plain strings, and a tie goes to the file beside the recording.
  if (fromBeside && (!fromData || fromBeside->saved >= fromData->saved)) {
    return {SidecarState::kApplied, fromBeside->edits, besidePath, {}};
  }
  if (fromData) return {SidecarState::kApplied, fromData->edits, dataPath, {}};
  // Reached only when neither place matches. The beside file's refusal comes first, and with
  // nothing in either place the default kNone is returned.
  if (beside.exists) return Refused(beside, besidePath);
  if (inData.exists) return Refused(inData, dataPath);
  return {};
}

// The text is formatted once, with one save stamp, and tried beside the recording and then in the
// data folder; the first kSaved ends the loop. A file in the way without replaceOther returns
// kWouldReplace at once, even at the first path, and in that case the data folder is not tried.
SidecarSave SaveSidecar(const std::filesystem::path& recording, const FileIdentity& identity,
                        const NightEdits& edits, const std::filesystem::path& userDataFolder,
                        bool replaceOther) {
  const std::string text =
      FormatSidecar(edits, identity, recording.filename().string(), StampNow());
  SidecarSave last;
  for (const std::filesystem::path& path :
       {SidecarBeside(recording), SidecarInDataFolder(userDataFolder, identity)}) {
    const Candidate there = ReadCandidate(path);
    if (there.exists && !Matching(there, identity) && !replaceOther) {
      return {SidecarSaveOutcome::kWouldReplace, path, RefusalOf(there, path)};
    }
    std::error_code ignored;
    // A folder that cannot be created goes unreported here; the write then fails and says why.
    std::filesystem::create_directories(path.parent_path(), ignored);
    last = WriteSidecar(path, text);
    if (last.outcome == SidecarSaveOutcome::kSaved) return last;
  }
  // Both writes failed, and the data folder's failure is returned.
  return last;
}

}  // namespace nivarel
