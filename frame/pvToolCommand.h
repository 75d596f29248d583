#ifndef PV_FRAME_PVTOOLCOMMAND_H
#define PV_FRAME_PVTOOLCOMMAND_H

// One external tool made ready to start on the picture at hand. The tool's
// argument template is split into words first and the placeholders are
// replaced inside each word afterwards, so a file name, whatever it holds
// (";", "$(…)", quotes, blanks), stays one argument and is never read as a
// command: nothing passes through a shell.

#include <wx/string.h>

#include <string>
#include <vector>

/// The coordinates that mean "not known", as the engine gives them.
constexpr double pvNoLatitude = 100.0;
constexpr double pvNoLongitude = 200.0;

/// What the placeholders stand for.
struct pvToolContext {
  wxString path;                     ///< "%f", "%F": the selected file or folder
  wxString folder;                   ///< "%d", "%D": the current folder
  double latitude = pvNoLatitude;    ///< "%la", "%LA", in signed decimal degrees
  double longitude = pvNoLongitude;  ///< "%lo", "%LO"
};

class pvToolCommand {
 public:
  /// How the tool is started: a program with arguments, or the desktop's
  /// verbs "open" and "edit" applied to the arguments as one document.
  enum class Kind { Program, Open, Edit };

  /// `exec` is the program (or exactly "open" or "edit"), `args` the template.
  pvToolCommand(const wxString& exec, const wxString& args, const pvToolContext& context);

  /// False when the tool cannot start on this picture; GetProblem() says why
  /// in words for the status bar.
  bool IsReady() const { return problem.empty(); }
  const wxString& GetProblem() const { return problem; }

  Kind GetKind() const { return kind; }
  /// Program: the program first, then one entry per word of the template.
  const std::vector<std::string>& GetArgv() const { return argv; }
  /// Open and Edit: the template with its placeholders replaced.
  const std::string& GetDocument() const { return document; }

  /// Starts the tool without waiting for it; false with `error` set when it
  /// could not be started. `ownDesktopId` is this program's desktop entry,
  /// which "edit" passes over.
  bool Launch(const std::string& ownDesktopId, wxString& error) const;

  /// Replaces every placeholder of `text` in one pass, so that a value put
  /// in is never searched again (a folder named "%d" stays as it is).
  /// `usedLatitude`/`usedLongitude` tell whether those were asked for.
  static std::string Substitute(const std::string& text, const pvToolContext& context,
                                bool& usedLatitude, bool& usedLongitude);

 private:
  Kind kind = Kind::Program;
  std::vector<std::string> argv;
  std::string document;
  wxString problem;
};

#endif  // PV_FRAME_PVTOOLCOMMAND_H
