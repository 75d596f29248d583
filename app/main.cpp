#include "app/pvApp.h"
#include "engine/pvDecoderPool.h"
#include "engine/pvTrace.h"
#include "tasks/pvRescaleCommand.h"

#include <wx/init.h>

#include <vector>

namespace {

bool IsUtf8(const char* text) { return !wxString::FromUTF8(text).empty() || !*text; }

}  // namespace

// The toolkit's application macro would define its own wxGetApp(); ours is
// declared in pvApp.h so that test applications deriving from pvApp share it.
int main(int argc, char** argv) {
  pvTrace("[main] main: libraries loaded");
  if (!wxAppConsole::CheckBuildOptions(WX_BUILD_OPTIONS_SIGNATURE, "pictova")) return -1;
  // A batch rescale runs without a display (over ssh, on a server): it is
  // told apart before the toolkit's GUI part would look for one.
  if (pvIsRescaleCommand(argc, argv)) return pvRescaleCommandMain(argc, argv);
  pvSetRawArguments(argc, argv);
  // A decoder process takes about 20 ms to load its libraries: it does so
  // while the toolkit starts, so that it is ready when the first picture's
  // decode is asked for.
  pvDecoderPool::Get().Prestart();
  wxApp::SetInstance(new pvApp);
  // The toolkit refuses, with a box, an argument that is not text in the
  // locale's encoding, but a file name may be any bytes. The command line is
  // read from the raw arguments above; the toolkit gets only those it can
  // read (its own options are plain ASCII).
  std::vector<char*> readable;
  for (int i = 0; i < argc; ++i)
    if (i == 0 || IsUtf8(argv[i])) readable.push_back(argv[i]);
  int readableCount = int(readable.size());
  readable.push_back(nullptr);
  const int status = wxEntry(readableCount, readable.data());
  return pvApp::EndedByCommand() ? 0 : status;
}
