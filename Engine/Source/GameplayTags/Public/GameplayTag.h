#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectMacros.h"

class FGameplayTagContainer;
class FOutputDevice;
class UObject;
class FNativeGameplayTag;
class UGameplayTagsManager;

// A hierarchical name such as "Customization.Slot.Hat", one entry of the tag dictionary kept by
// UGameplayTagsManager. A tag holds nothing but its full name; its place in the hierarchy
// ("Customization.Slot" and "Customization" are its parents) comes from the dictionary.
//
// Valid tags are obtained from the dictionary (RequestGameplayTag) or from a native tag record;
// a default-constructed tag is the empty tag, which matches nothing.
struct FGameplayTag
{
    DECLARE_STRUCT(FGameplayTag)

    FGameplayTag() = default;

    // The tag of this name from the dictionary; the empty tag (and an error in the log when
    // bErrorIfNotFound) when the dictionary has no such tag.
    static FGameplayTag RequestGameplayTag(const FName& TagName, bool bErrorIfNotFound = true);

    bool IsValid() const { return !TagName.IsNone(); }
    const FName& GetTagName() const { return TagName; }
    // The full name; "None" for the empty tag.
    FString ToString() const { return TagName.ToString(); }

    // True when this tag is TagToCheck or lies below it: "A.B".MatchesTag("A") holds,
    // "A".MatchesTag("A.B") does not. Never true for an empty tag on either side.
    bool MatchesTag(const FGameplayTag& TagToCheck) const;
    // True when both are the same valid tag.
    bool MatchesTagExact(const FGameplayTag& TagToCheck) const
    {
        return TagToCheck.IsValid() && TagName == TagToCheck.TagName;
    }
    // MatchesTag against any explicit tag of the container; false for an empty container.
    bool MatchesAny(const FGameplayTagContainer& ContainerToCheck) const;
    // MatchesTagExact against any explicit tag of the container; false for an empty container.
    bool MatchesAnyExact(const FGameplayTagContainer& ContainerToCheck) const;
    // The number of leading name parts the two tags share ("A.B.C" and "A.B.D" share 2).
    int32 MatchesTagDepth(const FGameplayTag& TagToCheck) const;

    // The tag one level up ("A.B" for "A.B.C"); the empty tag for a root tag or the empty tag.
    FGameplayTag RequestDirectParent() const;
    // This tag followed by all its parents, nearest first, as explicit tags of a container.
    FGameplayTagContainer GetGameplayTagParents() const;
    // A container holding this tag, with its parents as implied tags.
    FGameplayTagContainer GetSingleTagContainer() const;

    friend bool operator==(const FGameplayTag& A, const FGameplayTag& B) { return A.TagName == B.TagName; }
    // Alphabetical order of the full names, without regard to case.
    friend bool operator<(const FGameplayTag& A, const FGameplayTag& B) { return A.TagName.LexicalLess(B.TagName); }
    friend uint32 GetTypeHash(const FGameplayTag& Tag) { return GetTypeHash(Tag.TagName); }

    static const FGameplayTag EmptyTag;

    // Text import of a tag value: the bare name ("A.B", quoted or not, "None" for the empty tag)
    // is read here; the struct form (TagName="A.B") is left to the reflected property. A name the
    // dictionary lacks is kept, with a warning.
    bool ImportTextItem(const TCHAR*& Buffer, int32 PortFlags, UObject* Parent, FOutputDevice* ErrorText);

private:
    // Only the dictionary and native records make tags from names.
    explicit FGameplayTag(const FName& InTagName) : TagName(InTagName) {}
    friend class UGameplayTagsManager;
    friend class FNativeGameplayTag;
    friend class FGameplayTagNode;

    FName TagName;
};

namespace std
{
template <>
struct hash<FGameplayTag>
{
    size_t operator()(const FGameplayTag& Tag) const noexcept { return GetTypeHash(Tag); }
};
}
