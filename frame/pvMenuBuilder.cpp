/*
 * Turns the menu and tool tables into wxWidgets menus, a toolbar and an accelerator table,
 * translating the labels while it builds. A tool and its menu entry are linked by their id, which
 * is where the tool's text comes from. Tools can be added with blank bitmaps first and given their
 * icons in a later pass, again found by id. Since accelerators are parsed from translated labels,
 * a table built earlier doesn't follow a change of language, whereas the toolbar's texts can be
 * replaced in place.
 */
#include "frame/pvMenuBuilder.h"

#include <gtk/gtk.h>
#include <wx/intl.h>

#include <cstring>
#include <memory>
#include <vector>

#include "frame/pvMenuLabel.h"
#include "frame/pvMenuTable.h"
#include "resources/pvResources.h"

namespace {

// Recurses into submenus. Appending a menu hands it to its parent, so only the outermost one is
// left for the caller to own.
wxMenu* CreateMenu(const std::vector<pvMenuEntry>& entries) {
  auto* menu = new wxMenu;
  for (const pvMenuEntry& e : entries) {
    switch (e.kind) {
      case pvMenuKind::separator:
        menu->AppendSeparator();
        break;
      case pvMenuKind::submenu:
        menu->Append(wxID_ANY, wxGetTranslation(e.label), CreateMenu(e.children));
        break;
      case pvMenuKind::check:
        menu->Append(e.id, wxGetTranslation(e.label), wxString(), wxITEM_CHECK);
        break;
      // wxWidgets joins adjacent radio items into one group, so the order of the table decides
      // which entries exclude each other.
      case pvMenuKind::radio:
        menu->Append(e.id, wxGetTranslation(e.label), wxString(), wxITEM_RADIO);
        break;
      case pvMenuKind::normal:
        menu->Append(e.id, wxGetTranslation(e.label), wxString(), wxITEM_NORMAL);
        break;
    }
  }
  return menu;
}

// The GTK toolbar itself: the window's widget or the first toolbar inside
// it (the toolkit may wrap it in a container).
GtkToolbar* FindGtkToolbar(GtkWidget* widget) {
  if (!widget) return nullptr;
  if (GTK_IS_TOOLBAR(widget)) return GTK_TOOLBAR(widget);
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  // The list belongs to the caller but the widgets in it don't, so only the list is freed below.
  // The search goes depth first and stops at the first toolbar found.
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  GtkToolbar* found = nullptr;
  for (GList* child = children; child && !found; child = child->next)
    found = FindGtkToolbar(GTK_WIDGET(child->data));
  g_list_free(children);
  return found;
}

// Theme buttons are padded for touch; the toolbar's 29 tools are meant to
// sit side by side on a window of 1000 pixels, as on a compact desktop.
void MakeCompact(GtkToolbar* bar) {
  // Created once and attached to the screen for the rest of the run; later calls only name their
  // bar.
  static GtkCssProvider* provider = nullptr;
  if (!provider) {
    provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider,
                                    "#pictova-toolbar button { padding: 3px; min-width: 0;"
                                    " min-height: 0; }"
                                    "#pictova-toolbar separator { margin: 0 2px; }",
                                    -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(),
                                              GTK_STYLE_PROVIDER(provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  }
  // The style rules select by this name; without it the bar would keep the theme's padding.
  gtk_widget_set_name(GTK_WIDGET(bar), "pictova-toolbar");
}

wxString ToolText(int id) {
  const char* label = pvFindMenuLabel(id);
  // Translated before stripping, because a translation carries its own mnemonic and accelerator.
  return label ? StripMenuLabel(wxGetTranslation(label)) : wxString();
}

// Removes every tool, and makes the bar compact, for tools of `bitmapSize`.
void Empty(wxToolBar* toolBar, int bitmapSize) {
  if (GtkToolbar* bar = FindGtkToolbar(toolBar->GetHandle())) MakeCompact(bar);
  toolBar->ClearTools();
  toolBar->SetToolBitmapSize(wxSize(bitmapSize, bitmapSize));
}

// Takes the room of a theme icon until the icons are looked up: a tool's
// size depends on its bitmap's size only.
wxBitmap BlankBitmap(int size) {
  wxImage image(size, size);
  image.InitAlpha();
  // The alpha plane holds one byte per pixel, 256 for a size of 16, and zero is fully transparent.
  std::memset(image.GetAlpha(), 0, size_t(size) * size);
  return wxBitmap(image);
}

// A tool's icon, drawn for the bar's content scale factor so that it stays
// sharp on a HiDPI screen.
wxBitmap ToolBitmap(wxToolBar* toolBar, const pvToolSpec& tool, int bitmapSize) {
  return pvGetResourceBitmap(tool.icon, bitmapSize, toolBar->GetContentScaleFactor());
}

void AddTableTool(wxToolBar* toolBar, const pvToolSpec& tool, int bitmapSize, const wxString& text,
                  const wxBitmap& blank) {
  // An invalid `blank` is the sign that real icons are wanted; a valid one is shared by the tools.
  const wxBitmap bitmap = blank.IsOk() ? blank : ToolBitmap(toolBar, tool, bitmapSize);
  // A toggle tool keeps its own picture when disabled.
  toolBar->AddTool(tool.id, text, bitmap, tool.check ? bitmap : wxNullBitmap,
                   tool.check ? wxITEM_CHECK : wxITEM_NORMAL, text);
}

}  // namespace

wxMenuBar* pvCreateMainMenuBar() {
  auto* bar = new wxMenuBar;
  for (const pvMenuSpec& spec : pvMainMenus())
    bar->Append(CreateMenu(spec.items), wxGetTranslation(spec.title));
  return bar;
}

void pvFillToolBar(wxToolBar* toolBar, int bitmapSize, bool withIcons) {
  Empty(toolBar, bitmapSize);
  const wxBitmap blank = withIcons ? wxNullBitmap : BlankBitmap(bitmapSize);
  for (const pvToolSpec& tool : pvToolBarTools()) {
    // A negative id in the table marks a separator.
    if (tool.id < 0)
      toolBar->AddSeparator();
    else
      AddTableTool(toolBar, tool, bitmapSize, ToolText(tool.id), blank);
  }
}

void pvSetToolBarIcons(wxToolBar* toolBar, int bitmapSize) {
  for (const pvToolSpec& tool : pvToolBarTools()) {
    if (tool.id < 0 || !toolBar->FindById(tool.id)) continue;
    const wxBitmap bitmap = ToolBitmap(toolBar, tool, bitmapSize);
    toolBar->SetToolNormalBitmap(tool.id, bitmap);
    // Without this a disabled toggle tool would go on showing the bitmap it was added with.
    if (tool.check) toolBar->SetToolDisabledBitmap(tool.id, bitmap);
  }
}

bool pvMeasureToolBar(wxToolBar* toolBar, int* toolExtra, int* separation) {
  // The toolkit reports a tool's size as its bitmap's on this desktop; the
  // theme's padding around it is only known to GTK.
  GtkToolbar* bar = FindGtkToolbar(toolBar->GetHandle());
  if (!bar) return false;
  int toolWidth = 0, separatorWidth = 0;
  for (int i = 0, n = gtk_toolbar_get_n_items(bar); i < n; ++i) {
    GtkToolItem* item = gtk_toolbar_get_nth_item(bar, i);
    int minimum = 0, natural = 0;
    gtk_widget_get_preferred_width(GTK_WIDGET(item), &minimum, &natural);
    // Picks the maximum this item counts towards, so separators never widen the tool figure.
    int& widest = GTK_IS_SEPARATOR_TOOL_ITEM(item) ? separatorWidth : toolWidth;
    if (natural > widest) widest = natural;
  }
  // Checked before either output is written, so a failed measurement leaves both alone. With
  // 16-pixel bitmaps and a widest tool of 24 pixels, toolExtra becomes 8.
  if (toolWidth <= 0 || separatorWidth <= 0) return false;
  *toolExtra = toolWidth - toolBar->GetToolBitmapSize().GetWidth();
  *separation = separatorWidth;
  return true;
}

bool pvProbeToolBar(wxToolBar* toolBar, int bitmapSize, int* toolExtra, int* separation,
                    bool withIcons) {
  Empty(toolBar, bitmapSize);
  const wxBitmap blank = withIcons ? wxNullBitmap : BlankBitmap(bitmapSize);
  bool plain = false, toggle = false;
  for (const pvToolSpec& tool : pvToolBarTools()) {
    // Passes over separators and a kind already taken, so at most one plain and one toggle tool
    // are added.
    if (tool.id < 0 || (tool.check ? toggle : plain)) continue;
    AddTableTool(toolBar, tool, bitmapSize, wxString(), blank);
    (tool.check ? toggle : plain) = true;
  }
  toolBar->AddSeparator();
  toolBar->Realize();
  // Has to run between Realize and ClearTools, as it reads the items that are in the bar.
  const bool measured = pvMeasureToolBar(toolBar, toolExtra, separation);
  toolBar->ClearTools();
  return measured;
}

void pvRetranslateToolBar(wxToolBar* toolBar) {
  for (const pvToolSpec& tool : pvToolBarTools()) {
    if (tool.id < 0 || !toolBar->FindById(tool.id)) continue;
    const wxString text = ToolText(tool.id);
    toolBar->SetToolShortHelp(tool.id, text);
    if (wxToolBarToolBase* item = toolBar->FindById(tool.id)) item->SetLabel(text);
  }
}

wxAcceleratorTable pvCreateAccelerators() {
  std::vector<wxAcceleratorEntry> entries;
  for (const pvAcceleratorSpec& a : pvExtraAccelerators())
    entries.emplace_back(a.flags, a.keyCode, a.id);
  // A work list of pointers into the menu tables, whose entries must stay in place until the loop
  // below has ended.
  std::vector<const pvMenuEntry*> pending;
  for (const pvMenuSpec& menu : pvMainMenus())
    for (const pvMenuEntry& e : menu.items) pending.push_back(&e);
  // Goes by index because the children pushed inside the loop may reallocate the vector, which
  // would invalidate an iterator.
  for (size_t i = 0; i < pending.size(); ++i) {
    const pvMenuEntry* e = pending[i];
    for (const pvMenuEntry& child : e->children) pending.push_back(&child);
    // A submenu's own label triggers no command; its children were queued just above.
    if (!e->label || e->kind == pvMenuKind::submenu) continue;
    const wxString label = wxGetTranslation(e->label);
    // The key follows the tab, as in "&Slide Show\tSPACE". A translation without the tab gives the
    // command no accelerator here.
    if (label.Find('\t') == wxNOT_FOUND) continue;
    // Create returns a new object, or null when the key text can't be parsed. Only its flags and
    // key code are used; the command id comes from the table.
    std::unique_ptr<wxAcceleratorEntry> entry(wxAcceleratorEntry::Create(label));
    if (entry && entry->IsOk()) entries.emplace_back(entry->GetFlags(), entry->GetKeyCode(), e->id);
  }
  return wxAcceleratorTable(int(entries.size()), entries.data());
}
