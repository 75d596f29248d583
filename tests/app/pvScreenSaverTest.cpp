/*
 * Checks what Suspend() causes outside the program: calls to a screen-saver service on D-Bus or,
 * where no service answers, runs of a fallback script found through PATH. Each test gets its own
 * session bus, and a test that calls Provide() also gets a service that answers Inhibit with
 * cookie 42 and logs what it receives in `calls`. The service's callbacks run in the default main
 * context, so nothing is answered until a test iterates it through Spin(). Tests therefore wait
 * for a condition after Suspend() before they look at the log or the cookie.
 */
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <glib/gstdio.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/pvScreenSaver.h"

namespace {

// A private session bus with a stand-in screen-saver service that records
// the calls it gets, as the desktop's own service would receive them.
class ScreenSaverService : public testing::Test {
 protected:
  void SetUp() override {
    bus = g_test_dbus_new(G_TEST_DBUS_NONE);
    // Starting the test bus points the session bus address at it. The connection must be opened
    // afterwards, or it would reach the bus of the real desktop.
    g_test_dbus_up(bus);
    connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    ASSERT_NE(connection, nullptr);
  }
  void TearDown() override {
    // Zero means that Provide() was not called, as in the tests without a service. The object and
    // the name go first, while the connection they belong to still exists.
    if (registration) g_dbus_connection_unregister_object(connection, registration);
    if (owner) g_bus_unown_name(owner);
    g_clear_object(&connection);
    // Shutting the test bus down waits for the shared session connection to be destroyed, so our
    // reference has to be dropped before this.
    g_test_dbus_down(bus);
    g_object_unref(bus);
  }

  // Puts the service on the bus and returns once it owns its name, so a call made right afterwards
  // finds it. The object is registered before the name is requested, so nobody can see the name
  // without the object behind it.
  void Provide() {
    static const char* xml =
        "<node><interface name='org.freedesktop.ScreenSaver'>"
        "<method name='Inhibit'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
        "<arg type='u' direction='out'/></method>"
        "<method name='UnInhibit'><arg type='u' direction='in'/></method>"
        "</interface></node>";
    GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(xml, nullptr);
    // The callbacks are C function pointers and cannot capture, so the fixture travels as the user
    // data given at registration.
    static const GDBusInterfaceVTable vtable = {
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
           GVariant* params, GDBusMethodInvocation* invocation, gpointer data) {
          auto* self = static_cast<ScreenSaverService*>(data);
          if (g_strcmp0(method, "Inhibit") == 0) {
            const gchar* app = nullptr;
            const gchar* reason = nullptr;
            // "&s" lends pointers into `params` instead of copying, so they are not freed and are
            // used before the invocation is answered.
            g_variant_get(params, "(&s&s)", &app, &reason);
            self->calls.push_back(std::string("Inhibit ") + app);
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", 42u));
          } else {
            // GDBus passes on just the methods declared in the XML, so what is not Inhibit is
            // UnInhibit here.
            guint32 c = 0;
            g_variant_get(params, "(u)", &c);
            self->calls.push_back("UnInhibit " + std::to_string(c));
            // A null value stands for an empty reply, which fits UnInhibit because it declares no
            // output argument.
            g_dbus_method_invocation_return_value(invocation, nullptr);
          }
        },
        nullptr,
        nullptr,
        {nullptr}};
    registration =
        g_dbus_connection_register_object(connection, "/org/freedesktop/ScreenSaver",
                                          info->interfaces[0], &vtable, this, nullptr, nullptr);
    g_dbus_node_info_unref(info);
    bool owned = false;
    owner = g_bus_own_name_on_connection(
        connection, "org.freedesktop.ScreenSaver", G_BUS_NAME_OWNER_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, gpointer d) { *static_cast<bool*>(d) = true; }, nullptr,
        &owned, nullptr);
    ASSERT_TRUE(Spin([&] { return owned; }));
  }

  // Runs pending main-context work until `done` holds, for at most 2000 passes with a 1 ms sleep
  // each, so about two seconds or somewhat more. The condition is tested before each pass, and the
  // last test decides the result.
  bool Spin(const std::function<bool()>& done) {
    for (int i = 0; i < 2000 && !done(); ++i) {
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
      g_usleep(1000);
    }
    return done();
  }

  GTestDBus* bus = nullptr;
  GDBusConnection* connection = nullptr;
  guint registration = 0;
  guint owner = 0;
  std::vector<std::string> calls;
};

TEST_F(ScreenSaverService, InhibitsWhileSuspendedAndReleasesTheSameCookie) {
  Provide();
  pvScreenSaver saver;
  saver.Suspend(true, 0);
  saver.Suspend(true, 0);  // a second request changes nothing
  // The cookie arrives with the reply. Waiting for it here makes this the ordinary case, in which
  // the release already knows its number.
  ASSERT_TRUE(Spin([&] { return saver.Cookie() == 42u; }));
  saver.Suspend(false, 0);
  ASSERT_TRUE(Spin([&] { return calls.size() >= 2; }));
  EXPECT_EQ(calls, (std::vector<std::string>{"Inhibit Pictova", "UnInhibit 42"}));
  EXPECT_EQ(saver.Cookie(), 0u);
}

TEST_F(ScreenSaverService, TurnedBackOnBeforeTheReplyStillReleases) {
  Provide();
  pvScreenSaver saver;
  saver.Suspend(true, 0);
  // No main-loop pass lies between the two calls, so the cookie is still unknown at this point.
  // The release has to wait for the reply and then send 42.
  saver.Suspend(false, 0);
  ASSERT_TRUE(Spin([&] { return calls.size() >= 2; }));
  EXPECT_EQ(calls.back(), "UnInhibit 42");
  EXPECT_FALSE(saver.IsSuspended());
}

TEST_F(ScreenSaverService, ADesktopWithoutTheServiceIsNoError) {
  pvScreenSaver saver;
  saver.Suspend(true, 0);
  // The condition cannot become true, so this spends the full two seconds and gives the failed
  // call time to report back.
  Spin([] { return false; });
  // IsSuspended() tells what was asked for, not whether a service agreed, so it is true although
  // the cookie stays 0.
  EXPECT_TRUE(saver.IsSuspended());
  EXPECT_EQ(saver.Cookie(), 0u);
  saver.Suspend(false, 0);
  EXPECT_FALSE(saver.IsSuspended());
}

// Where no service answers, the fallback script runs, but only for an
// operation that lasts: a short one never starts it.
TEST_F(ScreenSaverService, WithoutTheServiceTheScriptSuspendsOnlyALastingOperation) {
  gchar* dir = g_dir_make_tmp("pv-saver-XXXXXX", nullptr);
  ASSERT_NE(dir, nullptr);
  const std::string script = std::string(dir) + "/xdg-screensaver";
  const std::string log = script + ".log";
  // The script appends its arguments to its own path plus ".log", which is the file `log` names.
  // Suspend(true, 1234) thus leaves the line "suspend 1234".
  ASSERT_TRUE(
      g_file_set_contents(script.c_str(), "#!/bin/sh\necho \"$@\" >> \"$0.log\"\n", -1, nullptr));
  ASSERT_EQ(g_chmod(script.c_str(), 0755), 0);
  const std::string oldPath = g_getenv("PATH") ? g_getenv("PATH") : "";
  // The folder goes in front of the old PATH so that this script is found before one installed on
  // the machine.
  g_setenv("PATH", (std::string(dir) + ":" + oldPath).c_str(), TRUE);
  auto logText = [&] {
    gchar* text = nullptr;
    std::string result;
    if (g_file_get_contents(log.c_str(), &text, nullptr, nullptr)) result = text;
    g_free(text);
    return result;
  };
  {
    // Runs the main loop for about `ms` milliseconds.
    auto pump = [this](int ms) {
      for (int i = 0; i < ms / 10; ++i) {
        Spin([] { return true; });
        g_usleep(10000);
      }
    };
    pvScreenSaver saver;
    saver.SetFallbackDelayMs(300);
    saver.Suspend(true, 1234);
    pump(50);
    saver.Suspend(false, 1234);
    pump(500);
    EXPECT_EQ(logText(), "") << "a short operation started the script";

    saver.Suspend(true, 1234);
    // The script runs as a separate process, so its line appears some time later. Waiting for it
    // before the release also fixes the order of the two lines.
    EXPECT_TRUE(Spin([&] { return logText() == "suspend 1234\n"; }));
    saver.Suspend(false, 1234);
    EXPECT_TRUE(Spin([&] { return logText() == "suspend 1234\nresume 1234\n"; }));
  }
  // PATH belongs to the whole process and later tests need the old value. The block above has
  // already destroyed the saver, so it no longer needs the script.
  g_setenv("PATH", oldPath.c_str(), TRUE);
  g_unlink(log.c_str());
  g_unlink(script.c_str());
  g_rmdir(dir);
  g_free(dir);
}

TEST_F(ScreenSaverService, GoingAwayWithACallInFlightReleasesTheInhibition) {
  Provide();
  {
    // The block ends before the main loop can deliver the reply. The cookie therefore comes in
    // after the object is gone and must still be released, or the screen saver would stay blocked.
    pvScreenSaver saver;
    saver.Suspend(true, 0);
  }
  ASSERT_TRUE(Spin([&] { return calls.size() >= 2; }));
  EXPECT_EQ(calls.back(), "UnInhibit 42");
}

}  // namespace
