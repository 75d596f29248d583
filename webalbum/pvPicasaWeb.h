#ifndef PV_WEBALBUM_PVPICASAWEB_H
#define PV_WEBALBUM_PVPICASAWEB_H

// The web album protocol client: synchronous free functions, one libcurl
// transfer each, answers read with the toolkit's XML classes. Nothing here
// touches a window, so the GUI thread and worker threads may call every
// function at the same time; an entry or entry list belongs to one thread at
// a time. Passwords and tokens never reach a message, the trace or a file.

#include <wx/dynarray.h>
#include <wx/string.h>
#include <wx/xml/xml.h>

#include <functional>

WX_DEFINE_ARRAY_PTR(wxXmlNode*, pvXmlNodeArray);

/// Where the service is and how careful a transfer is. Filled from the
/// settings by the GUI and copied by every call, so that a change made while
/// a worker transfers does not reach that transfer halfway.
struct pvWebAlbumConfig {
  wxString loginServer = "https://localhost:8443";  ///< scheme, host and port of the login
  wxString dataServer = "https://localhost:8443";   ///< scheme, host and port of the feeds
  wxString mailDomain = "localhost";                ///< appended to the account name as "@domain"
  wxString caBundle;                  ///< PEM bundle for a self-hosted server; empty: system's
  bool allowPlainHttp = false;        ///< plain HTTP also to hosts other than loopback
  long connectTimeout = 20;           ///< seconds to wait for a connection
  long lowSpeedLimit = 64;            ///< bytes per second below which a transfer stalls…
  long lowSpeedTime = 30;             ///< …for this many seconds before it is abandoned
  size_t maxAnswerBytes = 64u << 20;  ///< largest feed or entry answer kept in memory
};

void PicasaWebSetConfig(const pvWebAlbumConfig& config);
pvWebAlbumConfig PicasaWebGetConfig();

/// Called during every transfer on the calling thread with the bytes done and
/// expected so far (either way, whichever moves); returning false cancels the
/// transfer. Set per thread, so a worker's cancel does not reach the GUI.
using pvWebAlbumProgress = std::function<bool(double done, double total)>;
void PicasaWebSetProgress(pvWebAlbumProgress progress);

/// Receives the text of every failed transfer made on the GUI thread (the
/// GUI shows it in a message box); null keeps failures silent. Whatever the
/// thread, the text is also kept as PicasaWebLastError() of that thread.
void PicasaWebSetErrorReporter(void (*reporter)(const wxString& message));
wxString PicasaWebLastError();

/// Logs in; the token, or empty on any failure.
wxString PicasaWebLogin(const wxString& account, const wxString& password);
bool PicasaWebGetAlbums(const wxString& owner, pvXmlNodeArray& entries, const wxString& token);
bool PicasaWebGetPhotos(const wxXmlNode* album, pvXmlNodeArray& entries, const wxString& token);
/// A new album entry the caller owns, or null.
wxXmlNode* PicasaWebCreateAlbum(const wxString& user, const wxString& token, const wxString& title,
                                const wxString& summary, const wxString& location,
                                const wxString& access);
/// The album entry the service sends back (the caller owns it), or null.
wxXmlNode* PicasaWebModifyAlbum(const wxString& token, const wxXmlNode* album);
bool PicasaWebDeleteEntry(const wxString& token, const wxXmlNode* entry);
bool PicasaWebUploadPhoto(const wxXmlNode* album, const wxString& path, const wxString& type,
                          const wxString& token);
/// Saves the photo in `folder` under its own name, or "name (2).ext" … when
/// that is taken; `savedPath`, when given, receives the path written.
bool PicasaWebDownloadPhoto(const wxXmlNode* photo, const wxString& folder, const wxString& token,
                            wxString* savedPath = nullptr);
wxString PicasaWebGetAlternateLink(const wxXmlNode* entry);

/// Replaces the list's entries only after a complete feed has been read.
bool PicasaWebFetchFeed(const wxString& url, pvXmlNodeArray& entries, const wxString& token);
/// Writes through a temporary file beside `path`; never replaces an existing
/// file (see PicasaWebDownloadPhoto) and leaves nothing behind on failure.
bool PicasaWebFetchToFile(const wxString& url, const wxString& path, const wxString& token,
                          wxString* savedPath = nullptr);
wxString PicasaWebFindLink(const wxXmlNode* entry, const wxString& rel);

wxXmlNode* XmlFindChild(const wxXmlNode* node, const wxString& name);
wxString XmlGetChildValue(const wxXmlNode* node, const wxString& name,
                          const wxString& attribute = wxString());
bool XmlSetChildText(wxXmlNode* node, const wxString& name, const wxString& text);

/// Deletes every entry of the list and empties it.
void PicasaWebClearEntries(pvXmlNodeArray& entries);

/// The form body of the login, as it goes out (for the tests).
std::string PicasaWebLoginBody(const wxString& account, const wxString& password,
                               const wxString& mailDomain);
/// The body that creates an album (for the tests).
wxString PicasaWebAlbumBody(const wxString& title, const wxString& summary,
                            const wxString& location, const wxString& access);
/// The body that modifies an album: the entry serialised by itself.
wxString PicasaWebEntryBody(const wxXmlNode* entry);
/// Whether a downloaded file may take this name.
bool PicasaWebIsSafeFileName(const wxString& name);

#endif  // PV_WEBALBUM_PVPICASAWEB_H
