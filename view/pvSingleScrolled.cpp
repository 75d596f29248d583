#include "view/pvSingleScrolled.h"

pvSingleScrolled::pvSingleScrolled(pvFrame* frame, wxWindow* parent)
    : wxScrolledWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL,
                       "panel"),
      frame(frame) {
  SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BACKGROUND));
}

pvSingleScrolled::~pvSingleScrolled() = default;

bool pvSingleScrolled::ShowPicture(const wxString& loc, bool archive, bool) {
  location = loc;
  inArchive = archive;
  return false;
}
