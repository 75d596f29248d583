#ifndef PV_APP_PVNUMBERENTRYDIALOG_H
#define PV_APP_PVNUMBERENTRYDIALOG_H

#include <wx/dialog.h>
#include <wx/spinctrl.h>
#include <wx/string.h>

/// The toolkit's number prompt (message, optional prompt beside a spin
/// control, OK and Cancel) rebuilt as a class of ours, so that a test's
/// dialog expectation can type a number into it before answering OK; the
/// toolkit's own prompt keeps its number where no hook can reach it.
/// GUI thread only; created on the stack and shown with ShowModal().
class pvNumberEntryDialog : public wxDialog {
 public:
  /// `parent` may be null: the application's top window is taken, as the
  /// toolkit's prompt does. Texts are shown as given.
  pvNumberEntryDialog(wxWindow* parent, const wxString& message, const wxString& prompt,
                      const wxString& caption, long value, long minimum, long maximum);

  /// The number in the spin control, or -1 when it lies outside the range
  /// (the toolkit prompt's answer for a number it cannot accept).
  long GetValue() const;

  /// Puts `value` into the spin control, as typing it would (the control
  /// keeps it within the range).
  void SetValue(long value);

  const wxString& GetMessage() const { return message; }
  long GetMin() const { return minimum; }
  long GetMax() const { return maximum; }

 private:
  wxSpinCtrl* spin = nullptr;
  wxString message;
  long minimum;
  long maximum;
};

/// The toolkit's wxGetNumberFromUser() on pvNumberEntryDialog: the entered
/// number, or -1 when cancelled or out of range.
long pvGetNumberFromUser(const wxString& message, const wxString& prompt, const wxString& caption,
                         long value, long minimum, long maximum, wxWindow* parent = nullptr);

#endif
