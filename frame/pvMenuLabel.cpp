#include "frame/pvMenuLabel.h"

#include <wx/utils.h>

wxString StripMenuLabel(const wxString& label) {
  // Mnemonics and accelerator only: a parenthesised mnemonic is recognised
  // below, so that "Name(X)" stays when X is a plain letter of the label.
  const wxString stripped = wxStripMenuCodes(label, wxStrip_All);

  const bool hasParen = stripped.Find('(', true) != wxNOT_FOUND;
  wxString inner = hasParen ? stripped.AfterLast('(') : stripped;
  inner = inner.Find(')', true) == wxNOT_FOUND ? wxString() : inner.BeforeLast(')');

  const int amp = label.Find('&');
  wxString mnemonic;
  if (amp == wxNOT_FOUND)
    mnemonic = label.Left(1);
  else if (size_t(amp) + 1 < label.length())
    mnemonic = label.Mid(amp + 1, 1);

  // Without any "(" there is nothing to cut: "a)" stays as it is.
  if (hasParen && inner.length() == 1 && inner == mnemonic) return stripped.BeforeLast('(');
  return stripped;
}
