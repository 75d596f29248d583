#ifndef PV_APP_PVCOMMANDLINE_H
#define PV_APP_PVCOMMANDLINE_H

#include <wx/arrstr.h>
#include <wx/string.h>

/// The command line "pictova [init_state] [command [args]]" turned into an
/// initial window state and a list of command strings ("keyword|arg|arg").
/// Needs no display; paths are resolved against the current folder.
class pvCommandLine {
 public:
  enum InitState { SHOW = 0, HIDE = 1, FULL = 2, ICON = 3 };

  /// Parses the arguments after the program name. False only when help was
  /// asked ("/?" or "-h" as the first argument).
  bool Parse(const wxArrayString& args);

  /// True when `arg` names an init state (any case); stores it (SHOW when not).
  bool ParseInitState(const wxString& arg);

  int GetInitState() const { return initState; }
  const wxArrayString& GetCommands() const { return commands; }

  static bool IsCommandKeyword(const wxString& arg);
  /// An existing file or folder; "~" and relative paths count.
  static bool IsExistingPath(const wxString& arg);
  /// `path` made absolute: "." and ".." resolved, "~" expanded, relative to
  /// the current folder.
  static wxString MakeAbsolute(const wxString& path);

  /// A command string split at "|", empty tokens between two bars kept.
  static wxArrayString SplitCommand(const wxString& command);

  /// The usage box's text.
  static wxString UsageText();

 private:
  int initState = SHOW;
  wxArrayString commands;
};

/// What a "slideshow" command asks for, read from its tokens.
struct pvSlideShowRequest {
  bool hasInterval = false;  ///< an interval in seconds was given
  long interval = 0;
  bool once = false;  ///< "once": repeat off
  wxArrayString folders;
};

/// Reads the tokens of a "slideshow" command (the keyword first).
pvSlideShowRequest pvParseSlideShowCommand(const wxArrayString& tokens);

/// The extensions a "reg"/"unreg" command names (the keyword first): every
/// supported one for exactly "all", else each token whose lower-case form is
/// supported, as typed. `supported` holds lower-case extensions.
wxArrayString pvChooseExtensions(const wxArrayString& tokens, const wxArrayString& supported);

#endif
