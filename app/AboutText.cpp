/*
 * Builds the About box's text from the plug-in's configuration and the build date string.
 */
#include "app/AboutText.h"

namespace orvelle {

std::string AboutText(const kit::PluginConfig& config, const std::string& buildDate) {
  const int v = config.version;
  // The packed version holds the major number above bit 16, then a minor byte and a patch byte:
  // 0x010203 gives "1.2.3".
  const std::string version = std::to_string((v >> 16) & 0xFFFF) + "." + std::to_string((v >> 8) & 0xFF) +
                              "." + std::to_string(v & 0xFF);
  const std::string year = buildDate.size() >= 4 ? buildDate.substr(buildDate.size() - 4) : buildDate;
  return config.productName + " " + version + " by " + config.makerName + ", " + year + "\nBuilt on " + buildDate;
}

} // namespace orvelle
