#ifndef PV_APP_PVPROMPTRULES_H
#define PV_APP_PVPROMPTRULES_H

// The decisions of the number and scale prompts, kept apart from the dialogs
// so they can be checked without a display. Pure functions; any thread.

#include <wx/string.h>

/// What the scale prompt does with one answer.
enum class pvScaleAnswer {
  Cancelled,   ///< empty answer (or Cancel): the prompt returns -1
  Accepted,    ///< a finite factor above 0: the prompt returns it
  AskAgain,    ///< a number that is 0 or negative: ask again without a word
  NotANumber,  ///< anything else: say so, then ask again
};

/// Classifies a typed scale answer and, when it is accepted, stores the
/// factor in `*ratio` (left alone otherwise). Blanks around the number are
/// ignored. Both the current locale's decimal separator and the point are
/// understood, since the default text is written in the current locale but
/// users often type a point. Infinity and NaN are not numbers here.
pvScaleAnswer ClassifyScaleAnswer(const wxString& text, double* ratio);

/// The scale prompt's default text for `ratio`: "%.4f" in the current locale.
wxString FormatScaleRatio(double ratio);

/// What the positive-number prompt does with the number prompt's result.
enum class pvNumberAnswer {
  Cancelled,  ///< -1: cancelled, or out of the prompt's range
  Accepted,   ///< 1 or more
  AskAgain,   ///< 0 (or another value below 1): ask again
};

pvNumberAnswer ClassifyPositiveNumber(long answer);

#endif
