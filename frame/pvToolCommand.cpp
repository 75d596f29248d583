/*
 * Turns a tool's template and the current picture into something that can be started. The
 * constructor picks the kind from the program name, fills either the document or the argument
 * list, and records a problem text when the template cannot be used. Launch refuses while a
 * problem stands and otherwise hands the result to the desktop launcher. Both ways of filling go
 * through Substitute, which also reports the coordinates the template asked for, so that missing
 * ones can be noticed afterwards.
 */
#include "frame/pvToolCommand.h"

#include <glib.h>
#include <wx/intl.h>

#include <charconv>

#include "engine/pvPathBytes.h"
#include "frame/pvDesktopLauncher.h"

namespace {

// Decimal degrees as a map address wants them whatever the user's locale:
// "%.6f" with a point.
std::string Degrees(double value) {
  char text[64];
  const auto [end, failed] =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
  // A value too long for the buffer makes to_chars fail and gives an empty string.
  return failed == std::errc() ? std::string(text, end) : std::string();
}

bool Starts(const std::string& text, size_t at, const char* lower, const char* upper) {
  const size_t length = std::char_traits<char>::length(lower);
  // `at` may equal the text's length, where compare simply finds no match, but beyond it compare
  // throws. Mixed case such as "%La" is not matched.
  return text.compare(at, length, lower) == 0 || text.compare(at, length, upper) == 0;
}

}  // namespace

std::string pvToolCommand::Substitute(const std::string& text, const pvToolContext& context,
                                      bool& usedLatitude, bool& usedLongitude) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    const size_t next = i + 1;
    if (Starts(text, next, "la", "LA")) {
      out += Degrees(context.latitude);
      usedLatitude = true;
      // The loop's own increment skips the third character of "%la".
      i += 2;
    } else if (Starts(text, next, "lo", "LO")) {
      out += Degrees(context.longitude);
      usedLongitude = true;
      i += 2;
    } else if (Starts(text, next, "f", "F")) {
      out += pvPathBytes(context.path);
      i += 1;
    } else if (Starts(text, next, "d", "D")) {
      out += pvPathBytes(context.folder);
      i += 1;
    } else {
      // Only the percent sign is copied and the next character gets its own turn, so "%%f" gives
      // "%" followed by the path.
      out += '%';
    }
  }
  return out;
}

pvToolCommand::pvToolCommand(const wxString& exec, const wxString& args,
                             const pvToolContext& context) {
  bool usedLatitude = false, usedLongitude = false;
  const std::string pattern(args.utf8_str());
  if (exec == "open" || exec == "edit") {
    // The verbs take the arguments as one document or address.
    kind = exec == "open" ? Kind::Open : Kind::Edit;
    document = Substitute(pattern, context, usedLatitude, usedLongitude);
  } else {
    kind = Kind::Program;
    argv.push_back(pvPathBytes(exec));
    gint count = 0;
    gchar** words = nullptr;
    GError* error = nullptr;
    // An empty template is no argument at all, not a mistake.
    if (!pattern.empty() && pattern.find_first_not_of(" \t\n") != std::string::npos &&
        !g_shell_parse_argv(pattern.c_str(), &count, &words, &error)) {
      problem = wxString::Format(_("The arguments of %s cannot be read: %s"), exec,
                                 wxString::FromUTF8(error->message));
      g_error_free(error);
      return;
    }
    for (gint i = 0; i < count; ++i)
      argv.push_back(Substitute(words[i], context, usedLatitude, usedLongitude));
    // For a blank template `words` is still null, which g_strfreev accepts.
    g_strfreev(words);
  }
  // Exact comparison works because 100 and 200 are exact doubles, and both lie outside the range
  // of real coordinates.
  if ((usedLatitude && context.latitude == pvNoLatitude) ||
      (usedLongitude && context.longitude == pvNoLongitude))
    problem = _("File doesn't contain latitude/longitude data...");
}

bool pvToolCommand::Launch(const std::string& ownDesktopId, wxString& error) const {
  if (!IsReady()) {
    error = problem;
    return false;
  }
  switch (kind) {
    case Kind::Open:
      return pvDesktopLauncher::Open(document, error);
    case Kind::Edit:
      return pvDesktopLauncher::Edit(pvPathFromBytes(document), ownDesktopId, error);
    case Kind::Program:
      break;
  }
  return pvDesktopLauncher::Spawn(argv, error);
}
