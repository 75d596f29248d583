#include "app/pvLogGui.h"

#include <wx/log.h>

void pvLogGui::Install() { delete wxLog::SetActiveTarget(new pvLogGui); }

void pvLogGui::Retire(FILE* out) {
  if (auto* ours = dynamic_cast<pvLogGui*>(wxLog::GetActiveTarget())) ours->WritePending(out);
  // Replacing the target flushes the old one, which has nothing left to show.
  delete wxLog::SetActiveTarget(new wxLogStderr(out));
}

void pvLogGui::WritePending(FILE* out) {
  for (const wxString& message : m_aMessages) {
    const wxScopedCharBuffer text = message.utf8_str();
    std::fprintf(out, "pictova: %s\n", text.data());
  }
  std::fflush(out);
  Clear();
}
