#ifndef PV_TASKS_PVTASKHOST_H
#define PV_TASKS_PVTASKHOST_H

#include <wx/icon.h>
#include <wx/string.h>

/// What the task managers need of the main window and the application: the
/// folder the folder tree stands on, the scale-filter setting, the
/// window's icon, and closing the window once the tasks the user chose to
/// wait for have ended. The main window implements it; GUI thread only.
class pvTaskHost {
 public:
  /// The folder tree's current folder (a new task's source).
  virtual wxString GetTaskSourceFolder() = 0;
  /// The "ScaleFilter" setting (a FreeImage filter, 0..5).
  virtual int GetTaskScaleFilter() const = 0;
  virtual wxIcon GetTaskIcon() const = 0;
  /// The user chose to quit once the running tasks are done, and they are:
  /// close the main window now. By default nothing.
  virtual void CloseAfterTasks() {}

 protected:
  ~pvTaskHost() = default;
};

#endif
