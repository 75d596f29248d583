/*
 * Groups program arguments into bar-separated command strings and reads such commands back. Parse
 * takes an optional window state first, then walks the rest, testing each argument as a keyword,
 * then as an existing path, and otherwise keeping it as a plain argument. SplitCommand cuts a
 * finished string into tokens with the keyword at index 0, the layout that pvParseSlideShowCommand
 * and pvChooseExtensions expect. Because existence is checked on disk, the same arguments can
 * group differently from another current folder.
 */
#include "app/pvCommandLine.h"

#include <wx/filename.h>
#include <wx/utils.h>

#include <cerrno>
#include <cstdlib>

namespace {

// The position of each word is its InitState value, so the order here must match the enum.
const char* const kInitStates[] = {"show", "hide", "full", "icon"};
const char* const kKeywords[] = {"locate", "slideshow", "reg", "unreg", "rescale"};

// Handles "~" alone and "~/..." only; Mid(1) keeps the slash, so "~/pics" becomes the home folder
// plus "/pics".
wxString ExpandTilde(const wxString& path) {
  if (path == "~" || path.StartsWith("~/")) return wxGetHomeDir() + path.Mid(1);
  return path;
}

}  // namespace

bool pvCommandLine::ParseInitState(const wxString& arg) {
  for (int i = 0; i < 4; ++i) {
    if (arg.CmpNoCase(kInitStates[i]) == 0) {
      initState = i;
      return true;
    }
  }
  initState = SHOW;
  return false;
}

bool pvCommandLine::IsCommandKeyword(const wxString& arg) {
  for (const char* k : kKeywords)
    if (arg.CmpNoCase(k) == 0) return true;
  return false;
}

bool pvCommandLine::IsExistingPath(const wxString& arg) {
  if (arg.empty()) return false;
  const wxString path = ExpandTilde(arg);
  return wxFileName::FileExists(path) || wxFileName::DirExists(path);
}

wxString pvCommandLine::MakeAbsolute(const wxString& path) {
  wxFileName name(ExpandTilde(path));
  // Environment variables are not among the flags, so a folder named "$HOME" keeps its name.
  name.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE);
  wxString full = name.GetFullPath();
  // A folder given with a trailing separator keeps none, except the root.
  while (full.length() > 1 && full.EndsWith("/")) full.RemoveLast();
  return full;
}

bool pvCommandLine::Parse(const wxArrayString& args) {
  // Both results are reset first, so a second Parse on the same object does not add to the earlier
  // one.
  initState = SHOW;
  commands.clear();
  if (args.empty()) return true;
  // "--help" is what users of this system type; it asks the same.
  if (args[0] == "/?" || args[0] == "-h" || args[0] == "--help") return false;

  // A first argument that is no state leaves SHOW set and is read again below as part of a
  // command.
  size_t first = ParseInitState(args[0]) ? 1 : 0;
  wxString current;
  for (size_t i = first; i < args.size(); ++i) {
    const wxString& arg = args[i];
    if (IsCommandKeyword(arg)) {
      // A command is stored only when the next one begins; the last is stored after the loop.
      if (!current.empty()) commands.push_back(current);
      current = arg;
    } else if (IsExistingPath(arg)) {
      const wxString path = MakeAbsolute(arg);
      // Matches only while "locate" has no argument yet, so "locate a b" with two existing files
      // gives two commands, one per path.
      if (current == "locate") {
        current << "|" << path;
      } else if (current.BeforeFirst('|') == "slideshow") {
        current << "|" << (wxFileName::DirExists(path) ? path : wxFileName(path).GetPath());
      } else {
        if (!current.empty()) commands.push_back(current);
        current = "locate|" + path;
      }
    } else {
      current << "|" << arg;
    }
  }
  if (!current.empty()) commands.push_back(current);
  return true;
}

wxArrayString pvCommandLine::SplitCommand(const wxString& command) {
  // The null escape character turns off wxSplit's default backslash escaping, so backslashes in
  // arguments survive.
  return wxSplit(command, '|', '\0');
}

wxString pvCommandLine::UsageText() {
  // Cuts "$Rev: 178 $" to "178 $" and then to "178".
  const wxString rev = wxString("$Rev: 178 $").AfterFirst(' ').BeforeLast(' ');
  wxString text;
  text << "Version: 1.7pre [" << rev << "]\n";
  text << "Home page: https://pictova.org\n";
  text << "Contact: Pictova developers <team@pictova.org>\n";
  text << "\n";
  text << "Usage:\n";
  text << "pictova [init_state] [command [args]]\n";
  text << "\tinit_state = show | hide | full | icon\n";
  text << "\tcommand [args] = locate [dir|file] | slideshow [interval] [once] [dirs]\n";
  text << "\t\t           | reg [exts] | reg all | unreg [exts] | unreg all\n";
  text << "\tpictova rescale --size WxH [--exact] [--filter NAME] [--format EXT]\n";
  text << "\t\t[--exists skip|overwrite] SRC DST   (no window; fits within WxH unless --exact;\n";
  text << "\t\texits 1 when a picture failed)\n";
  text << "\n";
  text << "example 1: start with fullscreen, and play slideshow with interval=5\n";
  text << "> pictova full slideshow 5 dir1 dir_2 \"dir 3\"\n";
  text << "example 2: start normally, locate file, and play slideshow\n";
  text << "> pictova locate file slideshow\n";
  text << "example 3: start normally, and play slideshow from file which is in dir1 \n";
  text << "> pictova locate file slideshow dir1 dir2\n";
  text << "example 4: start normally, play slideshow without repeat, and locate file\n";
  text << "> pictova slideshow once dir1 dir2 locate file\n";
  text << "example 5: associate bmp, jpg, and jpeg\n";
  text << "> pictova reg bmp jpg jpeg\n";
  text << "example 6: associate all supported type, and avoid flashing window\n";
  text << "> pictova hide reg all\n";
  text << "example 7: unassociate all supported type, and avoid flashing window\n";
  text << "> pictova unreg all\n";
  return text;
}

// Order matters: interval, then "once", then folders. The tokens "slideshow", "5", "once", "/a"
// give interval 5, once set and one folder; with "once" before "5", the "5" is taken as a folder.
pvSlideShowRequest pvParseSlideShowCommand(const wxArrayString& tokens) {
  pvSlideShowRequest req;
  size_t pos = 1;
  if (pos < tokens.size()) {
    const wxString& t = tokens[pos];
    size_t digitsFrom = (t.StartsWith("+") || t.StartsWith("-")) ? 1 : 0;
    // A sign alone is not a number and falls through to the later checks.
    bool digits = t.length() > digitsFrom;
    for (size_t i = digitsFrom; i < t.length() && digits; ++i) digits = wxIsdigit(t[i]);
    if (digits) {
      // strtol reports overflow only through errno, which it never clears itself.
      errno = 0;
      char* end = nullptr;
      const wxScopedCharBuffer utf8 = t.utf8_str();
      const long value = std::strtol(utf8.data(), &end, 10);
      if (errno == 0 && end && *end == '\0') {
        req.hasInterval = true;
        req.interval = value;
      }
      ++pos;  // a number that does not convert is skipped all the same
    }
  }
  if (pos < tokens.size() && tokens[pos] == "once") {
    req.once = true;
    ++pos;
  }
  for (; pos < tokens.size(); ++pos) req.folders.push_back(tokens[pos]);
  return req;
}

wxArrayString pvChooseExtensions(const wxArrayString& tokens, const wxArrayString& supported) {
  wxArrayString chosen;
  if (tokens.size() < 2) return chosen;
  // Beside other tokens, "all" is looked up like an ordinary extension.
  if (tokens.size() == 2 && tokens[1] == "all") return supported;
  for (size_t i = 1; i < tokens.size(); ++i)
    if (supported.Index(tokens[i].Lower(), true) != wxNOT_FOUND) chosen.push_back(tokens[i]);
  return chosen;
}
