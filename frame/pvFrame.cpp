#include "frame/pvFrame.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/toolbar.h>

#include "app/pvApp.h"
#include "engine/pvImageEngine.h"
#include "engine/pvLoadThread.h"
#include "frame/pvCommandIds.h"
#include "resources/pvResources.h"
#include "view/pvSingleScrolled.h"

// clang-format off
wxBEGIN_EVENT_TABLE(pvFrame, wxFrame)
  EVT_MENU(pvID_QUIT, pvFrame::OnQuit)
  EVT_MENU(wxID_ANY, pvFrame::OnMenu)
  EVT_CLOSE(pvFrame::OnClose)
  EVT_COMMAND(wxID_ANY, pvEVT_LOAD_FINISHED, pvFrame::OnLoadFinished)
wxEND_EVENT_TABLE()
    // clang-format on

    pvFrame::pvFrame()
    : wxFrame(nullptr, wxID_ANY, "Pictova", wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE,
              "frame") {
  frameIcon = pvGetResourceIcon("ICON_APP");
  SetIcon(frameIcon);
  CreateStatusBar(7);

  auto* sizer = new wxBoxSizer(wxHORIZONTAL);
  pictureView = new pvSingleScrolled(this, this);
  sizer->Add(pictureView, 1, wxEXPAND | wxALL, 2);
  SetSizer(sizer);
}

pvFrame::~pvFrame() = default;

bool pvFrame::Action(int id, const wxString& text1, const wxString&) {
  switch (id) {
    case pvID_LOCATE:
      return Locate(text1);
    case pvID_MINIMIZE:
      Iconize(true);
      return true;
    default:
      return false;
  }
}

bool pvFrame::Locate(const wxString& path) {
  if (path.empty() || !pictureView) return false;
  wxString picture = path;
  if (wxFileName::DirExists(path)) {
    // The first picture of the folder, in name order, stepping over sub-folders.
    wxDir dir(path);
    wxArrayString names;
    wxString name;
    for (bool more =
             dir.IsOpened() && dir.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
         more; more = dir.GetNext(&name))
      if (IsSupportedFile(name)) names.push_back(name);
    if (names.empty()) return false;
    names.Sort();
    picture = path + "/" + names[0];
  }
  return pictureView->ShowPicture(picture, false, false);
}

wxString pvFrame::CurrentLocation(bool, bool) const {
  return pictureView ? pictureView->GetLocation() : wxString();
}

void pvFrame::EnableCommand(int id, bool enable) {
  if (wxMenuBar* bar = GetMenuBar())
    if (bar->FindItem(id)) bar->Enable(id, enable);
  if (wxToolBar* tools = GetToolBar())
    if (tools->FindById(id)) tools->EnableTool(id, enable);
}

void pvFrame::RebuildTexts() {}

void pvFrame::OnMenu(wxCommandEvent& event) { Action(event.GetId()); }

void pvFrame::OnQuit(wxCommandEvent&) { Close(false); }

void pvFrame::OnClose(wxCloseEvent& event) {
  pvApp& app = wxGetApp();
  if (app.IsInterruptible()) Action(pvID_INTERRUPT);
  app.quitting = true;
  event.Skip();
}

void pvFrame::OnLoadFinished(wxCommandEvent& event) {
  const wxString path = event.GetString();
  if (pictureView && path == CurrentLocation(true, true))
    pictureView->ShowPicture(path, archiveShown, true);
}
