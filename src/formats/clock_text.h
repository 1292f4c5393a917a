#pragma once

#include <optional>
#include <string_view>

#include "formats/night_samples.h"

namespace nivarel {

// Which number comes first in a date written with slashes.
enum class SlashDate { kDayFirst, kMonthFirst };

// A time of day in seconds: "22:48:36", "10:00:45 PM", "08:48:26PM" (hours 1 to 12 with AM or
// PM, 0 to 23 without). Nullopt when the whole text is not such a time.
std::optional<int> ParseTimeOfDay(std::string_view text);

// A date: "26/10/2023" or "10/26/2023" as `order` says, "2024-03-14", "Oct 25 2023" or
// "Nov 27, 2025"; in seconds at its midnight. Nullopt when the whole text is not a date that
// exists from the year 2000 on.
std::optional<ClockSeconds> ParseDate(std::string_view text, SlashDate order);

// A time of day followed by a date, "22:48:36 26/10/2023", "10:00:45 PM Oct 25 2023",
// "08:48:26PM Nov 27, 2025".
std::optional<ClockSeconds> ParseTimeThenDate(std::string_view text, SlashDate order);

// A date and a time in either order: ParseTimeThenDate's forms, or a date then a time
// ("2023-10-26 22:48:36", "2023-10-26T22:48:36", "26/10/2023 22:48:36").
std::optional<ClockSeconds> ParseDateTime(std::string_view text, SlashDate order);

}  // namespace nivarel
