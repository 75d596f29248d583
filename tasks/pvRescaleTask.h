#ifndef PV_TASKS_PVRESCALETASK_H
#define PV_TASKS_PVRESCALETASK_H

#include <wx/string.h>

#include "tasks/pvManagedTask.h"

/// A batch rescale: the items are the pictures' full paths, sourceText
/// their folder, destinationText the folder the copies go to (absolute,
/// without a trailing separator). Filled on the main thread before its
/// worker is made; read-only afterwards (see pvManagedTask).
class pvRescaleTask : public pvManagedTask {
 public:
  enum WhenExists { kAutoRename = 0, kOverwrite = 1, kSkip = 2 };
  /// A picture that could not be decoded or rescaled (kind 4).
  enum { kNotRescaled = 4 };

  int whenExists = kAutoRename;
  /// The size of landscape copies; portrait and square ones get height x width.
  int width = 640;
  int height = 480;
  /// False: every copy gets exactly that size, distorting pictures of
  /// other proportions; true: the copy fits within it, proportions kept.
  bool keepProportions = false;
  /// The copies' extension as chosen ("JPG"); its format is the one written.
  wxString format = "JPG";
  /// FreeImage's filter number: 0 box, 1 bicubic, 2 bilinear, 3 B-spline,
  /// 4 Catmull-Rom, 5 Lanczos.
  int filter = 2;
};

#endif
