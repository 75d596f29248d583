#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/pvMenuLabel.h"
#include "frame/pvMenuTable.h"

namespace {

std::string Utf8(const wxString& s) { return std::string(s.utf8_str()); }

struct LabelCase {
  const char* label;
  const char* expected;
};

// Labels of the menus, translated labels and hand-made ones around the
// parenthesised-mnemonic rule.
const LabelCase kCases[] = {
    {"&Save\tCtrl+S", "Save"},
    {"Zoom &Extend\t\\", "Zoom Extend"},
    {"Print Pre&view...\tShift+P", "Print Preview..."},
    {"Rotate -90\tAlt+LEFT", "Rotate -90"},
    {"Zoom &100%\t*", "Zoom 100%"},
    {"S&ummary\t`", "Summary"},
    {"Explore", "Explore"},
    {"", ""},
    // A translation that appends its mnemonic in parentheses loses it.
    {"Einpassen(&F)\t/", "Einpassen"},
    {"\xe4\xbf\x9d\xe5\xad\x98(&S)\tCtrl+S", "\xe4\xbf\x9d\xe5\xad\x98"},
    {"Ordner (&O)", "Ordner "},
    // The letter must be the mnemonic itself, in the same case.
    {"Einpassen(&F)(G)", "Einpassen(F)(G)"},
    {"Datei(&d)", "Datei"},
    {"&Datei(d)", "Datei(d)"},
    {"&Datei(D)", "Datei"},
    // Without "&" the first character of the label is compared.
    {"Kopie (K)", "Kopie "},
    {"Kopie (x)", "Kopie (x)"},
    // Not one character between the parentheses, or none closing them.
    {"Format (&AB)", "Format (AB)"},
    {"Format (&A", "Format (A"},
    {"a)", "a)"},
    {"Gr\xc3\xb6\xc3\x9f"
     "e(&G)\tCtrl+G",
     "Gr\xc3\xb6\xc3\x9f"
     "e"},
};

}  // namespace

TEST(pvMenuLabelTest, StripsMnemonicsAcceleratorsAndParenthesisedMnemonics) {
  for (const LabelCase& c : kCases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.expected, Utf8(StripMenuLabel(wxString::FromUTF8(c.label))));
  }
}

// Every label of the menu bar: its text before the tab without the "&".
TEST(pvMenuLabelTest, EveryMenuLabelBecomesItsPlainText) {
  std::vector<const pvMenuEntry*> pending;
  int count = 0;
  const auto check = [&](const char* label) {
    SCOPED_TRACE(label);
    wxString expected = wxString(label).BeforeFirst('\t');
    expected.Replace("&", "");
    EXPECT_EQ(Utf8(expected), Utf8(StripMenuLabel(label)));
    ++count;
  };
  for (const pvMenuSpec& menu : pvMainMenus()) {
    check(menu.title);
    for (const pvMenuEntry& e : menu.items) pending.push_back(&e);
  }
  while (!pending.empty()) {
    const pvMenuEntry* e = pending.back();
    pending.pop_back();
    if (e->label) check(e->label);
    for (const pvMenuEntry& child : e->children) pending.push_back(&child);
  }
  EXPECT_EQ(9 + 90, count);
}
