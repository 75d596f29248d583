/*
 * Runs one file name lookup at a time behind a function-local mutex.
 */
#include "engine/pvFreeImage.h"

#include <mutex>

FREE_IMAGE_FORMAT pvFormatFromFileName(const char* name) {
  static std::mutex lookup;
  const std::lock_guard<std::mutex> hold(lookup);
  return FreeImage_GetFIFFromFilename(name);
}
