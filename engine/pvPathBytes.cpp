/*
 * Converts paths between wxString and raw bytes through one shared converter, so both directions
 * and the toolkit's own file-name handling treat invalid UTF-8 alike.
 */
#include "engine/pvPathBytes.h"

#include <wx/strconv.h>

namespace {

wxMBConvUTF8& Conversion() {
  static wxMBConvUTF8 conversion(wxMBConvUTF8::MAP_INVALID_UTF8_TO_PUA);
  return conversion;
}

}  // namespace

std::string pvPathBytes(const wxString& path) {
  if (path.empty()) return std::string();
  const wxScopedCharBuffer bytes = path.mb_str(Conversion());
  return std::string(bytes.data(), bytes.length());
}

wxString pvPathFromBytes(const char* bytes, size_t length) {
  if (!bytes || length == 0) return wxString();
  return wxString(bytes, Conversion(), length);
}

wxString pvPathFromBytes(const std::string& bytes) {
  return pvPathFromBytes(bytes.data(), bytes.size());
}

// The pointer stays valid after this call because the converter is a function-local static.
void pvUsePathBytesForFileNames() { wxConvFileName = &Conversion(); }
