// Archive-member locations ("file:///a.zip#zip:dir\x.jpg" and the like) as
// the archive tree, the command line and dropped files hand them over.

#include <wx/init.h>
#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/pvArchiveMember.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static wxInitializer wx;
  const wxString location = wxString::FromUTF8(reinterpret_cast<const char*>(data), size);
  pvArchiveLocation parsed;
  if (!pvParseArchiveLocation(location, parsed)) return 0;
  // What the parser promises about a location it accepts.
  if (parsed.kind != pvArchiveLocation::Plain && parsed.kind != pvArchiveLocation::Gzip &&
      parsed.member.empty()) {
    std::abort();
  }
  if (parsed.member.StartsWith("/") || parsed.member.StartsWith("./")) std::abort();
  if (parsed.member.Contains("\\")) std::abort();
  if (parsed.archivePath.empty()) std::abort();
  return 0;
}
