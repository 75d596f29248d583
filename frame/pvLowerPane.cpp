#include "frame/pvLowerPane.h"

#include <wx/splitter.h>
#include <wx/weakref.h>

#include <memory>

namespace {

struct LowerPane {
  int wanted;
  // Set while the user drags the sash with the mouse.
  bool dragging = false;
};

}  // namespace

void pvKeepLowerPane(wxSplitterWindow* splitter, int height) {
  if (!splitter) return;
  auto pane = std::make_shared<LowerPane>(LowerPane{height});
  // The splitter reports its own moves of the sash as it reports the user's;
  // only a drag, which starts with a press on the sash, sets the height.
  splitter->Bind(wxEVT_LEFT_DOWN, [pane](wxMouseEvent& event) {
    event.Skip();
    pane->dragging = true;
  });
  splitter->Bind(wxEVT_LEFT_UP, [splitter, pane](wxMouseEvent& event) {
    event.Skip();
    // The splitter ends the drag, and reports it, after this handler.
    splitter->CallAfter([pane] { pane->dragging = false; });
  });
  splitter->Bind(wxEVT_SPLITTER_SASH_POS_CHANGED, [splitter, pane](wxSplitterEvent& event) {
    event.Skip();
    if (pane->dragging && event.IsAllowed() && splitter->IsSplit())
      pane->wanted = splitter->GetClientSize().GetHeight() - event.GetSashPosition();
  });
  splitter->Bind(wxEVT_SIZE, [splitter, pane](wxSizeEvent& event) {
    event.Skip();
    // After the splitter's own handler has placed the panes.
    wxWeakRef<wxSplitterWindow> alive(splitter);
    splitter->CallAfter([alive, pane] {
      if (!alive || !alive->IsSplit() || alive->GetSplitMode() != wxSPLIT_HORIZONTAL) return;
      const int total = alive->GetClientSize().GetHeight();
      // Too small to hold both panes (a window still being mapped): the
      // sash is put right once it is large again.
      if (pane->wanted <= 0 || total < pane->wanted + alive->GetMinimumPaneSize() + 20) return;
      if (alive->GetSashPosition() != total - pane->wanted)
        alive->SetSashPosition(total - pane->wanted);
    });
  });
}
