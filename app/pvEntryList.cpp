/*
 * Holds the records as three string arrays edited in step: each edit checks its arguments first
 * and then makes the same change at the same index in all three, so a refused call changes
 * nothing.
 */
#include "app/pvEntryList.h"

#include <algorithm>

pvEntryList::pvEntryList(const wxArrayString& first, const wxArrayString& second,
                         const wxArrayString& third)
    : column1(first), column2(second), column3(third) {
  // Columns of 3, 1 and 0 texts give a count of 3, so the second gains two empty texts and the
  // third gains three.
  const size_t count = std::max({column1.size(), column2.size(), column3.size()});
  for (wxArrayString* column : {&column1, &column2, &column3})
    while (column->size() < count) column->Add(wxString());
}

bool pvEntryList::IsValidIndex(int index) const {
  // The size of column1 stands for all three columns.
  return index >= 0 && static_cast<size_t>(index) < column1.size();
}

bool pvEntryList::Add(const wxString& text1, const wxString& text2, const wxString& text3) {
  if (text1.empty()) return false;
  column1.Add(text1);
  column2.Add(text2);
  column3.Add(text3);
  return true;
}

bool pvEntryList::Replace(int index, const wxString& text1, const wxString& text2,
                          const wxString& text3) {
  if (!IsValidIndex(index) || text1.empty()) return false;
  column1[index] = text1;
  column2[index] = text2;
  column3[index] = text3;
  return true;
}

bool pvEntryList::Delete(int index) {
  if (!IsValidIndex(index)) return false;
  column1.RemoveAt(index);
  column2.RemoveAt(index);
  column3.RemoveAt(index);
  return true;
}
