#include "app/pvSettings.h"

#include "app/pvConfig.h"
#include "engine/pvDecoderPool.h"
#include "engine/pvTempFile.h"

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/stdpaths.h>
#include <wx/strconv.h>
#include <wx/utils.h>
#include <wx/wfstream.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

const char* const pvSettingsFileName = "pictova.ini";

namespace {

// A settings file is a few kilobytes; anything near this size is not one, and
// parsing it would only stall start-up.
constexpr off_t kMaxSettingsFileSize = 1024 * 1024;

const char kMapAddress[] = "https://maps.google.com/maps?ie=UTF8&ll=%LA,%LO";

int Clamp(int value, int low, int high) { return std::min(std::max(value, low), high); }

wxPoint ClampPoint(const wxPoint& point, int low, int high) {
  return wxPoint(Clamp(point.x, low, high), Clamp(point.y, low, high));
}

// Enters a group for the lifetime of the object and leaves it with "..".
class GroupScope {
 public:
  GroupScope(wxConfigBase& config, const wxString& group) : config(config) {
    config.SetPath(group);
  }
  ~GroupScope() { config.SetPath(".."); }
  GroupScope(const GroupScope&) = delete;
  GroupScope& operator=(const GroupScope&) = delete;

 private:
  wxConfigBase& config;
};

// The toolkit decodes a whole file at once: one stray byte that is not UTF-8
// turns every line into Latin-1, and a NUL ends the text right there. Decide
// line by line instead, so a damaged line costs only itself. A file that
// announces UTF-16 or UTF-32 by a byte order mark (an editor may save it so)
// is decoded as such first.
std::string RepairText(const std::string& raw) {
  std::string bytes = raw;
  auto startsWith = [&raw](const char* mark, size_t length) {
    return raw.compare(0, length, mark, length) == 0;
  };
  const wxMBConvUTF32LE utf32le;
  const wxMBConvUTF32BE utf32be;
  const wxMBConvUTF16LE utf16le;
  const wxMBConvUTF16BE utf16be;
  const struct {
    const char* mark;
    size_t length;
    const wxMBConv& conv;
  } wide[] = {{"\xFF\xFE\0\0", 4, utf32le},
              {"\0\0\xFE\xFF", 4, utf32be},
              {"\xFF\xFE", 2, utf16le},
              {"\xFE\xFF", 2, utf16be}};
  for (const auto& encoding : wide) {
    if (!startsWith(encoding.mark, encoding.length)) continue;
    const wxString decoded(raw.data() + encoding.length, encoding.conv,
                           raw.size() - encoding.length);
    if (!decoded.empty()) bytes = decoded.utf8_string();
    break;
  }
  const size_t start = bytes.compare(0, 3, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
  std::string text;
  text.reserve(bytes.size() - start);
  wxMBConvStrictUTF8 utf8;
  size_t begin = start;
  while (begin < bytes.size()) {
    size_t end = begin;
    while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\0') ++end;
    const char* line = bytes.data() + begin;
    const size_t length = end - begin;
    if (length == 0 || utf8.ToWChar(nullptr, 0, line, length) != wxCONV_FAILED) {
      text.append(line, length);
    } else {
      text += wxString(line, wxConvISO8859_1, length).utf8_string();
    }
    text += '\n';
    begin = end + 1;
  }
  return text;
}

// The tool list earlier versions wrote as their defaults, under names of
// another desktop, in each language they were shipped in. A file holding
// exactly that list gets today's defaults; any other list is the user's.
bool IsFormerDefaultToolList(const pvSettings& s) {
  if (s.toolNames.size() != 2 || s.toolExecs.size() != 2 || s.toolArgs.size() != 2) return false;
  const wxString viewer = s.toolNames[0];
  return (viewer == "Picture and Fax Viewer" ||
          viewer == wxString::FromUTF8("Bild- und Faxanzeige")) &&
         s.toolExecs[0] == "xdg-open" && s.toolArgs[0] == "%F" && s.toolNames[1] == "Google Maps" &&
         s.toolExecs[1] == "open" && s.toolArgs[1] == kMapAddress;
}

void ReadPersisted(pvConfig& cfg, const pvSettings& defaults, pvSettings* s) {
  {
    GroupScope group(cfg, "Traverse");
    cfg.Read("Favorite", &s->favorite, defaults.favorite);
    cfg.Read("LastFolder", &s->lastFolder, defaults.lastFolder);
  }
  {
    GroupScope group(cfg, "Window");
    wxPoint size;
    if (cfg.ReadPoint("Size", &size, wxPoint(defaults.windowSize.x, defaults.windowSize.y)))
      s->windowSize = wxSize(size.x, size.y);
    else
      s->windowSize = defaults.windowSize;
    cfg.ReadPoint("Position", &s->windowPosition, defaults.windowPosition);
    cfg.Read("Maximized", &s->windowMaximized, defaults.windowMaximized);
  }
  {
    GroupScope group(cfg, "Panel");
    cfg.Read("Filesystem", &s->filesystemPanel, defaults.filesystemPanel);
    cfg.Read("Archive", &s->archivePanel, defaults.archivePanel);
    cfg.Read("Thumbnail", &s->thumbnailPanel, defaults.thumbnailPanel);
  }
  {
    GroupScope group(cfg, "View");
    cfg.ReadInt("FixedStyle", &s->fixedStyle, defaults.fixedStyle);
    cfg.Read("Scale", &s->scale, defaults.scale);
    cfg.Read("FixedRotation", &s->fixedRotation, defaults.fixedRotation);
    cfg.ReadInt("Rotation", &s->rotation, defaults.rotation);
    cfg.Read("FixedLeftTop", &s->fixedLeftTop, defaults.fixedLeftTop);
    cfg.ReadPoint("LeftTop", &s->leftTop, defaults.leftTop);
    cfg.Read("LoadCompletely", &s->loadCompletely, defaults.loadCompletely);
    cfg.Read("Prefetch", &s->prefetch, defaults.prefetch);
    cfg.ReadInt("ScaleFilter", &s->scaleFilter, defaults.scaleFilter);
  }
  {
    GroupScope group(cfg, "SlideShow");
    cfg.Read("Repeat", &s->slideShowRepeat, defaults.slideShowRepeat);
    cfg.ReadInt("Interval", &s->slideShowInterval, defaults.slideShowInterval);
  }
  {
    GroupScope group(cfg, "Summary");
    cfg.ReadPoint("Position", &s->summaryPosition, defaults.summaryPosition);
    cfg.ReadColour("Color", &s->summaryColor, defaults.summaryColor);
  }

  // The numbering must run on from 0: the first missing group ends the list.
  // A group without a name or a program is skipped, and the next save
  // renumbers the rest.
  s->toolNames.clear();
  s->toolExecs.clear();
  s->toolArgs.clear();
  for (int n = 0;; ++n) {
    const wxString name = wxString::Format("ExternalTool_%d", n);
    if (!cfg.HasGroup(name)) break;
    GroupScope group(cfg, name);
    if (!cfg.HasEntry("Name") || !cfg.HasEntry("Exec")) continue;
    wxString toolName, exec, args;
    cfg.Read("Name", &toolName, wxString());
    cfg.Read("Exec", &exec, wxString());
    cfg.Read("Args", &args, wxString());
    if (toolName.empty() || exec.empty()) continue;
    s->toolNames.Add(toolName);
    s->toolExecs.Add(exec);
    s->toolArgs.Add(args);
  }
  if (IsFormerDefaultToolList(*s)) {
    s->toolNames = defaults.toolNames;
    s->toolExecs = defaults.toolExecs;
    s->toolArgs = defaults.toolArgs;
  }

  {
    GroupScope group(cfg, "RescaleManager");
    cfg.ReadInt("MaxConcurrent", &s->rescaleMaxConcurrent, defaults.rescaleMaxConcurrent);
  }
  {
    GroupScope group(cfg, "PicasaWebManager");
    cfg.ReadInt("MaxConcurrent", &s->picasaWebMaxConcurrent, defaults.picasaWebMaxConcurrent);
    cfg.Read("LoginServer", &s->webAlbumLoginServer, defaults.webAlbumLoginServer);
    cfg.Read("DataServer", &s->webAlbumDataServer, defaults.webAlbumDataServer);
    cfg.Read("MailDomain", &s->webAlbumMailDomain, defaults.webAlbumMailDomain);
    cfg.Read("CaBundle", &s->webAlbumCaBundle, defaults.webAlbumCaBundle);
    cfg.Read("AllowPlainHttp", &s->webAlbumAllowPlainHttp, defaults.webAlbumAllowPlainHttp);
    cfg.ReadInt("ConnectTimeout", &s->webAlbumConnectTimeout, defaults.webAlbumConnectTimeout);
    cfg.ReadInt("LowSpeedLimit", &s->webAlbumLowSpeedLimit, defaults.webAlbumLowSpeedLimit);
    cfg.ReadInt("LowSpeedTime", &s->webAlbumLowSpeedTime, defaults.webAlbumLowSpeedTime);
  }
}

// A hand-edited or damaged file must not hand the program numbers it cannot
// work with: each is brought back into the range the program itself produces.
void BringIntoRange(const pvSettings& defaults, pvSettings* s) {
  s->fixedStyle = Clamp(s->fixedStyle, pvSettings::kMinFixedStyle, pvSettings::kMaxFixedStyle);
  if (!std::isfinite(s->scale))
    s->scale = defaults.scale;
  else
    s->scale = std::min(std::max(s->scale, pvSettings::kMinScale), pvSettings::kMaxScale);
  // The rotate commands keep the signed remainder; do the same, so that 5
  // quarter turns mean 1 and -6 mean -2.
  s->rotation %= 4;
  // A window too small to use or larger than any screen is not one the
  // program made; the window manager brings a position off the screens back.
  if (s->windowSize.x < 200 || s->windowSize.y < 150 || s->windowSize.x > 100000 ||
      s->windowSize.y > 100000)
    s->windowSize = defaults.windowSize;
  s->windowPosition =
      ClampPoint(s->windowPosition, -pvSettings::kMaxLeftTop, pvSettings::kMaxLeftTop);
  s->leftTop = ClampPoint(s->leftTop, -pvSettings::kMaxLeftTop, pvSettings::kMaxLeftTop);
  s->scaleFilter = Clamp(s->scaleFilter, pvSettings::kMinScaleFilter, pvSettings::kMaxScaleFilter);
  s->slideShowInterval =
      Clamp(s->slideShowInterval, pvSettings::kMinInterval, pvSettings::kMaxInterval);
  s->summaryPosition = ClampPoint(s->summaryPosition, 0, pvSettings::kMaxSummaryPosition);
  s->rescaleMaxConcurrent =
      Clamp(s->rescaleMaxConcurrent, pvSettings::kMinMaxConcurrent, pvSettings::kMaxMaxConcurrent);
  s->picasaWebMaxConcurrent = Clamp(s->picasaWebMaxConcurrent, pvSettings::kMinMaxConcurrent,
                                    pvSettings::kMaxMaxConcurrent);
  // A transfer must always end: no zero or negative limits.
  s->webAlbumConnectTimeout = Clamp(s->webAlbumConnectTimeout, 1, 600);
  s->webAlbumLowSpeedLimit = Clamp(s->webAlbumLowSpeedLimit, 1, 1 << 20);
  s->webAlbumLowSpeedTime = Clamp(s->webAlbumLowSpeedTime, 1, 3600);
}

void WritePersisted(const pvSettings& s, pvConfig* cfg) {
  {
    GroupScope group(*cfg, "Traverse");
    cfg->Write("Favorite", s.favorite);
    cfg->Write("LastFolder", s.lastFolder);
  }
  {
    GroupScope group(*cfg, "Window");
    cfg->WritePoint("Size", wxPoint(s.windowSize.x, s.windowSize.y));
    if (s.windowPosition != wxDefaultPosition) cfg->WritePoint("Position", s.windowPosition);
    cfg->Write("Maximized", s.windowMaximized);
  }
  {
    GroupScope group(*cfg, "Panel");
    cfg->Write("Filesystem", s.filesystemPanel);
    cfg->Write("Archive", s.archivePanel);
    cfg->Write("Thumbnail", s.thumbnailPanel);
  }
  {
    GroupScope group(*cfg, "View");
    cfg->Write("FixedStyle", s.fixedStyle);
    // The toolkit writes doubles like "%g" in the C locale: six significant
    // digits, a point whatever the user's locale.
    cfg->Write("Scale", s.scale);
    cfg->Write("FixedRotation", s.fixedRotation);
    cfg->Write("Rotation", s.rotation);
    cfg->Write("FixedLeftTop", s.fixedLeftTop);
    cfg->WritePoint("LeftTop", s.leftTop);
    cfg->Write("LoadCompletely", s.loadCompletely);
    cfg->Write("Prefetch", s.prefetch);
    cfg->Write("ScaleFilter", s.scaleFilter);
  }
  {
    GroupScope group(*cfg, "SlideShow");
    cfg->Write("Repeat", s.fileSlideShowRepeat.value_or(s.slideShowRepeat));
    cfg->Write("Interval", s.fileSlideShowInterval.value_or(s.slideShowInterval));
  }
  {
    GroupScope group(*cfg, "Summary");
    cfg->WritePoint("Position", s.summaryPosition);
    cfg->WriteColour("Color", s.summaryColor);
  }
  for (size_t n = 0; n < s.toolNames.size(); ++n) {
    GroupScope group(*cfg, wxString::Format("ExternalTool_%d", static_cast<int>(n)));
    cfg->Write("Name", s.toolNames[n]);
    cfg->Write("Exec", n < s.toolExecs.size() ? s.toolExecs[n] : wxString());
    cfg->Write("Args", n < s.toolArgs.size() ? s.toolArgs[n] : wxString());
  }
  {
    GroupScope group(*cfg, "RescaleManager");
    cfg->Write("MaxConcurrent", s.rescaleMaxConcurrent);
  }
  {
    GroupScope group(*cfg, "PicasaWebManager");
    cfg->Write("MaxConcurrent", s.picasaWebMaxConcurrent);
    // The web album keys stay out of a file that keeps their defaults.
    const pvSettings d;
    const auto unlessDefault = [cfg](const char* key, const auto& value, const auto& fallback) {
      if (value != fallback) cfg->Write(key, value);
    };
    unlessDefault("LoginServer", s.webAlbumLoginServer, d.webAlbumLoginServer);
    unlessDefault("DataServer", s.webAlbumDataServer, d.webAlbumDataServer);
    unlessDefault("MailDomain", s.webAlbumMailDomain, d.webAlbumMailDomain);
    unlessDefault("CaBundle", s.webAlbumCaBundle, d.webAlbumCaBundle);
    unlessDefault("AllowPlainHttp", s.webAlbumAllowPlainHttp, d.webAlbumAllowPlainHttp);
    unlessDefault("ConnectTimeout", s.webAlbumConnectTimeout, d.webAlbumConnectTimeout);
    unlessDefault("LowSpeedLimit", s.webAlbumLowSpeedLimit, d.webAlbumLowSpeedLimit);
    unlessDefault("LowSpeedTime", s.webAlbumLowSpeedTime, d.webAlbumLowSpeedTime);
  }
}

std::string NativePath(const wxString& path) {
  const wxCharBuffer buffer = path.fn_str();
  return buffer.data() ? std::string(buffer.data()) : std::string();
}

std::string DirName(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Creates a temporary file next to target that no one else can have opened,
// after removing those that ended runs left there (engine/pvTempFile.h).
// The mode 0666 goes through the umask, as for any file the user creates.
int CreateTemporary(const std::string& target, std::string* temporary) {
  const std::string folder = DirName(target);
  pvRemoveStaleTempFiles(folder);
  return pvCreateTempFile(folder, *temporary);
}

// Replaces the file at path by bytes so that at every moment either the old
// or the complete new content is on disk under that name.
bool ReplaceFile(const wxString& path, const std::string& bytes) {
  std::string target = NativePath(path);
  if (target.empty()) return false;

  struct stat info;
  // A settings file kept elsewhere through a symbolic link stays there.
  if (::lstat(target.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    if (char* real = ::realpath(target.c_str(), nullptr)) {
      target = real;
      std::free(real);
    }
  }

  const std::string folder = DirName(target);
  if (::access(folder.c_str(), F_OK) != 0 &&
      !wxFileName::Mkdir(wxString(folder.c_str(), *wxConvFileName), 0700, wxPATH_MKDIR_FULL))
    return false;

  const bool hadOld = ::stat(target.c_str(), &info) == 0;
  if (hadOld) {
    if (!S_ISREG(info.st_mode)) return false;
    // A file the user made read-only is not ours to replace.
    if (::access(target.c_str(), W_OK) != 0) return false;
  }

  std::string temporary;
  const int fd = CreateTemporary(target, &temporary);
  if (fd < 0) return false;
  bool ok = pvWriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
  if (ok && hadOld) {
    ok = ::fchmod(fd, info.st_mode & 07777) == 0;
    // Root saving a user's file hands it back to that user. Anyone else is
    // the owner already, so a refusal here changes nothing.
    if (ok && ::fchown(fd, info.st_uid, info.st_gid) != 0) errno = 0;
  }
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) ok = false;
  if (!ok) {
    ::unlink(temporary.c_str());
    return false;
  }

  // Make the rename itself durable; the file is in place either way.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

}  // namespace

void ResetSettings(pvSettings* settings) {
  *settings = pvSettings();
  settings->favorite = wxStandardPaths::Get().GetDocumentsDir();

  // The viewer opens the picture in the desktop's default picture
  // application; the menu reads "Open with the default viewer".
  settings->toolNames.Add(_("the default viewer"));
  settings->toolExecs.Add("xdg-open");
  settings->toolArgs.Add("%F");
  settings->toolNames.Add(_("Google Maps"));
  settings->toolExecs.Add("open");
  settings->toolArgs.Add(kMapAddress);

  for (const char* field : {"DateTime", "Make", "Model"}) settings->summaryFields[1].Add(field);
  for (const char* field :
       {"ExposureBiasValue", "ExposureMode", "ExposureTime", "Flash", "FNumber", "FocalLength",
        "ISOSpeedRatings", "SceneCaptureType", "ShutterSpeedValue"})
    settings->summaryFields[2].Add(field);
}

// An installed program keeps its decoder below its prefix, not beside it.
// Its folder is then the system's (or a package's) even where it can be
// written, as it can by root: the settings belong to the user.
static bool IsInstalledProgramFolder(const wxString& folder) {
  const std::string decoder = pvInstalledDecoderPath(NativePath(folder));
  return !decoder.empty() && ::access(decoder.c_str(), X_OK) == 0;
}

wxString ChooseSettingsPath(const wxString& programDir) {
  if (!programDir.empty()) {
    wxFileName file(programDir, pvSettingsFileName);
    file.MakeAbsolute();
    if (::access(NativePath(file.GetPath()).c_str(), W_OK | X_OK) == 0 &&
        !IsInstalledProgramFolder(file.GetPath()))
      return file.GetFullPath();
  }
  wxString base;
  if (!wxGetEnv("XDG_CONFIG_HOME", &base) || !wxFileName(base).IsAbsolute())
    base = wxFileName::GetHomeDir() + "/.config";
  return wxFileName(base + "/pictova", pvSettingsFileName).GetFullPath();
}

bool LoadSettings(pvSettings* settings) {
  wxLogNull quiet;
  const std::string path = NativePath(settings->settingsPath);
  struct stat info;
  if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
      info.st_size > kMaxSettingsFileSize)
    return false;
  wxFileInputStream file(settings->settingsPath);
  if (!file.IsOk()) return false;
  std::string bytes;
  char buffer[16384];
  while (bytes.size() <= static_cast<size_t>(kMaxSettingsFileSize)) {
    file.Read(buffer, sizeof buffer);
    if (file.LastRead() == 0) break;
    bytes.append(buffer, file.LastRead());
  }
  if (file.GetLastError() != wxSTREAM_NO_ERROR && file.GetLastError() != wxSTREAM_EOF) return false;
  if (bytes.size() > static_cast<size_t>(kMaxSettingsFileSize)) return false;

  const std::string text = RepairText(bytes);
  wxMemoryInputStream in(text.data(), text.size());
  pvConfig cfg(in);

  pvSettings defaults;
  ResetSettings(&defaults);
  pvSettings loaded = *settings;
  ReadPersisted(cfg, defaults, &loaded);
  BringIntoRange(defaults, &loaded);
  *settings = loaded;
  return true;
}

bool SaveSettings(const pvSettings& settings) {
  wxLogNull quiet;
  pvConfig cfg;
  WritePersisted(settings, &cfg);
  std::string text;
  return cfg.SaveToText(&text) && ReplaceFile(settings.settingsPath, text);
}

bool InitSettings(pvSettings* settings, const wxString& programDir) {
  ResetSettings(settings);
  settings->settingsPath = ChooseSettingsPath(programDir);
  wxFileName folder = wxFileName::DirName(programDir);
  folder.MakeAbsolute();
  settings->portable = !programDir.empty() && wxFileName(settings->settingsPath).GetPath() ==
                                                  folder.GetPath(wxPATH_NO_SEPARATOR);
  return LoadSettings(settings);
}

bool SavesSettingsAtExit(const pvSettings& settings, bool configPresent) {
  return configPresent || !settings.portable;
}

void OverrideSlideShowForRun(pvSettings* settings, bool hasInterval, long interval, bool once) {
  if (hasInterval) {
    if (!settings->fileSlideShowInterval)
      settings->fileSlideShowInterval = settings->slideShowInterval;
    // An interval outside what the settings allow would make the show race
    // or stall; bring it into range as a settings file would be.
    settings->slideShowInterval =
        int(std::clamp<long>(interval, pvSettings::kMinInterval, pvSettings::kMaxInterval));
  }
  if (once) {
    if (!settings->fileSlideShowRepeat) settings->fileSlideShowRepeat = settings->slideShowRepeat;
    settings->slideShowRepeat = false;
  }
}

wxString StartFolder(const pvSettings& settings) {
  if (!settings.lastFolder.empty() && wxFileName::DirExists(settings.lastFolder))
    return settings.lastFolder;
  return settings.favorite;
}

pvGenerateConfigResult GenerateConfigFile(const pvSettings& settings, bool* configPresent) {
  pvGenerateConfigResult result;
  if (!SaveSettings(settings)) {
    result.outcome = pvGenerateConfigResult::failed;
    result.statusText = _("Failed to generate config file. Please check working directory: ") +
                        wxFileName(settings.settingsPath).GetPath();
    return result;
  }
  if (*configPresent) {
    result.outcome = pvGenerateConfigResult::rewritten;
    return result;
  }
  *configPresent = true;
  result.outcome = pvGenerateConfigResult::created;
  result.message =
      _("Config file is generated successfully. It will be imported automatically on startup.");
  result.caption = wxStripMenuCodes(_("&Generate Config File"));
  return result;
}
