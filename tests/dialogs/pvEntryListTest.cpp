/*
 * Checks a list of records kept as three parallel string columns: adding, replacing, deleting,
 * range checks on indices, and construction from columns of unequal length. All but the padding
 * test start from TwoTools(), change the list through its methods and hand it to ExpectColumns,
 * which compares the three columns and the count. Each test builds its own list, so no state
 * passes between them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/pvEntryList.h"

namespace {

// FromUTF8 reads the literals as UTF-8 whatever the locale is; text that is not valid UTF-8 would
// become an empty string.
wxArrayString Strings(std::initializer_list<const char*> texts) {
  wxArrayString result;
  for (const char* text : texts) result.Add(wxString::FromUTF8(text));
  return result;
}

// std::string lets googletest compare and print whole columns as readable text.
std::vector<std::string> Column(const wxArrayString& column) {
  std::vector<std::string> result;
  for (const wxString& text : column) result.emplace_back(text.utf8_str());
  return result;
}

using Texts = std::vector<std::string>;

// Two tools, as the external-tools editor starts with them.
pvEntryList TwoTools() {
  return pvEntryList(Strings({"Viewer", "Map"}), Strings({"/usr/bin/eog", "xdg-open"}),
                     Strings({"%f", "https://maps.example/?ll=%la,%lo"}));
}

void ExpectColumns(const pvEntryList& list, const Texts& c1, const Texts& c2, const Texts& c3) {
  EXPECT_EQ(Column(list.GetColumn1()), c1);
  EXPECT_EQ(Column(list.GetColumn2()), c2);
  EXPECT_EQ(Column(list.GetColumn3()), c3);
  // Each caller passes three lists of equal length, so the count is checked against the length of
  // the first one.
  EXPECT_EQ(list.GetCount(), c1.size());
}

TEST(EntryList, AddAppendsARecordToAllThreeColumns) {
  pvEntryList list = TwoTools();
  EXPECT_TRUE(list.Add("Gimp", "/usr/bin/gimp", ""));
  ExpectColumns(list, {"Viewer", "Map", "Gimp"}, {"/usr/bin/eog", "xdg-open", "/usr/bin/gimp"},
                {"%f", "https://maps.example/?ll=%la,%lo", ""});

  pvEntryList empty;
  EXPECT_TRUE(empty.Add("Ünïcode", "", ""));
  ExpectColumns(empty, {"Ünïcode"}, {""}, {""});
}

TEST(EntryList, EmptyFirstTextIsRefusedByAddAndReplace) {
  pvEntryList list = TwoTools();
  EXPECT_FALSE(list.Add("", "/usr/bin/gimp", "%f"));
  EXPECT_FALSE(list.Replace(0, "", "/usr/bin/gimp", "%f"));
  ExpectColumns(list, {"Viewer", "Map"}, {"/usr/bin/eog", "xdg-open"},
                {"%f", "https://maps.example/?ll=%la,%lo"});
}

TEST(EntryList, ReplaceChangesOnlyTheRecordAtTheIndex) {
  pvEntryList list = TwoTools();
  EXPECT_TRUE(list.Replace(1, "Atlas", "atlas", "%la %lo"));
  ExpectColumns(list, {"Viewer", "Atlas"}, {"/usr/bin/eog", "atlas"}, {"%f", "%la %lo"});
}

TEST(EntryList, DeleteRemovesTheRecordFromAllThreeColumns) {
  pvEntryList list = TwoTools();
  EXPECT_TRUE(list.Delete(0));
  ExpectColumns(list, {"Map"}, {"xdg-open"}, {"https://maps.example/?ll=%la,%lo"});
  EXPECT_TRUE(list.Delete(0));
  ExpectColumns(list, {}, {}, {});
  // Index 0 was valid twice, but the list is empty now, so the same call has to fail.
  EXPECT_FALSE(list.Delete(0));
}

TEST(EntryList, IndicesThatNameNoRecordChangeNothing) {
  // wxNOT_FOUND is what a list box without a selection reports.
  for (int index : {wxNOT_FOUND, -7, 2, 3, 1000}) {
    SCOPED_TRACE(index);
    pvEntryList list = TwoTools();
    EXPECT_FALSE(list.IsValidIndex(index));
    EXPECT_FALSE(list.Replace(index, "Other", "other", ""));
    EXPECT_FALSE(list.Delete(index));
    ExpectColumns(list, {"Viewer", "Map"}, {"/usr/bin/eog", "xdg-open"},
                  {"%f", "https://maps.example/?ll=%la,%lo"});
  }
  EXPECT_TRUE(TwoTools().IsValidIndex(0));
  EXPECT_TRUE(TwoTools().IsValidIndex(1));
}

TEST(EntryList, UnequalColumnsArePaddedSoNothingIsLostAndTheyStayParallel) {
  // The longest column sets the length: 3, 1 and 0 texts become 3 records, with empty texts
  // filling the gaps.
  pvEntryList shortTail(Strings({"A", "B", "C"}), Strings({"a"}), Strings({}));
  ExpectColumns(shortTail, {"A", "B", "C"}, {"a", "", ""}, {"", "", ""});

  pvEntryList longTail(Strings({"A"}), Strings({"a", "b"}), Strings({"1", "2", "3"}));
  ExpectColumns(longTail, {"A", "", ""}, {"a", "b", ""}, {"1", "2", "3"});
  // Padding can leave a record with an empty first text, which Add would refuse; such a record can
  // still be deleted.
  EXPECT_TRUE(longTail.Delete(2));
  ExpectColumns(longTail, {"A", ""}, {"a", "b"}, {"1", "2"});
}

}  // namespace
