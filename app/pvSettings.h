#ifndef PV_APP_PVSETTINGS_H
#define PV_APP_PVSETTINGS_H

#include <wx/arrstr.h>
#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <array>
#include <optional>

/// Every user setting of the program: one plain record held by the
/// application object. Other parts read and write its fields directly on the
/// GUI thread; worker threads may read cacheCapacity but never write.
///
/// The persisted fields are stored in "pictova.ini" (groups and keys named
/// in the comments); the run-time fields start from their initial values at
/// every start and are never stored.
struct pvSettings {
  // Ranges the numeric settings are brought back into when a file is read.
  static constexpr int kMinFixedStyle = -4, kMaxFixedStyle = 0;
  static constexpr int kMinScaleFilter = 0, kMaxScaleFilter = 5;
  static constexpr int kMinInterval = 1, kMaxInterval = 60;
  static constexpr int kMinMaxConcurrent = 1, kMaxMaxConcurrent = 10;
  static constexpr double kMinScale = 1.0, kMaxScale = 1000000.0;
  static constexpr int kMaxLeftTop = 10000000;  ///< either sign
  static constexpr int kMaxSummaryPosition = 100000;
  static constexpr int kSummaryModels = 10;

  // [Traverse]
  wxString favorite;    ///< "Favorite": the folder "Go Favorite" shows, and the
                        ///< one shown at start-up before any folder was left open
  wxString lastFolder;  ///< "LastFolder": the folder open when the program ended
  // [Window]: the main window's normal geometry (neither maximised nor in
  // full screen) and whether it was maximised.
  wxSize windowSize{1000, 618};                ///< "Size": "width,height"
  wxPoint windowPosition = wxDefaultPosition;  ///< "Position": top left; -1,-1 centred
  bool windowMaximized = false;                ///< "Maximized"
  // [Panel]: the panes shown.
  bool filesystemPanel = true;  ///< "Filesystem"
  bool archivePanel = false;    ///< "Archive": archive mode, with the folder tree
  bool thumbnailPanel = false;  ///< "Thumbnail"
  // [View]
  int fixedStyle = -3;          ///< "FixedStyle": zoom mode (-4 fixed scale … 0 = 100 %)
  double scale = 10000.0;       ///< "Scale": last scale, 10000 = 100 %
  bool fixedRotation = false;   ///< "FixedRotation"
  int rotation = 0;             ///< "Rotation": quarter turns, -3 … 3, positive clockwise
  bool fixedLeftTop = false;    ///< "FixedLeftTop"
  wxPoint leftTop{0, 0};        ///< "LeftTop": kept scroll position
  bool loadCompletely = false;  ///< "LoadCompletely": always decode at full size
  bool prefetch = true;         ///< "Prefetch": load neighbours in the background
  int scaleFilter = 2;          ///< "ScaleFilter": FreeImage filter number, 0 … 5
  // [SlideShow]
  bool slideShowRepeat = true;  ///< "Repeat"
  int slideShowInterval = 2;    ///< "Interval": seconds between pictures
  // [Summary]
  wxPoint summaryPosition{10, 10};   ///< "Position": top left of the overlay
  wxColour summaryColor{0, 255, 0};  ///< "Color"
  // [ExternalTool_N] "Name", "Exec", "Args": entry n of each belongs to tool n.
  wxArrayString toolNames, toolExecs, toolArgs;
  // [RescaleManager] and [PicasaWebManager]
  int rescaleMaxConcurrent = 2;    ///< "MaxConcurrent"
  int picasaWebMaxConcurrent = 2;  ///< "MaxConcurrent"
  // Also [PicasaWebManager]; written only when they differ from the default.
  wxString webAlbumLoginServer = "https://localhost:8443";  ///< "LoginServer"
  wxString webAlbumDataServer = "https://localhost:8443";   ///< "DataServer"
  wxString webAlbumMailDomain = "localhost";                ///< "MailDomain"
  wxString webAlbumCaBundle;            ///< "CaBundle": PEM file; empty: the system's
  bool webAlbumAllowPlainHttp = false;  ///< "AllowPlainHttp": also to other hosts
  int webAlbumConnectTimeout = 20;      ///< "ConnectTimeout": seconds
  int webAlbumLowSpeedLimit = 64;       ///< "LowSpeedLimit": bytes per second …
  int webAlbumLowSpeedTime = 30;        ///< "LowSpeedTime": … for this many seconds

  // Run-time fields.
  wxString settingsPath;  ///< absolute path of the file read and written
  /// The file lies next to the executable (a portable program) rather than
  /// in the user's configuration folder (an installed one).
  bool portable = false;
  /// What the file holds for a slide-show setting that a command line
  /// ("slideshow 5 once") replaced for this run only: SaveSettings writes
  /// this instead, until a command of the window sets the field again.
  std::optional<int> fileSlideShowInterval;
  std::optional<bool> fileSlideShowRepeat;
  int opacity = 255;  ///< full-screen window opacity, 0 … 255
  double printScale = 1.0;
  int printAlignment = 6111;                        ///< an alignment command id
  std::array<int, 4> prefetchCounts{{2, 1, 3, 2}};  ///< neighbours queued per pass
  int cacheCapacity = 10;                           ///< bitmaps the cache keeps
  /// Field names the summary overlay shows, per FreeImage metadata model.
  std::array<wxArrayString, kSummaryModels> summaryFields;
};

/// Name of the settings file.
extern const char* const pvSettingsFileName;

/// Puts every field, persisted and run-time, to its default, including the
/// two default external tools with their names translated through the
/// message catalogue in force. settingsPath is emptied.
void ResetSettings(pvSettings* settings);

/// Where the settings file lives: "pictova.ini" in programDir when that
/// folder is writable, otherwise "pictova/pictova.ini" under
/// $XDG_CONFIG_HOME (or ~/.config when that is unset or not absolute).
/// Touches nothing on disk.
wxString ChooseSettingsPath(const wxString& programDir);

/// Reads settings->settingsPath into the record. Returns false, leaving the
/// record untouched, when the file is missing, unreadable, not a regular
/// file or larger than any settings file can be (1 MiB). Otherwise each
/// persisted field takes the file's value when that is present and valid and
/// its default when not, numbers outside their ranges are brought back into
/// range, the tool list becomes the file's (possibly empty), the run-time
/// fields stay as they are, and the result is true. A damaged line costs
/// only itself. Never shows or logs a message. GUI thread.
bool LoadSettings(pvSettings* settings);

/// Writes the persisted fields to settings.settingsPath, creating its folder
/// when missing. The previous file is replaced only once the new one is
/// complete on disk (a temporary file in the same folder, renamed over it),
/// so a failure leaves it as it was; an existing file keeps its permission
/// bits, a symbolic link keeps pointing at the file it names. Returns false
/// on any failure. Never shows or logs a message. GUI thread.
bool SaveSettings(const pvSettings& settings);

/// Start-up: ResetSettings, settingsPath = ChooseSettingsPath(programDir)
/// and portable (whether that is in programDir), then LoadSettings. Returns whether the file was
/// read: the application's configPresent. Call after the language has been set. (Called from a
/// member of the same name, write ::InitSettings.)
bool InitSettings(pvSettings* settings, const wxString& programDir);

/// Whether the settings are written when the program ends: always for an
/// installed program (its settings live in the user's configuration folder);
/// for a portable one only when its file was there at start-up or has been
/// generated (`configPresent`), so that a program run from a folder leaves
/// nothing there unasked.
bool SavesSettingsAtExit(const pvSettings& settings, bool configPresent);

/// The slide-show settings a command line asks for, for this run only: the
/// interval (when `hasInterval`, brought into range) and no repeat (when
/// `once`); the file keeps what it held.
void OverrideSlideShowForRun(pvSettings* settings, bool hasInterval, long interval, bool once);

/// The folder the folder tree opens at start-up: the last folder while it
/// still exists, else the favorite.
wxString StartFolder(const pvSettings& settings);

/// What the "&Generate Config File" command did, for the window to show.
struct pvGenerateConfigResult {
  enum Outcome {
    failed,     ///< show statusText in status field 0
    created,    ///< configPresent became true: disable the command and show
                ///< message in a box with caption and an OK button
    rewritten,  ///< the file existed already: show nothing
  };
  Outcome outcome = failed;
  wxString statusText;
  wxString message;
  wxString caption;
};

/// The "&Generate Config File" command without its windows: SaveSettings,
/// and on success after a run without a file, configPresent = true. Texts
/// are translated; on failure the status text names the settings file's
/// folder (the program folder unless that is read-only).
pvGenerateConfigResult GenerateConfigFile(const pvSettings& settings, bool* configPresent);

#endif
