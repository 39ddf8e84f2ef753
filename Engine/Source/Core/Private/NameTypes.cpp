#include "UObject/NameTypes.h"

#include <deque>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace
{
struct FNameTable
{
    std::shared_mutex Mutex;
    std::deque<std::string> Entries{std::string("None")};
    std::unordered_map<std::string, uint32> ByExactText{{"None", 0}};
    std::unordered_map<std::string, uint32> ByFoldedText{{"none", 0}};
    // Comparison entry of each entry (entry index -> index of the first entry with the same folded text).
    std::deque<uint32> ComparisonOf{0};

    static std::string Fold(std::string_view Text)
    {
        std::string R(Text);
        for (char& C : R) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
        return R;
    }

    // Returns false when FindOnly and the text is unknown.
    bool Lookup(std::string_view Text, bool bFindOnly, uint32& OutComparison, uint32& OutDisplay)
    {
        const std::string Exact(Text);
        {
            std::shared_lock Lock(Mutex);
            auto It = ByExactText.find(Exact);
            if (It != ByExactText.end())
            {
                OutDisplay = It->second;
                OutComparison = ComparisonOf[It->second];
                return true;
            }
        }
        const std::string Folded = Fold(Text);
        std::unique_lock Lock(Mutex);
        auto It = ByExactText.find(Exact);
        if (It != ByExactText.end())
        {
            OutDisplay = It->second;
            OutComparison = ComparisonOf[It->second];
            return true;
        }
        auto FoldIt = ByFoldedText.find(Folded);
        if (bFindOnly)
        {
            if (FoldIt == ByFoldedText.end()) return false;
            OutComparison = OutDisplay = FoldIt->second;
            return true;
        }
        const uint32 Index = static_cast<uint32>(Entries.size());
        Entries.push_back(Exact);
        ByExactText.emplace(Exact, Index);
        const uint32 Comparison = FoldIt == ByFoldedText.end() ? Index : FoldIt->second;
        if (FoldIt == ByFoldedText.end()) ByFoldedText.emplace(Folded, Index);
        ComparisonOf.push_back(Comparison);
        OutComparison = Comparison;
        OutDisplay = Index;
        return true;
    }

    std::string Get(uint32 Index)
    {
        std::shared_lock Lock(Mutex);
        return Index < Entries.size() ? Entries[Index] : std::string("None");
    }
};

FNameTable& GetNameTable()
{
    static FNameTable Table;
    return Table;
}

// Splits "Name_12" into "Name" and 13 (the stored number is one more than the suffix).
void SplitNumber(std::string_view Text, std::string_view& OutBase, int32& OutNumber)
{
    OutBase = Text;
    OutNumber = 0;
    const size_t Underscore = Text.rfind('_');
    if (Underscore == std::string_view::npos || Underscore + 1 >= Text.size()) return;
    const std::string_view Digits = Text.substr(Underscore + 1);
    if (Digits.size() > 9 || (Digits.size() > 1 && Digits[0] == '0')) return;
    int64 Value = 0;
    for (char C : Digits)
    {
        if (C < '0' || C > '9') return;
        Value = Value * 10 + (C - '0');
    }
    OutBase = Text.substr(0, Underscore);
    OutNumber = static_cast<int32>(Value) + 1;
}
}

FName::FName(const char* Text, EFindName FindType)
{
    if (!Text || !*Text) return;
    std::string_view Base;
    int32 Num = 0;
    SplitNumber(Text, Base, Num);
    uint32 Comparison = 0, Display = 0;
    if (!GetNameTable().Lookup(Base, FindType == FNAME_Find, Comparison, Display)) return;
    ComparisonIndex = Comparison;
    DisplayIndex = Display;
    Number = Num;
}

FString FName::GetPlainNameString() const { return FString(GetNameTable().Get(DisplayIndex)); }

FString FName::ToString() const
{
    FString Plain = GetPlainNameString();
    if (Number == 0) return Plain;
    return Plain + "_" + FString::FromInt(NAME_INTERNAL_TO_EXTERNAL(Number));
}

bool FName::LexicalLess(const FName& Other) const
{
    return ToString().Compare(Other.ToString(), ESearchCase::IgnoreCase) < 0;
}
