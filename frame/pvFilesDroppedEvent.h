#ifndef PV_FRAME_PVFILESDROPPEDEVENT_H
#define PV_FRAME_PVFILESDROPPEDEVENT_H

#include <wx/arrstr.h>
#include <wx/event.h>

/// A drop of files on the picture view or the thumbnail panel, posted to the
/// main window so that the drop returns to its source at once. The event
/// carries its own copy of the file names, so a drop still pending when the
/// window goes loses nothing but itself.
class pvFilesDroppedEvent : public wxCommandEvent {
 public:
  explicit pvFilesDroppedEvent(const wxArrayString& files = wxArrayString());
  wxEvent* Clone() const override { return new pvFilesDroppedEvent(*this); }

  const wxArrayString& GetFiles() const { return files; }

 private:
  wxArrayString files;
};

wxDECLARE_EVENT(pvEVT_FILES_DROPPED, pvFilesDroppedEvent);

typedef void (wxEvtHandler::*pvFilesDroppedEventFunction)(pvFilesDroppedEvent&);
#define pvFilesDroppedEventHandler(func) wxEVENT_HANDLER_CAST(pvFilesDroppedEventFunction, func)
#define EVT_PV_FILES_DROPPED(func) \
  wx__DECLARE_EVT1(pvEVT_FILES_DROPPED, wxID_ANY, pvFilesDroppedEventHandler(func))

#endif
