#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"

// An engine name: an entry of the process-wide name table. Names compare and hash without
// regard to case; the display keeps the case of the text the entry was first made from.
// A trailing "_<number>" (no leading zero) is kept apart as the name's number, as the engine does.
enum EName : uint32 { NAME_None = 0 };

enum EFindName { FNAME_Find, FNAME_Add };

class FName
{
public:
    FName() = default;
    FName(EName) {}
    FName(const char* Text, EFindName FindType = FNAME_Add);
    FName(const FString& Text, EFindName FindType = FNAME_Add) : FName(*Text, FindType) {}
    FName(FName Base, int32 InNumber) : ComparisonIndex(Base.ComparisonIndex), DisplayIndex(Base.DisplayIndex), Number(InNumber) {}

    bool IsNone() const { return ComparisonIndex == 0 && Number == 0; }
    bool IsValid() const { return true; }
    FString ToString() const;
    void ToString(FString& Out) const { Out = ToString(); }
    // The text without the number suffix.
    FString GetPlainNameString() const;
    // The number as stored: 0 for none, N+1 for a "_N" suffix.
    int32 GetNumber() const { return Number; }
    void SetNumber(int32 InNumber) { Number = InNumber; }
    uint32 GetComparisonIndex() const { return ComparisonIndex; }
    uint32 GetDisplayIndex() const { return DisplayIndex; }

    bool IsEqual(const FName& Other) const { return ComparisonIndex == Other.ComparisonIndex && Number == Other.Number; }
    friend bool operator==(const FName& A, const FName& B) { return A.IsEqual(B); }
    friend bool operator==(const FName& A, EName B) { return B == NAME_None && A.IsNone(); }
    // Lexical order, without regard to case (as the engine's LexicalLess).
    bool LexicalLess(const FName& Other) const;
    // Fast order by entry; stable within one run only.
    friend bool operator<(const FName& A, const FName& B)
    {
        return A.ComparisonIndex != B.ComparisonIndex ? A.ComparisonIndex < B.ComparisonIndex : A.Number < B.Number;
    }

    friend uint32 GetTypeHash(const FName& N) { return N.ComparisonIndex * 0x9E3779B1u + static_cast<uint32>(N.Number); }

private:
    uint32 ComparisonIndex = 0;
    uint32 DisplayIndex = 0;
    int32 Number = 0;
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
