#include "app/pvApp.h"

#include <wx/filename.h>
#include <wx/fs_arc.h>
#include <wx/fs_filter.h>
#include <wx/filesys.h>

#include <glib-unix.h>

#include <csignal>

pvApp& wxGetApp() { return *static_cast<pvApp*>(wxApp::GetInstance()); }

pvApp::pvApp() { SetAppName("pictova"); }

void pvApp::InitCore(const wxString& argv0) {
  wxFileSystem::AddHandler(new wxArchiveFSHandler);
  wxFileSystem::AddHandler(new wxFilterFSHandler);

  wxFileName exe(argv0);
  if (!exe.IsAbsolute()) exe.MakeAbsolute();
  exe.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE);
  programDir = exe.GetPath(wxPATH_GET_VOLUME);
}

namespace {

// A desktop logout or `kill` sends SIGTERM: close the main window the same
// way its close button does, so settings are written and threads end.
// GLib delivers the signal inside its main loop, so the handler may touch
// windows like any event handler.
gboolean CloseOnSignal(gpointer) {
  if (wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr)
    top->Close(false);
  else if (wxTheApp)
    wxTheApp->ExitMainLoop();
  // The close may leave work for idle time (deferred destruction); nothing
  // else would wake the loop up to do it.
  wxWakeUpIdle();
  return G_SOURCE_CONTINUE;
}

}  // namespace

bool pvApp::OnInit() {
  InitCore(argc > 0 ? argv[0] : wxString());
  g_unix_signal_add(SIGTERM, CloseOnSignal, nullptr);
  g_unix_signal_add(SIGINT, CloseOnSignal, nullptr);

  frame = new wxFrame(nullptr, wxID_ANY, "Pictova");
  frame->SetSize(1000, 618);
  frame->Centre(wxBOTH);
  frame->Show();
  SetTopWindow(frame);
  return true;
}

int pvApp::OnExit() { return 0; }
