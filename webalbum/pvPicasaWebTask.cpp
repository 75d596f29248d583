#include "webalbum/pvPicasaWebTask.h"

pvPicasaWebTask::~pvPicasaWebTask() {
  // Whoever deletes a task has ended its worker first (pvTaskList does), so
  // nothing reads these entries any more.
  PicasaWebClearEntries(photos);
}
