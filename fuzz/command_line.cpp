// The command line "pictova [init_state] [command [args]]": the input's
// lines are the arguments.

#include <wx/init.h>
#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/pvCommandLine.h"

// Parses the input as a command line, then puts the resulting commands and the raw arguments
// through the helpers, aborting when a checked promise is broken.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static wxInitializer wx;
  const wxString text = wxString::FromUTF8(reinterpret_cast<const char*>(data), size);
  // The null escape character turns escaping off, so backslashes stay in the arguments.
  const wxArrayString args = wxSplit(text, '\n', '\0');
  pvCommandLine line;
  const bool parsed = line.Parse(args);
  // Parse must return false exactly when the first argument asks for help; equal values here mean
  // it did not.
  if (parsed == (!args.empty() && (args[0] == "/?" || args[0] == "-h"))) std::abort();
  if (line.GetInitState() < pvCommandLine::SHOW || line.GetInitState() > pvCommandLine::ICON) {
    std::abort();
  }
  const wxArrayString supported = wxSplit("jpg,png,tif", ',');
  for (const wxString& command : line.GetCommands()) {
    const wxArrayString tokens = pvCommandLine::SplitCommand(command);
    if (tokens.empty()) std::abort();
    if (tokens[0] == "slideshow") {
      const pvSlideShowRequest request = pvParseSlideShowCommand(tokens);
      if (request.hasInterval && request.interval < 0) std::abort();
    }
    // The result is dropped, as only a crash would matter here.
    if (tokens[0] == "reg" || tokens[0] == "unreg") pvChooseExtensions(tokens, supported);
  }
  for (const wxString& arg : args) {
    pvCommandLine::IsCommandKeyword(arg);
    pvCommandLine::MakeAbsolute(arg);
  }
  return 0;
}
