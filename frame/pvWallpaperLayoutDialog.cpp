#include "frame/pvWallpaperLayoutDialog.h"

#include <gtk/gtk.h>
#include <wx/intl.h>
#include <wx/listbox.h>
#include <wx/sizer.h>

#include <algorithm>

namespace {

wxArrayString Layouts() {
  wxArrayString layouts;
  for (const wxString& layout :
       {_("Center"), _("Tile"), _("Stretch"), _("Scale to Fit"), _("Scale to Extend")})
    layouts.Add(layout);
  return layouts;
}

}  // namespace

pvWallpaperLayoutDialog::pvWallpaperLayoutDialog(wxWindow* parent, const wxString& caption)
    : wxSingleChoiceDialog(parent, _("Please select how to set wallpaper:"), caption, Layouts()) {
  // The toolkit guesses a row's height from the font alone, and the theme
  // pads its rows more than that: the last layout was cut in half. The
  // list is as tall as its scrolled window needs for all of its rows.
  wxListBox* list = wxDynamicCast(m_listbox, wxListBox);
  if (!list) return;
  GtkWidget* scrolled = list->GetHandle();
  if (!GTK_IS_SCROLLED_WINDOW(scrolled)) return;
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(scrolled), TRUE);
  // The tree view measures its rows once it has its style, on realising.
  gtk_widget_realize(GTK_WIDGET(list->m_treeview));
  int minimum = 0, natural = 0;
  gtk_widget_get_preferred_height(scrolled, &minimum, &natural);
  const wxSize best = list->GetBestSize();
  list->SetMinSize(wxSize(best.GetWidth(), std::max(best.GetHeight(), natural)));
  GetSizer()->SetSizeHints(this);
  Fit();
}
