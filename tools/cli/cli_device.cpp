/*
 * Device commands: download, set-clock and delete talk to the device through a CaptureSession.
 * Each command splits off the port and Bluetooth options and builds a DeviceCommand that wires the
 * session, store and listener together. It then calls Prepare, starts one session operation and
 * blocks in CliListener::WaitFor until that operation's result arrives. Messages the session
 * raises in the meantime go straight to standard error and are counted; download uses that count
 * to tell a complete transfer from one that ended early. The parsers refuse malformed IDs, data
 * types and clock times before any device is touched.
 */
#include <algorithm>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <ostream>

#include "cli_command.h"
#include "device/capture_session.h"
#include "device/ccom.h"
#include "store/dat_file.h"
#include "store/file_io.h"
#include "store/visible_text.h"

namespace nivarel::cli {
namespace {

// Messages go to standard error one a line, from whichever thread shows them; nothing waits for
// them. The main thread waits for the results of the operations it asked for.
class CliListener final : public CaptureListener {
 public:
  explicit CliListener(std::ostream& err) : err_(err) {}

  // Printing and counting share the mutex with the results, because messages can come from any
  // thread.
  bool OnMessage(std::uint64_t, MessageId id, std::string_view note) override {
    std::lock_guard lock(mutex_);
    err_ << DefaultMessageText(id) << VisibleText(note, LineBreaks::kKept) << '\n' << std::flush;
    ++messages_;
    return true;
  }
  void OnFinished(const OperationResult& result) override {
    std::lock_guard lock(mutex_);
    results_.push_back(result);
    // Wakes every waiter; each one checks for its own operation.
    finished_.notify_all();
  }

  // Blocks until a result for `operation` has arrived and returns the first one. Results are kept,
  // so asking again for the same operation returns that same result at once.
  OperationResult WaitFor(DeviceOperation operation) {
    std::unique_lock lock(mutex_);
    const auto found = [&] {
      return std::find_if(results_.begin(), results_.end(),
                          [&](const OperationResult& r) { return r.operation == operation; });
    };
    // The predicate is checked under the lock before waiting, so a result that arrived before the
    // call is found without waiting.
    finished_.wait(lock, [&] { return found() != results_.end(); });
    return *found();
  }
  int MessageCount() {
    std::lock_guard lock(mutex_);
    return messages_;
  }

 private:
  std::ostream& err_;
  std::mutex mutex_;
  std::condition_variable finished_;
  std::vector<OperationResult> results_;
  int messages_ = 0;
};

struct DeviceOptions {
  std::optional<std::string> port;
  bool bluetooth = false;
  std::vector<std::string> rest;  // arguments of the command itself, in order
};

// "--port" takes the next argument as its value. A "--port" at the end with no value lands in
// `rest`, as does anything unknown. Example: "--port X --out D" gives port X and rest ["--out",
// "D"].
DeviceOptions SplitDeviceOptions(Arguments args) {
  DeviceOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--port" && i + 1 < args.size()) {
      options.port = args[++i];
    } else if (args[i] == "--bluetooth") {
      options.bluetooth = true;
    } else {
      options.rest.push_back(args[i]);
    }
  }
  return options;
}

// The link, the search and the store of one command, set up as the capture dialog sets them up.
class DeviceCommand {
 public:
  // Members are constructed in declaration order, and session_ is declared after every object it
  // is given, so each of them exists before the session is built. Moving session_ above them would
  // hand it objects not yet constructed.
  DeviceCommand(const DeviceOptions& options, std::ostream& err)
      : listener_(err),
        session_(com_, bluetooth_, linkChoice_, clock_, store_, settings_, StringTable::BuiltIn(),
                 listener_),
        options_(options),
        err_(err) {}

  // False when the Bluetooth library is missing or connected nothing.
  bool Prepare() {
    if (options_.port) {
      session_.m_strDefaultCom = *options_.port;  // only the given port is searched
    } else {
      // Without a port, every port the system lists is searched.
      session_.LoadPortsFromSystem();
    }
    if (!options_.bluetooth) return true;
    if (!bluetooth_.Load()) {
      ReportMessage(err_, MessageId::kBluetoothLibraryMissing);
      return false;
    }
    // When no radio is found, this returns false without printing a message here.
    if (!FindBluetoothRadio(bluetooth_, linkChoice_)) return false;
    ReportMessage(err_, MessageId::kConnectSucceed);
    return true;
  }

  CaptureSession& session() { return session_; }
  RecordingStore& store() { return store_; }
  CliListener& listener() { return listener_; }

 private:
  CliListener listener_;
  CCOM com_;
  BluetoothLibrary bluetooth_;
  LinkChoice linkChoice_;
  SystemClock clock_;
  RecordingStore store_;
  Settings settings_;
  CaptureSession session_;
  DeviceOptions options_;
  std::ostream& err_;
};

// Every ID's file is tried; the first failure, if any.
WriteResult WriteIdFiles(RecordingStore& store, const std::filesystem::path& folder) {
  WriteResult result = WriteResult::Success();
  for (int id = 1; id <= kIdCount; ++id) {
    // IDs with no samples get no file.
    if (store.g_nIdSampleCount[static_cast<std::size_t>(id - 1)] <= 0) continue;
    // Selecting an ID sets the store's samples and count to that ID's recording, which the span
    // below reads.
    store.SelectRecording(id);
    const std::span<const SampleRecord> samples(store.g_Samples.data(),
                                                static_cast<std::size_t>(store.g_nSampleCount));
    const auto bytes =
        EncodeDatFile(static_cast<std::uint8_t>(id), samples, store.g_strReportTitle);
    const WriteResult written =
        WriteFileReplacing(folder / ("ID" + std::to_string(id) + ".dat"), bytes);
    // Only the first failure is kept, and the later IDs are still written.
    if (result) result = written;
  }
  return result;
}

// "all" is every ID (0); anything but a whole decimal number is no ID at all (-1).
int ParseDeleteId(const std::string& text) {
  if (text == "all") return 0;
  int id = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
  // "12" gives 12 and "12a" gives -1. from_chars also accepts a leading minus, which RunDelete's
  // range check then refuses.
  return error == std::errc() && end == text.data() + text.size() ? id : -1;
}

// The viewer's date picker and time fields let only real dates and times through, in the years
// the device's clock holds.
bool IsRealDateAndTime(const ClockTime& t) {
  using namespace std::chrono;
  const bool inRange = t.year >= kFirstClockYear && t.year <= kLastClockYear && t.month >= 1 &&
                       t.month <= 12 && t.day >= 1 && t.day <= 31 && t.hour >= 0 && t.hour < 24 &&
                       t.minute >= 0 && t.minute < 60 && t.second >= 0 && t.second < 60;
  // The range checks also keep negative values out of the unsigned casts. year_month_day::ok then
  // refuses days a month lacks, such as day 31 in month 4.
  return inRange && year_month_day{year(t.year), month(static_cast<unsigned>(t.month)),
                                   day(static_cast<unsigned>(t.day))}
                        .ok();
}

std::optional<ClockTime> ParseClockTime(const std::string& text) {
  ClockTime t;
  char tail = 0;
  // The seventh conversion succeeds only when text follows the seconds, so requiring exactly 6
  // refuses trailing characters, spaces included.
  if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d%c", &t.year, &t.month, &t.day, &t.hour,
                  &t.minute, &t.second, &tail) != 6) {
    return std::nullopt;
  }
  if (!IsRealDateAndTime(t)) return std::nullopt;
  return t;
}

}  // namespace

int RunDownload(Arguments args, std::ostream& out, std::ostream& err) {
  const DeviceOptions options = SplitDeviceOptions(args);
  // After the device options are removed, exactly "--out DIR" must remain.
  if (options.rest.size() != 2 || options.rest[0] != "--out") {
    err << "usage: nivarel-cli download [--port SHORTNAME] [--bluetooth] --out DIR\n";
    return kUsage;
  }
  const std::filesystem::path folder = options.rest[1];
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  DeviceCommand command(options, err);
  if (!command.Prepare()) return kFailed;
  command.session().Start();
  CliListener& listener = command.listener();
  // The capture result arrives first, and the completion is awaited only when that result reports
  // a running transfer.
  if (!listener.WaitFor(DeviceOperation::kCapture).transferRunning) return kFailed;
  // Any message from here on comes from a download that ended early.
  const int messagesBefore = listener.MessageCount();
  // Each line of the finished capture is printed through VisibleText.
  for (const std::string& line : listener.WaitFor(DeviceOperation::kCaptureDone).lines) {
    out << VisibleText(line) << '\n';
  }
  if (const WriteResult written = WriteIdFiles(command.store(), folder); !written) {
    ReportMessage(err, Message(MessageId::kCantCreateFile, written.reason()));
    return kFailed;
  }
  // The files are written even when the download ended early; the command then fails because of
  // the extra messages.
  return listener.MessageCount() > messagesBefore ? kFailed : kSuccess;
}

int RunSetClock(Arguments args, std::ostream&, std::ostream& err) {
  const DeviceOptions options = SplitDeviceOptions(args);
  // Exactly one argument is allowed, parsed as "YYYY-MM-DD hh:mm:ss"; anything else prints the
  // usage line.
  const auto time = options.rest.size() == 1 ? ParseClockTime(options.rest[0]) : std::nullopt;
  if (!time) {
    err << "usage: nivarel-cli set-clock [--port SHORTNAME] [--bluetooth] "
           "\"YYYY-MM-DD hh:mm:ss\"\n";
    return kUsage;
  }
  DeviceCommand command(options, err);
  if (!command.Prepare()) return kFailed;
  command.session().SetClock(ClockWord(*time));
  return command.listener().WaitFor(DeviceOperation::kSetClock).succeeded ? kSuccess : kFailed;
}

int RunDelete(Arguments args, std::ostream&, std::ostream& err) {
  const DeviceOptions options = SplitDeviceOptions(args);
  const auto& rest = options.rest;
  int id = -1;
  int dataType = -1;
  // Arguments are read as option-value pairs in either order, and a later pair with the same
  // option overrides an earlier one.
  for (std::size_t i = 0; i + 1 < rest.size(); i += 2) {
    if (rest[i] == "--id") {
      id = ParseDeleteId(rest[i + 1]);
    } else if (rest[i] == "--type") {
      // "all" is type 0, "spo2pr" is type 1, and anything else is -1.
      dataType = rest[i + 1] == "all" ? 0 : rest[i + 1] == "spo2pr" ? 1 : -1;
    }
  }
  // Requires exactly four arguments, "--id" and "--type" with their values, an ID from 0 to 127
  // and a known type.
  if (rest.size() != 4 || id < 0 || id > 127 || dataType < 0) {
    err << "usage: nivarel-cli delete [--port SHORTNAME] [--bluetooth] --id N|all "
           "--type all|spo2pr\n";
    return kUsage;
  }
  if (id == 0) dataType = 0;  // every ID means every data type
  DeviceCommand command(options, err);
  if (!command.Prepare()) return kFailed;
  command.session().Delete(id, dataType);
  return command.listener().WaitFor(DeviceOperation::kDelete).succeeded ? kSuccess : kFailed;
}

}  // namespace nivarel::cli
