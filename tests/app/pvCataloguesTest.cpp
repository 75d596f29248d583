// The shipped German catalogue: every text of the template is translated in
// the compiled file that goes next to the executable, with its accelerator,
// mnemonic and format placeholders intact; and the loader that finds
// catalogues directly in the program folder.

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/translation.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/pvCatalogueLoader.h"
#include "support/pvFixtures.h"
#include "support/pvTempDir.h"

namespace {

struct PoEntry {
  std::string context;
  std::string id;
  std::string plural;
};

std::string Unescape(const std::string& quoted) {
  std::string out;
  for (size_t i = 0; i < quoted.size(); ++i) {
    if (quoted[i] != '\\' || i + 1 == quoted.size()) {
      out += quoted[i];
      continue;
    }
    const char c = quoted[++i];
    out += c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
  }
  return out;
}

// The messages of a template, header excluded.
std::vector<PoEntry> ReadTemplate(const wxString& path) {
  std::vector<PoEntry> entries;
  const std::string text = pvReadFile(path);
  PoEntry current;
  std::string* field = nullptr;
  auto flush = [&] {
    if (!current.id.empty()) entries.push_back(current);
    current = PoEntry();
    field = nullptr;
  };
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    const size_t open = line.find('"');
    const size_t close = line.rfind('"');
    const std::string value = open != std::string::npos && close > open
                                  ? Unescape(line.substr(open + 1, close - open - 1))
                                  : std::string();
    if (line.rfind("msgctxt ", 0) == 0) {
      flush();
      current.context = value;
      field = &current.context;
    } else if (line.rfind("msgid_plural ", 0) == 0) {
      current.plural = value;
      field = &current.plural;
    } else if (line.rfind("msgid ", 0) == 0) {
      if (!current.id.empty()) flush();
      current.id = value;
      field = &current.id;
    } else if (line.rfind("msgstr", 0) == 0) {
      field = nullptr;
    } else if (!line.empty() && line[0] == '"' && field) {
      *field += value;
    } else if (line.empty()) {
      flush();
    }
    if (end == text.size()) break;
  }
  flush();
  return entries;
}

wxString Built(const wxString& name) { return wxFileName(PV_BINARY_DIR, name).GetFullPath(); }

// Translations of `lang` with the catalogue `domain` found by our loader in
// `folder`; null when the catalogue could not be added. (A loaded catalogue
// can only be released by the translations that hold it.)
std::unique_ptr<wxTranslations> Load(const wxString& folder, const wxString& domain,
                                     const wxString& lang) {
  auto translations = std::make_unique<wxTranslations>();
  translations->SetLoader(new pvCatalogueLoader(folder));
  translations->SetLanguage(lang);
  wxLogNull quiet;
  if (!translations->AddCatalog(domain) || !translations->IsLoaded(domain)) return nullptr;
  return translations;
}

// Everything a translation must carry over unchanged.
struct Shape {
  std::string accelerator;           // after the tab
  std::vector<std::string> formats;  // printf conversions, in order
  size_t lineBreaks = 0;
  bool mnemonic = false;
  std::string leading, trailing;  // white space around the text
};

Shape ShapeOf(const std::string& text) {
  Shape shape;
  const size_t tab = text.find('\t');
  const std::string label = tab == std::string::npos ? text : text.substr(0, tab);
  if (tab != std::string::npos) shape.accelerator = text.substr(tab);
  for (size_t i = 0; i < label.size(); ++i) {
    if (label[i] != '%') continue;
    // A printf conversion: flags, width, precision, length, then its letter.
    size_t j = i + 1;
    while (j < label.size() && std::strchr("-+ #0123456789.lz", label[j])) ++j;
    if (j < label.size() && std::strchr("%sdiuxXfgec", label[j])) {
      shape.formats.push_back(label.substr(i, j - i + 1));
      i = j;
    }
  }
  for (char c : label) shape.lineBreaks += c == '\n';
  for (size_t i = 0; i + 1 < label.size(); ++i)
    if (label[i] == '&') {
      if (label[i + 1] == '&')
        ++i;
      else
        shape.mnemonic = true;
    }
  shape.leading = label.substr(0, label.find_first_not_of(" \n"));
  const size_t last = label.find_last_not_of(" \n");
  shape.trailing = last == std::string::npos ? std::string() : label.substr(last + 1);
  return shape;
}

}  // namespace

TEST(Catalogues, TemplateHoldsTheProgramsTexts) {
  const std::vector<PoEntry> entries = ReadTemplate(wxString(PV_SOURCE_DIR) + "/po/pictova.pot");
  ASSERT_GT(entries.size(), 100u);
  std::vector<std::string> ids;
  for (const PoEntry& e : entries) ids.push_back(e.id);
  // Menu titles and items, tree popup items, dialog texts and messages.
  for (const char* id : {"&File", "&Save\tCtrl+S", "&Language", "Tool&s", "Cu&t File\tCtrl+X",
                         "Please select language:", "Message", "&Restore"})
    EXPECT_NE(ids.end(), std::find(ids.begin(), ids.end(), id)) << id;
  // Deliberately left in English.
  EXPECT_EQ(ids.end(), std::find(ids.begin(), ids.end(), "Cannot find its mo file!"));
}

TEST(Catalogues, GermanTranslatesEveryTextOfTheTemplateKeepingItsShape) {
  const wxString mo = Built("pictova_de.mo");
  ASSERT_TRUE(wxFileName::FileExists(mo)) << "not built: " << mo.utf8_str().data();
  const std::unique_ptr<wxTranslations> catalogue = Load(PV_BINARY_DIR, "pictova_de", "de");
  ASSERT_TRUE(catalogue);

  const std::vector<PoEntry> entries = ReadTemplate(wxString(PV_SOURCE_DIR) + "/po/pictova.pot");
  ASSERT_FALSE(entries.empty());
  size_t changed = 0;
  for (const PoEntry& e : entries) {
    SCOPED_TRACE(e.id);
    const wxString id = wxString::FromUTF8(e.id);
    const wxString context = wxString::FromUTF8(e.context);
    std::vector<std::pair<std::string, const wxString*>> forms;
    if (e.plural.empty()) {
      forms.emplace_back(e.id, catalogue->GetTranslatedString(id, "pictova_de", context));
    } else {
      forms.emplace_back(e.id, catalogue->GetTranslatedString(id, 1, "pictova_de", context));
      forms.emplace_back(e.plural, catalogue->GetTranslatedString(id, 2, "pictova_de", context));
    }
    for (const auto& [english, translated] : forms) {
      ASSERT_NE(nullptr, translated) << "untranslated";
      const std::string german(translated->utf8_str());
      ASSERT_FALSE(german.empty());
      changed += german != english;
      const Shape want = ShapeOf(english);
      const Shape got = ShapeOf(german);
      EXPECT_EQ(want.accelerator, got.accelerator) << german;
      EXPECT_EQ(want.formats, got.formats) << german;
      EXPECT_EQ(want.lineBreaks, got.lineBreaks) << german;
      EXPECT_EQ(want.mnemonic, got.mnemonic) << german;
      EXPECT_EQ(want.leading, got.leading) << german;
      EXPECT_EQ(want.trailing, got.trailing) << german;
    }
  }
  // Names such as "GPS" stay as they are, but a copy of the English texts
  // would pass every check above.
  EXPECT_GT(changed, entries.size() * 3 / 4);
}

TEST(Catalogues, LoaderFindsTheCatalogueDirectlyInTheFolder) {
  pvTempDir dir;
  ASSERT_TRUE(pvWriteFile(dir.Join("pictova_de.mo"), pvReadFile(Built("pictova_de.mo"))));
  ASSERT_TRUE(pvWriteFile(dir.Join("pictova_fr.mo"), "this is no catalogue"));
  pvCatalogueLoader loader(dir.Path());

  EXPECT_EQ(dir.Join("pictova_de.mo"), loader.CataloguePath("pictova_de"));
  // The domain names the language; the language in force does not move it.
  for (const char* lang : {"de", "de_DE", "de_AT"}) {
    SCOPED_TRACE(lang);
    const std::unique_ptr<wxTranslations> translations = Load(dir.Path(), "pictova_de", lang);
    ASSERT_TRUE(translations);
    const wxString* file = translations->GetTranslatedString("&File", "pictova_de");
    ASSERT_TRUE(file);
    EXPECT_EQ("&Datei", *file);
  }
  EXPECT_FALSE(Load(dir.Path(), "pictova_fr", "fr")) << "not a catalogue";
  EXPECT_FALSE(Load(dir.Path(), "pictova_it", "it")) << "absent";
  const wxArrayString available = loader.GetAvailableTranslations("pictova_de");
  EXPECT_NE(wxNOT_FOUND, available.Index("de"));

  wxLogNull quiet;
  for (const char* domain : {"pictova_fr", "pictova_it", ""}) {
    SCOPED_TRACE(domain);
    EXPECT_EQ(nullptr, loader.LoadCatalog(domain, "fr"));
  }
  EXPECT_EQ(wxNOT_FOUND, loader.GetAvailableTranslations("pictova_it").Index("it"));
}
