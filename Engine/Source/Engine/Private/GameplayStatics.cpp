/*
 * Offers static helpers that take any object as context, find its world and answer a question or
 * act there. Nearly every world query goes through GetWorldFromContext and returns null, zero or
 * an empty result when no world is found. A second group splits option strings such as
 * ?Name=Ann?listen: GrabOption cuts off one option, GetKeyValue divides it, and HasOption,
 * ParseOption and GetIntOption build on those two.
 */
#include "Kismet/GameplayStatics.h"

#include "Engine/Engine.h"
#include "Engine/GameInstance.h"
#include "EngineUtils.h"
#include "FrameworkBridge.h"

IMPLEMENT_CLASS(UGameplayStatics)
    .Function("GetAllActorsOfClass", &UGameplayStatics::GetAllActorsOfClass, FUNC_Static | FUNC_BlueprintCallable,
              {{TEXT("WorldContextObject")}, {TEXT("ActorClass")}, {TEXT("OutActors")}})
    .Function("GetActorOfClass", &UGameplayStatics::GetActorOfClass, FUNC_Static | FUNC_BlueprintCallable,
              {{TEXT("WorldContextObject")}, {TEXT("ActorClass")}})
    .Function("BeginDeferredActorSpawnFromClass", &UGameplayStatics::BeginDeferredActorSpawnFromClass, FUNC_Static | FUNC_BlueprintCallable,
              {{TEXT("WorldContextObject")}, {TEXT("ActorClass")}, {TEXT("SpawnTransform")}, {TEXT("CollisionHandlingOverride")}, {TEXT("Owner")}})
    .Function("FinishSpawningActor", &UGameplayStatics::FinishSpawningActor, FUNC_Static | FUNC_BlueprintCallable,
              {{TEXT("Actor")}, {TEXT("SpawnTransform")}})
    .Function("GetGameInstance", &UGameplayStatics::GetGameInstance, FUNC_Static | FUNC_BlueprintCallable | FUNC_BlueprintPure,
              {{TEXT("WorldContextObject")}})
    .Function("HasOption", &UGameplayStatics::HasOption, FUNC_Static | FUNC_BlueprintCallable | FUNC_BlueprintPure,
              {{TEXT("Options")}, {TEXT("InKey")}})
    .Function("ParseOption", &UGameplayStatics::ParseOption, FUNC_Static | FUNC_BlueprintCallable | FUNC_BlueprintPure,
              {{TEXT("Options")}, {TEXT("Key")}});

UWorld* UGameplayStatics::GetWorldFromContext(const UObject* WorldContextObject)
{
    if (!WorldContextObject) return nullptr;
    // The engine lookup logs a context without a world and returns null, so callers only need to
    // check for null.
    if (GEngine) return GEngine->GetWorldFromContextObject(WorldContextObject, EGetWorldErrorMode::LogAndReturnNull);
    return WorldContextObject->GetWorld();
}

void UGameplayStatics::GetAllActorsOfClass(const UObject* WorldContextObject, TSubclassOf<AActor> ActorClass, TArray<AActor*>& OutActors)
{
    // Cleared before any early return, so the caller never sees actors from an earlier call.
    OutActors.Reset();
    UClass* Class = ActorClass.Get();
    UWorld* World = GetWorldFromContext(WorldContextObject);
    if (!Class || !World) return;
    for (TActorIterator<AActor> It(World, Class); It; ++It) OutActors.Add(*It);
}

// Starts a spawn whose construction is held back, so the caller can set properties on the actor
// first. FinishSpawningActor must follow to complete it.
AActor* UGameplayStatics::BeginDeferredActorSpawnFromClass(const UObject* WorldContextObject, TSubclassOf<AActor> ActorClass, const FTransform& SpawnTransform,
                                                            ESpawnActorCollisionHandlingMethod CollisionHandlingOverride, AActor* Owner)
{
    UWorld* World = GetWorldFromContext(WorldContextObject);
    if (!World) return nullptr;
    FActorSpawnParameters Params;
    Params.Owner = Owner;
    Params.SpawnCollisionHandlingOverride = CollisionHandlingOverride;
    Params.bDeferConstruction = true;
    return World->SpawnActor(ActorClass.Get(), &SpawnTransform, Params);
}

AActor* UGameplayStatics::FinishSpawningActor(AActor* Actor, const FTransform& SpawnTransform)
{
    if (Actor) Actor->FinishSpawning(SpawnTransform);
    return Actor;
}

void UGameplayStatics::GetAllActorsWithTag(const UObject* WorldContextObject, FName Tag, TArray<AActor*>& OutActors)
{
    OutActors.Reset();
    UWorld* World = GetWorldFromContext(WorldContextObject);
    // A None tag gives an empty result instead of matching anything.
    if (Tag.IsNone() || !World) return;
    for (TActorIterator<AActor> It(World); It; ++It)
    {
        if (It->ActorHasTag(Tag)) OutActors.Add(*It);
    }
}

AActor* UGameplayStatics::GetActorOfClass(const UObject* WorldContextObject, TSubclassOf<AActor> ActorClass)
{
    UClass* Class = ActorClass.Get();
    UWorld* World = GetWorldFromContext(WorldContextObject);
    if (!Class || !World) return nullptr;
    // Takes the first actor the iterator reaches and stops, so with several matches the result
    // depends on iteration order.
    TActorIterator<AActor> It(World, Class);
    return It ? *It : nullptr;
}

UGameInstance* UGameplayStatics::GetGameInstance(const UObject* WorldContextObject)
{
    UWorld* World = GetWorldFromContext(WorldContextObject);
    return World ? World->GetGameInstance() : nullptr;
}

AGameModeBase* UGameplayStatics::GetGameMode(const UObject* WorldContextObject)
{
    UWorld* World = GetWorldFromContext(WorldContextObject);
    return World ? World->GetAuthGameMode() : nullptr;
}

AGameStateBase* UGameplayStatics::GetGameState(const UObject* WorldContextObject)
{
    UWorld* World = GetWorldFromContext(WorldContextObject);
    return World ? World->GetGameState() : nullptr;
}

APlayerController* UGameplayStatics::GetPlayerController(const UObject* WorldContextObject, int32 PlayerIndex)
{
    UWorld* World = GetWorldFromContext(WorldContextObject);
    // The index counts the controllers of this world; a negative or too large one gives null.
    if (!World || PlayerIndex < 0) return nullptr;
    const TArray<APlayerController*> Controllers = World->GetPlayerControllers();
    return Controllers.IsValidIndex(PlayerIndex) ? Controllers[PlayerIndex] : nullptr;
}

APawn* UGameplayStatics::GetPlayerPawn(const UObject* WorldContextObject, int32 PlayerIndex)
{
    APlayerController* Controller = GetPlayerController(WorldContextObject, PlayerIndex);
    return Controller ? Controller->GetPawn() : nullptr;
}

double UGameplayStatics::GetTimeSeconds(const UObject* WorldContextObject)
{
    UWorld* World = GetWorldFromContext(WorldContextObject);
    return World ? World->GetTimeSeconds() : 0.0;
}

double UGameplayStatics::GetRealTimeSeconds(const UObject* WorldContextObject)
{
    UWorld* World = GetWorldFromContext(WorldContextObject);
    return World ? World->GetRealTimeSeconds() : 0.0;
}

float UGameplayStatics::GetWorldDeltaSeconds(const UObject* WorldContextObject)
{
    UWorld* World = GetWorldFromContext(WorldContextObject);
    return World ? World->GetDeltaSeconds() : 0.0f;
}

FString UGameplayStatics::GetCurrentLevelName(const UObject* WorldContextObject, bool bRemovePrefixString)
{
    UWorld* World = GetWorldFromContext(WorldContextObject);
    return World ? World->GetMapName() : FString();
}

// Builds a travel URL and leaves it on the world context. The level is not loaded within this
// call, so the current world is still in place when it returns.
void UGameplayStatics::OpenLevel(const UObject* WorldContextObject, FName LevelName, bool bAbsolute, FString Options)
{
    UWorld* World = GetWorldFromContext(WorldContextObject);
    FWorldContext* Context = GEngine && World ? GEngine->GetWorldContextFromWorld(World) : nullptr;
    if (!Context || LevelName.IsNone()) return;
    FString URL = LevelName.ToString();
    if (!Options.IsEmpty())
    {
        // Options work with or without the leading question mark: Arena with listen, or with
        // ?listen, becomes Arena?listen.
        if (!Options.StartsWith(TEXT("?"))) URL += TEXT("?");
        URL += Options;
    }
    Context->TravelURL = URL;
}

// Splits at the first equals sign, so a=b=c gives key a and value b=c. Without one the whole text
// is the key and the value is cleared, which matters because callers reuse the same strings in a
// loop.
void UGameplayStatics::GetKeyValue(const FString& Pair, FString& Key, FString& Value)
{
    int32 Equals = INDEX_NONE;
    if (Pair.FindChar(TEXT('='), Equals))
    {
        Key = Pair.Left(Equals);
        Value = Pair.Mid(Equals + 1);
    }
    else
    {
        Key = Pair;
        Value.Reset();
    }
}

// Moves the first option from Options into ResultString, without its question mark. ?a=1?b=2 gives
// a=1 and leaves ?b=2; the next call gives b=2 and leaves nothing. Each success shortens Options
// by at least one character, so loops over it end.
bool UGameplayStatics::GrabOption(FString& Options, FString& ResultString)
{
    FString QuestionMark(TEXT("?"));
    if (!Options.StartsWith(QuestionMark)) return false;
    ResultString = Options.Mid(1);
    int32 Next = INDEX_NONE;
    if (ResultString.FindChar(TEXT('?'), Next))
    {
        // The rest keeps its question mark, which the next call needs to recognise an option. It
        // must also be taken before ResultString is cut.
        Options = ResultString.Mid(Next);
        ResultString.LeftInline(Next);
    }
    else
    {
        Options.Reset();
    }
    return true;
}

bool UGameplayStatics::HasOption(FString Options, const FString& InKey)
{
    // Two question marks in a row yield an option with an empty key, which an empty InKey would
    // otherwise match.
    if (InKey.IsEmpty()) return false;
    // GrabOption accepts only text starting with a question mark, so one is added to a bare list.
    // Options is passed by value, so the caller's string is not consumed.
    if (!Options.IsEmpty() && !Options.StartsWith(TEXT("?"))) Options = FString(TEXT("?")) + Options;
    FString Pair, Key, Value;
    while (GrabOption(Options, Pair))
    {
        GetKeyValue(Pair, Key, Value);
        if (Key.Equals(InKey, ESearchCase::IgnoreCase)) return true;
    }
    return false;
}

// Returns the value of the first matching key, ignoring case: ?Team=1?team=2 gives 1 for TEAM. A
// missing key and a key without a value both give an empty string; HasOption tells them apart.
FString UGameplayStatics::ParseOption(FString Options, const FString& InKey)
{
    if (!Options.IsEmpty() && !Options.StartsWith(TEXT("?"))) Options = FString(TEXT("?")) + Options;
    FString Pair, Key, Value;
    while (GrabOption(Options, Pair))
    {
        GetKeyValue(Pair, Key, Value);
        if (Key.Equals(InKey, ESearchCase::IgnoreCase)) return Value;
    }
    return FString();
}

int32 UGameplayStatics::GetIntOption(const FString& Options, const FString& Key, int32 DefaultValue)
{
    const FString Value = ParseOption(Options, Key);
    // Atoi would turn unreadable text into a number, so text such as 12abc is caught first and
    // gives the default. A missing or empty option does too.
    return Value.IsEmpty() || !Value.IsNumeric() ? DefaultValue : FCString::Atoi(*Value);
}
