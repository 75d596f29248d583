#ifndef PV_ENGINE_PVLOADERHOST_H
#define PV_ENGINE_PVLOADERHOST_H

/// What the background loader needs from the application: the quitting flag,
/// two settings and the exit handshake flag. The application object implements
/// it; tests and benchmarks implement it with plain members.
///
/// The loader thread calls IsQuitting and SetLoaderStopRequest(false), so
/// those two and IsLoaderStopRequested must be safe to call from any thread
/// (for example backed by std::atomic<bool>).
class pvLoaderHost {
 public:
  virtual ~pvLoaderHost() = default;

  /// True once the program is ending; no load-finished event is posted after
  /// the loader sees it. Any thread.
  virtual bool IsQuitting() const = 0;

  /// Maximum number of cache entries the loader keeps (cacheCapacity, 10).
  /// Read once, on the thread that constructs the loader.
  virtual int GetCacheCapacity() const = 0;

  /// The "Rotation" setting in quarter turns; read on the main thread only,
  /// for the cache's trace.
  virtual int GetRotationSetting() const = 0;

  /// loaderStopRequest: set by the main thread before it asks the loader to
  /// end, cleared by the loader as its very last act. Any thread.
  virtual void SetLoaderStopRequest(bool request) = 0;
  virtual bool IsLoaderStopRequested() const = 0;
};

#endif
