/*
 * Supplies the console with the values a parameter can take, and checks a typed value. Complete,
 * CompleteShared and ResolveValue are the entry points: each makes the query's player current,
 * offers the call to a script override and otherwise runs the matching native body. GetWorld
 * depends on that player, so a native body called directly sees whichever player was set before.
 * The asset helpers are static and independent of a query: one turns the asset manager's ids of a
 * type into options, the other finds an option's object if it is already loaded.
 */
#include "RZ_ConsoleValueProvider.h"

#include "Engine/AssetManager.h"
#include "GameFramework/PlayerController.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_ENUM(ERZ_ConsoleValueStatus)
    .Value("Resolved", ERZ_ConsoleValueStatus::Resolved)
    .Value("Unknown", ERZ_ConsoleValueStatus::Unknown)
    .Value("Missing", ERZ_ConsoleValueStatus::Missing);

IMPLEMENT_STRUCT(FRZ_ConsoleOption)
    .Property("Value", &ThisStruct::Value, CPF_BlueprintVisible)
    .Property("Label", &ThisStruct::Label, CPF_BlueprintVisible)
    .Property("Detail", &ThisStruct::Detail, CPF_BlueprintVisible)
    .Property("Icon", &ThisStruct::Icon, CPF_BlueprintVisible)
    .Property("Provider", &ThisStruct::Provider, CPF_BlueprintVisible)
    .Property("Identity", &ThisStruct::Identity, CPF_BlueprintVisible)
    .Property("AssetPath", &ThisStruct::AssetPath, CPF_BlueprintVisible)
    .Property("Resolution", &ThisStruct::Resolution, CPF_BlueprintVisible)
    .Property("Destination", &ThisStruct::Destination, CPF_BlueprintVisible)
    .Property("Status", &ThisStruct::Status, CPF_BlueprintVisible)
    .Property("Origin", &ThisStruct::Origin, CPF_BlueprintVisible)
    .Property("ContextRevision", &ThisStruct::ContextRevision, CPF_BlueprintVisible);

IMPLEMENT_STRUCT(FRZ_ConsoleValueContext)
    .Property("Player", &ThisStruct::Player, CPF_BlueprintVisible)
    .Property("Input", &ThisStruct::Input, CPF_BlueprintVisible)
    .Property("ParameterClass", &ThisStruct::ParameterClass, CPF_BlueprintVisible)
    .Property("bRemoteValues", &ThisStruct::bRemoteValues, CPF_BlueprintVisible)
    .Property("DependencyValue", &ThisStruct::DependencyValue, CPF_BlueprintVisible);

IMPLEMENT_STRUCT(FRZ_ConsoleValueResult)
    .Property("bValid", &ThisStruct::bValid, CPF_BlueprintVisible)
    .Property("Value", &ThisStruct::Value, CPF_BlueprintVisible)
    .Property("Error", &ThisStruct::Error, CPF_BlueprintVisible);

// Complete and ResolveValue are native events: a script class overrides them.
IMPLEMENT_CLASS(URZ_ConsoleValueProvider)
    .Event("Complete", &ThisClass::Complete_Implementation, FUNC_BlueprintEvent, {"Query"})
    .Event("ResolveValue", &ThisClass::ResolveValue_Implementation, FUNC_BlueprintEvent, {"Query", "Value"})
    .Property("TypeId", &ThisClass::TypeId, CPF_Edit | CPF_BlueprintVisible)
    .Property("RefreshSeconds", &ThisClass::RefreshSeconds, CPF_Edit | CPF_BlueprintVisible)
    .Property("bFilterByInput", &ThisClass::bFilterByInput, CPF_Edit | CPF_BlueprintVisible);

// Both functions are static, so scripts call them without a provider instance.
IMPLEMENT_CLASS(URZ_ConsoleAssetValues)
    .Function("Enumerate", &URZ_ConsoleAssetValues::Enumerate, FUNC_BlueprintCallable | FUNC_Static, {"Type"})
    .Function("LoadedObject", &URZ_ConsoleAssetValues::LoadedObject, FUNC_BlueprintCallable | FUNC_Static, {"Option"});

namespace
{
// Makes the context's player the provider's QueryPlayer for one call and puts the previous one back.
class FQueryPlayerScope
{
public:
    // Previous is read before the constructor body overwrites QueryPlayer. Nested queries on one
    // provider therefore unwind in reverse order, each restoring the player of the query around
    // it.
    FQueryPlayerScope(const URZ_ConsoleValueProvider& InProvider, const FRZ_ConsoleValueContext& Query)
        : Provider(InProvider), Previous(InProvider.QueryPlayer)
    {
        Provider.QueryPlayer = Query.Player;
    }
    ~FQueryPlayerScope() { Provider.QueryPlayer = Previous; }
    // A copy would restore the player a second time, possibly in the middle of another query.
    FQueryPlayerScope(const FQueryPlayerScope&) = delete;
    FQueryPlayerScope& operator=(const FQueryPlayerScope&) = delete;

private:
    // Held by reference, so the provider has to outlive the scope.
    const URZ_ConsoleValueProvider& Provider;
    TWeakObjectPtr<APlayerController> Previous;
};
}

TArray<FRZ_ConsoleOption> URZ_ConsoleValueProvider::Complete(const FRZ_ConsoleValueContext& Query) const
{
    const FQueryPlayerScope Scope(*this, Query);
    // The event call takes a mutable object although the query is const, hence the cast.
    auto Call = ProcessEventWithArgs<TArray<FRZ_ConsoleOption>>(const_cast<URZ_ConsoleValueProvider*>(this), TEXT("Complete"), Query);
    // The result is moved out of the finished call; the native body answers when no event ran.
    return Call.WasCalled() ? std::move(Call).GetValue() : Complete_Implementation(Query);
}

TSharedRef<const TArray<FRZ_ConsoleOption>> URZ_ConsoleValueProvider::CompleteShared(const FRZ_ConsoleValueContext& Query) const
{
    const FQueryPlayerScope Scope(*this, Query);
    // A script class's override of Complete answers; the native event shares the native body's list.
    const UFunction* Event = FindFunction(TEXT("Complete"));
    // A function without the native flag comes from a script class. For the native event this
    // branch is skipped, because going through the event would return the list by value and lose
    // the sharing.
    if (Event && !Event->HasAnyFunctionFlags(FUNC_Native))
    {
        auto Call = ProcessEventWithArgs<TArray<FRZ_ConsoleOption>>(const_cast<URZ_ConsoleValueProvider*>(this), TEXT("Complete"), Query);
        if (Call.WasCalled()) return MakeShared<const TArray<FRZ_ConsoleOption>>(std::move(Call).GetValue());
    }
    // Still inside the scope, so the native body can use GetWorld for the query's player.
    return CompleteShared_Implementation(Query);
}

FRZ_ConsoleValueResult URZ_ConsoleValueProvider::ResolveValue(const FRZ_ConsoleValueContext& Query, const FString& Value) const
{
    const FQueryPlayerScope Scope(*this, Query);
    auto Call = ProcessEventWithArgs<FRZ_ConsoleValueResult>(const_cast<URZ_ConsoleValueProvider*>(this), TEXT("ResolveValue"), Query, Value);
    return Call.WasCalled() ? std::move(Call).GetValue() : ResolveValue_Implementation(Query, Value);
}

// The base provider has nothing to suggest.
TArray<FRZ_ConsoleOption> URZ_ConsoleValueProvider::Complete_Implementation(const FRZ_ConsoleValueContext& Query) const
{
    return {};
}

TSharedRef<const TArray<FRZ_ConsoleOption>> URZ_ConsoleValueProvider::CompleteShared_Implementation(const FRZ_ConsoleValueContext& Query) const
{
    // Wraps a freshly built list on each call, so with this body two callers do not share one
    // list.
    return MakeShared<const TArray<FRZ_ConsoleOption>>(Complete_Implementation(Query));
}

FRZ_ConsoleValueResult URZ_ConsoleValueProvider::ResolveValue_Implementation(const FRZ_ConsoleValueContext& Query, const FString& Value) const
{
    // Hands the text back unchanged; bValid and Error keep the defaults of the struct.
    FRZ_ConsoleValueResult Result;
    Result.Value = Value;
    return Result;
}

// The world follows the player of the query being answered. With no player, or one being
// destroyed, it is null, so provider code has to test it.
UWorld* URZ_ConsoleValueProvider::GetWorld() const
{
    const APlayerController* Player = QueryPlayer.Get();
    return Player && IsValid(Player) ? Player->GetWorld() : nullptr;
}

TArray<FRZ_ConsoleOption> URZ_ConsoleAssetValues::Enumerate(FPrimaryAssetType Type)
{
    TArray<FRZ_ConsoleOption> Options;
    UAssetManager* Manager = UAssetManager::GetIfInitialized();
    TArray<FPrimaryAssetId> Ids;
    // No asset manager yet, or no list for this type, gives an empty result and not an error.
    if (!Manager || !Manager->GetPrimaryAssetIdList(Type, Ids)) return Options;
    for (const FPrimaryAssetId& Id : Ids)
    {
        // An id of type Map and name Arena becomes Map:Arena. If either part is missing the text
        // is empty, and so are Identity and Detail made from it.
        const FString IdText = Id.PrimaryAssetType.IsValid() && !Id.PrimaryAssetName.IsNone()
                                   ? Id.PrimaryAssetType.ToString() + TEXT(":") + Id.PrimaryAssetName.ToString()
                                   : FString();
        FRZ_ConsoleOption& Option = Options.AddDefaulted_GetRef();
        Option.Identity = FName(*IdText);
        Option.AssetPath = Manager->GetPrimaryAssetPath(Id);
        const FString AssetName = Option.AssetPath.GetAssetName();
        // The short asset name is what gets typed; the id's name stands in when the path holds no
        // asset name. Two assets with the same short name in different folders get equal values
        // and differ in Identity and AssetPath.
        Option.Value = AssetName.IsEmpty() ? Id.PrimaryAssetName.ToString() : AssetName;
        Option.Label = Option.Value;
        Option.Detail = IdText;
        // An id without a package path stays in the list, marked as missing.
        Option.Resolution = Option.AssetPath.GetLongPackageName().IsEmpty() ? ERZ_ConsoleValueStatus::Missing : ERZ_ConsoleValueStatus::Resolved;
    }
    return Options;
}

// Looks in memory only and starts no load, so null can also mean that the asset exists but is not
// loaded.
UObject* URZ_ConsoleAssetValues::LoadedObject(const FRZ_ConsoleOption& Option)
{
    return Option.AssetPath.IsNull() ? nullptr : Option.AssetPath.ResolveObject();
}
