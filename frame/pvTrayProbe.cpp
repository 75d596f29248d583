#include "frame/pvTrayProbe.h"

#include <gdk/gdk.h>
#include <gio/gio.h>
#ifdef GDK_WINDOWING_X11
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#endif

#include <string>

namespace {

const char* const kWatcher = "org.kde.StatusNotifierWatcher";
const char* const kWatcherPath = "/StatusNotifierWatcher";

}  // namespace

bool pvStatusNotifierHostRegistered(GDBusConnection* bus, int timeoutMs) {
  if (!bus) return false;
  // A watcher that is not running is no tray; asking it must not start one.
  GVariant* reply = g_dbus_connection_call_sync(
      bus, kWatcher, kWatcherPath, "org.freedesktop.DBus.Properties", "Get",
      g_variant_new("(ss)", kWatcher, "IsStatusNotifierHostRegistered"), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NO_AUTO_START, timeoutMs, nullptr, nullptr);
  if (!reply) return false;
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  const bool registered =
      value && g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
  if (value) g_variant_unref(value);
  g_variant_unref(reply);
  return registered;
}

bool pvXEmbedTrayOwned(_XDisplay* display, int screen) {
#ifdef GDK_WINDOWING_X11
  if (!display) return false;
  const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(screen);
  const Atom selection = XInternAtom(display, name.c_str(), False);
  return selection != None && XGetSelectionOwner(display, selection) != None;
#else
  (void)display;
  (void)screen;
  return false;
#endif
}

bool pvTrayIsAvailable() {
  // The icon the toolkit draws is an XEmbed status icon: a StatusNotifier
  // host alone would never show it, and the hidden window would be lost.
#ifdef GDK_WINDOWING_X11
  GdkDisplay* display = gdk_display_get_default();
  if (display && GDK_IS_X11_DISPLAY(display)) {
    Display* x = gdk_x11_display_get_xdisplay(display);
    return pvXEmbedTrayOwned(x, DefaultScreen(x));
  }
#endif
  return false;
}

bool pvOnlyStatusNotifierTray() {
  if (pvTrayIsAvailable()) return false;
  // Without a session bus this fails at once.
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  const bool registered = pvStatusNotifierHostRegistered(bus);
  if (bus) g_object_unref(bus);
  return registered;
}
