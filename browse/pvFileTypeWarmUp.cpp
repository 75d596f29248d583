#include "browse/pvFileTypeWarmUp.h"

#include <wx/mimetype.h>

#include <memory>
#include <thread>

namespace {

std::thread& Reader() {
  static std::thread reader;
  return reader;
}

}  // namespace

void pvFileTypeWarmUp::Start() {
  std::thread& reader = Reader();
  if (reader.joinable()) return;
  reader = std::thread([] {
    // The same question the file icons' table asks first; answering it loads
    // the whole database.
    std::unique_ptr<wxFileType> type(
        wxTheMimeTypesManager->GetFileTypeFromMimeType("application/x-executable"));
  });
}

void pvFileTypeWarmUp::Wait() {
  std::thread& reader = Reader();
  if (reader.joinable()) reader.join();
}
