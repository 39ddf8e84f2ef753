/*
 * Checks how text and raw bytes travel to and from disk: the encoding chosen when saving, the
 * detection when loading, line splitting, and replacement of whole files. Expected files are
 * spelled out byte by byte, and the temporary folder's own ReadBytes and WriteBytes let saving and
 * loading be tested apart from each other. Round trips then confirm that the two sides agree. Each
 * test makes its own folder, so no files carry over between tests.
 */
#include "Misc/FileHelper.h"

#include "Logging/LogCapture.h"
#include "PlatformTestHelpers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{
using EEncoding = FFileHelper::EEncodingOptions;

// Takes ints so that values such as 0xFF can be listed without a narrowing error, and returns a
// std::string because the UTF-16 cases contain zero bytes that would end a C string.
std::string Bytes(std::initializer_list<int> Values)
{
    std::string Out;
    for (int V : Values) Out += static_cast<char>(V);
    return Out;
}

TEST(FileHelperTest, SavesEachEncodingByteForByte)
{
    FTempFolder Temp;
    struct FCase
    {
        const char* Text;
        EEncoding Encoding;
        std::string Expected;
    };
    // The surrogate pair worked through: U+1F600 less 0x10000 is 0xF600, whose upper ten bits 0x3D
    // give D83D and lower ten bits 0x200 give DE00. Stored low byte first, that is 3D D8 00 DE. In
    // the ANSI case é fits in the single byte E9, while the euro sign does not and becomes a
    // question mark.
    const FCase Cases[] = {
        // AutoDetect: plain bytes while no character is above 127 ...
        {"{\"A\":1}", EEncoding::AutoDetect, "{\"A\":1}"},
        {"", EEncoding::AutoDetect, ""},
        // ... otherwise the whole text as UTF-16 LE after FF FE.
        {"A\xE2\x82\xAC", EEncoding::AutoDetect, Bytes({0xFF, 0xFE, 'A', 0, 0xAC, 0x20})},
        {"\xC3\xA9", EEncoding::AutoDetect, Bytes({0xFF, 0xFE, 0xE9, 0x00})},
        {"\xF0\x9F\x98\x80", EEncoding::AutoDetect, Bytes({0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE})}, // a surrogate pair
        {"A", EEncoding::ForceUnicode, Bytes({0xFF, 0xFE, 'A', 0})},
        {"A\xC3\xA9", EEncoding::ForceUTF8, Bytes({0xEF, 0xBB, 0xBF, 'A', 0xC3, 0xA9})},
        {"A\xC3\xA9", EEncoding::ForceUTF8WithoutBOM, Bytes({'A', 0xC3, 0xA9})},
        {"\xC3\xA9\xE2\x82\xAC", EEncoding::ForceAnsi, Bytes({0xE9, '?'})},
    };
    int32 Index = 0;
    for (const FCase& Case : Cases)
    {
        // A fresh name for each case, so a file left by an earlier case cannot satisfy a later
        // check.
        const std::string Name = "out" + std::to_string(Index++) + ".txt";
        ASSERT_TRUE(FFileHelper::SaveStringToFile(FString(Case.Text), *(Temp / Name.c_str()), Case.Encoding)) << Name;
        EXPECT_EQ(Temp.ReadBytes(Name.c_str()), Case.Expected) << Name;
        const TArray<uint8> Encoded = FFileHelper::EncodeString(FString(Case.Text), Case.Encoding);
        // The length is passed explicitly because the encoded bytes may contain zeros.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(Encoded.GetData()), Encoded.Num()), Case.Expected) << Name;
    }
}

TEST(FileHelperTest, LoadDetectsByteOrderMarksAndNeverFailsOnBadText)
{
    FTempFolder Temp;
    struct FCase
    {
        const char* Name;
        std::string FileBytes;
        const char* Expected;
    };
    // In "badutf8" the lead byte C3 is followed by B, which is no continuation byte, so C3 alone
    // is replaced and B is kept. The literals are split before A and B because a hex escape would
    // otherwise swallow those letters as further digits.
    const FCase Cases[] = {
        {"utf16le", Bytes({0xFF, 0xFE, 'H', 0, 'i', 0, 0xAC, 0x20}), "Hi\xE2\x82\xAC"},
        {"utf16be", Bytes({0xFE, 0xFF, 0, 'H', 0, 'i', 0x20, 0xAC}), "Hi\xE2\x82\xAC"},
        {"utf8bom", Bytes({0xEF, 0xBB, 0xBF, 'H', 0xC3, 0xA9}), "H\xC3\xA9"},
        {"utf8", "H\xC3\xA9", "H\xC3\xA9"},
        {"ascii", "plain", "plain"},
        {"empty", "", ""},
        {"bombonly", Bytes({0xFF, 0xFE}), ""},
        // A truncated UTF-16 file: the odd last byte is half a character.
        {"utf16odd", Bytes({0xFF, 0xFE, 'A', 0, 'B'}), "A\xEF\xBF\xBD"},
        // A lone surrogate, and bytes that are not UTF-8, become replacement characters.
        {"lonesurrogate", Bytes({0xFF, 0xFE, 0x3D, 0xD8, 'A', 0}), "\xEF\xBF\xBD" "A"},
        {"badutf8", Bytes({'A', 0xC3, 'B', 0xFF}), "A\xEF\xBF\xBD" "B\xEF\xBF\xBD"},
    };
    for (const FCase& Case : Cases)
    {
        Temp.WriteBytes(Case.Name, Case.FileBytes);
        // Starts with old text so that the cases expecting an empty result prove the string is
        // overwritten.
        FString Loaded("stale");
        ASSERT_TRUE(FFileHelper::LoadFileToString(Loaded, *(Temp / Case.Name))) << Case.Name;
        EXPECT_TRUE(Loaded.Equals(FString(Case.Expected), ESearchCase::CaseSensitive)) << Case.Name << ": " << *Loaded;
    }

    FString Missing("kept");
    EXPECT_FALSE(FFileHelper::LoadFileToString(Missing, *(Temp / "missing.txt")));
    EXPECT_FALSE(FFileHelper::LoadFileToString(Missing, *Temp.Get())) << "a folder is not a file";
}

TEST(FileHelperTest, SavedTextReadsBackInEveryEncoding)
{
    FTempFolder Temp;
    const FString Text("Stra\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x98\x80 end");
    // ForceAnsi is left out because it loses characters: the euro sign would come back as a
    // question mark. The encoding without a byte order mark tests that unmarked bytes are read as
    // UTF-8.
    for (EEncoding Encoding : {EEncoding::AutoDetect, EEncoding::ForceUnicode, EEncoding::ForceUTF8, EEncoding::ForceUTF8WithoutBOM})
    {
        ASSERT_TRUE(FFileHelper::SaveStringToFile(Text, Temp / "round.txt", Encoding));
        FString Loaded;
        ASSERT_TRUE(FFileHelper::LoadFileToString(Loaded, Temp / "round.txt"));
        EXPECT_TRUE(Loaded.Equals(Text, ESearchCase::CaseSensitive)) << static_cast<int>(Encoding);
    }
}

TEST(FileHelperTest, LinesAndBytes)
{
    FTempFolder Temp;
    Temp.WriteBytes("lines.txt", "one\r\ntwo\n\nfour\n");
    TArray<FString> Lines;
    ASSERT_TRUE(FFileHelper::LoadFileToStringArray(Lines, *(Temp / "lines.txt")));
    // Both line endings are removed, the blank line is kept, and the final newline does not
    // produce a fifth, empty entry.
    EXPECT_EQ(Lines, (TArray<FString>{"one", "two", "", "four"}));

    ASSERT_TRUE(FFileHelper::SaveStringArrayToFile({"a", "b"}, *(Temp / "joined.txt")));
    EXPECT_EQ(Temp.ReadBytes("joined.txt"), "a\nb\n");

    // Zeros in the middle and at the end, together with 255, would expose any handling of the data
    // as text.
    const TArray<uint8> Data{0, 1, 2, 255, 0};
    ASSERT_TRUE(FFileHelper::SaveArrayToFile(Data, *(Temp / "bin/data.bin")));
    TArray<uint8> Loaded;
    ASSERT_TRUE(FFileHelper::LoadFileToArray(Loaded, *(Temp / "bin/data.bin")));
    EXPECT_EQ(Loaded, Data);
}

TEST(FileHelperTest, SaveReplacesWholeFilesCreatesFoldersAndReportsFailure)
{
    FTempFolder Temp;
    ASSERT_TRUE(FFileHelper::SaveStringToFile(FString("a much longer first text"), *(Temp / "deep/er/file.txt")));
    // The second text is shorter on purpose: 5 characters over 24. Writing in place without
    // truncating would leave the old tail behind.
    ASSERT_TRUE(FFileHelper::SaveStringToFile(FString("short"), *(Temp / "deep/er/file.txt")));
    EXPECT_EQ(Temp.ReadBytes("deep/er/file.txt"), "short");
    // Only the file itself is left: no temporary files beside it.
    int32 Entries = 0;
    for ([[maybe_unused]] const auto& Entry : std::filesystem::directory_iterator(*(Temp / "deep/er"))) ++Entries;
    EXPECT_EQ(Entries, 1);

    FLogCapture Capture;
    EXPECT_FALSE(FFileHelper::SaveStringToFile(FString("x"), *(Temp / "deep/er/file.txt/below.txt"))) << "parent is a file";
    EXPECT_FALSE(FFileHelper::SaveStringToFile(FString("x"), *(Temp / "deep"))) << "target is a folder";
    EXPECT_FALSE(FFileHelper::SaveStringToFile(FString("x"), TEXT("")));
    // The failed save below this path must not have damaged the file that stood in the way.
    EXPECT_EQ(Temp.ReadBytes("deep/er/file.txt"), "short");
    EXPECT_GE(Capture.Count(ELogVerbosity::Warning), 3);
}
}
