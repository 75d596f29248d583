#include "app/pvLogGui.h"

#include "engine/pvTrace.h"

#include <gdk/gdk.h>
#include <wx/apptrait.h>

#include <atomic>

namespace {

std::atomic<bool> gRetired{false};

// The toolkit makes a new target on demand after its own clean-up has set
// none, and a message logged while it destroys the windows lands there.
class RetiringTraits : public wxGUIAppTraits {
 public:
  wxLog* CreateLogTarget() override {
    if (gRetired) return new wxLogStderr;
    return new pvLogGui;
  }
};

}  // namespace

void pvLogGui::Install() {
  gRetired = false;
  delete wxLog::SetActiveTarget(new pvLogGui);
}

void pvLogGui::Retire(FILE* out) {
  gRetired = true;
  if (auto* ours = dynamic_cast<pvLogGui*>(wxLog::GetActiveTarget())) ours->WritePending(out);
  // Replacing the target flushes the old one, which has nothing left to show.
  delete wxLog::SetActiveTarget(new wxLogStderr(out));
}

wxAppTraits* pvLogGui::CreateTraits() { return new RetiringTraits; }

void pvLogGui::Flush() {
  if (gRetired || !gdk_screen_get_default())
    WritePending(stderr);
  else
    wxLogGui::Flush();
}

void pvLogGui::DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo& info) {
  pvTrace("[main] logged: " + message);
  wxLogGui::DoLogRecord(level, message, info);
}

void pvLogGui::WritePending(FILE* out) {
  for (const wxString& message : m_aMessages) {
    const wxScopedCharBuffer text = message.utf8_str();
    std::fprintf(out, "pictova: %s\n", text.data());
  }
  std::fflush(out);
  Clear();
}
