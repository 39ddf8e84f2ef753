#include "Dom/JsonObjectValues.h"

#include "Dom/JsonValue.h"

FJsonObjectValues::FJsonObjectValues(const FJsonObjectValues& Other) : Members(Other.Members)
{
    RebuildIndex();
}

FJsonObjectValues::FJsonObjectValues(FJsonObjectValues&& Other) noexcept
    : Members(std::move(Other.Members)), Index(std::move(Other.Index))
{
    // List iterators stay valid when the list is moved, so the index moves with it.
    Other.Members.clear();
    Other.Index.clear();
}

FJsonObjectValues& FJsonObjectValues::operator=(const FJsonObjectValues& Other)
{
    if (this != &Other)
    {
        Members = FList(Other.Members);
        RebuildIndex();
    }
    return *this;
}

FJsonObjectValues& FJsonObjectValues::operator=(FJsonObjectValues&& Other) noexcept
{
    if (this != &Other)
    {
        Members = std::move(Other.Members);
        Index = std::move(Other.Index);
        Other.Members.clear();
        Other.Index.clear();
    }
    return *this;
}

void FJsonObjectValues::RebuildIndex()
{
    Index.clear();
    Index.reserve(Members.size());
    for (auto It = Members.begin(); It != Members.end(); ++It)
    {
        Index.insert_or_assign(It->Key, It);
    }
}

TSharedPtr<FJsonValue>& FJsonObjectValues::Add(const FString& Key, TSharedPtr<FJsonValue> Value)
{
    const auto Found = Index.find(Key);
    if (Found == Index.end())
    {
        Members.push_back(FJsonObjectMember{Key, std::move(Value)});
        const auto It = std::prev(Members.end());
        Index.emplace(Key, It);
        return It->Value;
    }
    iterator It = Found->second;
    if (!It->Key.Equals(Key, ESearchCase::CaseSensitive))
    {
        // Same name in other letters: the member takes the new spelling where it stands.
        const iterator Replacement = Members.insert(It, FJsonObjectMember{Key, std::move(Value)});
        Members.erase(It);
        Index.erase(Found);
        Index.emplace(Key, Replacement);
        return Replacement->Value;
    }
    It->Value = std::move(Value);
    return It->Value;
}

TSharedPtr<FJsonValue>& FJsonObjectValues::FindOrAdd(const FString& Key)
{
    if (TSharedPtr<FJsonValue>* Existing = Find(Key))
    {
        return *Existing;
    }
    return Add(Key, nullptr);
}

TSharedPtr<FJsonValue>* FJsonObjectValues::Find(const FString& Key)
{
    const auto Found = Index.find(Key);
    return Found == Index.end() ? nullptr : &Found->second->Value;
}

const TSharedPtr<FJsonValue>* FJsonObjectValues::Find(const FString& Key) const
{
    const auto Found = Index.find(Key);
    return Found == Index.end() ? nullptr : &Found->second->Value;
}

TSharedPtr<FJsonValue> FJsonObjectValues::FindRef(const FString& Key) const
{
    const TSharedPtr<FJsonValue>* Found = Find(Key);
    return Found ? *Found : nullptr;
}

int32 FJsonObjectValues::Remove(const FString& Key)
{
    const auto Found = Index.find(Key);
    if (Found == Index.end())
    {
        return 0;
    }
    Members.erase(Found->second);
    Index.erase(Found);
    return 1;
}

int32 FJsonObjectValues::GetKeys(TArray<FString>& OutKeys) const
{
    OutKeys.Reset();
    OutKeys.Reserve(Num());
    for (const FJsonObjectMember& Member : Members)
    {
        OutKeys.Add(Member.Key);
    }
    return OutKeys.Num();
}
