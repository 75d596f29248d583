#include "browse/pvMultipleScrolled.h"

#include <wx/settings.h>
#include <wx/sizer.h>

#include "frame/pvScrolledDropTarget.h"

pvMultipleScrolled::pvMultipleScrolled(wxWindow* parent, pvFrame* frame)
    : wxScrolledWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                       wxVSCROLL | wxSUNKEN_BORDER),
      frame(frame) {
  SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_APPWORKSPACE));
  SetSizer(new wxGridSizer(1, 0, 0));
  SetScrollRate(0, 5);
  SetDropTarget(new pvScrolledDropTarget(frame));
}

void pvMultipleScrolled::AddThumbs(const wxArrayString& paths) {
  for (const wxString& path : paths)
    if (thumbPaths.Index(path, true) == wxNOT_FOUND) thumbPaths.push_back(path);
}

void pvMultipleScrolled::ClearAll() {
  thumbPaths.clear();
  if (GetSizer()) GetSizer()->Clear(false);
  DestroyChildren();
  FitInside();
}
