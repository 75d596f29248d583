#ifndef PV_VIEW_PVSINGLESCROLLED_H
#define PV_VIEW_PVSINGLESCROLLED_H

#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/string.h>

class pvFrame;

/// The window that shows one picture. GUI thread only.
class pvSingleScrolled : public wxScrolledWindow {
 public:
  pvSingleScrolled(pvFrame* frame, wxWindow* parent);
  ~pvSingleScrolled() override;

  /// Shows the picture at `location`; true when a picture is shown.
  bool ShowPicture(const wxString& location, bool inArchive, bool keepSelection);
  const wxString& GetLocation() const { return location; }

 private:
  pvFrame* frame;
  wxString location;
  bool inArchive = false;
};

#endif
