#ifndef PV_BROWSE_PVTHUMBBUTTON_H
#define PV_BROWSE_PVTHUMBBUTTON_H

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/image.h>
#include <wx/window.h>

class pvMultipleScrolled;
class wxMenu;

/// One thumbnail of the panel: a push button showing the picture, whose
/// window name is its key (the file's path, or the member's archive
/// location). It draws itself with the desktop's button look instead of
/// being a toolkit button: a folder of photos makes hundreds of them, and a
/// toolkit button costs the GUI thread several times as much to create and
/// style. A click sends wxEVT_BUTTON with its id, as a button would.
/// Unselected it has the style wxBU_AUTODRAW (a raised button), selected
/// wxBORDER_NONE (flat, on the selection colour). GUI thread only.
class pvThumbButton : public wxWindow {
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
  /// Shows the button selected or not; repaints only on a change.
  void SetSelected(bool selected);
  bool IsSelected() const { return selected; }
  const wxBitmap& GetBitmap() const { return bitmap; }

  bool AcceptsFocus() const override { return true; }

  bool isArchiveMember;
  bool enteredWithButtonDown = false;
  /// The picture could not be read; the button shows the placeholder.
  bool failed;
  wxMenu* contextMenu = nullptr;

 protected:
  wxSize DoGetBestSize() const override;

 private:
  void MakeContextMenu();
  void Click();
  void OnPaint(wxPaintEvent& event);
  void OnClick(wxCommandEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnWheel(wxMouseEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  void OnEnter(wxMouseEvent& event);
  void OnLeave(wxMouseEvent& event);
  void OnFocus(wxFocusEvent& event);
  void OnColoursChanged(wxSysColourChangedEvent& event);
  void OnContextMenu(wxContextMenuEvent& event);
  void OnRemove(wxCommandEvent& event);

  pvMultipleScrolled* panel;
  wxBitmap bitmap;
  bool selected = false;
  bool hovered = false;
  bool pressed = false;

  wxDECLARE_CLASS(pvThumbButton);
  wxDECLARE_EVENT_TABLE();
};

#endif
