/*
 * Pins the conversions between UTF-8 and CP932 to literal bytes. Decoding replaces broken bytes
 * and goes on, strict encoding returns no value for text it cannot hold, and the replacing encoder
 * writes question marks and counts them. The single-byte display mapping is checked in both
 * directions.
 */
#include "platform/cp932_codec.h"
#include "platform/cp932_single_byte.h"

#include <gtest/gtest.h>

#include <string>

namespace tavy {
namespace {

using namespace std::string_literals;

TEST(DecodeCp932, decodesAsciiHalfWidthKanaAndDoubleByteCharacters) {
    EXPECT_EQ(decodeCp932("CQ DE JA1"), "CQ DE JA1");
    EXPECT_EQ(decodeCp932("\xB6\xDE\xB1"), "ｶﾞｱ");
    EXPECT_EQ(decodeCp932("\x83\x4B\x88\x9F"), "ガ亜");
    EXPECT_EQ(decodeCp932(""), "");
}

TEST(DecodeCp932, replacesEachBrokenByteAndGoesOn) {
    // A lone lead byte at the end, and a lead byte followed by a byte that cannot follow it.
    EXPECT_EQ(decodeCp932("AB\x83"), "AB\xEF\xBF\xBD");
    // 0x0A cannot be a trail byte, so only the lead byte is replaced and the newline survives. The
    // literal is split because C is a hex digit and would join the escape.
    EXPECT_EQ(decodeCp932("\x83\x0A"
                          "C"),
              "\xEF\xBF\xBD\nC");
    EXPECT_EQ(decodeCp932("\xFF"
                          "A"),
              "\xEF\xBF\xBD"
              "A");
}

TEST(DecodeCp932, keepsNulBytes) {
    // The s suffix keeps the whole length; a plain literal would end at the NUL.
    EXPECT_EQ(decodeCp932("A\0B"s), "A\0B"s);
}

TEST(EncodeCp932, encodesRepresentableText) {
    EXPECT_EQ(encodeCp932("ｶﾞ ガ ABC"), "\xB6\xDE\x20\x83\x4B\x20"
                                        "ABC");
    EXPECT_EQ(encodeCp932("ヰ"), "\x83\x90");
}

TEST(EncodeCp932, refusesCharactersWithoutAFormAndBrokenUtf8) {
    EXPECT_FALSE(encodeCp932("A😀").has_value());
    EXPECT_FALSE(encodeCp932("\xE3\x81").has_value());
    EXPECT_FALSE(encodeCp932("\xFF").has_value());
}

TEST(EncodeCp932Lines, endsEveryLineWithCrLf) {
    EXPECT_EQ(encodeCp932Lines({";***Start***", "ｱｲ", ""}), ";***Start***\r\n\xB1\xB2\r\n\r\n");
    EXPECT_EQ(encodeCp932Lines({}), "");
    // One line that cannot be encoded fails the whole call, even after a good one.
    EXPECT_FALSE(encodeCp932Lines({"OK", "😀"}).has_value());
}

TEST(SingleByteText, showsCharactersAndMarksWiAndWe) {
    EXPECT_EQ(singleByteText('A'), "A");
    EXPECT_EQ(singleByteText(' '), " ");
    EXPECT_EQ(singleByteText(0x60), "ヰ");
    EXPECT_EQ(singleByteText(0x7E), "ヱ");
    EXPECT_EQ(singleByteText(0xA1), "｡");
    EXPECT_EQ(singleByteText(0xB6), "ｶ");
    EXPECT_EQ(singleByteText(0xDF), "ﾟ");
    for (int c : {0x00, 0x0A, 0x1F, 0x7F, 0x80, 0xA0, 0xE0, 0xFF}) {
        EXPECT_EQ(singleByteText(static_cast<std::uint8_t>(c)), "") << c;
    }
}

TEST(SingleByteText, everyShownCharacterMapsBackToItsByte) {
    for (int c = 0; c < 256; ++c) {
        const std::string shown(singleByteText(static_cast<std::uint8_t>(c)));
        if (shown.empty()) continue;
        EXPECT_EQ(practiceBytesFromDisplay(shown), std::string(1, static_cast<char>(c))) << c;
    }
}

TEST(PracticeBytesFromDisplay, keepsOtherCharactersInCp932AndDropsTheRest) {
    // ヰ and ヱ become the single bytes 0x60 and 0x7E here, whereas encodeCp932 gives ヰ its two-byte
    // code 0x8390.
    EXPECT_EQ(practiceBytesFromDisplay("HR [ﾎﾚ] ヰヱ"), "HR [\xCE\xDA] \x60\x7E");
    EXPECT_EQ(practiceBytesFromDisplay(";練習"), ";\x97\xFB\x8F\x4B");
    EXPECT_EQ(practiceBytesFromDisplay("A😀B\xFF"
                                       "C"),
              "ABC");
}

TEST(EncodeCp932Replacing, writesAQuestionMarkForEachCharacterOrStrayByteItCannotHold) {
    const Cp932Replaced mixed = encodeCp932Replacing("ｱ😀ヰ한B");
    EXPECT_EQ(mixed.bytes, "\xB1?\x83\x90?B");
    EXPECT_EQ(mixed.replaced, 2);
    // The first two bytes begin a three-byte character that Z cuts short. Each counts by itself,
    // and the stray 0xFF makes three.
    const Cp932Replaced broken = encodeCp932Replacing("A\xE3\x81Z\xFF");
    EXPECT_EQ(broken.bytes, "A??Z?");
    EXPECT_EQ(broken.replaced, 3);
    EXPECT_EQ(encodeCp932Replacing("").replaced, 0);
}

} // namespace
} // namespace tavy
