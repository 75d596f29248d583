#ifndef PV_TESTS_SUPPORT_PVSTANDINSERVICE_H
#define PV_TESTS_SUPPORT_PVSTANDINSERVICE_H

#include <gio/gio.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

/// A stand-in for a desktop service on the session bus (the private one of
/// scripts/run-headless.sh): it owns `name`, serves the interface of
/// `introspection` at `path` and records each call as "Method arg…"
/// (strings and numbers of the call's arguments, blank-separated; arrays of
/// strings joined by ","). It runs on a connection and a thread of its own,
/// so the program under test may call it synchronously from the GUI thread.
class pvStandInService {
 public:
  /// The reply to a call: a tuple matching the method's out arguments, or
  /// null for none. The default answers every "u" out argument with 42.
  using Reply = std::function<GVariant*(const std::string& method, GVariant* params)>;

  pvStandInService(const std::string& name, const std::string& path,
                   const std::string& introspection, Reply reply = Reply());
  ~pvStandInService();
  pvStandInService(const pvStandInService&) = delete;
  pvStandInService& operator=(const pvStandInService&) = delete;

  /// False when the bus could not be reached or the name not be owned.
  bool IsReady() const { return ready; }
  std::vector<std::string> Calls() const;
  /// Waits up to `ms` for the calls to include `call`.
  bool WaitFor(const std::string& call, int ms) const;

 private:
  void Run();
  void Record(const std::string& call);

  std::string name, path, introspection;
  Reply reply;
  GMainContext* context = nullptr;
  GMainLoop* loop = nullptr;
  GDBusConnection* connection = nullptr;
  bool ready = false;
  bool started = false;
  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  std::vector<std::string> calls;
  std::thread thread;
};

#endif
