/*
 * Turns the settings into the web album client's configuration, copying the fields and trimming
 * the two server addresses.
 */
#include "webalbum/pvWebAlbumSettings.h"

pvWebAlbumConfig PicasaWebConfigFromSettings(const pvSettings& settings) {
  pvWebAlbumConfig config;
  config.loginServer = settings.webAlbumLoginServer;
  config.dataServer = settings.webAlbumDataServer;
  config.mailDomain = settings.webAlbumMailDomain;
  config.caBundle = settings.webAlbumCaBundle;
  config.allowPlainHttp = settings.webAlbumAllowPlainHttp;
  config.connectTimeout = settings.webAlbumConnectTimeout;
  config.lowSpeedLimit = settings.webAlbumLowSpeedLimit;
  config.lowSpeedTime = settings.webAlbumLowSpeedTime;
  // A trailing "/" would double the one every path starts with.
  while (config.loginServer.EndsWith("/")) config.loginServer.RemoveLast();
  while (config.dataServer.EndsWith("/")) config.dataServer.RemoveLast();
  return config;
}
