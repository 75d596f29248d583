/*
 * Builds the About box from top to bottom as rows of one static box: credits with icons, version
 * lines, the translator if known, and the OK button. The constructor does all the work, so the
 * texts are those of the language in force when the dialog is made. TranslatorLine needs no
 * dialog, and its empty result means that the row and its separator are left out.
 */
#include "frame/pvAboutDialog.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/translation.h>
#include <wx/utils.h>

#include "engine/pvFreeImage.h"
#include "frame/pvAboutText.h"
#include "frame/pvMenuLabel.h"
#include "resources/pvResources.h"

wxString pvAboutDialog::TranslatorLine() {
  const wxLocale* locale = wxGetLocale();
  wxTranslations* translations = wxTranslations::Get();
  if (!locale || !translations) return wxString();
  const wxString canonical = locale->GetCanonicalName();
  if (canonical.empty()) return wxString();
  // The catalogue of the language, or of its language without the region
  // when that is the one the application found.
  wxString header;
  // For de_DE this tries pictova_de_DE, then pictova_de, and the first with a non-empty header
  // wins. If neither has one, the header stays empty and so does the returned line.
  for (const wxString& domain : {"pictova_" + canonical, "pictova_" + canonical.BeforeFirst('_')}) {
    if (translations->GetHeaderValue("Last-Translator", domain).empty()) continue;
    header = translations->GetHeaderValue("Last-Translator", domain);
    break;
  }
  const wxString name = pvTranslatorName(header);
  return name.empty() ? wxString() : canonical + ": " + name;
}

pvAboutDialog::pvAboutDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, StripMenuLabel(_("&About")), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE, "dialog") {
  SetIcon(pvGetResourceIcon("ICON_APP"));

  auto* box = new wxStaticBoxSizer(wxVERTICAL, this, wxString());
  // The controls are children of the static box, not of the dialog, as the toolkit advises for
  // windows inside such a sizer.
  wxWindow* inside = box->GetStaticBox();

  auto* credits = new wxFlexGridSizer(2, 2, 0, 0);
  credits->Add(new wxStaticBitmap(inside, wxID_ANY, pvGetResourceBitmap("ICON_APP")), 0,
               wxALIGN_CENTER | wxALL, 10);
  credits->Add(
      new wxStaticText(inside, wxID_ANY, _("Pictova, a fast picture viewer and browser for Linux")),
      0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  credits->Add(new wxStaticBitmap(inside, wxID_ANY, pvGetResourceBitmap("ICON_ORG")), 0,
               wxALIGN_CENTER | wxALL, 10);
  credits->Add(new wxStaticText(inside, wxID_ANY, _("Written by the Pictova developers")), 0,
               wxALIGN_CENTER_VERTICAL | wxALL, 5);
  box->Add(credits, 1, wxEXPAND | wxALL, 5);

  const auto addLine = [&](const wxString& text) {
    box->Add(new wxStaticText(inside, wxID_ANY, text), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  };
  addLine(pvVersionLine());
  box->Add(new wxStaticLine(inside), 0, wxEXPAND);
  // The toolkit and library versions this program really runs with.
  const wxVersionInfo toolkit = wxGetLibraryVersionInfo();
  addLine(wxString::Format("wxWidgets %d.%d.%d", toolkit.GetMajor(), toolkit.GetMinor(),
                           toolkit.GetMicro()));
  addLine("FreeImage " + wxString::FromUTF8(FreeImage_GetVersion()));
  const wxString translator = TranslatorLine();
  if (!translator.empty()) {
    box->Add(new wxStaticLine(inside), 0, wxEXPAND);
    addLine(translator);
  }
  box->Add(new wxStaticLine(inside), 0, wxEXPAND);
  box->Add(
      new wxButton(inside, wxID_OK, wxString(), wxDefaultPosition, wxDefaultSize, wxBORDER_NONE), 0,
      wxALIGN_CENTER_HORIZONTAL);

  // Comes after the last row because the dialog's size is computed from the rows present now;
  // centring in turn needs that final size.
  SetSizerAndFit(box);
  Centre();
}
