#pragma once

#include "CoreMinimal.h"
#include "Misc/Optional.h"
#include "Templates/SubclassOf.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtrTemplates.h"

class AActor;
class APlayerController;

// Groups of the console's state summary.
enum class ERZ_ConsoleStateCategory : uint8
{
    Gameplay = 0,
    DebugTools = 1,
    Rendering = 2,
    Scalability = 3,
    Audio = 4,
    Networking = 5,
    Other = 6,
};
DECLARE_ENUM(ERZ_ConsoleStateCategory)

// How a state's value is read and compared with its default.
enum class ERZ_ConsoleStateKind : uint8
{
    Boolean = 0,
    Number = 1,
    Text = 2,
    // The state is the value of the command's console variable.
    CVar = 3,
    Unavailable = 4,
};
DECLARE_ENUM(ERZ_ConsoleStateKind)

// Where a state lives; Inherit follows the command's route.
enum class ERZ_ConsoleStateScope : uint8
{
    Inherit = 0,
    Local = 1,
    Server = 2,
};
DECLARE_ENUM(ERZ_ConsoleStateScope)

// What a state reader reports.
class URZ_ConsoleStateContext : public UObject
{
    DECLARE_CLASS(URZ_ConsoleStateContext, UObject)

public:
    URZ_ConsoleStateContext() = default;

    void Boolean(bool bValue);
    // Has a value only when finite; the text is the sanitized float text ("1.0").
    void Number(double InValue);
    void Text(const FString& InValue);
    // A default in place of the declared one: the sanitized float text, or none for a value that
    // is not finite.
    void DefaultNumber(double InValue);
    // The reason is kept as the value text; the reported kind stays as it was.
    void Unavailable(const FString& Reason);
    // Forgets what an earlier call reported: no value, kind Unavailable, the given text.
    void Prepare(const FString& Text);

    APlayerController* GetPlayerController() const;
    UWorld* GetWorld() const override;

    TWeakObjectPtr<APlayerController> Player;
    // The actor being counted by an actor-counting state, else none.
    TWeakObjectPtr<AActor> Actor;
    // The value text ("true" / "false" for a boolean state), or the reason when unavailable.
    FString Value;
    // A default the reader reports in place of the declared one.
    TOptional<FString> DefaultValue;
    bool bHasValue = false;
    ERZ_ConsoleStateKind ReportedKind = ERZ_ConsoleStateKind::Unavailable;
    // As bHasValue; bRead is set once the reader reported anything.
    bool bAvailable = false;
    bool bRead = false;
    // The reason when unavailable, else empty.
    FString Detail;
};

// The declaration of one state of the state summary.
class URZ_ConsoleStateBuilder : public UObject
{
    DECLARE_CLASS(URZ_ConsoleStateBuilder, UObject)

public:
    URZ_ConsoleStateBuilder() = default;

    URZ_ConsoleStateBuilder* Label(const FString& Value);
    // The reader: a const function of the declaring class taking the state context.
    URZ_ConsoleStateBuilder* ReadByName(FName Function);
    URZ_ConsoleStateBuilder* Category(ERZ_ConsoleStateCategory Value);
    // The default text the value is compared with.
    URZ_ConsoleStateBuilder* Default(const FString& Value);
    // The state lives on this machine, or on the server (the last call wins).
    URZ_ConsoleStateBuilder* Local();
    URZ_ConsoleStateBuilder* OnServer();
    // CVar states: the variable keeps a stored command argument rather than a live state.
    URZ_ConsoleStateBuilder* StoredArgument();
    // Counts the actors of a class for which the reader reports true.
    URZ_ConsoleStateBuilder* Actors(TSubclassOf<AActor> Class);

    // Runs the reader for a player; the context tells what it read.
    URZ_ConsoleStateContext* Read(APlayerController* Player) const;

    // Copies every declared field from another builder.
    void CopyFrom(const URZ_ConsoleStateBuilder& Other);

    FName Id;
    FString DisplayLabel;
    // The value the state has when nothing changed it; the factories set it.
    TOptional<FString> Baseline;
    ERZ_ConsoleStateKind Kind = ERZ_ConsoleStateKind::Boolean;
    // Unset: Gameplay for reader states, the variable's name decides for CVar states.
    TOptional<ERZ_ConsoleStateCategory> StateCategory;
    // CVar states: the variable holds a stored command argument, not a live state.
    bool bStoredArgument = false;
    FName Reader;
    // The class whose Define declared the state; its default object reads it.
    UClass* ReaderClass = nullptr;
    // When set, the reader class must be this class or derive from it.
    UClass* NativeReaderClass = nullptr;
    ERZ_ConsoleStateScope Scope = ERZ_ConsoleStateScope::Inherit;
    // Cleared by declaration validation; the summary only samples valid states.
    bool bValid = true;
    // When set, the state counts the actors of this class for which the reader says true.
    TSubclassOf<AActor> ActorClass;
};

class URZ_ConsoleState : public UObject
{
    DECLARE_CLASS(URZ_ConsoleState, UObject)

public:
    URZ_ConsoleState() = default;

    // A boolean state whose default is "false".
    static URZ_ConsoleStateBuilder* Boolean(FName Id);
    // A number state whose default is "0".
    static URZ_ConsoleStateBuilder* Number(FName Id);
    // A text state whose default is the empty text.
    static URZ_ConsoleStateBuilder* Text(FName Id);
    // Refines the summary row of the console variable the command targets (no id, no default).
    static URZ_ConsoleStateBuilder* CVar();
};
