#include "engine/pvLibraryChatter.h"

#include <wx/string.h>

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>

#include "engine/pvTrace.h"

namespace {

void TraceLibraryText(const char* library, const char* module, const char* format, va_list args) {
  if (!pvIsTraceEnabled()) return;
  char text[1024];
  std::vsnprintf(text, sizeof text, format ? format : "", args);
  pvTrace(wxString::Format("%s %s: %s", library, wxString::FromUTF8(module ? module : ""),
                           wxString::FromUTF8(text)));
}

void TiffWarning(const char* module, const char* format, va_list args) {
  TraceLibraryText("libtiff warning", module, format, args);
}

void TiffError(const char* module, const char* format, va_list args) {
  TraceLibraryText("libtiff error", module, format, args);
}

using TiffHandler = void (*)(const char*, const char*, va_list);
using TiffSetHandler = TiffHandler (*)(TiffHandler);

// FreeImage loads libtiff for us; its handlers are looked up at run time so
// that the program needs neither libtiff's headers nor a direct link to it.
void SetTiffHandler(const char* setter, TiffHandler handler) {
  if (void* symbol = dlsym(RTLD_DEFAULT, setter)) {
    reinterpret_cast<TiffSetHandler>(symbol)(handler);
  }
}

}  // namespace

void pvSilenceLibraryChatter() {
  SetTiffHandler("TIFFSetWarningHandler", TiffWarning);
  SetTiffHandler("TIFFSetErrorHandler", TiffError);
}

// LibRaw prints damaged-data and out-of-memory notes to stderr from its
// default callbacks, and FreeImage gives no way to replace them on the
// LibRaw object it creates. LibRaw takes their addresses through its global
// offset table, so these definitions (exported from the executable by the
// link option set in engine/CMakeLists.txt) take their place.
extern "C" void default_data_callback(void*, const char* file, const int offset) {
  if (!pvIsTraceEnabled()) return;
  if (offset < 0) {
    pvTrace(wxString::Format("LibRaw: %s: unexpected end of file",
                             wxString::FromUTF8(file ? file : "")));
  } else {
    pvTrace(wxString::Format("LibRaw: %s: data corrupted at %d",
                             wxString::FromUTF8(file ? file : ""), offset));
  }
}

extern "C" void default_memory_callback(void*, const char* file, const char* where) {
  if (!pvIsTraceEnabled()) return;
  pvTrace(wxString::Format("LibRaw: %s: out of memory in %s", wxString::FromUTF8(file ? file : ""),
                           wxString::FromUTF8(where ? where : "")));
}
