// Objects with many members (which keep a name index) must behave as small ones do.
#include "JsonTestHelpers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

using namespace JsonTest;

namespace
{
// Gives the names in stored order and with their stored spelling, so comparing the result checks
// both at once.
std::vector<std::string> Keys(const FJsonObject& Object)
{
    std::vector<std::string> Result;
    for (const FJsonObjectMember& Member : Object.Values)
    {
        Result.push_back(Member.Key.ToStdString());
    }
    return Result;
}

// Changes A to Z only. The bytes of a multi-byte UTF-8 character lie outside that range whether
// char is signed or not, so they pass through unchanged.
std::string LowerAscii(std::string Text)
{
    for (char& C : Text)
    {
        if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
    }
    return Text;
}

std::string UpperAscii(std::string Text)
{
    for (char& C : Text)
    {
        if (C >= 'a' && C <= 'z') C = static_cast<char>(C - 'a' + 'A');
    }
    return Text;
}

// A plain model of the ordered, case-insensitive members.
struct FModel
{
    // The position in the vector is the member's place in the order; names are unique when case is
    // ignored because Set looks before it appends.
    std::vector<std::pair<std::string, double>> Members;

    // A linear scan that folds both sides, slow but with no index that could go wrong. Returns -1
    // when the name is absent. It folds ASCII only, so the tests that use the model keep to ASCII
    // names.
    std::ptrdiff_t Find(const std::string& Key) const
    {
        for (size_t I = 0; I < Members.size(); ++I)
            if (LowerAscii(Members[I].first) == LowerAscii(Key)) return static_cast<std::ptrdiff_t>(I);
        return -1;
    }
    // An existing member takes the new spelling as well as the new value and stays where it is; a
    // new one goes to the end.
    void Set(const std::string& Key, double Value)
    {
        const std::ptrdiff_t At = Find(Key);
        if (At < 0) Members.emplace_back(Key, Value);
        else Members[static_cast<size_t>(At)] = {Key, Value};
    }
    // Erasing moves the later members down by one, which is the order the real container must show
    // too.
    bool Remove(const std::string& Key)
    {
        const std::ptrdiff_t At = Find(Key);
        if (At < 0) return false;
        Members.erase(Members.begin() + At);
        return true;
    }
};
}

TEST(JsonLargeObject, LookupsIgnoreCaseAtEverySize)
{
    // Names that differ only in case from a neighbour, long names, names with UTF-8 bytes and
    // punctuation that sits next to the letters in ASCII ('@', '[', '`', '{').
    FJsonObject Object;
    std::vector<std::string> Names;
    for (int32 I = 0; I < 200; ++I)
    {
        // The literal is split after \x9F because a hex escape takes all hex digits that follow,
        // and the e would become part of it.
        std::string Name = (I % 4 == 0)   ? "Member_" + std::to_string(I)
                           : (I % 4 == 1) ? "A@[`{Z" + std::to_string(I)
                           : (I % 4 == 2) ? "Gr\xC3\xBC\xC3\x9F" "e" + std::to_string(I)
                                          : "ALongerMemberNameThatSpansSeveralWords" + std::to_string(I);
        Names.push_back(Name);
        Object.SetNumberField(FString(Name), I);
        // Looks up earlier names after each insertion, so a lookup that breaks at one particular
        // size is caught at that size. Steps of 7 over a pattern of 4 reach all four kinds of
        // name: 0, 7, 14 and 21 leave the remainders 0, 3, 2 and 1.
        for (int32 J = 0; J <= I; J += 7)
        {
            ASSERT_TRUE(Object.HasField(FString(UpperAscii(Names[static_cast<size_t>(J)])))) << Names[static_cast<size_t>(J)] << " at " << I;
            ASSERT_TRUE(Object.HasField(FString(LowerAscii(Names[static_cast<size_t>(J)])))) << Names[static_cast<size_t>(J)] << " at " << I;
        }
    }
    EXPECT_EQ(Object.Values.Num(), 200);
    EXPECT_EQ(Object.GetNumberField(TEXT("member_100")), 100.0);
    EXPECT_EQ(Object.GetNumberField(TEXT("a@[`{z101")), 101.0);
    // Only letters fold: '@' is not '`', '[' is not '{'; letters beyond ASCII fold as FString's do
    // (Ü and ü), and ß has no one-letter capital.
    EXPECT_FALSE(Object.HasField(TEXT("A`[`{Z101")));
    // '@' and '`' lie 0x20 apart, as do '[' and '{', which is also the distance between 'A' and
    // 'a'. Folding by that bit without checking for a letter would wrongly match these names.
    EXPECT_FALSE(Object.HasField(TEXT("A@{`{Z101")));
    EXPECT_TRUE(Object.HasField(TEXT("GR\xC3\x9C\xC3\x9F" "E102")));
    EXPECT_TRUE(Object.HasField(TEXT("GR\xC3\xBC\xC3\x9F" "E102")));
    // A folding that expands ß to SS would find this name; the lookup must not.
    EXPECT_FALSE(Object.HasField(TEXT("GR\xC3\x9C" "SSE102")));
    // Equality of strings and lookup of members have to agree on what counts as the same name.
    EXPECT_TRUE(FString(TEXT("GR\xC3\x9C\xC3\x9F" "E102")) == FString(TEXT("gr\xC3\xBC\xC3\x9F" "e102")));
    // The numbers stop at 199, so this name only extends the existing Member_100 by a digit, and
    // the next one is only a prefix. Neither may match.
    EXPECT_FALSE(Object.HasField(TEXT("Member_1000")));
    EXPECT_FALSE(Object.HasField(TEXT("Member_")));
    // All the lookups and insertions must have left order and spelling as they were added.
    EXPECT_EQ(Keys(Object), Names);
}

TEST(JsonLargeObject, ReplaceRemoveAndAddAgainKeepTheOrder)
{
    FJsonObject Object;
    FModel Model;
    for (int32 I = 0; I < 40; ++I)
    {
        const std::string Name = "Key" + std::to_string(I);
        Object.SetNumberField(FString(Name), I);
        Model.Set(Name, I);
    }
    // A new spelling replaces the member where it stands.
    Object.SetNumberField(TEXT("KEY5"), 500);
    Model.Set("KEY5", 500);
    // Removed members close the gap; added again, they go to the end.
    for (const char* Name : {"key0", "KEY39", "Key17", "kEy18"})
    {
        // The names are given in another case than stored and cover the first member, the last and
        // two neighbours. The second removal must report 0, which shows that no stale entry is
        // left behind.
        EXPECT_EQ(Object.Values.Remove(FString(Name)), 1) << Name;
        Model.Remove(Name);
        EXPECT_EQ(Object.Values.Remove(FString(Name)), 0) << Name;
    }
    // From here both sides hold 38 members: 40, less 4 removed, plus Key17 again and Fresh.
    Object.SetNumberField(TEXT("Key17"), 1700);
    Model.Set("Key17", 1700);
    Object.SetNumberField(TEXT("Fresh"), -1);
    Model.Set("Fresh", -1);

    std::vector<std::string> Expected;
    for (const auto& Member : Model.Members) Expected.push_back(Member.first);
    EXPECT_EQ(Keys(Object), Expected);
    EXPECT_EQ(Object.GetNumberField(TEXT("key5")), 500.0);
    EXPECT_EQ(Object.GetNumberField(TEXT("key17")), 1700.0);
    EXPECT_FALSE(Object.HasField(TEXT("Key18")));

    // Copies and moves keep lookups working.
    FJsonObject Copy = Object;
    // Replaces the value in the copy only; the object it was copied from must still answer 20.
    Copy.SetNumberField(TEXT("key20"), 2000);
    EXPECT_EQ(Copy.GetNumberField(TEXT("KEY20")), 2000.0);
    EXPECT_EQ(Object.GetNumberField(TEXT("KEY20")), 20.0);
    // Moves only the member container out of the copy, so whatever the lookups need has to travel
    // with it.
    FJsonObjectValues Moved = std::move(Copy.Values);
    EXPECT_EQ(Moved.FindRef(TEXT("fresh"))->AsNumber(), -1.0);
    // Fresh is already there, so this replaces its value and the count stays at 38.
    Moved.Add(TEXT("Fresh"), Number(-2));
    EXPECT_EQ(Moved.Num(), static_cast<int32>(Expected.size()));

    // Shrinking back below the size that keeps an index and growing again.
    for (int32 I = 1; I < 40; ++I) Object.Values.Remove(FString("Key" + std::to_string(I)));
    // Key0 went earlier, Key18 and Key39 are removed a second time without effect, and the
    // re-added Key17 goes with the rest. Only Fresh is left.
    EXPECT_EQ(Keys(Object), (std::vector<std::string>{"Fresh"}));
    for (int32 I = 0; I < 30; ++I) Object.SetBoolField(FString("Again" + std::to_string(I)), true);
    EXPECT_TRUE(Object.HasField(TEXT("again29")));
    EXPECT_TRUE(Object.HasField(TEXT("fresh")));
    EXPECT_EQ(Object.Values.Num(), 31);
}

TEST(JsonLargeObject, RandomEditsMatchAPlainModel)
{
    // The fixed seed gives the same sequence on each run, so a failing Step can be reproduced.
    std::mt19937 Random(1234);
    FJsonObjectValues Values;
    FModel Model;
    // Few distinct names, many operations: the index sees long probe runs, removals inside
    // them and wrap-around at the end of the table.
    for (int32 Step = 0; Step < 20000; ++Step)
    {
        const int32 Id = static_cast<int32>(Random() % 300);
        std::string Name = std::string("n").append(std::to_string(Id));
        // About half the operations use N instead of n. Both spell the same member, and the
        // spelling used last by an Add is the one kept.
        if (Random() % 2) Name = UpperAscii(Name);
        // Of the ten values 0 to 5 add, 6 to 8 remove and 9 looks up, so members come and go all
        // the time while the set stays well filled.
        const uint32 Op = Random() % 10;
        if (Op < 6)
        {
            Values.Add(FString(Name), Number(Step));
            Model.Set(Name, Step);
        }
        else if (Op < 9)
        {
            // Both removals run in the one statement, which keeps container and model in step; the
            // model's answer is the expected count.
            ASSERT_EQ(Values.Remove(FString(Name)), Model.Remove(Name) ? 1 : 0) << Step;
        }
        else
        {
            const TSharedPtr<FJsonValue>* Found = Values.Find(FString(Name));
            const std::ptrdiff_t At = Model.Find(Name);
            ASSERT_EQ(Found != nullptr, At >= 0) << Step;
            if (Found)
            {
                // At is not negative here, because the assertion above has ended the test if the
                // two sides disagree.
                ASSERT_EQ((*Found)->AsNumber(), Model.Members[static_cast<size_t>(At)].second) << Step;
            }
        }
    }
    // This has to be an ASSERT: the loop below indexes the model by the container's position and
    // would run past its end if the counts differed.
    ASSERT_EQ(Values.Num(), static_cast<int32>(Model.Members.size()));
    size_t I = 0;
    for (const auto& [Key, Value] : Values)
    {
        EXPECT_EQ(Key.ToStdString(), Model.Members[I].first);
        EXPECT_EQ(Value->AsNumber(), Model.Members[I].second);
        ++I;
    }
    // Asks for all 300 names, so absent ones are tested as well as present ones.
    for (int32 Id = 0; Id < 300; ++Id)
    {
        const std::string Name = std::string("N").append(std::to_string(Id));
        EXPECT_EQ(Values.Contains(FString(Name)), Model.Find(Name) >= 0) << Name;
    }
}

TEST(JsonLargeObject, CopiesAndMovesOfLargeObjectsFindTheirOwnMembers)
{
    FJsonObject Original;
    for (int32 I = 0; I < 100; ++I) Original.SetNumberField(FString::Printf(TEXT("m%d"), I), I);

    // Edits of a copy, before and after positions that shift, reach the copy only.
    FJsonObject Copy = Original;
    // Removing m10 shifts the 89 members behind it down by one, so the lookups of M11 and M99
    // below fail if stored positions are not adjusted.
    Copy.RemoveField(TEXT("M10"));
    Copy.SetNumberField(TEXT("m50"), -50);
    Copy.SetNumberField(TEXT("extra"), 1000);
    // One member removed and one added, with m50 replaced in place, gives 100 again.
    EXPECT_EQ(Copy.Values.Num(), 100);
    EXPECT_FALSE(Copy.HasField(TEXT("m10")));
    EXPECT_EQ(Copy.GetNumberField(TEXT("M11")), 11.0);
    EXPECT_EQ(Copy.GetNumberField(TEXT("m50")), -50.0);
    EXPECT_EQ(Copy.GetNumberField(TEXT("M99")), 99.0);
    EXPECT_EQ(Copy.GetNumberField(TEXT("EXTRA")), 1000.0);
    EXPECT_EQ(Keys(Copy)[10], "m11");

    EXPECT_EQ(Original.Values.Num(), 100);
    EXPECT_EQ(Original.GetNumberField(TEXT("m10")), 10.0);
    EXPECT_EQ(Original.GetNumberField(TEXT("m50")), 50.0);
    EXPECT_FALSE(Original.HasField(TEXT("extra")));

    // A moved object keeps its lookups; the one moved from is empty and usable.
    FJsonObject Moved = std::move(Copy);
    EXPECT_EQ(Moved.GetNumberField(TEXT("m98")), 98.0);
    // The standard promises only a valid state for a moved-from library object. This test demands
    // more: the source is empty and can be filled again.
    EXPECT_EQ(Copy.Values.Num(), 0);
    Copy.SetNumberField(TEXT("m1"), 1);
    EXPECT_EQ(Copy.GetNumberField(TEXT("M1")), 1.0);

    // Assigning over an object replaces its members and its index.
    Original = Moved;
    // m10 existed in the target before the assignment, so finding it now would mean that old
    // lookup data survived.
    EXPECT_FALSE(Original.HasField(TEXT("m10")));
    EXPECT_EQ(Original.GetNumberField(TEXT("extra")), 1000.0);
}

TEST(JsonLargeObject, ReaderKeepsFirstPositionOfDuplicatesInLargeObjects)
{
    std::string Text = "{";
    for (int32 I = 0; I < 50; ++I) Text += "\"k" + std::to_string(I) + "\":" + std::to_string(I) + ",";
    // K10 and k49 repeat earlier names and only last is new, so the 53 members in the text become
    // 51.
    Text += "\"K10\":\"ten\",\"k49\":true,\"last\":null}";
    const TSharedPtr<FJsonObject> Object = ReadObject(FString(Text));
    ASSERT_TRUE(Object);
    EXPECT_EQ(Object->Values.Num(), 51);
    const std::vector<std::string> Order = Keys(*Object);
    EXPECT_EQ(Order[10], "K10");
    EXPECT_EQ(Order[49], "k49");
    EXPECT_EQ(Order.back(), "last");
    EXPECT_EQ(Object->GetStringField(TEXT("k10")).ToStdString(), "ten");
    EXPECT_TRUE(Object->GetBoolField(TEXT("K49")));

    std::string Expected = "{";
    // Builds the expected text in the order of first appearance, with the later value and spelling
    // put in at 10 and 49.
    for (int32 I = 0; I < 50; ++I)
    {
        Expected += I == 10 ? std::string("\"K10\":\"ten\",") : I == 49 ? std::string("\"k49\":true,")
                                                                         : "\"k" + std::to_string(I) + "\":" + std::to_string(I) + ",";
    }
    Expected += "\"last\":null}";
    EXPECT_EQ(WriteCompact(Object), Expected);
}

TEST(JsonLargeObject, NumbersMatchPrintfAcrossTheWholeNumberRange)
{
    std::mt19937_64 Random(99);
    // Values around 2^53, where doubles stop holding each whole number, then one just below 2^52
    // with a half. 99999999999999984 has 17 digits, the most %.17g prints without an exponent.
    // Negative zero must keep its sign and 5e-324 is the smallest positive double.
    std::vector<double> Values = {9007199254740991.0, -9007199254740991.0, 9007199254740992.0, -9007199254740992.0,
                                  4503599627370495.5, 1e15, 99999999999999984.0, 123.0, -0.0, 0.0, 5e-324};
    for (int32 I = 0; I < 2000; ++I)
    {
        const int32 Shift = static_cast<int32>(Random() % 60);
        // The shift runs from 4 to 63, which stays below the width of the type and leaves at most
        // 60 bits, so the cast to int64 cannot turn negative. Varying it spreads the values over
        // many magnitudes.
        const double Whole = static_cast<double>(static_cast<int64>(Random() >> (4 + Shift))) * ((I & 1) ? -1.0 : 1.0);
        Values.push_back(Whole);
        // From 2^52 up the half no longer fits and is rounded away, so this yields both fractions
        // and whole numbers. Dividing by 7 below mostly gives fractions that need all 17 digits.
        Values.push_back(Whole + 0.5);
        Values.push_back(Whole / 7.0);
    }
    for (const double Value : Values)
    {
        char Expected[64];
        std::snprintf(Expected, sizeof(Expected), "%.17g", Value);
        ASSERT_EQ(WriteCompactValue(Number(Value)), std::string(Expected)) << Expected;
    }
}

TEST(JsonLargeObject, LongStringsKeepEscapesInPlace)
{
    const std::string Run(100, 'x');
    // Runs of 100 plain characters separate the special ones, so a writer that copies plain
    // stretches in one go has to stop and resume at the right places. The quotes at both ends test
    // an escape as first and last character.
    const FString Text(std::string("\"") + Run + "\\" + Run + "\n\x01" + Run + "\xC3\xA9\xFF" + Run + "\"");
    // The quote, backslash, line break and 0x01 are escaped and the valid é is kept as it is. The
    // lone byte 0xFF is not UTF-8 and becomes EF BF BD, the replacement character U+FFFD.
    EXPECT_EQ(WriteCompactValue(String(Text)),
              "\"\\\"" + Run + "\\\\" + Run + "\\n\\u0001" + Run + "\xC3\xA9\xEF\xBF\xBD" + Run + "\\\"\"");
}
