/*
 * Checks the static tables behind the menu bar, the toolbar and the extra accelerators against
 * written-out expectations. The menu tree is flattened into text lines, so that nesting, order,
 * kind, id and label are compared line by line with a stored list. Toolbar and accelerator entries
 * are compared by index, and every tool must also have a menu label. The last test walks the same
 * menu tree once in English and once through the German catalogue, and reports labels of one menu
 * level that share a mnemonic.
 */
#include <gtest/gtest.h>
#include <wx/accel.h>
#include <wx/defs.h>
#include <wx/log.h>
#include <wx/translation.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/pvCatalogueLoader.h"
#include "frame/pvCommandIds.h"
#include "frame/pvMenuTable.h"
#include "pvExpectedMenus.h"

namespace {

// Handles each kind without a default case, so a compiler that warns about unhandled enumerators
// points here when one is added. Only a value outside the cases reaches the "?".
const char* KindName(pvMenuKind kind) {
  switch (kind) {
    case pvMenuKind::normal:
      return "normal";
    case pvMenuKind::check:
      return "check";
    case pvMenuKind::radio:
      return "radio";
    case pvMenuKind::separator:
      return "separator";
    case pvMenuKind::submenu:
      return "submenu";
  }
  return "?";
}

// Appends one line per entry, parents before their children, with two more spaces per level. An
// entry of kind normal with id 7 and label "&A" inside a submenu of a menu becomes "    normal 7
// &A".
void Flatten(const std::vector<pvMenuEntry>& items, const std::string& indent,
             std::vector<std::string>& out) {
  for (const pvMenuEntry& e : items) {
    std::string line = indent + KindName(e.kind);
    // A separator is its kind alone; leaving here keeps its label from being appended, which would
    // be undefined for a null pointer.
    if (e.kind == pvMenuKind::separator) {
      out.push_back(line);
      continue;
    }
    // A submenu's line carries no id, so the expected list holds only its label.
    if (e.kind != pvMenuKind::submenu) line += " " + std::to_string(e.id);
    out.push_back(line + " " + e.label);
    Flatten(e.children, indent + "  ", out);
  }
}

}  // namespace

TEST(pvMenuTableTest, MenusHoldEveryItemWithItsIdKindAndLabelInOrder) {
  std::vector<std::string> lines;
  for (const pvMenuSpec& menu : pvMainMenus()) {
    lines.push_back(std::string("menu ") + menu.title);
    Flatten(menu.items, "  ", lines);
  }
  const std::vector<std::string>& expected = pvExpectedMenuLines();
  // Must stop the test on a mismatch: the loop indexes the expected list by the length of the
  // other.
  ASSERT_EQ(expected.size(), lines.size());
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(expected[i], lines[i]) << "line " << i;
}

TEST(pvMenuTableTest, FindMenuLabelReachesSubmenusAndKnowsOnlyMenuIds) {
  EXPECT_STREQ("&Save\tCtrl+S", pvFindMenuLabel(pvID_SAVE));
  EXPECT_STREQ("&Quit\tCtrl+Q", pvFindMenuLabel(pvID_QUIT));
  EXPECT_STREQ("Fixed &Scale", pvFindMenuLabel(pvID_STYLE_FIXED_SCALE));
  EXPECT_STREQ("&Max Concurrent", pvFindMenuLabel(pvID_WEBALBUM_MAX_CONCURRENT));
  // These ids belong to no menu entry and must give null, not an empty string; the toolbar test
  // relies on that to detect a tool without a label. The int() casts give the braced list the
  // single element type the loop needs.
  for (int id : {int(pvID_LOCATE), int(pvID_ZOOM_AUTO_FIT), int(pvID_FULLSCREEN_STATUS_BAR),
                 int(pvID_RESTORE), -1, 0})
    EXPECT_EQ(nullptr, pvFindMenuLabel(id)) << id;
}

TEST(pvMenuTableTest, ToolbarHasTwentyNineToolsInNineGroupsEachWithAMenuLabel) {
  // An id of -1 stands for a separator, whose icon is not compared.
  struct Tool {
    int id;
    const char* icon;
    bool check;
  };
  // The ids are plain numbers rather than the constants, so renumbering a command fails here. 29
  // tools and nine separators make 38 entries.
  const std::vector<Tool> expected = {
      {6001, "ICON_SAVE", false},
      {6011, "ICON_INTERRUPT", false},
      {6012, "ICON_RELOAD", false},
      {-1, nullptr, false},
      {6051, "ICON_FILE_CUT", false},
      {6052, "ICON_FILE_COPY", false},
      {6053, "ICON_FILE_PASTE", false},
      {6054, "ICON_FILE_DELETE", false},
      {-1, nullptr, false},
      {6021, "ICON_GOHOME", false},
      {6022, "ICON_GOFAVORITE", false},
      {-1, nullptr, false},
      {6023, "ICON_PREV", false},
      {6024, "ICON_NEXT", false},
      {6025, "ICON_HOME", false},
      {6026, "ICON_END", false},
      {-1, nullptr, false},
      {6027, "ICON_UP", false},
      {6028, "ICON_DOWN", false},
      {6029, "ICON_LEFT", false},
      {6030, "ICON_RIGHT", false},
      {-1, nullptr, false},
      {6035, "ICON_FULLSCREEN", false},
      {-1, nullptr, false},
      {6036, "ICON_ZOOM_IN", false},
      {6037, "ICON_ZOOM_OUT", false},
      {6038, "ICON_ZOOM_100", false},
      {6039, "ICON_ZOOM_FIT", false},
      {-1, nullptr, false},
      {6017, "ICON_ROTATE_CCW", false},
      {6018, "ICON_ROTATE_CW", false},
      {-1, nullptr, false},
      {6045, "ICON_FILESYSTEM", true},
      {6046, "ICON_ARCHIVE", true},
      {6047, "ICON_THUMBNAIL", true},
      {-1, nullptr, false},
      {6014, "ICON_MINIMIZE", false},
      {5006, "ICON_EXIT", false},
  };
  const std::vector<pvToolSpec>& tools = pvToolBarTools();
  ASSERT_EQ(expected.size(), tools.size());
  int count = 0;
  for (size_t i = 0; i < tools.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(expected[i].id, tools[i].id);
    EXPECT_EQ(expected[i].check, tools[i].check);
    // Separators stop here because -1 has no menu label to find.
    if (expected[i].id < 0) continue;
    ++count;
    EXPECT_STREQ(expected[i].icon, tools[i].icon);
    EXPECT_NE(nullptr, pvFindMenuLabel(tools[i].id));
  }
  // Counts the expected table's own tools, so an edit that adds or drops one on both sides still
  // fails.
  EXPECT_EQ(29, count);
}

TEST(pvMenuTableTest, SevenExtraAcceleratorsNoMenuLabelCarries) {
  struct Accel {
    int flags, key, id;
  };
  // Order counts, since entries are compared by index.
  const std::vector<Accel> expected = {
      {wxACCEL_NORMAL, 46, 6038},        {wxACCEL_NORMAL, 39, 6041},
      {wxACCEL_SHIFT, WXK_DELETE, 6054}, {wxACCEL_CTRL, 'R', 6050},
      {wxACCEL_ALT, WXK_RETURN, 6035},   {wxACCEL_CTRL, 'B', 6096},
      {wxACCEL_NORMAL, WXK_BACK, 6031},
  };
  const std::vector<pvAcceleratorSpec>& table = pvExtraAccelerators();
  ASSERT_EQ(expected.size(), table.size());
  for (size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(expected[i].flags, table[i].flags);
    EXPECT_EQ(expected[i].key, table[i].keyCode);
    EXPECT_EQ(expected[i].id, table[i].id);
  }
}

namespace {

// The key a label's "&" marks, lower-cased; 0 when it marks none ("&&" is a
// plain ampersand).
wxUniChar Mnemonic(const wxString& label) {
  // Only the text before the tab is searched; the accelerator behind it holds no mnemonic.
  const wxString text = label.BeforeFirst('\t');
  // Testing i + 1 keeps the look-ahead inside the text: a lone "&" at the end marks nothing, and
  // an empty label skips the loop.
  for (size_t i = 0; i + 1 < text.length(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      // Steps over the second "&" too, so it cannot pass for a marker. In "A&&&B" the pair at 1
      // and 2 is skipped and the "&" at 3 yields 'b'.
      ++i;
      continue;
    }
    // Lower-cased so that "&Save" and "Re&set" count as sharing a key.
    return wxString(text[i + 1]).Lower()[0];
  }
  return 0;
}

// Every menu level (the bar's titles, each menu, each submenu) whose items
// share a mnemonic, with the labels that share it.
void CollectClashes(const std::vector<wxString>& labels, const std::string& where,
                    std::vector<std::string>* clashes) {
  std::map<wxUniChar, wxString> seen;
  for (const wxString& label : labels) {
    const wxUniChar key = Mnemonic(label);
    if (key == 0) continue;
    // emplace keeps the first label of a key, so three labels sharing one give two reports, both
    // naming the first.
    auto [at, fresh] = seen.emplace(key, label);
    if (!fresh)
      clashes->push_back(where + ": \"" + at->second.utf8_string() + "\" and \"" +
                         label.utf8_string() + "\"");
  }
}

// Checks one level and, by recursion, the levels below it. A submenu's own label competes with its
// siblings, its children only with each other. The path in the report stays in English whatever
// the language.
void CollectClashes(const std::vector<pvMenuEntry>& items, const std::string& where,
                    const std::function<wxString(const char*)>& translate,
                    std::vector<std::string>* clashes) {
  std::vector<wxString> labels;
  for (const pvMenuEntry& e : items) {
    if (e.kind == pvMenuKind::separator) continue;
    // Translated before the mnemonic is looked up, because a translation may mark another letter.
    labels.push_back(translate(e.label));
    if (e.kind == pvMenuKind::submenu)
      CollectClashes(e.children, where + " > " + e.label, translate, clashes);
  }
  CollectClashes(labels, where, clashes);
}

}  // namespace

// A mnemonic two items of one menu share only moves between them: the
// keyboard can no longer choose either with one key.
TEST(pvMenuTableTest, NoMenuHasTwoItemsWithTheSameMnemonicInEnglishOrGerman) {
  // A separate object instead of the global translations, so the language of the rest of the test
  // program stays as it is. It takes ownership of the loader, and needs loader and language before
  // the catalogue is added.
  wxTranslations german;
  german.SetLoader(new pvCatalogueLoader(PV_BINARY_DIR));
  german.SetLanguage("de");
  {
    // Silences wxWidgets' log only inside this block; a catalogue that fails to load still fails
    // the assertion.
    wxLogNull quiet;
    ASSERT_TRUE(german.AddCatalog("pictova_de"));
  }
  const std::function<wxString(const char*)> english = [](const char* label) {
    return wxString::FromUTF8(label);
  };
  const std::function<wxString(const char*)> translated = [&german](const char* label) {
    // Null means the catalogue has no entry for the label; the English text then stands in and is
    // checked among the German ones.
    const wxString* text = german.GetTranslatedString(wxString::FromUTF8(label), "pictova_de");
    return text ? *text : wxString::FromUTF8(label);
  };
  for (const auto& language : {english, translated}) {
    std::vector<std::string> clashes;
    std::vector<wxString> titles;
    for (const pvMenuSpec& menu : pvMainMenus()) {
      titles.push_back(language(menu.title));
      CollectClashes(menu.items, menu.title, language, &clashes);
    }
    // The titles form a level of their own, so they are checked once all are collected.
    CollectClashes(titles, "menu bar", &clashes);
    EXPECT_TRUE(clashes.empty()) << ::testing::PrintToString(clashes);
  }
}
