#pragma once
// The editor's two TrueType fonts, embedded at build time (see EmbedFiles.cmake).

namespace orvelle::resources {

extern const unsigned char kRobotoRegularTtf[];
extern const unsigned long kRobotoRegularTtfSize;
extern const unsigned char kJetBrainsMonoRegularTtf[];
extern const unsigned long kJetBrainsMonoRegularTtfSize;

} // namespace orvelle::resources
