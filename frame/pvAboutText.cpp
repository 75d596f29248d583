#include "frame/pvAboutText.h"

wxString pvVersionLine() {
  const wxString rev = wxString("$Rev: 178 $").AfterFirst(' ').BeforeLast(' ');
  return "Version: 1.7pre [" + rev + "]";
}

wxString pvTranslatorName(const wxString& lastTranslator) {
  // Everything before the mail address, without the blanks around it; a
  // header without an address is the name itself.
  wxString name = lastTranslator.BeforeFirst('<');
  name.Trim(true).Trim(false);
  return name;
}
