#ifndef PV_PRINT_PVPRINTHOST_H
#define PV_PRINT_PVPRINTHOST_H

#include <wx/cmndata.h>
#include <wx/string.h>
#include <wx/window.h>

#include "engine/pvFreeImage.h"

/// What printing, the preview and the metadata sheet need of the main window
/// and its picture view. The main window implements it; GUI thread only.
/// Printouts keep a host for as long as a preview shows them, so every call
/// reads the window's state at that moment.
class pvPrintHost {
 public:
  virtual ~pvPrintHost() = default;

  /// The window the dialogs sit on and whose status bar says what happened.
  virtual wxWindow* GetMainWindow() const = 0;
  /// The picture the commands act on (the main window's current file, an
  /// archive member's location in archive mode); empty when none is
  /// selected.
  virtual wxString GetCurrentFile() const = 0;
  /// The picture view's working bitmap as it is shown (turned, cropped,
  /// rescaled), not a copy and not owned; null when the view shows none.
  virtual FIBITMAP* GetShownBitmap() const = 0;
  /// The shown picture decoded again with up to `needed` pixels on each side
  /// (its own size at most), turned as it is shown; the caller owns it. Null
  /// when the shown bitmap is already all there is: edited in memory, or
  /// decoded whole.
  virtual FIBITMAP* DecodeShownPicture(wxSize needed) const = 0;
  /// The picture view's location: a file path or an archive location.
  virtual wxString GetShownLocation() const = 0;
  /// The "ScaleFilter" setting, a FreeImage filter number.
  virtual int GetScaleFilter() const = 0;
  /// The run's print scale and alignment (not saved between runs).
  virtual double GetPrintScale() const = 0;
  virtual void SetPrintScale(double scale) = 0;
  virtual int GetPrintAlignment() const = 0;
  virtual void SetPrintAlignment(int alignment) = 0;
  /// The main window's page setup record, which lives as long as the window.
  virtual wxPageSetupDialogData& GetPageSetup() = 0;
  /// Puts `text` into the main window's status bar.
  virtual void SetStatus(const wxString& text) = 0;
};

#endif
