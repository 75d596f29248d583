/*
 * Sorts prompt answers into outcomes that the asking loops act on.
 */
#include "app/pvPromptRules.h"

#include <cmath>

pvScaleAnswer ClassifyScaleAnswer(const wxString& text, double* ratio) {
  wxString trimmed(text);
  trimmed.Trim(true).Trim(false);
  if (trimmed.empty()) return pvScaleAnswer::Cancelled;
  double value = 0;
  if (!trimmed.ToDouble(&value) && !trimmed.ToCDouble(&value)) return pvScaleAnswer::NotANumber;
  // NaN would slip through the test below, since comparing it with 0 yields false.
  if (!std::isfinite(value)) return pvScaleAnswer::NotANumber;
  if (value <= 0) return pvScaleAnswer::AskAgain;
  *ratio = value;
  return pvScaleAnswer::Accepted;
}

wxString FormatScaleRatio(double ratio) { return wxString::Format("%.4f", ratio); }

pvNumberAnswer ClassifyPositiveNumber(long answer) {
  // Must come before the next test, which would turn a cancel into another question.
  if (answer == -1) return pvNumberAnswer::Cancelled;
  if (answer < 1) return pvNumberAnswer::AskAgain;
  return pvNumberAnswer::Accepted;
}
