/*
 * Describes the menu bar, the toolbar and some extra keys as constant tables of command ids,
 * labels and icon names, and creates no window objects. Small helpers make the menu entries, and
 * nesting their calls gives the submenu tree. Each table is a local static, filled on the first
 * call and returned by const reference, so callers share one copy. The command id ties the tables
 * together: a toolbar tool has no text of its own, and a search through the menu tree finds the
 * label for its id. Labels leave here untranslated, with their "&" marks and the key text after
 * the tab.
 */
#include "frame/pvMenuTable.h"

#include <wx/accel.h>
#include <wx/defs.h>
#include <wx/intl.h>

#include "frame/pvCommandIds.h"

namespace {

// The braces fill pvMenuEntry by position, so a change to its field order must be matched in these
// helpers. The label pointer is stored without copying the text: pass a string literal, not the
// buffer of a temporary string. Callers wrap the literal in wxTRANSLATE, which leaves the text as
// it is but lets catalogue tools find it in the source.
pvMenuEntry Item(int id, const char* label) { return {pvMenuKind::normal, id, label, {}}; }
// An entry has no field for the tick itself, so the current on/off state must come from elsewhere.
pvMenuEntry Check(int id, const char* label) { return {pvMenuKind::check, id, label, {}}; }
// wxWidgets joins adjacent radio items into one group, so the choices of a group must stay next to
// each other; another kind of item between them would split it in two.
pvMenuEntry Radio(int id, const char* label) { return {pvMenuKind::radio, id, label, {}}; }
// The label is null, so code that walks the entries must test the kind before it reads the text.
pvMenuEntry Separator() { return {pvMenuKind::separator, -1, nullptr, {}}; }
// A submenu has a label but no command, hence the id -1. The children are taken by value and moved
// into the entry, which then owns the whole branch.
pvMenuEntry Submenu(const char* label, std::vector<pvMenuEntry> children) {
  return {pvMenuKind::submenu, -1, label, std::move(children)};
}

// Searches depth first in display order, so if two items had the same id the first one shown would
// win. The result is the stored pointer, valid as long as the literal behind it, and the caller
// must not free it.
const char* FindIn(const std::vector<pvMenuEntry>& items, int id) {
  for (const pvMenuEntry& e : items) {
    // Submenus are entered but their own id is not compared, and separators are skipped below.
    // Looking for -1 therefore gives null instead of the label of the first submenu.
    if (e.kind == pvMenuKind::submenu) {
      // Return only on a hit: a null from one branch must not end the search, as the item may
      // follow in a later sibling.
      if (const char* found = FindIn(e.children, id)) return found;
    } else if (e.kind != pvMenuKind::separator && e.id == id) {
      return e.label;
    }
  }
  return nullptr;
}

}  // namespace

// The menu table below uses this same constant as its title, so the two cannot drift apart. In
// that menu Explore is at 0, External Editor at 1 and the separator at 2, so entries inserted from
// pvToolsMenuFirstPosition on land just before that separator. Adding or removing an item above it
// means changing that number too.
const char* const pvToolsMenuTitle = wxTRANSLATE("Tool&s");

// Labels do not identify an item: "&Traverse" and "&View" are both menu titles and submenus of
// "&Option", and "&Max Concurrent" appears twice with different ids. Use the id to tell items
// apart.
const std::vector<pvMenuSpec>& pvMainMenus() {
  static const std::vector<pvMenuSpec> menus = {
      {wxTRANSLATE("&File"),
       {
           Item(pvID_SAVE, wxTRANSLATE("&Save\tCtrl+S")),
           Item(pvID_SAVE_AS, wxTRANSLATE("Save &As...")),
           Separator(),
           Item(pvID_PAGE_SETUP, wxTRANSLATE("Pa&ge Setup")),
           Item(pvID_PRINT_PREVIEW, wxTRANSLATE("Print Pre&view...\tShift+P")),
           Item(pvID_PRINT, wxTRANSLATE("&Print\tCtrl+P")),
           Separator(),
           Item(pvID_PROPERTIES, wxTRANSLATE("Pr&operties\t[")),
           Item(pvID_METADATA, wxTRANSLATE("M&etadata\t]")),
           Check(pvID_SUMMARY, wxTRANSLATE("S&ummary\t`")),
           Separator(),
           Item(pvID_INTERRUPT, wxTRANSLATE("&Interrupt\tCtrl+I")),
           Item(pvID_RELOAD, wxTRANSLATE("&Reload\tF5")),
           Item(pvID_MINIMIZE, wxTRANSLATE("Minimi&ze\tCtrl+Z")),
           Item(pvID_QUIT, wxTRANSLATE("&Quit\tCtrl+Q")),
       }},
      {wxTRANSLATE("&Edit"),
       {
           Item(pvID_ROTATE_CCW, wxTRANSLATE("Rotate -90\tAlt+LEFT")),
           Item(pvID_ROTATE_CW, wxTRANSLATE("Rotate +90\tAlt+RIGHT")),
           Item(pvID_SCALE, wxTRANSLATE("&Scale")),
       }},
      {wxTRANSLATE("&Traverse"),
       {
           Item(pvID_GO_HOME, wxTRANSLATE("Go &Home\tAlt+HOME")),
           Item(pvID_GO_FAVORITE, wxTRANSLATE("Fa&vorite\tAlt+END")),
           Separator(),
           Item(pvID_PREV_IN_DIR, wxTRANSLATE("&Previous in Directory")),
           Item(pvID_NEXT_IN_DIR, wxTRANSLATE("&Next in Directory")),
           Item(pvID_FIRST_IN_DIR, wxTRANSLATE("&First in Directory")),
           Item(pvID_LAST_IN_DIR, wxTRANSLATE("La&st in Directory")),
           Separator(),
           Item(pvID_MOVE_UP, wxTRANSLATE("Move &Up in Tree")),
           Item(pvID_MOVE_DOWN, wxTRANSLATE("Move &Down in Tree")),
           Item(pvID_MOVE_LEFT, wxTRANSLATE("Move &Left in Tree")),
           Item(pvID_MOVE_RIGHT, wxTRANSLATE("Move &Right in Tree")),
           Separator(),
           Item(pvID_HISTORY_BACK, wxTRANSLATE("Back in History\tCtrl+UP")),
           Item(pvID_HISTORY_FORWARD, wxTRANSLATE("Forward in History\tCtrl+DOWN")),
           Item(pvID_HISTORY_BRANCH, wxTRANSLATE("Jump to Branch in History\tCtrl+BACK")),
       }},
      {wxTRANSLATE("&View"),
       {
           Item(pvID_FULL_SCREEN, wxTRANSLATE("F&ull Screen\tENTER")),
           Separator(),
           Item(pvID_ZOOM_IN, wxTRANSLATE("Zoom &In\t+")),
           Item(pvID_ZOOM_OUT, wxTRANSLATE("Zoom &Out\t-")),
           Item(pvID_ZOOM_100, wxTRANSLATE("Zoom &100%\t*")),
           Item(pvID_ZOOM_FIT, wxTRANSLATE("Zoom &Fit\t/")),
           Item(pvID_ZOOM_EXTEND, wxTRANSLATE("Zoom &Extend\t\\")),
           Separator(),
           Item(pvID_OPACITY, wxTRANSLATE("Opa&que")),
           Separator(),
           Item(pvID_SLIDE_SHOW, wxTRANSLATE("&Slide Show\tSPACE")),
       }},
      {wxTRANSLATE("&Panel"),
       {
           Check(pvID_PANEL_FILESYSTEM, wxTRANSLATE("&Filesystem\tF10")),
           Check(pvID_PANEL_ARCHIVE, wxTRANSLATE("&Archive\tF11")),
           Check(pvID_PANEL_THUMBNAIL, wxTRANSLATE("&Thumbnail\tF12")),
       }},
      {wxTRANSLATE("&Manage"),
       {
           Item(pvID_NEW_DIRECTORY, wxTRANSLATE("&New Directory")),
           Item(pvID_RENAME_FILE, wxTRANSLATE("&Rename File\tF2")),
           Separator(),
           Item(pvID_CUT_FILE, wxTRANSLATE("Cu&t File\tCtrl+X")),
           Item(pvID_COPY_FILE, wxTRANSLATE("&Copy File\tCtrl+C")),
           Item(pvID_PASTE_FILE, wxTRANSLATE("&Paste File\tCtrl+V")),
           Item(pvID_DELETE_FILE, wxTRANSLATE("&Delete File\tDEL")),
           Separator(),
           Item(pvID_MOVE_FILE_TO, wxTRANSLATE("&Move File To...")),
           Item(pvID_COPY_FILE_TO, wxTRANSLATE("Cop&y File To...")),
       }},
      {pvToolsMenuTitle,
       {
           Item(pvID_EXPLORE, wxTRANSLATE("Explore")),
           Item(pvID_EXTERNAL_EDITOR, wxTRANSLATE("External Editor")),
           Separator(),
           Item(pvID_RESCALE_MANAGER, wxTRANSLATE("&Rescale Manager")),
           Item(pvID_WEBALBUM_MANAGER, wxTRANSLATE("&PicasaWeb Manager")),
       }},
      {wxTRANSLATE("&Option"),
       {
           Item(pvID_SHELL_INTEGRATION, wxTRANSLATE("&Shell Integration")),
           Item(pvID_FILE_ASSOCIATION, wxTRANSLATE("File &Association")),
           Submenu(wxTRANSLATE("&Desktop"),
                   {
                       Item(pvID_SET_WALLPAPER, wxTRANSLATE("Set as &Wallpaper")),
                       Item(pvID_NONE_WALLPAPER, wxTRANSLATE("&None Wallpaper")),
                       Item(pvID_BACKGROUND_COLOR, wxTRANSLATE("&Background Color")),
                   }),
           Item(pvID_LANGUAGE, wxTRANSLATE("&Language")),
           Submenu(wxTRANSLATE("&Traverse"), {Item(pvID_SET_FAVORITE, wxTRANSLATE("&Favorite"))}),
           Submenu(wxTRANSLATE("&View"),
                   {
                       Submenu(wxTRANSLATE("Fixed &Style"),
                               {
                                   Radio(pvID_STYLE_AUTO_FIT, wxTRANSLATE("&Auto Fit")),
                                   Radio(pvID_STYLE_FIT, wxTRANSLATE("Zoom &Fit")),
                                   Radio(pvID_STYLE_EXTEND, wxTRANSLATE("Zoom &Extend")),
                                   Radio(pvID_STYLE_FIXED_SCALE, wxTRANSLATE("Fixed &Scale")),
                               }),
                       Check(pvID_FIXED_ROTATION, wxTRANSLATE("Fixed &Rotation")),
                       Check(pvID_FIXED_LEFTTOP, wxTRANSLATE("Fixed &LeftTop")),
                       Check(pvID_LOAD_COMPLETELY, wxTRANSLATE("Load &Completely")),
                       Check(pvID_PREFETCH, wxTRANSLATE("&Prefetch")),
                   }),
           Submenu(wxTRANSLATE("Scale &Filter"),
                   {
                       Radio(pvID_FILTER_BOX, wxTRANSLATE("Bo&x")),
                       Radio(pvID_FILTER_BICUBIC, wxTRANSLATE("&Bicubic")),
                       Radio(pvID_FILTER_BILINEAR, wxTRANSLATE("Bi&linear")),
                       Radio(pvID_FILTER_BSPLINE, wxTRANSLATE("B-&Spline")),
                       Radio(pvID_FILTER_CATMULLROM, wxTRANSLATE("&Catmull-Rom")),
                       Radio(pvID_FILTER_LANCZOS, wxTRANSLATE("La&nczos")),
                   }),
           Submenu(wxTRANSLATE("Slide Sho&w"),
                   {
                       Check(pvID_SLIDE_REPEAT, wxTRANSLATE("Repeat")),
                       Item(pvID_SLIDE_INTERVAL, wxTRANSLATE("Interval")),
                   }),
           Submenu(wxTRANSLATE("S&ummary"),
                   {
                       Item(pvID_SUMMARY_POSITION, wxTRANSLATE("&Position")),
                       Item(pvID_SUMMARY_COLOR, wxTRANSLATE("&Color")),
                   }),
           Item(pvID_EXTERNAL_TOOLS, wxTRANSLATE("&External Tools")),
           Submenu(wxTRANSLATE("&Rescale Manager"),
                   {Item(pvID_RESCALE_MAX_CONCURRENT, wxTRANSLATE("&Max Concurrent"))}),
           Submenu(wxTRANSLATE("&PicasaWeb Manager"),
                   {Item(pvID_WEBALBUM_MAX_CONCURRENT, wxTRANSLATE("&Max Concurrent"))}),
           Separator(),
           Item(pvID_GENERATE_CONFIG, wxTRANSLATE("&Generate Config File")),
       }},
      {wxTRANSLATE("&Help"), {Item(pvID_ABOUT, wxTRANSLATE("&About"))}},
  };
  return menus;
}

// Returns the raw label: for pvID_SAVE that is "&Save", a tab and "Ctrl+S". Translate this full
// text first and strip the marks afterwards, because the catalogue key includes them.
const char* pvFindMenuLabel(int id) {
  // For pvID_FILTER_LANCZOS the search passes the menus before "&Option", then goes through its
  // submenus up to "Scale &Filter" and returns "La&nczos".
  for (const pvMenuSpec& menu : pvMainMenus())
    if (const char* label = FindIn(menu.items, id)) return label;
  // Reached for commands without a menu item, such as pvID_ZOOM_AUTO_FIT, which has just a key in
  // the accelerator table; callers must be ready for null.
  return nullptr;
}

// Each tool's id also belongs to a menu item, so pvFindMenuLabel has a label for it; keep this
// true when adding a tool. The check flag must agree with the menu: the three panel tools are true
// here and Check items there. Icon names do not always follow the command, as "ICON_HOME" is for
// pvID_FIRST_IN_DIR while pvID_GO_HOME has "ICON_GOHOME".
const std::vector<pvToolSpec>& pvToolBarTools() {
  static const std::vector<pvToolSpec> tools = {
      {pvID_SAVE, "ICON_SAVE", false},
      {pvID_INTERRUPT, "ICON_INTERRUPT", false},
      {pvID_RELOAD, "ICON_RELOAD", false},
      {-1, nullptr, false},
      {pvID_CUT_FILE, "ICON_FILE_CUT", false},
      {pvID_COPY_FILE, "ICON_FILE_COPY", false},
      {pvID_PASTE_FILE, "ICON_FILE_PASTE", false},
      {pvID_DELETE_FILE, "ICON_FILE_DELETE", false},
      {-1, nullptr, false},
      {pvID_GO_HOME, "ICON_GOHOME", false},
      {pvID_GO_FAVORITE, "ICON_GOFAVORITE", false},
      {-1, nullptr, false},
      {pvID_PREV_IN_DIR, "ICON_PREV", false},
      {pvID_NEXT_IN_DIR, "ICON_NEXT", false},
      {pvID_FIRST_IN_DIR, "ICON_HOME", false},
      {pvID_LAST_IN_DIR, "ICON_END", false},
      {-1, nullptr, false},
      {pvID_MOVE_UP, "ICON_UP", false},
      {pvID_MOVE_DOWN, "ICON_DOWN", false},
      {pvID_MOVE_LEFT, "ICON_LEFT", false},
      {pvID_MOVE_RIGHT, "ICON_RIGHT", false},
      {-1, nullptr, false},
      {pvID_FULL_SCREEN, "ICON_FULLSCREEN", false},
      {-1, nullptr, false},
      {pvID_ZOOM_IN, "ICON_ZOOM_IN", false},
      {pvID_ZOOM_OUT, "ICON_ZOOM_OUT", false},
      {pvID_ZOOM_100, "ICON_ZOOM_100", false},
      {pvID_ZOOM_FIT, "ICON_ZOOM_FIT", false},
      {-1, nullptr, false},
      {pvID_ROTATE_CCW, "ICON_ROTATE_CCW", false},
      {pvID_ROTATE_CW, "ICON_ROTATE_CW", false},
      {-1, nullptr, false},
      {pvID_PANEL_FILESYSTEM, "ICON_FILESYSTEM", true},
      {pvID_PANEL_ARCHIVE, "ICON_ARCHIVE", true},
      {pvID_PANEL_THUMBNAIL, "ICON_THUMBNAIL", true},
      {-1, nullptr, false},
      {pvID_MINIMIZE, "ICON_MINIMIZE", false},
      {pvID_QUIT, "ICON_EXIT", false},
  };
  return tools;
}

// Five rows give a second key to a command whose menu label already has one, such as Ctrl+R beside
// F2 for pvID_RENAME_FILE. The other two, pvID_ZOOM_AUTO_FIT and pvID_FULLSCREEN_STATUS_BAR, have
// no menu item, so removing their rows takes away the only key listed here. Before adding a row,
// check that no menu label uses the same combination: plain Backspace is free for
// pvID_HISTORY_BACK because pvID_HISTORY_BRANCH takes it with Ctrl.
const std::vector<pvAcceleratorSpec>& pvExtraAccelerators() {
  static const std::vector<pvAcceleratorSpec> accelerators = {
      {wxACCEL_NORMAL, '.', pvID_ZOOM_100},
      {wxACCEL_NORMAL, '\'', pvID_ZOOM_AUTO_FIT},
      {wxACCEL_SHIFT, WXK_DELETE, pvID_DELETE_FILE},
      {wxACCEL_CTRL, 'R', pvID_RENAME_FILE},
      {wxACCEL_ALT, WXK_RETURN, pvID_FULL_SCREEN},
      {wxACCEL_CTRL, 'B', pvID_FULLSCREEN_STATUS_BAR},
      {wxACCEL_NORMAL, WXK_BACK, pvID_HISTORY_BACK},
  };
  return accelerators;
}
