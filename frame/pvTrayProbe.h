#ifndef PV_FRAME_PVTRAYPROBE_H
#define PV_FRAME_PVTRAYPROBE_H

// Whether the desktop has a notification area ("tray") that the program's
// icon can stand in for its window in. Without one, a window sent there is
// gone for good: no icon to click, nothing in the window list, and only a
// kill ends the program. Openbox has none, nor GNOME without an extension
// for it; a panel, Plasma or such an extension has one.

struct _XDisplay;
typedef struct _GDBusConnection GDBusConnection;

/// True when a StatusNotifier host (the tray of Plasma, of GNOME's
/// AppIndicator extension, of most panels) is registered: the
/// org.kde.StatusNotifierWatcher on `bus` answers that
/// IsStatusNotifierHostRegistered is true. Asks without starting a watcher
/// that is not running and waits at most `timeoutMs`; false for a null `bus`,
/// without a watcher and when it does not answer. Any thread.
bool pvStatusNotifierHostRegistered(GDBusConnection* bus, int timeoutMs = 500);

/// True when an XEmbed system tray runs on `screen` of `display`: the
/// selection _NET_SYSTEM_TRAY_S<screen> has an owner. False for a null
/// `display`. Only the thread that uses `display`.
bool pvXEmbedTrayOwned(_XDisplay* display, int screen);

/// Whether the program's icon can stand in for its window: an XEmbed tray on
/// the toolkit's display, the only kind the toolkit's icon shows in. GUI
/// thread.
bool pvTrayIsAvailable();

/// A StatusNotifier host on the session bus but no XEmbed tray: the desktop
/// has a notification area that cannot show the program's icon. GUI thread.
bool pvOnlyStatusNotifierTray();

#endif
