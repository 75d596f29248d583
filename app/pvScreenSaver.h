#ifndef PV_APP_PVSCREENSAVER_H
#define PV_APP_PVSCREENSAVER_H

#include <cstdint>
#include <string>

/// Keeps the desktop's screen saver off while a long operation (slide show,
/// thumbnail run) shows pictures. Talks to org.freedesktop.ScreenSaver on the
/// session bus; where no such service answers, falls back to
/// `xdg-screensaver suspend|resume WINDOWID`, started only once an operation
/// has lasted `FallbackDelayMs`: the script and the watcher it leaves behind
/// cost more than a short thumbnail run itself, and a screen saver cannot
/// start within seconds of the input that began the operation. Calls never
/// block the caller: D-Bus replies and the delay arrive through the GLib main
/// loop. GUI thread only.
class pvScreenSaver {
 public:
  pvScreenSaver();
  ~pvScreenSaver();
  pvScreenSaver(const pvScreenSaver&) = delete;
  pvScreenSaver& operator=(const pvScreenSaver&) = delete;

  /// Turns the screen saver off (`suspend` true) or on again. `xid` is the
  /// X11 window that the fallback names; 0 when unknown.
  void Suspend(bool suspend, unsigned long xid);

  bool IsSuspended() const { return wanted; }
  /// How long the fallback waits before suspending; 20 s unless set.
  void SetFallbackDelayMs(unsigned ms) { fallbackDelayMs = ms; }
  /// The cookie the service gave for the current inhibition; 0 when none.
  uint32_t Cookie() const { return cookie; }

 private:
  struct Pending;
  void OnInhibitReply(uint32_t newCookie, bool ok);
  void Release();
  void StartFallback();
  void RunFallback(const char* verb);

  bool wanted = false;
  bool inhibitInFlight = false;
  bool usingFallback = false;
  uint32_t cookie = 0;
  unsigned long fallbackXid = 0;
  unsigned fallbackDelayMs = 20000;
  unsigned fallbackTimer = 0;  // GLib source of the delayed suspension
  Pending* pending = nullptr;  // the reply we wait for; detached when we go
  // The session bus connection the inhibitions are taken and given back
  // over; held from the first until the object goes.
  struct _GDBusConnection* bus = nullptr;
};

#endif
