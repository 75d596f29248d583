#ifndef PV_BROWSE_PVTHUMBBUTTON_H
#define PV_BROWSE_PVTHUMBBUTTON_H

#include <wx/bmpbuttn.h>
#include <wx/image.h>

class pvMultipleScrolled;
class wxMenu;

/// One thumbnail of the panel: a bitmap button whose window name is its key
/// (the file's path, or the member's archive location). GUI thread only.
class pvThumbButton : public wxBitmapButton {
 public:
  /// `image` was made beforehand (off the GUI thread); when it is not IsOk()
  /// the button shows a placeholder that says the picture cannot be read.
  /// `label` is the member's name for an archive member, empty for a file.
  pvThumbButton(pvMultipleScrolled* panel, const wxString& location, const wxString& label,
                const wxImage& image);
  ~pvThumbButton() override;

  /// Drops the popup menu, so that the next one is made in the language in
  /// force.
  void BuildContextMenu();

  bool isArchiveMember;
  bool enteredWithButtonDown = false;
  /// The picture could not be read; the button shows the placeholder.
  bool failed;
  wxMenu* contextMenu = nullptr;

 private:
  void MakeContextMenu();
  void OnClick(wxCommandEvent& event);
  void OnWheel(wxMouseEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  void OnEnter(wxMouseEvent& event);
  void OnLeave(wxMouseEvent& event);
  void OnContextMenu(wxContextMenuEvent& event);
  void OnRemove(wxCommandEvent& event);

  pvMultipleScrolled* panel;

  wxDECLARE_EVENT_TABLE();
};

#endif
