/*
 * Entry point of nivarel-cli. It sends the first argument to a subcommand from one fixed table and
 * passes the rest of the arguments, with the standard streams, to that command's handler. The same
 * table produces the usage text, so a command added to kCommands can be run and is also listed.
 * The render and night-report commands exist only in builds that define NIVAREL_CLI_RENDER.
 */
#include <array>
#include <iostream>
#include <string>
#include <vector>

#include "cli_command.h"

namespace nivarel::cli {
namespace {

// Each entry pairs the word typed after the program name with the argument synopsis that Usage
// prints and with its handler. The usage listing follows the order of this table.
constexpr std::array kCommands = {
    Command{"info", "FILE", RunInfo},
    Command{"analyse", "FILE [--no-edits]", RunAnalyse},
    Command{"events", "FILE [--no-edits]", RunEvents},
    Command{"edits", "FILE [--period A-B] [--exclude A-B[:reason]]...", RunEdits},
    Command{"summary", "PATH... [--jobs N] [--shard K/N] --out OUT.csv|OUT.jsonl", RunSummary},
    Command{"nights", "add|list|patients|rebuild ...", RunNights},
    Command{"report", "FILE OUT.txt", RunReport},
    Command{"export", "FILE OUT.txt|OUT.xls|OUT.xlsx|OUT.edf [--no-edits]", RunExport},
#ifdef NIVAREL_CLI_RENDER
    Command{"render",
            "FILE --view trend|table|analysis|review [--page N] [--size WxH] --out "
            "OUT.png|OUT.pdf [--no-edits]",
            RunRender},
    Command{"night-report",
            "FILE OUT.pdf [--reviewer NAME] [--interpretation TEXT] [--summary-only] [--no-edits]",
            RunNightReport},
#endif
    Command{"download", "[--port SHORTNAME] [--bluetooth] --out DIR", RunDownload},
    Command{"set-clock", "[--port SHORTNAME] [--bluetooth] \"YYYY-MM-DD hh:mm:ss\"", RunSetClock},
    Command{"delete", "[--port SHORTNAME] [--bluetooth] --id N|all --type all|spo2pr", RunDelete},
};

int Usage(std::ostream& err) {
  err << "usage:\n";
  for (const Command& command : kCommands) {
    err << "  nivarel-cli " << command.name << ' ' << command.usage << '\n';
  }
  return kUsage;
}

}  // namespace

void ReportMessage(std::ostream& err, const Message& message) {
  err << WithReason(DefaultMessageText(message.id), message.reason) << '\n';
}

}  // namespace nivarel::cli

int main(int argc, char** argv) {
  using namespace nivarel::cli;
  // When there is no command word, or an unknown one below, the listing goes to stderr and kUsage
  // becomes the exit status.
  if (argc < 2) return Usage(std::cerr);
  const std::string name = argv[1];
  const std::vector<std::string> args(argv + 2, argv + argc);
  for (const Command& command : kCommands) {
    // Names must match exactly and are case-sensitive. The handler's return value becomes the
    // process exit status.
    if (command.name == name) return command.run(args, std::cout, std::cerr);
  }
  return Usage(std::cerr);
}
