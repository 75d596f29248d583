#include "tasks/pvRescaleThread.h"

#include <unistd.h>

#include <wx/filename.h>

#include <algorithm>
#include <cerrno>

#include "engine/pvImageEngine.h"
#include "engine/pvPathBytes.h"
#include "engine/pvResample.h"
#include "engine/pvTempFile.h"
#include "tasks/pvRescaleOutput.h"
#include "tasks/pvRescaleRules.h"

pvRescaleThread::pvRescaleThread(pvRescaleTask& task, pvTaskEventSink* sink)
    : pvTaskThread(task, sink) {}

FIBITMAP* pvRescaleThread::LoadRescaled(const wxString& path, int width, int height, int filter,
                                        bool keepProportions) {
  // A decode reduced to twice the copy's size loses nothing the copy
  // shows, and a 12-megapixel JPEG decodes several times faster so. The
  // orientation is not known before the decode: the box is square.
  const int box = 2 * std::max(width, height);
  FIBITMAP* dib = LoadFiBitmap(path, false, box, box, 0);
  if (!dib) return nullptr;
  wxSize picture = GetOriginalJpegSize(dib);
  const wxSize decoded(int(FreeImage_GetWidth(dib)), int(FreeImage_GetHeight(dib)));
  const bool reduced = picture.GetWidth() > 0 && picture.GetHeight() > 0;
  if (!reduced) picture = decoded;
  const wxSize target = pvRescaleCopySize(picture, width, height, keepProportions);
  if (reduced && (decoded.GetWidth() < 2 * target.GetWidth() ||
                  decoded.GetHeight() < 2 * target.GetHeight())) {
    // Long and thin pictures, whose short side the square box cut below
    // twice the copy's: the full picture then.
    FreeImage_Unload(dib);
    dib = LoadFiBitmap(path, false, 0, 0, 0);
    if (!dib) return nullptr;
  }
  FIBITMAP* scaled =
      pvRescale(dib, target.GetWidth(), target.GetHeight(), FREE_IMAGE_FILTER(filter));
  FreeImage_Unload(dib);
  return scaled;
}

int pvRescaleThread::RescalePicture(const pvRescaleTask& task, const wxString& path, bool* stop,
                                    wxString* written, int* errorOut) {
  if (written) written->clear();
  if (errorOut) *errorOut = 0;
  if (access(pvPathBytes(path).c_str(), R_OK) != 0) {
    if (errorOut) *errorOut = errno;
    return pvRescaleTask::kUnreadable;
  }
  const wxString output =
      pvRescaleOutputPath(path, task.sourceText, task.destinationText, task.format);
  // Nothing to decode for a copy that would be skipped anyway.
  if (task.whenExists == pvRescaleTask::kSkip && wxFileName::Exists(output)) return 0;

  FIBITMAP* bitmap = LoadRescaled(path, task.width, task.height, task.filter, task.keepProportions);
  if (!bitmap) return pvRescaleTask::kNotRescaled;
  int error = 0;
  const pvRescaleWrite result =
      pvWriteRescaledCopy(bitmap, output, task.whenExists, path, written, &error);
  FreeImage_Unload(bitmap);
  if (errorOut) *errorOut = error;
  switch (result) {
    case pvRescaleWrite::written:
    case pvRescaleWrite::skipped:
      return 0;
    case pvRescaleWrite::noWriter:
      // This picture cannot take the format (a colour depth it cannot
      // hold); the others may.
      return pvRescaleTask::kNotRescaled;
    case pvRescaleWrite::notWritable:
      *stop = true;
      return pvManagedTask::kNotWritable;
    case pvRescaleWrite::noSpace:
      *stop = true;
      return pvManagedTask::kNoSpace;
    case pvRescaleWrite::failed:
      break;
  }
  *stop = true;
  return pvManagedTask::kWriteFailed;
}

int pvRescaleThread::HandleItem(int index, bool* stop) {
  const auto& rescale = static_cast<const pvRescaleTask&>(task);
  const wxString& path = rescale.items[size_t(index)];
  const wxString folder = wxFileName(pvRescaleOutputPath(path, rescale.sourceText,
                                                         rescale.destinationText, rescale.format))
                              .GetPath();
  // Temporary files of runs killed while writing here go before this run
  // writes its own.
  if (cleanedFolders.insert(folder).second) pvRemoveStaleTempFiles(pvPathBytes(folder));
  int error = 0;
  const int kind = RescalePicture(rescale, path, stop, nullptr, &error);
  if (kind != pvManagedTask::kNoError && failureReport) failureReport(path, kind, error);
  return kind;
}
