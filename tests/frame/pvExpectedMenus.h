/*
 * Holds the menu bar's expected text in two forms: a fixed list that is built once and handed out
 * by reference, and a copy with two tool items spliced in after the external editor entry. The
 * copy is derived from the fixed list on each call, so an edit to the list reaches both forms.
 * What ties them together is the exact text of that one entry. Both functions are inline, so
 * several test sources can include the header without clashing definitions.
 */
#ifndef PV_TESTS_FRAME_PVEXPECTEDMENUS_H
#define PV_TESTS_FRAME_PVEXPECTEDMENUS_H

#include <string>
#include <vector>

// The main window's menu bar as the program must show it, one line per
// menu, item, separator and submenu: indentation for the depth, then the
// kind, the id (items only) and the label. Written out here independently of
// the program's own table.
inline const std::vector<std::string>& pvExpectedMenuLines() {
  // Built on the first call and shared by later callers, who get a const reference and cannot
  // change it. Order and spacing both count when lines are compared: two spaces stand for one
  // level, so the wallpaper item 6062 with its four spaces sits at depth two, inside the Desktop
  // submenu of Option. In a label the tab parts the text from its shortcut and the ampersand marks
  // the mnemonic, as in wxWidgets menus.
  static const std::vector<std::string> lines = {
      "menu &File",
      "  normal 6001 &Save\tCtrl+S",
      "  normal 6002 Save &As...",
      "  separator",
      "  normal 6003 Pa&ge Setup",
      "  normal 6004 Print Pre&view...\tShift+P",
      "  normal 6005 &Print\tCtrl+P",
      "  separator",
      "  normal 6009 Pr&operties\t[",
      "  normal 6010 M&etadata\t]",
      "  check 6097 S&ummary\t`",
      "  separator",
      "  normal 6011 &Interrupt\tCtrl+I",
      "  normal 6012 &Reload\tF5",
      "  normal 6014 Minimi&ze\tCtrl+Z",
      "  normal 5006 &Quit\tCtrl+Q",
      "menu &Edit",
      "  normal 6017 Rotate -90\tAlt+LEFT",
      "  normal 6018 Rotate +90\tAlt+RIGHT",
      "  normal 6019 &Scale",
      "menu &Traverse",
      "  normal 6021 Go &Home\tAlt+HOME",
      "  normal 6022 Fa&vorite\tAlt+END",
      "  separator",
      "  normal 6023 &Previous in Directory",
      "  normal 6024 &Next in Directory",
      "  normal 6025 &First in Directory",
      "  normal 6026 La&st in Directory",
      "  separator",
      "  normal 6027 Move &Up in Tree",
      "  normal 6028 Move &Down in Tree",
      "  normal 6029 Move &Left in Tree",
      "  normal 6030 Move &Right in Tree",
      "  separator",
      "  normal 6031 Back in History\tCtrl+UP",
      "  normal 6032 Forward in History\tCtrl+DOWN",
      "  normal 6033 Jump to Branch in History\tCtrl+BACK",
      "menu &View",
      "  normal 6035 F&ull Screen\tENTER",
      "  separator",
      "  normal 6036 Zoom &In\t+",
      "  normal 6037 Zoom &Out\t-",
      "  normal 6038 Zoom &100%\t*",
      "  normal 6039 Zoom &Fit\t/",
      "  normal 6040 Zoom &Extend\t\\",
      "  separator",
      "  normal 6042 Opa&que",
      "  separator",
      "  normal 6043 &Slide Show\tSPACE",
      "menu &Panel",
      "  check 6045 &Filesystem\tF10",
      "  check 6046 &Archive\tF11",
      "  check 6047 &Thumbnail\tF12",
      "menu &Manage",
      "  normal 6049 &New Directory",
      "  normal 6050 &Rename File\tF2",
      "  separator",
      "  normal 6051 Cu&t File\tCtrl+X",
      "  normal 6052 &Copy File\tCtrl+C",
      "  normal 6053 &Paste File\tCtrl+V",
      "  normal 6054 &Delete File\tDEL",
      "  separator",
      "  normal 6055 &Move File To...",
      "  normal 6056 Cop&y File To...",
      "menu Tool&s",
      "  normal 6006 Explore",
      "  normal 6007 External Editor",
      "  separator",
      "  normal 6057 &Rescale Manager",
      "  normal 6058 &PicasaWeb Manager",
      "menu &Option",
      "  normal 6060 &Shell Integration",
      "  normal 6061 File &Association",
      "  submenu &Desktop",
      "    normal 6062 Set as &Wallpaper",
      "    normal 6063 &None Wallpaper",
      "    normal 6064 &Background Color",
      "  normal 6065 &Language",
      "  submenu &Traverse",
      "    normal 6067 &Favorite",
      "  submenu &View",
      "    submenu Fixed &Style",
      "      radio 6069 &Auto Fit",
      "      radio 6070 Zoom &Fit",
      "      radio 6071 Zoom &Extend",
      "      radio 6072 Fixed &Scale",
      "    check 6073 Fixed &Rotation",
      "    check 6074 Fixed &LeftTop",
      "    check 6075 Load &Completely",
      "    check 6076 &Prefetch",
      "  submenu Scale &Filter",
      "    radio 6078 Bo&x",
      "    radio 6079 &Bicubic",
      "    radio 6080 Bi&linear",
      "    radio 6081 B-&Spline",
      "    radio 6082 &Catmull-Rom",
      "    radio 6083 La&nczos",
      "  submenu Slide Sho&w",
      "    check 6084 Repeat",
      "    normal 6085 Interval",
      "  submenu S&ummary",
      "    normal 6088 &Position",
      "    normal 6089 &Color",
      "  normal 6090 &External Tools",
      "  submenu &Rescale Manager",
      "    normal 6091 &Max Concurrent",
      "  submenu &PicasaWeb Manager",
      "    normal 6092 &Max Concurrent",
      "  separator",
      "  normal 6093 &Generate Config File",
      "menu &Help",
      "  normal 5014 &About",
  };
  return lines;
}

/// The main window's menu bar as it reads with the settings' default
/// external tools inserted after "External Editor".
inline std::vector<std::string> pvExpectedMenuLinesWithDefaultTools() {
  // A copy, so that the insertion below leaves the shared static list as it was.
  std::vector<std::string> lines = pvExpectedMenuLines();
  // The entry is found by its whole text, with indentation, kind and id. If any of these changes
  // in the list above, nothing matches and the lines come back without the tool items.
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == "  normal 6007 External Editor") {
      // Inserting at i + 1 puts both items directly behind the entry. It stands at index 66, so
      // they land at 67 and 68 and the separator moves from 67 to 69.
      lines.insert(lines.begin() + long(i) + 1, {"  normal 6107 Open with the default viewer",
                                                 "  normal 6108 Open with Google Maps"});
      // The entry occurs once, so the rest of the list needs no look.
      break;
    }
  return lines;
}

#endif
