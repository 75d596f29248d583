// A small program that saves pictures, copies and moves folders in a loop,
// for the test that kills it with SIGKILL at random moments and checks that
// every file is afterwards either the old one or the new one, whole.
//
//   pv_file_ops_driver picture A|B PATH   writes picture A or B once
//   pv_file_ops_driver save PATH          writes A and B in turn, forever
//   pv_file_ops_driver copy TREE FOLDER   copies TREE into FOLDER, forever
//   pv_file_ops_driver move FROM TO NAME  moves FROM/NAME to TO and back, forever
//   pv_file_ops_driver clean FOLDER...    removes what killed runs left

#include <wx/init.h>

#include <clocale>
#include <cstdio>
#include <cstring>

#include "engine/pvFreeImage.h"
#include "engine/pvImageEngine.h"
#include "frame/pvFileOperation.h"
#include "view/pvSaveBitmap.h"

namespace {

// Picture A or B: large enough that writing it takes a while.
FIBITMAP* Picture(bool second) {
  const int width = 1600, height = 1200;
  FIBITMAP* bitmap = FreeImage_Allocate(width, height, 24);
  for (int y = 0; y < height; ++y) {
    BYTE* row = FreeImage_GetScanLine(bitmap, y);
    for (int x = 0; x < width * 3; ++x) row[x] = BYTE(second ? x * 7 + y : x + y * 3);
  }
  return bitmap;
}

bool Save(bool second, const wxString& path) {
  FIBITMAP* bitmap = Picture(second);
  int error = 0;
  const pvSaveResult result =
      pvSaveBitmapFile(bitmap, GetImageFormat(path, false), path, wxString(), &error);
  FreeImage_Unload(bitmap);
  if (result != pvSaveResult::done)
    fprintf(stderr, "%s\n",
            static_cast<const char*>(pvSaveResultText(result, path, error).utf8_str()));
  return result == pvSaveResult::done;
}

int Usage() {
  fprintf(stderr, "usage: pv_file_ops_driver picture|save|copy|move|clean ...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  setlocale(LC_ALL, "C.UTF-8");
  wxInitializer wx;
  if (argc < 3) return Usage();
  const std::string mode = argv[1];
  const wxString first = wxString::FromUTF8(argv[2]);
  if (mode == "picture" && argc == 4)
    return Save(std::strcmp(argv[2], "B") == 0, wxString::FromUTF8(argv[3])) ? 0 : 1;
  if (mode == "save") {
    for (bool second = false;; second = !second)
      if (!Save(second, first)) return 1;
  }
  if (mode == "copy" && argc == 4) {
    const wxString folder = wxString::FromUTF8(argv[3]);
    for (;;) {
      pvFileOperation op;
      wxString target;
      if (op.CopyInto(first, folder, false, &target) != pvFileOpResult::done) return 1;
      // Keep one copy at most, so that the folder does not fill up.
      if (op.Delete(target) != pvFileOpResult::done) return 1;
    }
  }
  if (mode == "move" && argc == 5) {
    const wxString to = wxString::FromUTF8(argv[3]);
    const wxString name = wxString::FromUTF8(argv[4]);
    for (;;) {
      pvFileOperation op;
      wxString target;
      if (op.CopyInto(first + "/" + name, to, true, &target) != pvFileOpResult::done) return 1;
      if (op.CopyInto(target, first, true, &target) != pvFileOpResult::done) return 1;
    }
  }
  if (mode == "clean") {
    for (int i = 2; i < argc; ++i) pvRemoveStaleTemporaries(wxString::FromUTF8(argv[i]));
    return 0;
  }
  return Usage();
}
