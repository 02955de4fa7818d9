#pragma once
// The About box's two lines: product, version and maker, then "Built on " and the build date.

#include "kit/plugin/PluginConfig.h"

#include <string>

namespace orvelle {

// buildDate in the compiler's "Mmm dd yyyy" form (day padded with a space).
std::string AboutText(const kit::PluginConfig& config, const std::string& buildDate);

} // namespace orvelle
