#ifndef PV_FRAME_PVDESKTOPBACKGROUND_H
#define PV_FRAME_PVDESKTOPBACKGROUND_H

// The desktop's wallpaper and background colour, kept in the desktop's
// settings (GSettings): the GNOME, Cinnamon and MATE background schemas,
// each written where it is installed. Needs no display.

#include <gio/gio.h>
#include <wx/string.h>

#include <string>
#include <vector>

class pvDesktopBackground {
 public:
  /// The layouts the wallpaper command offers, in its order.
  enum Layout { Center = 0, Tile, Stretch, ScaleToFit, ScaleToExtend };

  /// Looks the schemas up in `source`; the system's when none is given,
  /// none at all when `useSystem` is false (a desktop without them).
  explicit pvDesktopBackground(GSettingsSchemaSource* source = nullptr, bool useSystem = true);
  ~pvDesktopBackground();
  pvDesktopBackground(const pvDesktopBackground&) = delete;
  pvDesktopBackground& operator=(const pvDesktopBackground&) = delete;

  /// Whether any background schema this program can write is installed.
  bool IsSupported() const { return !schemas.empty(); }
  /// The ids of the schemas written, for messages and tests.
  std::vector<std::string> GetSchemaIds() const;

  /// The "picture-options" value of a layout. The two scaled layouts show a
  /// picture the program has already brought to the screen's size, centred.
  static const char* LayoutOption(int layout);

  /// Shows the picture file at `path` (absolute) in `layout`.
  bool SetWallpaper(const wxString& path, int layout, wxString& error);
  /// Shows no picture, only the background colour.
  bool RemoveWallpaper(wxString& error);
  /// The background colour, as a solid colour.
  bool SetColour(unsigned char red, unsigned char green, unsigned char blue, wxString& error);
  /// The background colour in force; false when it cannot be read.
  bool GetColour(unsigned char& red, unsigned char& green, unsigned char& blue) const;

  /// The file the wallpaper picture is written to under `folder`, new for
  /// each picture (the desktop reloads only a changed address), and the
  /// removal of the earlier ones.
  static wxString NextWallpaperFile(const wxString& folder);
  static void RemoveOtherWallpaperFiles(const wxString& folder, const wxString& kept);

 private:
  struct Schema;
  std::vector<Schema*> schemas;
  bool Write(const char* what, wxString& error, bool (*write)(Schema&, const void*),
             const void* value);
};

#endif  // PV_FRAME_PVDESKTOPBACKGROUND_H
