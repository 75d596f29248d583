/*
 * Shows a modal list of languages and hands the chosen one to the application, whose answer
 * decides between success and an error message.
 */
#include "frame/pvLanguageDialog.h"

#include <wx/choicdlg.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

#include "app/pvApp.h"
#include "app/pvLanguageList.h"
#include "frame/pvFrame.h"
#include "frame/pvMenuLabel.h"

namespace {

// Translated at each call, as the language in force may have changed between the list and the
// message.
wxString Caption() { return StripMenuLabel(wxGetTranslation("&Language")); }

}  // namespace

bool pvChooseLanguage(pvFrame* frame) {
  pvApp& app = wxGetApp();
  const pvLanguageList list(app.GetProgramDir());
  const wxArrayString& entries = list.GetEntries();

  wxSingleChoiceDialog dialog(frame, _("Please select language:"), Caption(), entries, nullptr,
                              wxCHOICEDLG_STYLE);
  if (frame && frame->frameIcon.IsOk()) dialog.SetIcon(frame->frameIcon);
  dialog.SetSelection(list.FindEntry(app.GetLanguage()));
  if (dialog.ShowModal() != wxID_OK) return false;
  const int chosen = dialog.GetSelection();
  // GetSelection can be wxNOT_FOUND, which is negative; the check keeps it from indexing the
  // entries.
  if (chosen < 0 || size_t(chosen) >= entries.size()) return false;

  if (app.SetLanguage(app.GetProgramDir(), pvLanguageList::ParseLanguage(entries[chosen])))
    return true;
  // Deliberately untranslated: it says that the translation is missing.
  wxMessageBox("Cannot find its mo file!", Caption(), wxOK | wxICON_EXCLAMATION, frame);
  return false;
}
