/*
 * Runs a D-Bus service on a thread of its own and logs the calls it receives as text. The
 * constructor starts the thread and blocks until Run has finished its setup, whether or not that
 * worked; the destructor ends the loop and joins. In between, each method call is turned into a
 * line of text, answered, and added to a list that the mutex guards and the condition variable
 * announces to waiting tests.
 */
#include "support/pvStandInService.h"

#include <chrono>

namespace {

std::string Describe(GVariant* value) {
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING))
    return g_variant_get_string(value, nullptr);
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32))
    return std::to_string(g_variant_get_uint32(value));
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING_ARRAY)) {
    std::string joined;
    gsize count = 0;
    const gchar** strings = g_variant_get_strv(value, &count);
    for (gsize i = 0; i < count; ++i) joined += (i ? "," : "") + std::string(strings[i]);
    // Only the array is ours to free; its strings belong to the value.
    g_free(strings);
    return joined;
  }
  gchar* text = g_variant_print(value, FALSE);
  std::string printed = text;
  g_free(text);
  return printed;
}

}  // namespace

pvStandInService::pvStandInService(const std::string& name, const std::string& path,
                                   const std::string& introspection, Reply reply)
    : name(name), path(path), introspection(introspection), reply(std::move(reply)) {
  context = g_main_context_new();
  loop = g_main_loop_new(context, FALSE);
  thread = std::thread([this] { Run(); });
  std::unique_lock<std::mutex> lock(mutex);
  changed.wait(lock, [this] { return started; });
}

pvStandInService::~pvStandInService() {
  // Run's thread owns the context, so the quit is queued and runs inside the loop. Called directly
  // before g_main_loop_run, it would be lost and the join would hang.
  g_main_context_invoke(
      context,
      [](gpointer data) -> gboolean {
        g_main_loop_quit(static_cast<GMainLoop*>(data));
        return G_SOURCE_REMOVE;
      },
      loop);
  thread.join();
  g_main_loop_unref(loop);
  g_main_context_unref(context);
}

void pvStandInService::Run() {
  // GDBus delivers method calls to the context that is the thread default at registration, so this
  // push must come first.
  g_main_context_push_thread_default(context);
  guint registration = 0;
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (address)
    connection = g_dbus_connection_new_for_address_sync(
        address,
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
  g_free(address);
  GDBusNodeInfo* info =
      connection ? g_dbus_node_info_new_for_xml(introspection.c_str(), nullptr) : nullptr;
  if (info && info->interfaces && info->interfaces[0]) {
    static const GDBusInterfaceVTable vtable = {
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
           GVariant* params, GDBusMethodInvocation* invocation, gpointer data) {
          auto* self = static_cast<pvStandInService*>(data);
          std::string call = method;
          // A method Add called with ("a", 7u) is logged as "Add a 7".
          for (gsize i = 0; i < g_variant_n_children(params); ++i) {
            GVariant* child = g_variant_get_child_value(params, i);
            call += " " + Describe(child);
            g_variant_unref(child);
          }
          GVariant* answer = nullptr;
          if (self->reply) {
            answer = self->reply(method, params);
          } else {
            // Only the first out argument is examined; a method with none leaves the answer null,
            // which GDBus sends as an empty reply.
            const GDBusMethodInfo* signature = g_dbus_method_invocation_get_method_info(invocation);
            if (signature && signature->out_args && signature->out_args[0] &&
                g_strcmp0(signature->out_args[0]->signature, "u") == 0)
              answer = g_variant_new("(u)", 42u);
          }
          // The reply leaves before the call is recorded, so a caller holding its answer may still
          // need WaitFor to see the call.
          g_dbus_method_invocation_return_value(invocation, answer);
          self->Record(call);
        },
        nullptr,
        nullptr,
        {nullptr}};
    // The object is registered before the name is requested, so a client that sees the name finds
    // the object there.
    registration = g_dbus_connection_register_object(connection, path.c_str(), info->interfaces[0],
                                                     &vtable, this, nullptr, nullptr);
    GVariant* owned = g_dbus_connection_call_sync(
        connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "RequestName", g_variant_new("(su)", name.c_str(), 4u /* do not queue */),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    if (owned) {
      guint32 result = 0;
      g_variant_get(owned, "(u)", &result);
      g_variant_unref(owned);
      ready = registration != 0 && result == 1;  // the primary owner
    }
  }
  if (info) g_dbus_node_info_unref(info);
  {
    // Set even after a failed setup, or the constructor would wait forever. As ready is written
    // before this lock, IsReady can read it without one.
    std::lock_guard<std::mutex> lock(mutex);
    started = true;
  }
  changed.notify_all();
  g_main_loop_run(loop);
  if (registration) g_dbus_connection_unregister_object(connection, registration);
  if (connection) {
    g_dbus_connection_close_sync(connection, nullptr, nullptr);
    g_object_unref(connection);
  }
  g_main_context_pop_thread_default(context);
}

void pvStandInService::Record(const std::string& call) {
  {
    std::lock_guard<std::mutex> lock(mutex);
    calls.push_back(call);
  }
  changed.notify_all();
}

std::vector<std::string> pvStandInService::Calls() const {
  std::lock_guard<std::mutex> lock(mutex);
  return calls;
}

bool pvStandInService::WaitFor(const std::string& call, int ms) const {
  std::unique_lock<std::mutex> lock(mutex);
  // The list is checked before any waiting, so a call recorded earlier returns true at once. The
  // whole text must match.
  return changed.wait_for(lock, std::chrono::milliseconds(ms), [&] {
    for (const std::string& c : calls)
      if (c == call) return true;
    return false;
  });
}
