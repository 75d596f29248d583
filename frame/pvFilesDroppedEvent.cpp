/*
 * Defines the drop event's type and stores the dropped names.
 */
#include "frame/pvFilesDroppedEvent.h"

wxDEFINE_EVENT(pvEVT_FILES_DROPPED, pvFilesDroppedEvent);

pvFilesDroppedEvent::pvFilesDroppedEvent(const wxArrayString& files)
    : wxCommandEvent(pvEVT_FILES_DROPPED, 0), files(files) {}
