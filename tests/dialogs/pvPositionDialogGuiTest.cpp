/*
 * Checks a modal dialog that lets the user pick a point with two horizontal sliders, one for the
 * left and one for the top value. The tests read the dialog's child windows to check its labels,
 * ranges and layout, then drive the sliders and buttons and compare GetChosenPosition(). The
 * chosen point starts as the initial values forced into range, and takes over the slider values
 * only through OK.
 */
#include <wx/slider.h>
#include <wx/stattext.h>

#include <string>
#include <vector>

#include "app/pvPositionDialog.h"
#include "dialogs/pvDialogExpectations.h"

namespace {

std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }

// GetChildren() lists windows in the order they were created, so the first slider is Left and the
// second Top. Sliders nested in another panel would not be found.
std::vector<wxSlider*> Sliders(wxWindow* dialog) {
  std::vector<wxSlider*> sliders;
  for (wxWindow* child : dialog->GetChildren())
    if (auto* slider = dynamic_cast<wxSlider*>(child)) sliders.push_back(slider);
  return sliders;
}

TEST(PositionDialog, TwoLabelledSlidersWithTheGivenRangesAndADoubledWidth) {
  pvPositionDialog dialog(nullptr, "Position", 1000, 600, 120, 45);
  EXPECT_EQ(Utf8(dialog.GetTitle()), "Position");
  const long style = dialog.GetWindowStyleFlag();
  EXPECT_EQ(style & (wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
            wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
  EXPECT_FALSE(style & wxRESIZE_BORDER);

  std::vector<std::string> labels;
  for (wxWindow* child : dialog.GetChildren())
    if (auto* label = dynamic_cast<wxStaticText*>(child)) labels.push_back(Utf8(label->GetLabel()));
  EXPECT_EQ(labels, (std::vector<std::string>{"Left", "Top"}));

  const std::vector<wxSlider*> sliders = Sliders(&dialog);
  // Stops here on a wrong count, because the loop below indexes two sliders.
  ASSERT_EQ(sliders.size(), 2u);
  const int maxima[] = {1000, 600};
  const int values[] = {120, 45};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(sliders[i]->GetName(), "slider");
    EXPECT_EQ(sliders[i]->GetMin(), 0);
    EXPECT_EQ(sliders[i]->GetMax(), maxima[i]);
    EXPECT_EQ(sliders[i]->GetValue(), values[i]);
    EXPECT_TRUE(sliders[i]->GetWindowStyleFlag() & wxSL_LABELS);
    EXPECT_TRUE(sliders[i]->GetWindowStyleFlag() & wxSL_HORIZONTAL);
  }
  EXPECT_NE(dialog.FindWindow(wxID_OK), nullptr);
  EXPECT_NE(dialog.FindWindow(wxID_CANCEL), nullptr);

  // Fitted, then twice as wide at the same height.
  EXPECT_EQ(dialog.GetSize().x, 2 * dialog.GetMinSize().x);
  EXPECT_EQ(dialog.GetSize().y, dialog.GetMinSize().y);
  EXPECT_EQ(dialog.GetChosenPosition(), wxPoint(120, 45));

  dialog.Show();
  pvPumpEvents(100);
  pvExpectNothingClipped(&dialog);
  // The sliders take the extra width.
  EXPECT_GT(sliders[0]->GetSize().x, dialog.GetClientSize().x / 2);
  dialog.Hide();
}

TEST(PositionDialog, OkStoresTheSliderPositionsCancelKeepsTheInitialOnes) {
  const struct {
    int answer;
    wxPoint expected;
  } cases[] = {{wxID_OK, wxPoint(640, 480)}, {wxID_CANCEL, wxPoint(300, 200)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    pvPositionDialog dialog(nullptr, "Size", 4000, 3000, 300, 200);
    int result = 0;
    wxTEST_DIALOG(result = dialog.ShowModal(),
                  pvExpectDialog<pvPositionDialog>([&](pvPositionDialog* shown) {
                    // The lambda runs from within ShowModal(). Both cases move the sliders to 640
                    // and 480, so only the answer decides whether the point becomes (640, 480) or
                    // stays (300, 200).
                    const std::vector<wxSlider*> sliders = Sliders(shown);
                    sliders[0]->SetValue(640);
                    sliders[1]->SetValue(480);
                    pvClickButton(shown, c.answer);
                    return c.answer;
                  }));
    EXPECT_EQ(result, c.answer);
    EXPECT_EQ(dialog.GetChosenPosition(), c.expected);
  }
}

TEST(PositionDialog, InitialValuesAndMaximaAreKeptInRange) {
  // A maximum below zero counts as zero: with -20 and 30, the start (10, 10) becomes (0, 10).
  // Values above the maximum drop to it, as 250 and 80 do to 100 and 50.
  const struct {
    int maxLeft, maxTop, left, top;
    wxPoint expected;
  } cases[] = {
      {100, 50, 250, 80, wxPoint(100, 50)},  // the view shrank below the setting
      {100, 50, -5, -1, wxPoint(0, 0)},
      {0, 0, 10, 10, wxPoint(0, 0)},  // a view without client area
      {-20, 30, 10, 10, wxPoint(0, 10)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.maxLeft << "," << c.maxTop << " " << c.left << "," << c.top);
    pvPositionDialog dialog(nullptr, "Position", c.maxLeft, c.maxTop, c.left, c.top);
    EXPECT_EQ(dialog.GetChosenPosition(), c.expected);
    const std::vector<wxSlider*> sliders = Sliders(&dialog);
    ASSERT_EQ(sliders.size(), 2u);
    EXPECT_EQ(sliders[0]->GetValue(), c.expected.x);
    EXPECT_EQ(sliders[1]->GetValue(), c.expected.y);
    // OK copies the slider values back, so the point stays the same only if the sliders hold the
    // clamped values.
    pvClickButton(&dialog, wxID_OK);
    EXPECT_EQ(dialog.GetChosenPosition(), c.expected);
  }
}

}  // namespace
