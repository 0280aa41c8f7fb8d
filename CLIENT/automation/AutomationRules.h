#pragma once
// The automation rules' own logic, without timers or windows: which pass takes a rule, its
// countdown, its time window, and the editor's checks of what was typed.

#include "settings/Globals.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace AutomationRules {

inline constexpr int kSlots = 21; // PluginRule 0 to 20

bool takesInterval(const PluginRuleInfo& rule); // AtInterval and Enabled
bool takesConnect(const PluginRuleInfo& rule);  // AtConnect and Enabled

// One minute off the countdown, counted in a wide integer. True when the rule is due; a due
// rule's count is left at 0 until a pass fires it and restarts it.
bool countDown(PluginRuleInfo& rule);
void restartCountdown(PluginRuleInfo& rule);

// now: "hh:mm" on a 24-hour clock. A rule is held back before its NotBefore and after its
// NotAfter, compared as texts with the stored values; a blank time sets no limit.
bool timeWindowAllows(const PluginRuleInfo& rule, const QString& now);

// The launch request of a rule: its plug-in, one blank, its data.
QString request(const PluginRuleInfo& rule);

// "hh:mm" with hours "00" to "24" and minutes "00" to "59", compared as texts.
bool Is_Military_Time(const QString& text);

// The number a text begins with, rounded to a whole number (halves to the even neighbour);
// 0 when it begins with none; nothing when the number does not fit 16 bits.
std::optional<int16_t> intervalValue(const QString& text);

} // namespace AutomationRules
