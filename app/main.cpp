#include "app/pvApp.h"

#include <wx/init.h>

// The toolkit's application macro would define its own wxGetApp(); ours is
// declared in pvApp.h so that test applications deriving from pvApp share it.
int main(int argc, char** argv) {
  if (!wxAppConsole::CheckBuildOptions(WX_BUILD_OPTIONS_SIGNATURE, "pictova")) return -1;
  pvSetRawArguments(argc, argv);
  wxApp::SetInstance(new pvApp);
  return wxEntry(argc, argv);
}
