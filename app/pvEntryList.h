#ifndef PV_APP_PVENTRYLIST_H
#define PV_APP_PVENTRYLIST_H

#include <wx/arrstr.h>
#include <wx/string.h>

#include <cstddef>

/// A list of records of three texts kept as three parallel columns (entry i
/// of each column belongs to record i), with the editing rules of the entry
/// editor dialog. Needs no display; a plain value, used on one thread.
class pvEntryList {
 public:
  pvEntryList() = default;

  /// Starts from three columns. Columns of unequal length are padded with
  /// empty texts to the longest, so no text given is lost and the columns
  /// stay parallel.
  pvEntryList(const wxArrayString& column1, const wxArrayString& column2,
              const wxArrayString& column3);

  size_t GetCount() const { return column1.size(); }

  const wxArrayString& GetColumn1() const { return column1; }
  const wxArrayString& GetColumn2() const { return column2; }
  const wxArrayString& GetColumn3() const { return column3; }

  /// Whether `index` names a record (wxNOT_FOUND and negatives never do).
  bool IsValidIndex(int index) const;

  /// Appends a record. Refused (false, nothing changes) when `text1` is empty:
  /// the first text is what the list shows.
  bool Add(const wxString& text1, const wxString& text2, const wxString& text3);

  /// Replaces record `index`. Refused (false) when `index` names no record or
  /// `text1` is empty.
  bool Replace(int index, const wxString& text1, const wxString& text2, const wxString& text3);

  /// Removes record `index`. Refused (false) when `index` names no record.
  bool Delete(int index);

 private:
  wxArrayString column1;
  wxArrayString column2;
  wxArrayString column3;
};

#endif
