#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// tavix-platform-tool: what developers and the demo set-up need to look at or make the platform
// SDK's files by hand: encoded request and reply bodies, and enciphered channel configurations.
//   encode-body JSON-FILE            the encoded body of a JSON dictionary (to standard output)
//   decode-body BODY-FILE            the JSON of an encoded body (requests in lines and replies alike)
//   encrypt-config PLIST-FILE OUT    the enciphered keyed archive of a property-list dictionary
//   decrypt-config CFG-FILE          the dictionary of a channel configuration file, as JSON
// "-" reads standard input; --key TEXT sets the configuration key text (default: the settings').
// Returns the process's exit status: 0 done, 1 the input could not be read or converted, 2 usage.
int runPlatformTool(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out,
                    std::ostream& err);
