/*
 * Tests length-prefixed strings written with ByteWriter and read with ByteReader. One test checks
 * the exact prefix chosen for each length and reads it back. One reads text stored as two-byte
 * units into one byte per character. One checks that input ending early reads as std::nullopt.
 */
#include "store/counted_string.h"

#include <gtest/gtest.h>

namespace nivarel {
namespace {

// Returns the bytes WriteCountedString produces for text, with nothing else in the writer.
std::vector<std::uint8_t> Written(std::string_view text) {
  ByteWriter writer;
  WriteCountedString(writer, text);
  return writer.bytes();
}

TEST(CountedString, WritesTheShortestPrefixForEachLength) {
  struct Case {
    std::size_t length;
    std::vector<std::uint8_t> prefix;
  };
  // The cases sit on either side of where the prefix grows: one byte up to 254, three bytes from
  // 255 to 65533, and seven from 65534 on.
  for (const Case& c :
       {Case{0, {0}}, Case{11, {11}}, Case{254, {254}}, Case{255, {0xFF, 0xFF, 0x00}},
        Case{300, {0xFF, 0x2C, 0x01}}, Case{65533, {0xFF, 0xFD, 0xFF}},
        Case{65534, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        Case{70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}}}) {
    const std::string text(c.length, 'x');
    const auto bytes = Written(text);
    ASSERT_EQ(bytes.size(), c.prefix.size() + c.length) << c.length;
    EXPECT_TRUE(std::equal(c.prefix.begin(), c.prefix.end(), bytes.begin())) << c.length;

    ByteReader reader(bytes);
    EXPECT_EQ(ReadCountedString(reader), text) << c.length;
    // Reading consumes exactly the prefix and the text, leaving no byte over.
    EXPECT_EQ(reader.remaining(), 0u);
  }
}

TEST(CountedString, ReadsUtf16TextIntoSingleBytes) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::string text;
  };
  for (const Case& c : {
           // As the expected texts show, a unit outside one byte comes out as a single ?, and so
           // does a surrogate pair; each lone half gives its own ?.
           Case{{0xFF, 0xFE, 0xFF, 2, 'H', 0, 'i', 0}, "Hi"},
           Case{{0xFF, 0xFE, 0xFF, 2, 0xE9, 0x00, 0x3B, 0x04}, "\xE9?"},  // é, then Cyrillic
           Case{{0xFF, 0xFE, 0xFF, 0xFF, 1, 0, 'A', 0}, "A"}, Case{{0xFF, 0xFE, 0xFF, 0}, ""},
           Case{{0xFF, 0xFE, 0xFF, 3, 'a', 0, 0x3D, 0xD8, 0x00, 0xDE}, "a?"},  // a, then an emoji
           Case{{0xFF, 0xFE, 0xFF, 2, 0x00, 0xDE, 0x00, 0xDE}, "??"},          // two lone halves
       }) {
    ByteReader reader(c.bytes);
    EXPECT_EQ(ReadCountedString(reader), c.text);
  }
}

TEST(CountedString, RefusesTextThatEndsEarly) {
  // Each input is too short for the length it announces, or for its own prefix, the empty input
  // included.
  for (const std::vector<std::uint8_t>& bytes :
       std::vector<std::vector<std::uint8_t>>{{},
                                              {3, 'a', 'b'},
                                              {0xFF},
                                              {0xFF, 0x10},
                                              {0xFF, 0x00, 0x01, 'a'},
                                              {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
                                              {0xFF, 0xFE, 0xFF, 2, 'H', 0, 'i'}}) {
    ByteReader reader(bytes);
    EXPECT_EQ(ReadCountedString(reader), std::nullopt) << bytes.size();
  }
}

}  // namespace
}  // namespace nivarel
