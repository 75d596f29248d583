/*
 * Checks the rules that turn a typed answer into a decision: accept it, ask again, reject it or
 * treat it as cancelled. ClassifyScaleAnswer works on text and writes the ratio only when it
 * accepts, FormatScaleRatio makes the default text that must pass the same check, and
 * ClassifyPositiveNumber works on a number. No window is opened. The comma test changes the
 * numeric locale of the whole process, so it relies on pvCommaLocale to put it back.
 */
#include <gtest/gtest.h>

#include <wx/filefn.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "app/pvPromptRules.h"
#include "support/pvTempDir.h"

namespace {

struct ScaleCase {
  const char* text;
  pvScaleAnswer expected;
  double ratio;  // only for Accepted
};

TEST(ScaleAnswer, TypedTextsAreAcceptedAskedAgainOrRefused) {
  const ScaleCase cases[] = {
      {"0.5", pvScaleAnswer::Accepted, 0.5},    {"1.0000", pvScaleAnswer::Accepted, 1.0},
      {"2", pvScaleAnswer::Accepted, 2.0},      {"  0.25  ", pvScaleAnswer::Accepted, 0.25},
      {"1e-3", pvScaleAnswer::Accepted, 0.001}, {"", pvScaleAnswer::Cancelled, 0},
      {"   ", pvScaleAnswer::Cancelled, 0},     {"0", pvScaleAnswer::AskAgain, 0},
      {"0.0000", pvScaleAnswer::AskAgain, 0},   {"-2", pvScaleAnswer::AskAgain, 0},
      {"-0.5", pvScaleAnswer::AskAgain, 0},     {"abc", pvScaleAnswer::NotANumber, 0},
      {"0.5x", pvScaleAnswer::NotANumber, 0},   {"1/2", pvScaleAnswer::NotANumber, 0},
      {"inf", pvScaleAnswer::NotANumber, 0},    {"nan", pvScaleAnswer::NotANumber, 0},
      {"1e999", pvScaleAnswer::NotANumber, 0},
  };
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    // -7 is a marker: for each outcome other than Accepted it must still be there, which shows the
    // output was left alone.
    double ratio = -7;
    EXPECT_EQ(ClassifyScaleAnswer(c.text, &ratio), c.expected);
    EXPECT_DOUBLE_EQ(ratio, c.expected == pvScaleAnswer::Accepted ? c.ratio : -7);
  }
}

TEST(ScaleAnswer, DefaultTextHasFourDecimalsAndIsAcceptedAsItStands) {
  for (double ratio : {1.0, 0.5, 0.12345, 12.5}) {
    SCOPED_TRACE(ratio);
    const wxString text = FormatScaleRatio(ratio);
    double parsed = 0;
    EXPECT_EQ(ClassifyScaleAnswer(text, &parsed), pvScaleAnswer::Accepted);
    // Four decimals can be off by half a unit in the last place: 0.12345 becomes 0.1235.
    EXPECT_NEAR(parsed, ratio, 0.00005);
  }
  EXPECT_EQ(FormatScaleRatio(1.0), "1.0000");
  EXPECT_EQ(FormatScaleRatio(0.12345), "0.1235");
}

// Switches LC_NUMERIC to a locale with a decimal comma for the object's
// lifetime: an installed one, or else one compiled from the system's locale
// sources into a temporary folder. IsOk() is false when neither is possible.
class pvCommaLocale {
 public:
  // The current locale name is copied into a string because later setlocale calls may overwrite
  // the buffer the returned pointer refers to.
  pvCommaLocale() : saved(setlocale(LC_NUMERIC, nullptr)) {
    if (setlocale(LC_NUMERIC, "de_DE.UTF-8")) return;
    if (!wxFileExists("/usr/share/i18n/locales/de_DE")) return;
    const wxString target = dir.Join("de_DE.UTF-8");
    const wxString command = "localedef -i de_DE -f UTF-8 " + target;
    if (std::system(command.utf8_str()) != 0) return;
    const char* old = getenv("LOCPATH");
    hadLocPath = old != nullptr;
    if (old) oldLocPath = old;
    // glibc looks in LOCPATH for compiled locales, so it has to be set before the second attempt.
    // The old value was copied first because setenv may invalidate the getenv pointer.
    setenv("LOCPATH", dir.Path().utf8_str(), 1);
    if (!setlocale(LC_NUMERIC, "de_DE.UTF-8")) setlocale(LC_NUMERIC, saved.c_str());
  }
  // The folder must last as long as the locale is in use; the member dir is destroyed only after
  // this body has restored the locale and LOCPATH.
  ~pvCommaLocale() {
    setlocale(LC_NUMERIC, saved.c_str());
    if (hadLocPath)
      setenv("LOCPATH", oldLocPath.c_str(), 1);
    else
      unsetenv("LOCPATH");
  }
  bool IsOk() const { return std::string(localeconv()->decimal_point) == ","; }

 private:
  std::string saved;
  pvTempDir dir;
  bool hadLocPath = false;
  std::string oldLocPath;
};

TEST(ScaleAnswer, CommaLocaleUnderstandsBothSeparators) {
  pvCommaLocale locale;
  if (!locale.IsOk()) GTEST_SKIP() << "no locale with a decimal comma can be set";
  double ratio = 0;
  EXPECT_EQ(ClassifyScaleAnswer("0,5", &ratio), pvScaleAnswer::Accepted);
  EXPECT_DOUBLE_EQ(ratio, 0.5);
  EXPECT_EQ(ClassifyScaleAnswer("0.25", &ratio), pvScaleAnswer::Accepted);
  EXPECT_DOUBLE_EQ(ratio, 0.25);
  EXPECT_EQ(FormatScaleRatio(1.5), "1,5000");
  EXPECT_EQ(ClassifyScaleAnswer(FormatScaleRatio(1.5), &ratio), pvScaleAnswer::Accepted);
  EXPECT_DOUBLE_EQ(ratio, 1.5);
  EXPECT_EQ(ClassifyScaleAnswer("abc", &ratio), pvScaleAnswer::NotANumber);
}

TEST(PositiveNumber, MinusOneCancelsBelowOneAsksAgainTheRestIsAccepted) {
  // -1 alone means cancelled; -5 is an ordinary number below 1 and is asked again.
  const struct {
    long answer;
    pvNumberAnswer expected;
  } cases[] = {
      {-1, pvNumberAnswer::Cancelled}, {0, pvNumberAnswer::AskAgain},
      {-5, pvNumberAnswer::AskAgain},  {1, pvNumberAnswer::Accepted},
      {60, pvNumberAnswer::Accepted},  {10, pvNumberAnswer::Accepted},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    EXPECT_EQ(ClassifyPositiveNumber(c.answer), c.expected);
  }
}

}  // namespace
