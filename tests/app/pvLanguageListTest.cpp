// The language command's choices: which catalogue files become entries, how
// an entry is written and read back.

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include <vector>

#include "app/pvLanguageList.h"
#include "support/pvFixtures.h"
#include "support/pvTempDir.h"

TEST(LanguageList, ListsEveryKnownCatalogueOnceAfterEnglish) {
  pvTempDir dir;
  // Just pt_BR, de and de_DE add an entry here. The others each break one condition: an unknown
  // language, an empty name, English that already heads the list, text after ".mo", a foreign
  // prefix, a hyphen for the underscore and a capital P.
  for (const char* name : {"pictova_pt_BR.mo", "pictova_de.mo", "pictova_de_DE.mo",
                           "pictova_xx_unknown.mo", "pictova_.mo", "pictova_en.mo",
                           "pictova_it.mo.bak", "other_es.mo", "pictova-fr.mo", "Pictova_nl.mo"})
    ASSERT_TRUE(pvWriteFile(dir.Join(name), "x"));
  // A folder with a catalogue's name is no catalogue.
  dir.MakeDir("pictova_fr.mo");

  const pvLanguageList list(dir.Path());
  const std::vector<wxString> expected = {
      "English  (en)", "German  (de)", "German (Germany)  (de_DE)", "Portuguese (Brazil)  (pt_BR)"};
  // This has to be an ASSERT, because the loop below indexes both lists up to the expected size.
  ASSERT_EQ(expected.size(), list.GetEntries().size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(expected[i], list.GetEntries()[i]);

  // The result is an index into GetEntries(). English holds 0, so 0 is both a real match and the
  // fallback for a language that is not listed.
  EXPECT_EQ(1, list.FindEntry(wxLANGUAGE_GERMAN));
  EXPECT_EQ(3, list.FindEntry(wxLANGUAGE_PORTUGUESE_BRAZILIAN));
  EXPECT_EQ(0, list.FindEntry(wxLANGUAGE_ENGLISH));
  EXPECT_EQ(0, list.FindEntry(wxLANGUAGE_FRENCH)) << "a language without entry selects English";
  EXPECT_EQ(0, list.FindEntry(wxLANGUAGE_UNKNOWN));
}

TEST(LanguageList, EnglishAloneWhenTheFolderHasNoCatalogueOrIsMissing) {
  pvTempDir dir;
  // An empty folder, a missing one and an empty path must end alike, so a caller gets a usable
  // list without checking the folder first.
  for (const wxString& folder : {dir.Path(), dir.Join("absent"), wxString()}) {
    SCOPED_TRACE(folder.utf8_str().data());
    const pvLanguageList list(folder);
    ASSERT_EQ(1u, list.GetEntries().size());
    EXPECT_EQ("English  (en)", list.GetEntries()[0]);
  }
}

TEST(LanguageList, EntriesRoundTripThroughTheirCanonicalName) {
  for (int language :
       {int(wxLANGUAGE_ENGLISH), int(wxLANGUAGE_GERMAN), int(wxLANGUAGE_GERMAN_AUSTRIAN),
        int(wxLANGUAGE_CHINESE_TRADITIONAL), int(wxLANGUAGE_SERBIAN_LATIN)}) {
    const wxString entry = pvLanguageList::FormatEntry(language);
    SCOPED_TRACE(entry.utf8_str().data());
    ASSERT_FALSE(entry.empty());
    // Two spaces set the canonical name apart from parentheses within the language's own name, as
    // in "German (Germany)  (de_DE)".
    EXPECT_TRUE(entry.Contains("  ("));
    EXPECT_EQ(language, pvLanguageList::ParseLanguage(entry));
  }
  EXPECT_EQ("English  (en)", pvLanguageList::FormatEntry(wxLANGUAGE_ENGLISH));
  // Default and unknown are placeholders, not languages with a name to show, so they give an empty
  // entry.
  EXPECT_EQ("", pvLanguageList::FormatEntry(wxLANGUAGE_DEFAULT));
  EXPECT_EQ("", pvLanguageList::FormatEntry(wxLANGUAGE_UNKNOWN));
}

// Descriptions can hold parentheses of their own: "Chinese (Traditional, Taiwan)  (zh_TW)" must
// give "zh_TW", not "Traditional, Taiwan".
TEST(LanguageList, CanonicalNameIsBetweenTheLastParentheses) {
  const struct {
    const char* entry;
    const char* canonical;
    int language;
  } cases[] = {
      {"German  (de)", "de", wxLANGUAGE_GERMAN},
      {"Chinese (Traditional, Taiwan)  (zh_TW)", "zh_TW", wxLANGUAGE_CHINESE_TAIWAN},
      {"English  (en)", "en", wxLANGUAGE_ENGLISH},
      {"Made up  (zz_ZZ)", "zz_ZZ", wxLANGUAGE_UNKNOWN},
      {"no parentheses", "", wxLANGUAGE_UNKNOWN},
      {"reversed )de(", "", wxLANGUAGE_UNKNOWN},
      {"unclosed  (de", "", wxLANGUAGE_UNKNOWN},
      {"empty  ()", "", wxLANGUAGE_UNKNOWN},
      {"", "", wxLANGUAGE_UNKNOWN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    // Both parsers get the same text because they can fail apart: "Made up  (zz_ZZ)" yields a
    // canonical name but no language, while "empty  ()" yields neither.
    EXPECT_EQ(c.canonical, pvLanguageList::ParseCanonicalName(c.entry));
    EXPECT_EQ(c.language, pvLanguageList::ParseLanguage(c.entry));
  }
}

// The name is what stands between "pictova_" and the last ".mo", so "pictova_de.old.mo" gives
// "de.old". It is not checked against known languages here, and an empty result means that the
// file name does not fit the pattern.
TEST(LanguageList, LanguageNameOfACatalogueFile) {
  const struct {
    const char* file;
    const char* name;
  } cases[] = {
      {"pictova_de.mo", "de"},
      {"pictova_pt_BR.mo", "pt_BR"},
      {"pictova_sr@latin.mo", "sr@latin"},
      {"pictova_de.old.mo", "de.old"},
      {"pictova_.mo", ""},
      {"pictova.mo", ""},
      {"pictova_de", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(c.name, pvLanguageList::NameOfCatalogue(c.file));
  }
}
