/*
 * Remembers which locations have been reported as undecodable and passes each new one to an
 * installed handler, with the set and the handler kept in one shared state behind a mutex.
 */
#include "engine/pvDecodeFailureNotice.h"

#include <wx/intl.h>

#include <mutex>
#include <set>
#include <utility>

#include "engine/pvTrace.h"
#include "engine/pvTranslation.h"

namespace {

struct NoticeState {
  std::mutex lock;
  pvDecodeFailureHandler handler;
  std::set<wxString> reported;
};

NoticeState& Notices() {
  static NoticeState state;
  return state;
}

}  // namespace

void pvSetDecodeFailureHandler(pvDecodeFailureHandler handler) {
  NoticeState& state = Notices();
  std::lock_guard<std::mutex> guard(state.lock);
  state.handler = std::move(handler);
}

bool pvReportDecodeFailure(const wxString& location) {
  NoticeState& state = Notices();
  pvDecodeFailureHandler handler;
  {
    std::lock_guard<std::mutex> guard(state.lock);
    // The insert is both test and mark, so of two threads reporting the same location only one
    // goes on.
    if (!state.reported.insert(location).second) return false;
    // Copied under the lock and called after it is released, so the handler may itself call these
    // functions without deadlock.
    handler = state.handler;
  }
  if (pvIsTraceEnabled()) pvTrace("decode failed: " + location);
  if (handler) handler(location);
  return true;
}

wxString pvDecodeFailureText(const wxString& location) {
  return wxString::Format(pvTranslate(wxTRANSLATE("%s cannot be decoded")), location);
}

void pvForgetDecodeFailures() {
  NoticeState& state = Notices();
  std::lock_guard<std::mutex> guard(state.lock);
  state.reported.clear();
}
