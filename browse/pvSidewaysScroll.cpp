#include "browse/pvSidewaysScroll.h"

#include <wx/treectrl.h>
#include <wx/weakref.h>

#include <memory>

namespace {

int SidewaysOf(wxTreeCtrl* tree) {
  int x = 0, y = 0;
  tree->GetViewStart(&x, &y);
  return x;
}

void ScrollSidewaysTo(wxTreeCtrl* tree, int x) {
  if (SidewaysOf(tree) != x) tree->Scroll(x, -1);
}

}  // namespace

void pvKeepSidewaysScroll(wxTreeCtrl* tree) {
  if (!tree) return;
  // Where the tree stood sideways before the selection began to move; -1
  // while no selection change is under way.
  auto kept = std::make_shared<int>(-1);
  tree->Bind(wxEVT_TREE_SEL_CHANGING, [tree, kept](wxTreeEvent& event) {
    event.Skip();
    *kept = SidewaysOf(tree);
  });
  tree->Bind(wxEVT_TREE_SEL_CHANGED, [tree, kept](wxTreeEvent& event) {
    event.Skip();
    if (*kept < 0) return;
    const int x = *kept;
    *kept = -1;
    ScrollSidewaysTo(tree, x);
    // The toolkit may still scroll to the newly focused row once its events
    // are handled; the position is put back after them too.
    wxWeakRef<wxTreeCtrl> alive(tree);
    tree->CallAfter([alive, x] {
      if (alive) ScrollSidewaysTo(alive.get(), x);
    });
  });
}
