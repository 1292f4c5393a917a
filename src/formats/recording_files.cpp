/*
 * Opens a recording of any format the program reads. ReadRecordingFile first refuses anything that
 * is not a regular file, then opens it, and WithTextOf turns UTF-16 text into UTF-8. ReadFrom then
 * picks a format from the first kRecognitionBytes and reads the whole file through a
 * PrefixedSource that replays those bytes. Faults become OpenFault texts that name the file: a
 * recognised format's own fault with its line, or, for any other file, what it looked like.
 * OpenRecording hands a read night to ShowReadRecording, so the store is written only after the
 * whole file has been read.
 */
#include "formats/recording_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "formats/byte_source.h"
#include "formats/csv_nights.h"
#include "formats/file_formats.h"
#include "formats/text_lines.h"
#include "store/file_io.h"
#include "store/saved_data.h"

namespace nivarel {
namespace {

OpenFault FaultIn(const std::filesystem::path& path, const ReadFault& fault) {
  std::string text = path.filename().string();
  if (fault.notARecording) return {MessageId::kCantOpenFile, NotARecording(path, fault.text)};
  if (fault.line > 0) text += ", line " + std::to_string(fault.line);
  return {MessageId::kCantOpenFile, text + ": " + fault.text};
}

// Text: no NUL and no control characters but blanks and line ends.
bool LooksLikeText(std::span<const std::uint8_t> head) {
  // Every byte from 0x20 up passes, so UTF-8 letters count as text; an empty span counts as text
  // because all_of holds on an empty range.
  return std::all_of(head.begin(), head.end(), [](std::uint8_t b) {
    return b >= 0x20 || b == '\t' || b == '\n' || b == '\r';
  });
}

// At most 8 bytes, as two-digit upper-case hex joined by blanks: bytes 0x00 0x1A give "00 1A". hex
// holds the two digits and the terminator.
std::string FirstBytes(std::span<const std::uint8_t> head) {
  constexpr std::size_t kBytesNamed = 8;
  std::string text;
  for (std::size_t i = 0; i < std::min(head.size(), kBytesNamed); ++i) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X", head[i]);
    text += (i ? " " : "") + std::string(hex);
  }
  return text;
}

// A text's first line in quotes, cut short if long.
std::string QuotedFirstLine(std::span<const std::uint8_t> head) {
  // A line of 61 or more characters shows its first 60 and ends in ..." so the user sees it was
  // cut.
  constexpr std::size_t kTextShown = 60;
  const std::string_view line = FirstLine(head);
  return "\"" + std::string(line.substr(0, kTextShown)) +
         (line.size() > kTextShown ? "...\"" : "\"");
}

// What the file starts with, for the user: its first line if it is text, else its first bytes.
std::string BeginningOf(std::span<const std::uint8_t> head) {
  if (LooksLikeText(head)) return "the line " + QuotedFirstLine(head);
  return "the bytes " + FirstBytes(head);
}

// What a file no format reads looked like, judged by its first bytes and, for the extensions of
// our own formats, by what that format expects; `datFault` is why it is no .dat file.
std::string LooksLike(const std::filesystem::path& path, std::span<const std::uint8_t> head,
                      std::string_view datFault) {
  // Checked before the extension, so an empty "night.dat" is reported as empty, not as damaged.
  if (head.empty()) return "the file is empty";
  // Letter case aside, as Add Folder finds recordings: "NIGHT.DAT" is a .dat file.
  std::string extension = FileExtension(path);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension == "dat") {
    // datFault is the fault text of the reader that was tried, passed on unchanged.
    return "a .dat file that is damaged or was not saved by Nivarel: " + std::string(datFault);
  }
  if (extension == "edf") {
    return "an .edf file whose header is not EDF (an EDF file starts with \"0\" and seven "
           "blanks); it starts with " +
           BeginningOf(head);
  }
  if (LooksLikeText(head)) {
    // A text file whose first line CsvHeaderRefusal has something to say about gets that text
    // instead of the bare first line.
    if (auto csv = CsvHeaderRefusal(FirstLine(head))) return *csv;
    return "a text file whose first line is " + QuotedFirstLine(head);
  }
  return "a binary file of no kind Nivarel reads; it starts with the bytes " + FirstBytes(head);
}

// A failed stat gives no fault here, so the open that follows reports a missing or unreadable file
// with the bare message. A regular file passes, and folders and other kinds get a reason of their
// own.
std::optional<OpenFault> NotAFile(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return std::nullopt;
  return OpenFault{
      MessageId::kCantOpenFile,
      NotARecording(path, S_ISDIR(info.st_mode) ? "it is a folder"
                                                : "it is a device, pipe or socket, not a file")};
}

// The recognition bytes are read once, the format is chosen from them, and the reader then gets
// those bytes followed by the rest, so the source is read straight through without seeking back.
std::variant<ReadNight, OpenFault> ReadFrom(const std::filesystem::path& path, ByteSource& file) {
  const std::vector<std::uint8_t> head = ReadBytes(file, kRecognitionBytes);
  PrefixedSource whole(head, file);
  const FileFormat& format = FormatOfContent(head);
  ReadOutcome outcome = format.read(whole);
  // A failed source wins over the format's fault, which would only describe a file cut short.
  if (file.Failed()) return OpenFault{MessageId::kCantOpenFile, {}};
  if (const auto* fault = std::get_if<ReadFault>(&outcome)) {
    // A recognising format reports its own fault. Otherwise no format owns the file, and the text
    // says what it looked like instead.
    if (format.recognises) return FaultIn(path, *fault);
    return OpenFault{MessageId::kCantOpenFile,
                     NotARecording(path, LooksLike(path, head, fault->text))};
  }
  return std::get<ReadNight>(std::move(outcome));
}

// An empty night and a full ID table are refused before the store is touched, so a fault leaves it
// as it was. FirstFreeId gives 0 when no ID is free.
std::optional<OpenFault> ShowForeignNight(RecordingStore& store, const std::filesystem::path& path,
                                          ReadNight night, const PatientFile& patients) {
  if (night.samples.empty()) return FaultIn(path, {0, "the file holds no readings"});
  const int id = patients.FirstFreeId(store);
  if (id == 0) {
    return FaultIn(path, {0, "every recording ID from 1 to " + std::to_string(kIdCount) +
                                 " is in use; delete a patient's information to free one"});
  }
  // Every sample is moved to the new ID, which is stored in the byte-sized byId.
  for (SampleRecord& sample : night.samples) sample.byId = static_cast<std::uint8_t>(id);
  store.ReplaceSamples(night.samples, std::move(night.motion));
  store.signalsRead = std::move(night.signalsRead);
  // A fresh record, so no field of the previous patient survives; only the ID and the file's name
  // are set.
  store.g_Patient = PatientRecord{};
  store.g_Patient.nId = id;
  SetFieldText(store.g_Patient.szName, night.patientName);
  store.g_nViewPage = 0;
  return std::nullopt;
}

// Hands `use` the file's bytes as the readers take them: UTF-16 text as the UTF-8 text it holds.
template <typename Use>
auto WithTextOf(ByteSource& file, Use use) {
  const std::vector<std::uint8_t> start = ReadBytes(file, 2);
  PrefixedSource whole(start, file);
  bool bigEndian = false;
  if (!StartsAsUtf16(start, bigEndian)) return use(whole);
  Utf16Source text(whole, bigEndian);
  return use(text);
}

}  // namespace

std::string NotARecording(const std::filesystem::path& path, std::string_view why) {
  return path.filename().string() + " is not a recording Nivarel can read: " + std::string(why);
}

std::variant<ReadNight, OpenFault> ReadRecordingFile(const std::filesystem::path& path,
                                                     const std::atomic<bool>* stop) {
  // Tested before opening, so a folder gets its own reason rather than the bare message.
  if (auto fault = NotAFile(path)) return *fault;
  const ScopedFd fd = OpenRegularFile(path);
  // A file that cannot be opened gets the default fault: kCantOpenFile with no text.
  if (!fd.ok()) return OpenFault{};
  FileSource file(fd.get(), stop);
  return WithTextOf(file, [&](ByteSource& text) { return ReadFrom(path, text); });
}

// Only the recognition bytes are read, after any UTF-16 conversion; the rest of the file is not.
const FileFormat* RecordingFormat(const std::filesystem::path& path) {
  const ScopedFd fd = OpenRegularFile(path);
  if (!fd.ok()) return nullptr;
  FileSource file(fd.get());
  return WithTextOf(
      file, [](ByteSource& text) { return &FormatOfContent(ReadBytes(text, kRecognitionBytes)); });
}

std::optional<OpenFault> OpenRecording(RecordingStore& store, const std::filesystem::path& path,
                                       const PatientFile& patients, const std::atomic<bool>* stop) {
  auto read = ReadRecordingFile(path, stop);
  if (auto* fault = std::get_if<OpenFault>(&read)) return std::move(*fault);
  return ShowReadRecording(store, path, std::get<ReadNight>(std::move(read)), patients);
}

std::optional<OpenFault> ShowReadRecording(RecordingStore& store, const std::filesystem::path& path,
                                           ReadNight night, const PatientFile& patients) {
  // A night with an ID is one of our .dat files and keeps that ID and its title. A night without
  // one is another program's.
  if (!night.id) return ShowForeignNight(store, path, std::move(night), patients);
  ShowSavedRecording(store,
                     SavedRecording{static_cast<std::uint8_t>(*night.id), std::move(night.samples),
                                    std::move(*night.title)},
                     patients);
  return std::nullopt;
}

}  // namespace nivarel
