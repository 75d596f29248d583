#include "app/pvScreenSaver.h"

#include <gio/gio.h>

#include <string>

namespace {

const char* const kService = "org.freedesktop.ScreenSaver";
const char* const kPath = "/org/freedesktop/ScreenSaver";
const char* const kInterface = "org.freedesktop.ScreenSaver";

GDBusConnection* SessionBus() {
  // g_bus_get_sync fails fast without a session bus; no error is shown, the
  // fallback takes over.
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  return bus;
}

// Gives cookie back over `bus`, the connection that took it: the service
// knows an inhibition by its cookie and its caller. The call holds the
// connection until it is answered; a connection let go at once would be
// closed with the call still unsent.
void SendUnInhibit(GDBusConnection* bus, uint32_t cookie) {
  g_dbus_connection_call(
      bus, kService, kPath, kInterface, "UnInhibit", g_variant_new("(u)", cookie), nullptr,
      G_DBUS_CALL_FLAGS_NONE, 2000, nullptr,
      [](GObject* source, GAsyncResult* res, gpointer data) {
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), res, nullptr);
        if (reply) g_variant_unref(reply);
        g_object_unref(data);
      },
      g_object_ref(bus));
}

}  // namespace

// One in-flight Inhibit call. The reply may arrive after the owner is gone:
// the owner then clears `owner`, and the reply only releases the cookie.
struct pvScreenSaver::Pending {
  pvScreenSaver* owner;
};

pvScreenSaver::pvScreenSaver() = default;

pvScreenSaver::~pvScreenSaver() {
  if (pending) pending->owner = nullptr;
  wanted = false;
  Release();
  if (bus) {
    // The program may end right after: the release must be on its way.
    g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
  }
}

void pvScreenSaver::Suspend(bool suspend, unsigned long xid) {
  if (suspend == wanted) return;
  wanted = suspend;
  if (!suspend) {
    Release();
    return;
  }
  fallbackXid = xid;
  if (inhibitInFlight) return;  // the reply will find `wanted` set
  // The connection stays ours for as long as this object lives: the
  // inhibition belongs to it, and the toolkit closes a session connection
  // once no one holds it, which would end the inhibition's caller.
  if (!bus) bus = SessionBus();
  if (!bus) {
    StartFallback();
    return;
  }
  inhibitInFlight = true;
  pending = new Pending{this};
  g_dbus_connection_call(
      bus, kService, kPath, kInterface, "Inhibit",
      g_variant_new("(ss)", "Pictova", "Showing pictures"), G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NO_AUTO_START, 2000, nullptr,
      [](GObject* source, GAsyncResult* res, gpointer data) {
        auto* p = static_cast<Pending*>(data);
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), res, nullptr);
        uint32_t newCookie = 0;
        if (reply) {
          g_variant_get(reply, "(u)", &newCookie);
          g_variant_unref(reply);
        }
        if (p->owner) {
          p->owner->pending = nullptr;
          p->owner->OnInhibitReply(newCookie, reply != nullptr);
        } else if (reply) {
          SendUnInhibit(G_DBUS_CONNECTION(source), newCookie);
        }
        delete p;
      },
      pending);
}

void pvScreenSaver::OnInhibitReply(uint32_t newCookie, bool ok) {
  inhibitInFlight = false;
  if (!ok) {
    if (wanted) StartFallback();
    return;
  }
  cookie = newCookie;
  if (!wanted) Release();  // turned back on while the call was under way
}

void pvScreenSaver::StartFallback() {
  if (fallbackXid == 0 || fallbackTimer != 0 || usingFallback) return;
  fallbackTimer = g_timeout_add(
      fallbackDelayMs,
      [](gpointer data) -> gboolean {
        auto* self = static_cast<pvScreenSaver*>(data);
        self->fallbackTimer = 0;
        if (self->wanted) self->RunFallback("suspend");
        return G_SOURCE_REMOVE;
      },
      this);
}

void pvScreenSaver::Release() {
  if (fallbackTimer != 0) {
    g_source_remove(fallbackTimer);
    fallbackTimer = 0;
  }
  if (usingFallback) {
    RunFallback("resume");
    usingFallback = false;
  }
  if (cookie == 0) return;
  if (bus) SendUnInhibit(bus, cookie);
  cookie = 0;
}

void pvScreenSaver::RunFallback(const char* verb) {
  if (fallbackXid == 0) return;
  const std::string id = std::to_string(fallbackXid);
  const gchar* argv[] = {"xdg-screensaver", verb, id.c_str(), nullptr};
  // No shell: the window id is the only argument, and a missing program
  // simply means this desktop has no screen saver to suspend.
  if (g_spawn_async(nullptr, const_cast<gchar**>(argv), nullptr,
                    GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL |
                                G_SPAWN_STDERR_TO_DEV_NULL),
                    nullptr, nullptr, nullptr, nullptr))
    usingFallback = std::string(verb) == "suspend";
}
