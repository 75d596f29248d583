// The settings file "pictova.ini": whatever is in it, loading never fails
// or crashes, and every entry survives a write and a read unchanged.

#include <wx/init.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/pvConfig.h"
#include "app/pvSettings.h"

namespace {

// Serialises the configuration in memory; a failed save counts as a finding.
std::string TextOf(pvConfig& config) {
  std::string text;
  if (!config.SaveToText(&text)) std::abort();
  return text;
}

// Every entry below the current group, by full path.
void Entries(pvConfig& config, std::map<wxString, wxString>& out) {
  wxString name;
  long index = 0;
  for (bool more = config.GetFirstEntry(name, index); more;
       more = config.GetNextEntry(name, index)) {
    // At the root GetPath is empty, so an entry "a" is filed under "/a".
    out[config.GetPath() + "/" + name] = config.Read(name, wxString());
  }
  // Group names are collected before descending, because the recursion moves the current path on
  // which the enumeration depends.
  std::vector<wxString> groups;
  for (bool more = config.GetFirstGroup(name, index); more;
       more = config.GetNextGroup(name, index)) {
    groups.push_back(name);
  }
  for (const wxString& group : groups) {
    const wxString path = config.GetPath();
    config.SetPath(group);
    Entries(config, out);
    // The root's empty path is spelled "/" to return there explicitly.
    config.SetPath(path.empty() ? "/" : path);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static wxInitializer wx;
  // The process id keeps fuzzers running side by side from overwriting each other's file.
  static const std::string path = "/tmp/pictova-fuzz-" + std::to_string(getpid()) + ".ini";
  wxLogNull quiet;

  if (FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  pvSettings settings;
  ResetSettings(&settings);
  settings.settingsPath = path;
  // Refusal is tolerated only above 1048576 bytes; a file of exactly that size must still load.
  if (!LoadSettings(&settings) && size <= 1024 * 1024) std::abort();

  wxMemoryInputStream in(data, size);
  pvConfig first(in);
  // The first parse may drop or reshape input, so the comparison is between the entries of two
  // parses, not between texts.
  const std::string once = TextOf(first);
  wxMemoryInputStream again(once.data(), once.size());
  pvConfig second(again);
  std::map<wxString, wxString> before, after;
  Entries(first, before);
  Entries(second, after);
  if (before != after) std::abort();
  return 0;
}
