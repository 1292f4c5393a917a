#pragma once

#include <string>
#include <string_view>

namespace nivarel {

enum class LineBreaks { kShown, kKept };

// Text from outside (a file name, a device name, a recording's title, an EDF label, a line of a
// file) made safe to show in a list, a dialog or on a terminal, so that it can neither hide nor
// reorder what stands around it nor drive the terminal: control characters, bidirectional
// controls and invisible format characters become "\uXXXX" (e.g. "\u202E", "\u001B"), bytes
// that are not UTF-8 become "\xNN", and line breaks become "⏎" (kShown, for one line) or stay
// "\n" (kKept, for a message of several lines). Everything else is kept as it is.
std::string VisibleText(std::string_view text, LineBreaks lineBreaks = LineBreaks::kShown);

}  // namespace nivarel
