#ifndef PV_WEBALBUM_PVWEBALBUMSETTINGS_H
#define PV_WEBALBUM_PVWEBALBUMSETTINGS_H

#include "app/pvSettings.h"
#include "webalbum/pvPicasaWeb.h"

/// The web album client's configuration as the settings give it. The GUI
/// hands the result to PicasaWebSetConfig whenever the settings change.
pvWebAlbumConfig PicasaWebConfigFromSettings(const pvSettings& settings);

#endif  // PV_WEBALBUM_PVWEBALBUMSETTINGS_H
