#include "view/pvPictureProblem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char* const kEmpty = "The file is empty.";
const char* const kCut = "The picture is cut short; its lower part is missing.";
const char* const kNotPicture = "The file is not a picture or is damaged.";
const char* const kDamaged = "The picture is damaged; parts of it may look wrong.";

struct ProblemCase {
  std::vector<const char*> texts;
  bool shown;
  bool emptyFile;
  const char* expected;
};

TEST(pvPictureProblem, TheLibrarysTextsBecomeTheUsersWords) {
  const wxString at = "/p/x.jpg";
  const ProblemCase cases[] = {
      // The library's texts as the engine heads them with the location.
      {{"/p/x.jpg: Empty input file"}, false, true, kEmpty},
      {{"/p/x.jpg: Not a JPEG file: starts with 0x68 0x65"}, false, false, kNotPicture},
      {{"/p/x.jpg: Invalid file format"}, false, false, kNotPicture},
      {{"/p/x.jpg: Premature end of JPEG file"}, true, false, kCut},
      {{"/p/x.jpg: Corrupt JPEG data: premature end of data segment"}, true, false, kCut},
      {{"/p/x.jpg: Corrupt JPEG data: bad Huffman code"}, true, false, kDamaged},
      // The strongest of several wins, whatever the order.
      {{"/p/x.jpg: Corrupt JPEG data: bad Huffman code", "/p/x.jpg: Premature end of JPEG file"},
       true,
       false,
       kCut},
      // Nothing said: an empty file is still named as one; otherwise a
      // picture that did not come out is called damaged, a shown one fine.
      {{}, false, true, kEmpty},
      {{}, false, false, kNotPicture},
      {{}, true, false, ""},
      // The program's own words, which name the picture, stay as they are.
      {{"/p/x.jpg cannot be shown: this kind of picture is not supported."},
       false,
       false,
       "/p/x.jpg cannot be shown: this kind of picture is not supported."},
  };
  for (const ProblemCase& c : cases) {
    std::vector<wxString> texts(c.texts.begin(), c.texts.end());
    SCOPED_TRACE(testing::Message()
                 << (texts.empty() ? std::string("(none)") : std::string(texts[0].utf8_str()))
                 << " shown " << c.shown);
    EXPECT_EQ(c.expected, pvDescribePictureProblem(texts, at, c.shown, c.emptyFile));
  }
}

TEST(pvPictureProblem, ThePlaceholderNamesTheFileOrMember) {
  EXPECT_EQ("x.jpg", pvPictureDisplayName("/p/x.jpg"));
  EXPECT_EQ("m.jpg", pvPictureDisplayName("/p/a.zip\\dir\\m.jpg"));
  EXPECT_EQ("x.jpg", pvPictureDisplayName("x.jpg"));
}

}  // namespace
