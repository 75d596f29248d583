#ifndef PV_APP_PVSHELLDIALOGS_H
#define PV_APP_PVSHELLDIALOGS_H

#include <wx/string.h>
#include <wx/window.h>

#include "app/pvShellIntegration.h"

/// The shell integration of this program over `registry`, with the
/// application's open command, icon and default types. The registry must
/// outlive the result.
pvShellIntegration pvMakeShellIntegration(pvRegistry& registry);

/// Asks where the "Browse with Pictova" entries go, in the check-list dialog
/// captioned `caption` (already stripped of menu marks); Cancel leaves the
/// entries that existed. True on OK. GUI thread.
bool pvEditBrowseEntries(wxWindow* parent, pvShellIntegration& shell, const wxString& caption);

/// Asks which extensions the program handles, one check box per pattern of
/// `wildcard` (a file-dialog filter); Cancel changes nothing. True on OK.
bool pvEditFileAssociations(wxWindow* parent, pvShellIntegration& shell, const wxString& caption,
                            const wxString& wildcard);

#endif
