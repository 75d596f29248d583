#ifndef PV_FRAME_PVFRAME_H
#define PV_FRAME_PVFRAME_H

#include <wx/arrstr.h>
#include <wx/frame.h>
#include <wx/icon.h>
#include <wx/string.h>

class pvSingleScrolled;

/// The program's main window. Created once by the application at start-up;
/// everything here runs on the GUI thread.
class pvFrame : public wxFrame {
 public:
  pvFrame();
  ~pvFrame() override;

  /// The command dispatcher: runs command `id` with its optional argument
  /// (`text1`: a path for locate, a tool index for open-with). False when the
  /// id is not a command or the command did nothing.
  bool Action(int id, const wxString& text1 = wxString(), const wxString& text2 = wxString());

  /// The path the commands act on: the shown or selected picture.
  wxString CurrentLocation(bool location, bool wantFile) const;

  /// Enables or disables a command wherever it appears (menu bar, toolbar,
  /// popup menus).
  void EnableCommand(int id, bool enable);

  /// Rebuilds every translated text after a change of language.
  void RebuildTexts();

  pvSingleScrolled* pictureView = nullptr;
  wxIcon frameIcon;
  bool filesystemShown = false;
  bool archiveShown = false;
  bool thumbnailShown = false;
  bool statusBarShown = false;
  bool summaryShown = false;
  bool slideShowRunning = false;
  bool slideShowPaused = false;
  wxArrayString slideShowFolders;

 private:
  bool Locate(const wxString& path);

  void OnMenu(wxCommandEvent& event);
  void OnQuit(wxCommandEvent& event);
  void OnClose(wxCloseEvent& event);
  void OnLoadFinished(wxCommandEvent& event);

  wxDECLARE_EVENT_TABLE();
};

#endif
