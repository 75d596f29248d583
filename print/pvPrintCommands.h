#ifndef PV_PRINT_PVPRINTCOMMANDS_H
#define PV_PRINT_PVPRINTCOMMANDS_H

// The main window's page setup, print preview, print and metadata
// commands. GUI thread only; each reports in the host's status bar or a
// message box and returns whether the command ran.

#include <memory>

#include "print/pvPrintHost.h"

/// The toolkit's page setup dialog on the host's record; OK keeps its
/// choices for every later preview and print of the run.
bool pvPageSetupCommand(pvPrintHost& host);

/// Opens the print preview of the shown picture (landscape for a picture
/// less high than wide), or says that it cannot.
bool pvPrintPreviewCommand(const std::shared_ptr<pvPrintHost>& host);

/// Prints the shown picture through the print dialog; a print stores the
/// dialog's choices in the record, a cancelled one says so in the status
/// bar, a failed one in a message box.
bool pvPrintCommand(const std::shared_ptr<pvPrintHost>& host);

/// The metadata sheet of the shown picture, or a status text when there is
/// no picture or the picture holds no metadata.
bool pvMetadataCommand(pvPrintHost& host);

#endif
