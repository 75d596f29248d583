/*
 * Runs the two shared prompts as loops: show the dialog, let the rules in pvPromptRules classify
 * the answer, then return or ask again. Both loops end only on an accepted answer or a cancel.
 */
#include "app/pvPrompts.h"

#include <wx/intl.h>
#include <wx/menuitem.h>
#include <wx/msgdlg.h>
#include <wx/textdlg.h>

#include "app/pvNumberEntryDialog.h"
#include "app/pvPromptRules.h"

namespace {

// A catalogue look-up that leaves an empty key empty (gettext would answer
// it with the catalogue's header).
wxString Translated(const wxString& key) { return key.empty() ? key : wxGetTranslation(key); }

}  // namespace

int AskPositiveNumber(const wxString& message, const wxString& caption, int& value, int minimum,
                      int maximum) {
  const wxString shownMessage = Translated(message);
  const wxString shownCaption = wxStripMenuCodes(Translated(caption));
  for (;;) {
    // A repeated question starts from the caller's number again, as value changes only on
    // acceptance.
    const long answer =
        pvGetNumberFromUser(shownMessage, wxString(), shownCaption, value, minimum, maximum);
    switch (ClassifyPositiveNumber(answer)) {
      case pvNumberAnswer::Cancelled:
        return -1;
      case pvNumberAnswer::AskAgain:
        // Continues the for loop, not the switch. With a minimum of 0, entering 0 gets here; with
        // a minimum of 1 it cannot.
        continue;
      case pvNumberAnswer::Accepted:
        value = static_cast<int>(answer);
        return value;
    }
  }
}

double AskScaleRatio(wxWindow* parent, double initial) {
  const wxString defaultText = FormatScaleRatio(initial);
  for (;;) {
    // Cancel yields an empty text, the same as OK on an empty field, so both end the prompt.
    const wxString answer =
        wxGetTextFromUser(_("Please enter the scale ratio:"), wxStripMenuCodes(_("&Scale")),
                          defaultText, parent, wxDefaultCoord, wxDefaultCoord, true);
    double ratio = 0;
    switch (ClassifyScaleAnswer(answer, &ratio)) {
      case pvScaleAnswer::Cancelled:
        return -1;
      case pvScaleAnswer::Accepted:
        return ratio;
      case pvScaleAnswer::AskAgain:
        continue;
      case pvScaleAnswer::NotANumber:
        wxMessageBox(_("It is not a valid number!\nPlease try again..."), _("Message"),
                     wxOK | wxCENTRE, parent);
        continue;
    }
  }
}
