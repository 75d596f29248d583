#ifndef PV_APP_PVAPP_H
#define PV_APP_PVAPP_H

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/string.h>

/// The application object: lives for the whole run and owns what every
/// window shares. Reached from anywhere on the GUI thread through wxGetApp().
class pvApp : public wxApp {
 public:
  pvApp();

  bool OnInit() override;
  int OnExit() override;

  /// Folder of the executable, without a trailing separator.
  const wxString& GetProgramDir() const { return programDir; }
  wxFrame* GetFrame() const { return frame; }

 protected:
  /// Start-up work that opens no window: the image library, the virtual file
  /// system handlers and the program folder. Test applications call it alone.
  void InitCore(const wxString& argv0);

  wxString programDir;
  wxFrame* frame = nullptr;
};

/// The application object; valid between start-up and exit on the GUI thread.
pvApp& wxGetApp();

#endif
