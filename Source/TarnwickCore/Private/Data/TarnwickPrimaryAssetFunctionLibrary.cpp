/*
 * Maps gameplay tags to primary asset ids and assets, class names to tags, and starts asynchronous
 * loads of soft classes. A tag is split into a type, taken from its leading elements, and a name,
 * which is the rest. GetPrimaryDataAssetFromGameplayTag builds on that split and then asks the
 * asset manager for the object. Failures are reported by false, null or an empty value, so callers
 * must check the result.
 */
#include "Data/TarnwickPrimaryAssetFunctionLibrary.h"

#include "Engine/AssetManager.h"
#include "Engine/DataAsset.h"
#include "Engine/StreamableManager.h"
#include "GameplayTagsManager.h"
#include "UObject/ReflectionBuilder.h"

namespace
{
// The tag and its parents, the tag first. A tag the dictionary does not hold is split by its text.
TArray<FString> GetTagChain(const FGameplayTag& Tag)
{
    TArray<FString> Chain;
    const FGameplayTagContainer Parents = UGameplayTagsManager::Get().RequestGameplayTagParents(Tag);
    for (const FGameplayTag& Entry : Parents) Chain.Add(Entry.ToString());
    // The chain for A.B.C is A.B.C, A.B, A. The dictionary's answer is used only if it begins with
    // the tag itself, since callers count positions from there.
    if (!Chain.IsEmpty() && Chain[0] == Tag.ToString()) return Chain;

    Chain.Reset();
    FString Current = Tag.ToString();
    while (true)
    {
        Chain.Add(Current);
        int32 Dot = INDEX_NONE;
        if (!Current.FindLastChar('.', Dot)) break;
        Current = Current.Left(Dot);
    }
    return Chain;
}

void CollectLeafTags(const FGameplayTagNode& Node, TArray<FGameplayTag>& OutLeaves)
{
    // Leaves are gathered depth first. A node without children is its own leaf, so a category with
    // nothing below it can be matched itself.
    if (Node.GetChildTagNodes().IsEmpty())
    {
        OutLeaves.Add(Node.GetCompleteTag());
        return;
    }
    for (const TSharedPtr<FGameplayTagNode>& Child : Node.GetChildTagNodes())
    {
        if (Child) CollectLeafTags(*Child, OutLeaves);
    }
}

// The first leaf tag below the category whose last element is Name.
FGameplayTag FindGameplayTagInManager(const FString& Name, const FGameplayTag& CategoryTag)
{
    UGameplayTagsManager& Manager = UGameplayTagsManager::Get();
    // The lock is held until the function returns, which covers the whole walk over the nodes.
    const auto Lock = Manager.LockTagMap();
    const TSharedPtr<FGameplayTagNode> Category = Manager.FindTagNode(CategoryTag);
    if (!Category) return FGameplayTag();
    TArray<FGameplayTag> Leaves;
    CollectLeafTags(*Category, Leaves);
    for (const FGameplayTag& Leaf : Leaves)
    {
        FString Text = Leaf.ToString();
        int32 Dot = INDEX_NONE;
        // A tag without a dot is compared whole.
        if (Text.FindLastChar('.', Dot)) Text = Text.RightChop(Dot + 1);
        if (Text.Equals(Name, ESearchCase::IgnoreCase)) return Leaf;
    }
    return FGameplayTag();
}
}

bool UTarnwickPrimaryAssetFunctionLibrary::ConvertGameplayTagToPrimaryAssetId(FPrimaryAssetId& OutAssetId, const FGameplayTag& InAssetTag,
                                                                             int32 TagIndents)
{
    if (!InAssetTag.IsValid()) return false;
    const TArray<FString> Chain = GetTagChain(InAssetTag);
    const int32 Count = Chain.Num();
    if (Count <= 1) return false;
    // TagIndents counts how many leading elements form the type. For A.B.C.D a value of 1 gives
    // index 3, type A and name B.C.D; a value of 2 gives index 2, type A.B and name C.D. A tag of
    // two elements uses its first as the type, whatever TagIndents says.
    const int32 TypeIndex = Count < 3 ? Count - 1 : Count - TagIndents;
    // Index 0 is the tag itself, which would leave no name.
    if (TypeIndex <= 0 || TypeIndex >= Count) return false;
    const FString& Type = Chain[TypeIndex];
    // The extra 1 skips the dot after the type. OutAssetId is written only here, so it keeps its
    // old value when false is returned.
    OutAssetId = FPrimaryAssetId(FPrimaryAssetType(FName(*Type)), FName(*InAssetTag.ToString().RightChop(Type.Len() + 1)));
    return true;
}

UPrimaryDataAsset* UTarnwickPrimaryAssetFunctionLibrary::GetPrimaryDataAssetFromGameplayTag(const FGameplayTag& InAssetTag, int32 TagIndents)
{
    FPrimaryAssetId Id;
    if (!ConvertGameplayTagToPrimaryAssetId(Id, InAssetTag, TagIndents)) return nullptr;
    const UAssetManager* Manager = UAssetManager::GetIfInitialized();
    if (!Manager) return nullptr;
    const FSoftObjectPath Path = Manager->GetPrimaryAssetPath(Id);
    // A null path means the manager has no asset under this id.
    if (Path.IsNull()) return nullptr;
    UObject* Asset = Manager->GetPrimaryAssetObject(Id);
    // An object already in memory is used first; otherwise TryLoad loads it synchronously, which
    // can stall the calling thread.
    if (!Asset) Asset = Path.TryLoad();
    UPrimaryDataAsset* DataAsset = Cast<UPrimaryDataAsset>(Asset);
    return IsValid(DataAsset) ? DataAsset : nullptr;
}

FPrimaryAssetType UTarnwickPrimaryAssetFunctionLibrary::GetPrimaryAssetType(const UClass* InClass)
{
    if (!IsValid(InClass)) return FPrimaryAssetType();
    // The type is read from the class default object, so no instance is needed.
    const UPrimaryDataAsset* Defaults = Cast<UPrimaryDataAsset>(InClass->GetDefaultObject());
    if (!Defaults) return FPrimaryAssetType();
    return Defaults->GetPrimaryAssetId().PrimaryAssetType;
}

FGameplayTag UTarnwickPrimaryAssetFunctionLibrary::GetGameplayTagFromClassName(FName ClassName, const FGameplayTag& InCategoryTag)
{
    const FString Text = ClassName.ToString();
    int32 Underscore = INDEX_NONE;
    // The prefix ends at the first underscore: XX_Fire_Big looks for a leaf named Fire_Big.
    // Without an underscore there is no match.
    if (!Text.FindChar('_', Underscore)) return FGameplayTag();
    return FindGameplayTagInManager(Text.RightChop(Underscore + 1), InCategoryTag);
}

bool UTarnwickPrimaryAssetFunctionLibrary::LoadSoftObjectPointerAsset(TSharedPtr<FStreamableHandle>& OutHandle,
                                                                     const TSoftClassPtr<UObject>& InSoftClass, FStreamableDelegate OnLoaded)
{
    if (InSoftClass.IsNull()) return false;
    return LoadSoftObjectPointerAsset(UAssetManager::GetStreamableManager(), OutHandle, InSoftClass, std::move(OnLoaded));
}

bool UTarnwickPrimaryAssetFunctionLibrary::LoadSoftObjectPointerAsset(FStreamableManager& StreamableManager, TSharedPtr<FStreamableHandle>& OutHandle,
                                                                     const TSoftClassPtr<UObject>& InSoftClass, FStreamableDelegate OnLoaded)
{
    // False means the class was null and OutHandle was left as it was. True means that a load was
    // requested, not that it has finished.
    if (InSoftClass.IsNull()) return false;
    // The earlier handle is let go before the request, so OutHandle does not name the old load
    // while the new one is being started.
    OutHandle.reset();
    OutHandle = StreamableManager.RequestAsyncLoad(InSoftClass.ToSoftObjectPath(), std::move(OnLoaded), FStreamableManager::DefaultAsyncLoadPriority,
                                                   false, false, FString(TEXT("LoadSoftObjectPointerAsset")));
    return true;
}

IMPLEMENT_CLASS(UTarnwickPrimaryAssetFunctionLibrary)
    .Function("ConvertGameplayTagToPrimaryAssetId", &UTarnwickPrimaryAssetFunctionLibrary::ConvertGameplayTagToPrimaryAssetId, FUNC_BlueprintCallable,
              {"OutAssetId", "InAssetTag", "TagIndents"})
    .Function("GetPrimaryDataAssetFromGameplayTag", &UTarnwickPrimaryAssetFunctionLibrary::GetPrimaryDataAssetFromGameplayTag, FUNC_BlueprintCallable,
              {"InAssetTag", "TagIndents"})
    .Function("GetPrimaryAssetType", &UTarnwickPrimaryAssetFunctionLibrary::GetPrimaryAssetType, FUNC_BlueprintCallable | FUNC_BlueprintPure,
              {"InClass"})
    .Function("GetGameplayTagFromClassName", &UTarnwickPrimaryAssetFunctionLibrary::GetGameplayTagFromClassName,
              FUNC_BlueprintCallable | FUNC_BlueprintPure, {"ClassName", "InCategoryTag"});
