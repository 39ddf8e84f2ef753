#include "UI/RZ_UIVisibilityTags.h"

#include "HAL/IConsoleManager.h"
#include "TarnwickGameLog.h"

bool FRZ_UIVisibilityTags::AddTag(const FGameplayTag& Tag)
{
    if (!Tag.IsValid() || VisibleTags.HasTagExact(Tag))
    {
        return false;
    }
    VisibleTags.AddTag(Tag);
    OnVisibleTagsChanged.Broadcast(*this);
    return true;
}

bool FRZ_UIVisibilityTags::RemoveTag(const FGameplayTag& Tag)
{
    if (!VisibleTags.RemoveTag(Tag))
    {
        return false;
    }
    OnVisibleTagsChanged.Broadcast(*this);
    return true;
}

bool FRZ_UIVisibilityTags::HasTagExact(const FGameplayTag& Tag) const
{
    return VisibleTags.HasTagExact(Tag);
}

FRZ_UIVisibilityTagsResolver& FRZ_UIVisibilityCommands::OnResolveVisibilityTags()
{
    static FRZ_UIVisibilityTagsResolver Resolver;
    return Resolver;
}

namespace
{
FRZ_UIVisibilityTags* ResolveTags(UWorld* World)
{
    FRZ_UIVisibilityTagsResolver& Resolver = FRZ_UIVisibilityCommands::OnResolveVisibilityTags();
    FRZ_UIVisibilityTags* Tags = Resolver.IsBound() ? Resolver.Execute(World) : nullptr;
    if (Tags == nullptr)
    {
        UE_LOG(LogTarnwick, Warning, TEXT("RZ.UI.VisibilitySubsystem: no player UI visibility is available in this world"));
    }
    return Tags;
}
}

void FRZ_UIVisibilityCommands::AddVisibilityTag(const TArray<FString>& Args, UWorld* World)
{
    if (Args.IsEmpty())
    {
        return;
    }
    if (FRZ_UIVisibilityTags* Tags = ResolveTags(World))
    {
        Tags->AddTag(FGameplayTag::RequestGameplayTag(FName(*Args[0])));
    }
}

void FRZ_UIVisibilityCommands::RemoveVisibilityTag(const TArray<FString>& Args, UWorld* World)
{
    if (Args.IsEmpty())
    {
        return;
    }
    if (FRZ_UIVisibilityTags* Tags = ResolveTags(World))
    {
        Tags->RemoveTag(FGameplayTag::RequestGameplayTag(FName(*Args[0])));
    }
}

namespace
{
FAutoConsoleCommandWithWorldAndArgs GAddVisibilityTagCommand(
    TEXT("RZ.UI.VisibilitySubsystem.Add"),
    TEXT("Arguments: GameplayTag\nAdds a GameplayTag to the UIVisibilitySubsystem, which shows the Widget for that Tag."),
    FConsoleCommandWithWorldAndArgsDelegate::CreateStatic(&FRZ_UIVisibilityCommands::AddVisibilityTag), ECVF_Cheat);
FAutoConsoleCommandWithWorldAndArgs GRemoveVisibilityTagCommand(
    TEXT("RZ.UI.VisibilitySubsystem.Remove"),
    TEXT("Arguments: GameplayTag\nRemoves a GameplayTag from the UIVisibilitySubsystem, which hides the Widget for that Tag."),
    FConsoleCommandWithWorldAndArgsDelegate::CreateStatic(&FRZ_UIVisibilityCommands::RemoveVisibilityTag), ECVF_Cheat);
}
