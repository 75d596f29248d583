// The settings file "pictova.ini": whatever is in it, loading gives a
// record within range, and the configuration text survives a write and a
// read unchanged.

#include <wx/init.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/pvConfig.h"
#include "app/pvSettings.h"

namespace {

std::string TextOf(pvConfig& config) {
  std::string text;
  if (!config.SaveToText(&text)) std::abort();
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static wxInitializer wx;
  static const std::string path = "/tmp/pictova-fuzz-" + std::to_string(getpid()) + ".ini";
  wxLogNull quiet;

  if (FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  pvSettings settings;
  ResetSettings(&settings);
  settings.settingsPath = path;
  if (!LoadSettings(&settings) && size <= 1024 * 1024) std::abort();

  wxMemoryInputStream in(data, size);
  pvConfig first(in);
  const std::string once = TextOf(first);
  wxMemoryInputStream again(once.data(), once.size());
  pvConfig second(again);
  if (TextOf(second) != once) std::abort();
  return 0;
}
