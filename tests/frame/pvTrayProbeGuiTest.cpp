// Whether the desktop has a notification area, and what "Minimize" does
// with and without one: the XEmbed tray faked by a window of another X
// client that takes the tray selection, as a panel does, and the
// StatusNotifier watcher faked on the test's session bus, as Plasma's or
// GNOME's AppIndicator extension is. Under plain Xvfb and under openbox
// there is neither.

#include <gdk/gdk.h>
#include <gio/gio.h>
#include <wx/stopwatch.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "app/pvApp.h"
#include "frame/pvCommandIds.h"
#include "frame/pvFrame.h"
#include "frame/pvTaskBarIcon.h"
#include "frame/pvTrayProbe.h"
#include "pvFrameGuiTestSupport.h"

// Last: Xlib's macros (None, Status, Bool) would break the headers above.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace {

// A system tray of another client: it owns _NET_SYSTEM_TRAY_S<screen> until
// it goes, as the tray of a panel does while the panel runs.
class FakeXEmbedTray {
 public:
  explicit FakeXEmbedTray(int screenOffset = 0) {
    display = XOpenDisplay(nullptr);
    if (!display) return;
    const int screen = DefaultScreen(display);
    window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 1, 1, 0, 0, 0);
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(screen + screenOffset);
    XSetSelectionOwner(display, XInternAtom(display, name.c_str(), False), window, CurrentTime);
    XSync(display, False);
  }
  ~FakeXEmbedTray() { Quit(); }
  // The panel ends: its window and with it the selection go.
  void Quit() {
    if (!display) return;
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    display = nullptr;
  }
  bool Ok() const { return display != nullptr; }

 private:
  Display* display = nullptr;
  Window window = 0;
};

// org.kde.StatusNotifierWatcher on the session bus, answering
// IsStatusNotifierHostRegistered with `hostRegistered`; served from a
// thread of its own, as another process would, so that the probe's
// blocking call is answered.
class FakeWatcher {
 public:
  explicit FakeWatcher(bool hostRegistered) : host(hostRegistered) {
    gchar* found = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!found) return;
    address = found;
    g_free(found);
    worker = std::thread([this] { Serve(); });
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait_for(lock, std::chrono::seconds(10), [this] { return state != 0; });
  }
  ~FakeWatcher() {
    if (worker.joinable()) {
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (loop) g_main_loop_quit(loop);
        stopping = true;
      }
      worker.join();
    }
  }
  // The name is owned and the object answers.
  bool Ok() {
    std::lock_guard<std::mutex> lock(mutex);
    return state == 1;
  }

 private:
  void Serve() {
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    guint registration = 0, owner = 0;
    GMainLoop* own = g_main_loop_new(context, FALSE);
    if (connection) {
      static const char* xml =
          "<node><interface name='org.kde.StatusNotifierWatcher'>"
          "<property name='IsStatusNotifierHostRegistered' type='b' access='read'/>"
          "</interface></node>";
      GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(xml, nullptr);
      static const GDBusInterfaceVTable vtable = {
          nullptr,
          [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GError**,
             gpointer data) -> GVariant* {
            return g_variant_new_boolean(static_cast<FakeWatcher*>(data)->host);
          },
          nullptr,
          {nullptr}};
      registration =
          g_dbus_connection_register_object(connection, "/StatusNotifierWatcher",
                                            info->interfaces[0], &vtable, this, nullptr, nullptr);
      g_dbus_node_info_unref(info);
      owner = g_bus_own_name_on_connection(
          connection, "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_NONE,
          [](GDBusConnection*, const gchar*, gpointer data) {
            static_cast<FakeWatcher*>(data)->Report(1);
          },
          [](GDBusConnection*, const gchar*, gpointer data) {
            static_cast<FakeWatcher*>(data)->Report(-1);
          },
          this, nullptr);
    } else {
      Report(-1);
    }
    {
      std::lock_guard<std::mutex> lock(mutex);
      loop = own;
      if (stopping) g_main_loop_quit(loop);
    }
    if (connection) g_main_loop_run(own);
    {
      std::lock_guard<std::mutex> lock(mutex);
      loop = nullptr;
    }
    if (owner) g_bus_unown_name(owner);
    if (registration) g_dbus_connection_unregister_object(connection, registration);
    if (connection) {
      g_dbus_connection_flush_sync(connection, nullptr, nullptr);
      g_dbus_connection_close_sync(connection, nullptr, nullptr);
      g_object_unref(connection);
    }
    while (g_main_context_iteration(context, FALSE)) {
    }
    g_main_loop_unref(own);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
  }
  void Report(int value) {
    std::lock_guard<std::mutex> lock(mutex);
    if (state == 0 || value < 0) state = value;
    changed.notify_all();
  }

  bool host;
  std::string address;
  std::thread worker;
  std::mutex mutex;
  std::condition_variable changed;
  GMainLoop* loop = nullptr;
  bool stopping = false;
  int state = 0;  // 1 owned, -1 failed
};

Display* ToolkitDisplay() {
  GdkDisplay* display = gdk_display_get_default();
  return display && GDK_IS_X11_DISPLAY(display) ? gdk_x11_display_get_xdisplay(display) : nullptr;
}

GDBusConnection* SessionBus() { return g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr); }

}  // namespace

TEST(pvTrayProbe, ThisDisplayAndBusHaveNoTray) {
  Display* display = ToolkitDisplay();
  ASSERT_TRUE(display) << "the tests run on an X server";
  EXPECT_FALSE(pvXEmbedTrayOwned(display, DefaultScreen(display)));
  EXPECT_FALSE(pvXEmbedTrayOwned(nullptr, 0));
  GDBusConnection* bus = SessionBus();
  EXPECT_FALSE(pvStatusNotifierHostRegistered(bus)) << "no watcher runs";
  if (bus) g_object_unref(bus);
  EXPECT_FALSE(pvStatusNotifierHostRegistered(nullptr));
  EXPECT_FALSE(pvTrayIsAvailable());
}

TEST(pvTrayProbe, AnOwnerOfTheTraySelectionIsATrayWhileItRuns) {
  FakeXEmbedTray tray;
  ASSERT_TRUE(tray.Ok());
  Display* display = ToolkitDisplay();
  ASSERT_TRUE(display);
  EXPECT_TRUE(pvXEmbedTrayOwned(display, DefaultScreen(display)));
  EXPECT_TRUE(pvTrayIsAvailable());
  tray.Quit();
  // The selection goes with its owner's window; the server tells this
  // client once it has handled the other's requests.
  XSync(display, False);
  EXPECT_FALSE(pvXEmbedTrayOwned(display, DefaultScreen(display)));
  EXPECT_FALSE(pvTrayIsAvailable());
}

TEST(pvTrayProbe, AnotherScreensTrayIsNotThisScreens) {
  FakeXEmbedTray other(1);
  ASSERT_TRUE(other.Ok());
  Display* display = ToolkitDisplay();
  ASSERT_TRUE(display);
  EXPECT_FALSE(pvXEmbedTrayOwned(display, DefaultScreen(display)));
  EXPECT_TRUE(pvXEmbedTrayOwned(display, DefaultScreen(display) + 1));
  EXPECT_FALSE(pvTrayIsAvailable());
}

TEST(pvTrayProbe, AWatcherCountsOnlyWithARegisteredHost) {
  GDBusConnection* bus = SessionBus();
  if (!bus) GTEST_SKIP() << "no session bus (run-headless.sh starts one with dbus-run-session)";
  {
    FakeWatcher watcher(true);
    ASSERT_TRUE(watcher.Ok());
    EXPECT_TRUE(pvStatusNotifierHostRegistered(bus));
    // The toolkit's icon is an XEmbed one, which such a host never shows.
    EXPECT_FALSE(pvTrayIsAvailable());
    EXPECT_TRUE(pvOnlyStatusNotifierTray());
  }
  {
    FakeWatcher watcher(false);
    ASSERT_TRUE(watcher.Ok());
    EXPECT_FALSE(pvStatusNotifierHostRegistered(bus)) << "a watcher alone shows no icon";
    EXPECT_FALSE(pvOnlyStatusNotifierTray());
  }
  // Gone again: asked without starting one.
  EXPECT_FALSE(pvStatusNotifierHostRegistered(bus));
  g_object_unref(bus);
}

class pvMinimizeTest : public pvFrameGuiTest {};

TEST_F(pvMinimizeTest, WithoutATrayTheWindowIsIconizedAndStaysInTheWindowList) {
  ShowFrame();
  ASSERT_FALSE(pvTrayIsAvailable());
  SendMenu(pvID_MINIMIZE);
  EXPECT_TRUE(frame->IsShown()) << "a hidden window without a tray is lost";
  EXPECT_FALSE(frame->trayIcon->IsIconInstalled());
  if (pvUnderWindowManager()) {
    // The manager iconifies it as its own button does.
    EXPECT_TRUE(pvWaitUntil([&] { return frame->IsIconized(); }, 3000));
  }
  frame->Iconize(false);
}

TEST_F(pvMinimizeTest, AnXEmbedTrayTakesTheWindowAsAnIcon) {
  FakeXEmbedTray tray;
  ASSERT_TRUE(tray.Ok());
  ShowFrame();
  SendMenu(pvID_MINIMIZE);
  EXPECT_FALSE(frame->IsShown());
  EXPECT_TRUE(frame->trayIcon->IsIconInstalled());
  frame->trayIcon->Restore();
  EXPECT_TRUE(frame->IsShown());
}

// A StatusNotifier host cannot show the toolkit's XEmbed icon: the window
// is minimised, and the status bar says why.
TEST_F(pvMinimizeTest, AStatusNotifierHostAloneLeavesTheWindowInTheWindowList) {
  GDBusConnection* bus = SessionBus();
  if (!bus) GTEST_SKIP() << "no session bus (run-headless.sh starts one with dbus-run-session)";
  g_object_unref(bus);
  FakeWatcher watcher(true);
  ASSERT_TRUE(watcher.Ok());
  ShowFrame();
  SendMenu(pvID_MINIMIZE);
  EXPECT_TRUE(frame->IsShown());
  EXPECT_FALSE(frame->trayIcon->IsIconInstalled());
  EXPECT_TRUE(frame->GetStatusBar()->GetStatusText(0).Contains("cannot show"));
  frame->Iconize(false);
}
