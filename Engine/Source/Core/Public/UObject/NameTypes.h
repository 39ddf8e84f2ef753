#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"

// An engine name: an entry of the process-wide name table. Names compare and hash without
// regard to case: every spelling of a text shares the comparison entry of its first spelling, and
// each spelling keeps its own display entry, so a name shows the letters it was made from.
// A trailing "_<number>" (no leading zero) is kept apart as the name's number, as the engine does.
// The table is safe to use from any thread; looking up a known name takes no lock.
enum EName : uint32 { NAME_None = 0 };

enum EFindName { FNAME_Find, FNAME_Add };

class FName
{
public:
    FName() = default;
    FName(EName) {}
    FName(const char* Text, EFindName FindType = FNAME_Add);
    FName(const char* Text, int32 Length, EFindName FindType);
    FName(const FString& Text, EFindName FindType = FNAME_Add) : FName(*Text, Text.NumBytes(), FindType) {}
    // The text as the plain name (no number split off) with the given stored number.
    FName(const char* PlainText, int32 InNumber);
    FName(FName Base, int32 InNumber) : ComparisonIndex(Base.ComparisonIndex), DisplayIndex(Base.DisplayIndex), Number(InNumber) {}

    bool IsNone() const { return ComparisonIndex == 0 && Number == 0; }
    bool IsValid() const { return true; }
    FString ToString() const;
    void ToString(FString& Out) const { Out = ToString(); }
    // Appends the name's text to Out.
    void AppendString(FString& Out) const;
    // The text without the number suffix.
    FString GetPlainNameString() const;
    // The length of ToString().
    int32 GetStringLength() const;
    // The number as stored: 0 for none, N+1 for a "_N" suffix.
    int32 GetNumber() const { return Number; }
    void SetNumber(int32 InNumber) { Number = InNumber; }
    uint32 GetComparisonIndex() const { return ComparisonIndex; }
    uint32 GetDisplayIndex() const { return DisplayIndex; }

    bool IsEqual(const FName& Other) const { return ComparisonIndex == Other.ComparisonIndex && Number == Other.Number; }
    friend bool operator==(const FName& A, const FName& B) { return A.IsEqual(B); }
    friend bool operator==(const FName& A, EName B) { return B == NAME_None && A.IsNone(); }
    // Compares with a text without adding it to the table (case ignored).
    friend bool operator==(const FName& A, const char* B);
    // Lexical order: the plain texts without regard to case, then the numbers. < 0 when this name
    // sorts first.
    int32 Compare(const FName& Other) const;
    bool LexicalLess(const FName& Other) const { return Compare(Other) < 0; }
    // Order by table entry; stable within one run only, but cheap.
    bool FastLess(const FName& Other) const
    {
        return ComparisonIndex != Other.ComparisonIndex ? ComparisonIndex < Other.ComparisonIndex : Number < Other.Number;
    }
    friend bool operator<(const FName& A, const FName& B) { return A.LexicalLess(B); }
    friend bool operator>(const FName& A, const FName& B) { return B.LexicalLess(A); }

    // "bIsHidden" -> "Is Hidden" for bools, "MaxWalkSpeed" -> "Max Walk Speed", "Draw3DLine" -> "Draw 3D Line".
    static FString NameToDisplayString(const FString& InDisplayName, bool bIsBool);

    friend uint32 GetTypeHash(const FName& N) { return N.ComparisonIndex * 0x9E3779B1u + static_cast<uint32>(N.Number); }

private:
    void Init(const char* Text, size_t Length, EFindName FindType, bool bSplitNumber);

    uint32 ComparisonIndex = 0;
    uint32 DisplayIndex = 0;
    int32 Number = 0;
};

struct FNameLexicalLess
{
    bool operator()(const FName& A, const FName& B) const { return A.LexicalLess(B); }
};

struct FNameFastLess
{
    bool operator()(const FName& A, const FName& B) const { return A.FastLess(B); }
};

#define NAME_NO_NUMBER_INTERNAL 0
#define NAME_EXTERNAL_TO_INTERNAL(x) ((x) + 1)
#define NAME_INTERNAL_TO_EXTERNAL(x) ((x) - 1)

namespace std
{
template <>
struct hash<FName>
{
    size_t operator()(const FName& N) const noexcept { return GetTypeHash(N); }
};
}
