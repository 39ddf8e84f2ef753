/*
 * Implements the matching, parent lookup and text import of a single tag. Questions about the tag
 * hierarchy go to the UGameplayTagsManager singleton, while matches against a container go through
 * FGameplayTagContainer, so both follow one notion of parents. Matching is directional: A.B
 * matches A, but A does not match A.B.
 */
#include "GameplayTag.h"

#include "GameplayTagContainer.h"
#include "GameplayTagsManager.h"
#include "GameplayTagsModule.h"

const FGameplayTag FGameplayTag::EmptyTag;

FGameplayTag FGameplayTag::RequestGameplayTag(const FName& TagName, bool bErrorIfNotFound)
{
    return UGameplayTagsManager::Get().RequestGameplayTag(TagName, bErrorIfNotFound);
}

bool FGameplayTag::MatchesTag(const FGameplayTag& TagToCheck) const
{
    return UGameplayTagsManager::Get().IsTagOrChildOf(*this, TagToCheck);
}

// Wraps this tag in a container, which also records its parents, and asks whether that holds any
// of the given tags. A.B therefore matches a container listing A. An invalid tag or an empty
// container gives false before a container is built.
bool FGameplayTag::MatchesAny(const FGameplayTagContainer& ContainerToCheck) const
{
    if (!IsValid() || ContainerToCheck.IsEmpty())
    {
        return false;
    }
    return GetSingleTagContainer().HasAny(ContainerToCheck);
}

bool FGameplayTag::MatchesAnyExact(const FGameplayTagContainer& ContainerToCheck) const
{
    return IsValid() && ContainerToCheck.HasTagExact(*this);
}

// Counts the leading name parts the two tags share, stopping at the first difference: parts A, B,
// C against A, B, D give 2. It is 0 when either tag is invalid or the first parts differ.
int32 FGameplayTag::MatchesTagDepth(const FGameplayTag& TagToCheck) const
{
    if (!IsValid() || !TagToCheck.IsValid())
    {
        return 0;
    }
    TArray<FName> Mine;
    TArray<FName> Theirs;
    UGameplayTagsManager::SplitGameplayTagFName(*this, Mine);
    UGameplayTagsManager::SplitGameplayTagFName(TagToCheck, Theirs);
    int32 Depth = 0;
    while (Depth < Mine.Num() && Depth < Theirs.Num() && Mine[Depth] == Theirs[Depth])
    {
        ++Depth;
    }
    return Depth;
}

FGameplayTag FGameplayTag::RequestDirectParent() const
{
    return UGameplayTagsManager::Get().RequestGameplayTagDirectParent(*this);
}

FGameplayTagContainer FGameplayTag::GetGameplayTagParents() const
{
    return UGameplayTagsManager::Get().RequestGameplayTagParents(*this);
}

FGameplayTagContainer FGameplayTag::GetSingleTagContainer() const
{
    return FGameplayTagContainer(*this);
}

// Works on a local cursor and moves Buffer only on success, so after a false return the caller can
// still read the same text another way.
bool FGameplayTag::ImportTextItem(const TCHAR*& Buffer, int32 PortFlags, UObject* Parent, FOutputDevice* ErrorText)
{
    const TCHAR* Cursor = Buffer;
    while (*Cursor == ' ' || *Cursor == '\t' || *Cursor == '\r' || *Cursor == '\n')
    {
        ++Cursor;
    }
    // Text in parentheses is not a bare tag name and is left unread.
    if (*Cursor == '(')
    {
        return false;
    }

    FString Text;
    if (*Cursor == '"')
    {
        ++Cursor;
        while (*Cursor && *Cursor != '"')
        {
            // A backslash is dropped and the character after it taken literally, so an escaped
            // quote does not end the name.
            if (*Cursor == '\\' && Cursor[1])
            {
                ++Cursor;
            }
            Text.AppendChar(*Cursor++);
        }
        if (*Cursor != '"')
        {
            return false;
        }
        ++Cursor;
    }
    else
    {
        while (*Cursor && *Cursor != ',' && *Cursor != ')' && *Cursor != ' ' && *Cursor != '\t' && *Cursor != '\r' && *Cursor != '\n')
        {
            Text.AppendChar(*Cursor++);
        }
    }

    // An empty name or None is a successful import that clears the tag.
    if (Text.IsEmpty() || Text == "None")
    {
        TagName = FName();
        Buffer = Cursor;
        return true;
    }
    if (!UGameplayTagsManager::IsValidGameplayTagString(Text))
    {
        return false;
    }
    const FGameplayTag Known = UGameplayTagsManager::Get().RequestGameplayTag(FName(Text), false);
    if (Known.IsValid())
    {
        TagName = Known.TagName;
    }
    else
    {
        // A well-formed but unregistered name is kept with a warning, so the import still succeeds
        // and the name is not lost.
        UE_LOG(LogGameplayTags, Warning, TEXT("Invalid GameplayTag %s found while importing"), *Text);
        TagName = FName(Text);
    }
    Buffer = Cursor;
    return true;
}
