#ifndef PV_WEBALBUM_PVPICASAWEBALBUMDIALOG_H
#define PV_WEBALBUM_PVPICASAWEBALBUMDIALOG_H

#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/icon.h>
#include <wx/textctrl.h>

#include <map>

/// The editor of an album's title, summary, location and access. Filled
/// from a map with the keys "title", "summary", "gphoto:location" and
/// "gphoto:access"; OK needs a title and an access. Modal; GUI thread only.
class pvPicasaWebAlbumDialog : public wxDialog {
 public:
  using Values = std::map<wxString, wxString>;

  pvPicasaWebAlbumDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                         const Values& values, const wxIcon& icon = wxIcon());

  /// The four keys with the entered texts; "gphoto:access" holds the access
  /// word ("public", "private", "protected") of the chosen item.
  Values GetValues() const;

  wxTextCtrl* GetTitleField() const { return titleField; }
  wxTextCtrl* GetSummaryField() const { return summaryField; }
  wxTextCtrl* GetLocationField() const { return locationField; }
  wxChoice* GetAccessChoice() const { return accessChoice; }
  /// OK as the user presses it: true when the dialog closes.
  bool PressOk();

 private:
  void OnOk(wxCommandEvent& event);

  wxTextCtrl* titleField = nullptr;
  wxTextCtrl* summaryField = nullptr;
  wxTextCtrl* locationField = nullptr;
  wxChoice* accessChoice = nullptr;
};

#endif
