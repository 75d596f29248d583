#include <gtest/gtest.h>
#include <wx/init.h>

#include <clocale>

#include "engine/pvPathBytes.h"
#include "support/pvTempDir.h"

// Unit tests run with wxBase initialised (strings, streams, file system) and
// with HOME and the XDG folders pointed at a temporary folder, so nothing a
// test writes can reach the user's own files.
int main(int argc, char** argv) {
  // File names are UTF-8 on our systems; without a UTF-8 locale (CI runs with
  // none) the toolkit could not convert non-ASCII names at all.
  setlocale(LC_ALL, "C.UTF-8");
  testing::InitGoogleTest(&argc, argv);
  wxInitializer wx;
  if (!wx.IsOk()) {
    fprintf(stderr, "failed to initialise wxWidgets\n");
    return 1;
  }
  // As in the program: names that are not UTF-8 are bytes, not a failure.
  pvUsePathBytesForFileNames();
  pvTempHome home;
  return RUN_ALL_TESTS();
}
