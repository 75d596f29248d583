#ifndef PV_FRAME_PVMENUTABLE_H
#define PV_FRAME_PVMENUTABLE_H

#include <vector>

/// The main window's menus, toolbar tools and extra accelerators as data, in
/// the order they are shown. Labels are the English catalogue keys; the
/// window translates them when it builds the bars. Needs no display.

enum class pvMenuKind { normal, check, radio, separator, submenu };

struct pvMenuEntry {
  pvMenuKind kind;
  int id;                             ///< command id; -1 for separators and submenus
  const char* label;                  ///< null for separators
  std::vector<pvMenuEntry> children;  ///< the items of a submenu
};

struct pvMenuSpec {
  const char* title;
  std::vector<pvMenuEntry> items;
};

/// The nine menus of the menu bar, "&File" to "&Help".
const std::vector<pvMenuSpec>& pvMainMenus();

/// The English label of the menu item with command `id` anywhere in the menu
/// bar (submenus included), or null when no item carries it.
const char* pvFindMenuLabel(int id);

/// Where the external-tool entries go in the "Tool&s" menu: its title and the
/// position of the first entry.
extern const char* const pvToolsMenuTitle;
constexpr int pvToolsMenuFirstPosition = 2;

struct pvToolSpec {
  int id;            ///< command id; -1 for a separator
  const char* icon;  ///< icon resource name
  bool check;        ///< a toggle tool
};

/// The 29 tools and 9 separators of the toolbar.
const std::vector<pvToolSpec>& pvToolBarTools();

struct pvAcceleratorSpec {
  int flags;    ///< wxACCEL_* modifiers
  int keyCode;  ///< a character or WXK_* code
  int id;
};

/// The accelerators that no menu label carries.
const std::vector<pvAcceleratorSpec>& pvExtraAccelerators();

#endif
