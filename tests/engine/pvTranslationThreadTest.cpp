// Loads that translate their messages on worker threads while the main
// thread switches the language back and forth, replacing the catalogues as
// the program's language switch does. Built and run under ThreadSanitizer
// (and AddressSanitizer, which sees a text read from freed catalogues).

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/translation.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include "engine/pvDecodeFailureNotice.h"
#include "engine/pvImageEngine.h"
#include "engine/pvTranslation.h"
#include "support/pvFixtures.h"
#include "support/pvTempDir.h"

#ifndef PV_SOURCE_DIR
#error "PV_SOURCE_DIR names the source tree (for its German catalogue)"
#endif

namespace {

const char* const kText = "%s cannot be shown: this kind of picture is not supported.";
const char* const kGerman =
    "%s kann nicht angezeigt werden: diese Art von Bild wird nicht unterstützt.";

// Catalogues in force for `language` ("de" or "en") from `folder`, made and
// installed the way the program's switch makes them: the old ones go.
void SwitchTo(const wxString& language, const wxString& folder) {
  pvReplaceTranslations([&] {
    auto* translations = new wxTranslations;
    translations->SetLoader(new wxFileTranslationsLoader);
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(folder);
    translations->SetLanguage(language);
    translations->AddCatalog("pictova");
    wxTranslations::Set(translations);  // deletes the previous catalogues
  });
}

TEST(TranslationThreads, LoadsTranslateSafelyWhileTheLanguageChanges) {
  pvTempDir dir;
  // The German catalogue, compiled from the sources' translation.
  const wxString folder = dir.MakeDir("de");
  const wxString mo = folder + "/pictova.mo";
  const wxString command = wxString::Format("msgfmt -o '%s' '%s/po/de.po'", mo, PV_SOURCE_DIR);
  if (std::system(command.utf8_str()) != 0 || !wxFileName::FileExists(mo))
    GTEST_SKIP() << "msgfmt cannot compile the German catalogue";
  // The text this test expects must be in it, translated as written here.
  SwitchTo("de", dir.Path());
  ASSERT_EQ(wxString::FromUTF8(kGerman), pvTranslate(kText));

  const wxString unsupported = dir.Join("old.pct");
  ASSERT_TRUE(pvWriteFile(unsupported, "known by its name only"));
  std::atomic<bool> stop{false};
  std::atomic<int> loads{0};
  std::atomic<int> wrong{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < 3; ++t) {
    workers.emplace_back([&] {
      while (!stop) {
        // Formats its message with a translation on this thread.
        EXPECT_EQ(nullptr, pvLoadFiBitmapInProcess(unsupported, false, 0, 0, 0));
        const wxString text = pvTranslate(kText);
        if (text != kText && text != wxString::FromUTF8(kGerman)) ++wrong;
        const wxString failure = pvDecodeFailureText("x.png");
        if (!failure.StartsWith("x.png ")) ++wrong;
        ++loads;
      }
    });
  }
  for (int i = 0; i < 200; ++i) SwitchTo(i % 2 ? "de" : "en", dir.Path());
  // At least some loads ran across the switches.
  while (loads < 50) std::this_thread::yield();
  for (int i = 0; i < 50; ++i) SwitchTo(i % 2 ? "de" : "en", dir.Path());
  stop = true;
  for (std::thread& worker : workers) worker.join();
  EXPECT_EQ(0, wrong.load());
  SwitchTo("en", dir.Path());
  EXPECT_EQ(wxString(kText), pvTranslate(kText));
  pvReplaceTranslations([] { wxTranslations::Set(nullptr); });
}

}  // namespace
