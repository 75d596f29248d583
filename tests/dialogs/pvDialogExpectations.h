#ifndef PV_TESTS_DIALOGS_PVDIALOGEXPECTATIONS_H
#define PV_TESTS_DIALOGS_PVDIALOGEXPECTATIONS_H

// Answers for the generic dialogs and prompts, for any GUI test whose
// command opens one of them inside wxTEST_DIALOG. Header only, so a test
// binary needs nothing more than this include.

#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textdlg.h>

#include <functional>
#include <string>

#include "app/pvNumberEntryDialog.h"
#include "support/pvGuiTest.h"

/// Sends a click to the button `id` inside `dialog`, as the user's click
/// would: the dialog's own handlers run. Outside a modal loop OK and Cancel
/// transfer and hide instead of ending a loop. Returns false (and fails the
/// test) when there is no such enabled button.
inline bool pvClickButton(wxWindow* dialog, int id) {
  auto* button = dynamic_cast<wxButton*>(dialog->FindWindow(id));
  if (!button || !button->IsEnabled()) {
    ADD_FAILURE() << "no enabled button with id " << id;
    return false;
  }
  wxCommandEvent click(wxEVT_BUTTON, id);
  click.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(click);
  return true;
}

/// The labels of every static text inside `window`, depth first, joined by
/// line breaks: the message of a toolkit prompt that keeps no copy of it.
inline wxString pvStaticTexts(wxWindow* window) {
  wxString joined;
  for (wxWindow* child : window->GetChildren()) {
    wxString inner;
    if (auto* text = dynamic_cast<wxStaticText*>(child))
      inner = text->GetLabel();
    else
      inner = pvStaticTexts(child);
    if (inner.empty()) continue;
    if (!joined.empty()) joined += "\n";
    joined += inner;
  }
  return joined;
}

/// Fails the test for every window below `window` that does not lie wholly
/// inside its parent's client area (clipped or pushed out by its sizer), and
/// for every window with an empty size. Call it on a shown, laid-out window.
inline void pvExpectNothingClipped(wxWindow* window) {
  const wxSize client = window->GetClientSize();
  for (wxWindow* child : window->GetChildren()) {
    if (!child->IsShown()) continue;
    const wxRect rect = child->GetRect();
    const std::string what = std::string(child->GetName().utf8_str()) + " \"" +
                             std::string(child->GetLabel().utf8_str()) + "\"";
    EXPECT_GT(rect.width, 0) << what;
    EXPECT_GT(rect.height, 0) << what;
    EXPECT_GE(rect.x, 0) << what;
    EXPECT_GE(rect.y, 0) << what;
    EXPECT_LE(rect.GetRight(), client.x - 1) << what << " in " << client.x << " pixels";
    EXPECT_LE(rect.GetBottom(), client.y - 1) << what << " in " << client.y << " pixels";
    pvExpectNothingClipped(child);
  }
}

/// Expects a dialog of class T and lets `answer` act on it (set values,
/// click buttons, assert texts); its result is what ShowModal() returns.
template <class T>
class pvExpectDialog : public wxExpectModalBase<T, pvExpectDialog<T>> {
 public:
  explicit pvExpectDialog(std::function<int(T*)> answer) : answer(std::move(answer)) {}

 protected:
  int OnInvoked(T* dialog) const override { return answer(dialog); }

 private:
  std::function<int(T*)> answer;
};

/// Expects the number prompt (AskPositiveNumber) and answers it: `answer` is
/// typed into the spin control before `id` (wxID_OK or wxID_CANCEL) is
/// returned. Non-empty `message`/`caption` are compared exactly.
class pvExpectNumberEntry : public wxExpectModalBase<pvNumberEntryDialog, pvExpectNumberEntry> {
 public:
  explicit pvExpectNumberEntry(long answer, int id = wxID_OK, const wxString& message = wxString(),
                               const wxString& caption = wxString())
      : answer(answer), id(id), message(message), caption(caption) {}

 protected:
  int OnInvoked(pvNumberEntryDialog* dialog) const override {
    if (!message.empty()) {
      EXPECT_EQ(std::string(message.utf8_str()), std::string(dialog->GetMessage().utf8_str()));
    }
    if (!caption.empty()) {
      EXPECT_EQ(std::string(caption.utf8_str()), std::string(dialog->GetTitle().utf8_str()));
    }
    dialog->SetValue(answer);
    return id;
  }
  wxString GetDefaultDescription() const override {
    return wxString::Format("number prompt answered with %ld", answer);
  }

 private:
  long answer;
  int id;
  wxString message;
  wxString caption;
};

/// Expects the toolkit's text prompt (AskScaleRatio) and answers it with
/// `answer` and `id`. Non-empty `message`/`caption` are compared exactly; the
/// text the prompt offered is stored in `*seenDefault` when given.
class pvExpectTextEntry : public wxExpectModalBase<wxTextEntryDialog, pvExpectTextEntry> {
 public:
  explicit pvExpectTextEntry(const wxString& answer, int id = wxID_OK,
                             const wxString& message = wxString(),
                             const wxString& caption = wxString(), wxString* seenDefault = nullptr)
      : answer(answer), id(id), message(message), caption(caption), seenDefault(seenDefault) {}

 protected:
  int OnInvoked(wxTextEntryDialog* dialog) const override {
    if (!message.empty()) {
      EXPECT_EQ(std::string(message.utf8_str()), std::string(pvStaticTexts(dialog).utf8_str()));
    }
    if (!caption.empty()) {
      EXPECT_EQ(std::string(caption.utf8_str()), std::string(dialog->GetTitle().utf8_str()));
    }
    if (seenDefault) *seenDefault = dialog->GetValue();
    dialog->SetValue(answer);
    return id;
  }
  wxString GetDefaultDescription() const override {
    return "text prompt answered with \"" + answer + "\"";
  }

 private:
  wxString answer;
  int id;
  wxString message;
  wxString caption;
  wxString* seenDefault;
};

#endif
