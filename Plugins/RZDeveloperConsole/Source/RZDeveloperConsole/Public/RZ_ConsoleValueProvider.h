#pragma once

#include "CoreMinimal.h"
#include "Engine/DataAsset.h"
#include "Misc/Optional.h"
#include "RZ_ConsoleOrigin.h"
#include "Templates/SharedPointer.h"
#include "Templates/SubclassOf.h"
#include "UObject/Object.h"
#include "UObject/SoftObjectPtr.h"
#include "UObject/WeakObjectPtrTemplates.h"

class APlayerController;
class URZ_ConsoleValueProvider;

// The state of a looked-up value.
enum class ERZ_ConsoleValueStatus : uint8
{
    Resolved = 0,
    Unknown = 1,
    Missing = 2,
};
DECLARE_ENUM(ERZ_ConsoleValueStatus)

// One value that a provider, a declared choice or an example offers for an argument.
struct FRZ_ConsoleOption
{
    DECLARE_STRUCT(FRZ_ConsoleOption)

    FString Value;
    // Shown for the option; the value when the declaration gave no label.
    FString Label;
    // Shown beside the label (for save slots: the file's time stamp).
    FString Detail;
    // A picture for the option (a texture or a material).
    TSoftObjectPtr<UObject> Icon;
    // The provider class that made the option.
    TSubclassOf<URZ_ConsoleValueProvider> Provider;
    // The option's identity (for an asset: its primary asset id).
    FName Identity;
    // The asset the option stands for.
    FSoftObjectPath AssetPath;
    // Whether the value resolves (an asset: Missing when its path names no package).
    ERZ_ConsoleValueStatus Resolution = ERZ_ConsoleValueStatus::Unknown;
    // Whether the option's destination exists.
    ERZ_ConsoleValueStatus Destination = ERZ_ConsoleValueStatus::Unknown;
    // Shown with the option (for commands: where they come from and where they run).
    FString Status;
    // Whether the option belongs to the engine or to the game.
    ERZ_ConsoleOrigin Origin = ERZ_ConsoleOrigin::Unreal;
    // The revision of the value context the option was made for.
    int32 ContextRevision = 0;
};

// What a value provider is asked about.
struct FRZ_ConsoleValueContext
{
    DECLARE_STRUCT(FRZ_ConsoleValueContext)

    TWeakObjectPtr<APlayerController> Player;
    // The text typed so far for the argument.
    FString Input;
    // The class the argument's handler parameter requires (a class or object parameter).
    TSubclassOf<UObject> ParameterClass;
    // Values are wanted for the server rather than this machine.
    bool bRemoteValues = false;
    // The value given for the argument this one depends on; unset when there is none.
    TOptional<FString> DependencyValue;
};

// A provider's answer to whether a typed value is acceptable.
struct FRZ_ConsoleValueResult
{
    DECLARE_STRUCT(FRZ_ConsoleValueResult)

    bool bValid = true;
    // The canonical value to use.
    FString Value;
    // The sentence shown when the value is refused.
    FString Error;
};

// Offers the values of one kind of argument and checks typed values. One instance per class lives
// in the registry; a class without a TypeId is never asked.
class URZ_ConsoleValueProvider : public UObject
{
    DECLARE_CLASS(URZ_ConsoleValueProvider, UObject)

public:
    URZ_ConsoleValueProvider() = default;

    // The values offered for the context's player, in display order: a script class's override, else
    // the native body. QueryPlayer is the context's player for the call.
    TArray<FRZ_ConsoleOption> Complete(const FRZ_ConsoleValueContext& Query) const;
    // The same values as Complete, shared and never changed afterwards: a provider that keeps a list of
    // its own hands it out without copying it.
    TSharedRef<const TArray<FRZ_ConsoleOption>> CompleteShared(const FRZ_ConsoleValueContext& Query) const;
    // Whether a typed value is acceptable and its canonical text, the same way.
    FRZ_ConsoleValueResult ResolveValue(const FRZ_ConsoleValueContext& Query, const FString& Value) const;
    // True while answers for the context are still being made (the console asks again shortly).
    virtual bool IsPending(const FRZ_ConsoleValueContext& Query) const { return false; }

    // The native bodies: nothing offered; any value accepted as it is.
    virtual TArray<FRZ_ConsoleOption> Complete_Implementation(const FRZ_ConsoleValueContext& Query) const;
    // The native body of CompleteShared: Complete_Implementation's answer, shared.
    virtual TSharedRef<const TArray<FRZ_ConsoleOption>> CompleteShared_Implementation(const FRZ_ConsoleValueContext& Query) const;
    virtual FRZ_ConsoleValueResult ResolveValue_Implementation(const FRZ_ConsoleValueContext& Query, const FString& Value) const;

    // The world of QueryPlayer while it is valid.
    UWorld* GetWorld() const override;

    // The value type the registry lists the class under; a class without one is never asked.
    FName TypeId;
    // How long an answer of Complete stays valid; unset: until the request, player or pawn changes.
    TOptional<float> RefreshSeconds;
    // Answers depend on the typed text: every change of it asks again.
    bool bFilterByInput = false;
    // The player of the call under way (Complete, ResolveValue).
    mutable TWeakObjectPtr<APlayerController> QueryPlayer;
};

// Options of the asset manager's assets, for providers of asset values.
class URZ_ConsoleAssetValues : public UObject
{
    DECLARE_CLASS(URZ_ConsoleAssetValues, UObject)

public:
    URZ_ConsoleAssetValues() = default;

    // One option per primary asset of the type, in the asset manager's order.
    static TArray<FRZ_ConsoleOption> Enumerate(FPrimaryAssetType Type);
    // The option's asset when it is already in memory (never loads it).
    static UObject* LoadedObject(const FRZ_ConsoleOption& Option);
};
