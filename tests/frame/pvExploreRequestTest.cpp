/*
 * Checks the text requests that tell a tree which folders to open on the way to a path, and the
 * parser that reads such text back. A request is a number, a verb and a path joined by bars. The
 * number is 1 while more requests follow and 0 on the last.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/pvExploreRequest.h"

namespace {

std::vector<std::string> List(const wxArrayString& entries) {
  std::vector<std::string> out;
  // Converted to UTF-8 strings so that whole lists can be compared at once and a mismatch is
  // printed readably.
  for (const wxString& e : entries) out.push_back(std::string(e.utf8_str()));
  return out;
}

using Names = std::vector<std::string>;

}  // namespace

TEST(pvExploreRequestTest, RevealsEveryLevelOutermostFirstWithTheLastMarked) {
  struct Case {
    const char* path;
    Names requests;
  };
  const Case cases[] = {
      {"/home/u/a.jpg", {"1|locate|/home", "1|locate|/home/u", "0|locate|/home/u/a.jpg"}},
      {"/a.jpg", {"0|locate|/a.jpg"}},
      // Doubled and trailing separators add no level; the last named level
      // still ends the reveal.
      {"/a//b", {"1|locate|/a", "0|locate|/a/b"}},
      {"/a/b/", {"1|locate|/a", "0|locate|/a/b"}},
      {"rel/x.png", {"1|locate|rel", "0|locate|rel/x.png"}},
      // A name with the request's own separator in it stays whole.
      {"/p|q/r.jpg", {"1|locate|/p|q", "0|locate|/p|q/r.jpg"}},
      {"/", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(c.requests, List(pvExploreLocateRequests(wxString::FromUTF8(c.path))));
  }
}

TEST(pvExploreRequestTest, ParsesWhatItFormatsAndRefusesOtherText) {
  pvExploreRequest out;
  // Only the first two bars separate fields; the third belongs to the path, which is why
  // formatting gives back the same text.
  ASSERT_TRUE(pvExploreRequest::Parse("1|explore|/a|b/c.jpg", &out));
  EXPECT_EQ(1, out.more);
  EXPECT_EQ("explore", out.verb);
  EXPECT_EQ("/a|b/c.jpg", out.path);
  EXPECT_EQ("1|explore|/a|b/c.jpg", out.Format());

  ASSERT_TRUE(pvExploreRequest::Parse(wxString::FromUTF8("0|locate|/Bilder/Überblick.jpg"), &out));
  EXPECT_EQ(0, out.more);
  EXPECT_EQ(wxString::FromUTF8("/Bilder/Überblick.jpg"), out.path);

  // Refused in turn: no text, no bars, only one bar, a first field that is no number, and an empty
  // first field.
  for (const char* bad : {"", "locate", "1|locate", "x|locate|/a", "|locate|/a"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(pvExploreRequest::Parse(bad, &out));
  }
}
