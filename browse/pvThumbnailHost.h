#ifndef PV_BROWSE_PVTHUMBNAILHOST_H
#define PV_BROWSE_PVTHUMBNAILHOST_H

#include <wx/string.h>

/// What the thumbnail panel needs of the main window and the application:
/// showing a picture, the status bar and its gauge, archive mode and the
/// application's interrupt flags. The main window implements it; GUI thread
/// only.
class pvThumbnailHost {
 public:
  /// Shows the picture of a clicked thumbnail: a file is located in the
  /// folder tree, an archive member (a location) in the archive.
  virtual void ShowThumbPicture(const wxString& location, bool archiveMember) = 0;
  virtual bool IsArchiveMode() const = 0;
  /// Field 0 of the status bar.
  virtual void SetThumbStatus(const wxString& text) = 0;
  virtual void StartThumbGauge(int range) = 0;
  virtual void StepThumbGauge() = 0;
  /// The application's interruptible flag (enables "Interrupt").
  virtual void SetThumbsInterruptible(bool on) = 0;
  virtual bool IsThumbInterruptRequested() const = 0;
  virtual void ClearThumbInterruptRequest() = 0;
  /// The program is closing: long operations stop without a word.
  virtual bool IsThumbHostQuitting() const = 0;

 protected:
  ~pvThumbnailHost() = default;
};

#endif
