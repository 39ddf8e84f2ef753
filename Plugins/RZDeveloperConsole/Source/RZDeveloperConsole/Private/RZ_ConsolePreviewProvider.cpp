/*
 * Base for previews of a console value, shown as rows of text with a status line. ResetPreview
 * clears the state, BeginPreview stores the player and starts the build, and the build fills the
 * rows through Add. Reset, BuildPreview, Update and CompactDetail go through reflection so that a
 * script class can replace them, with the C++ bodies as fallback. BuildWorldPreview is the shared
 * frame for previews that search the player's world.
 */
#include "RZ_ConsolePreviewProvider.h"

#include "Engine/World.h"
#include "Components/SceneComponent.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "RZ_ConsoleThumbnail.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_STRUCT(FRZ_ConsolePreviewRow)
    .Property("Label", &ThisStruct::Label, CPF_BlueprintVisible)
    .Property("Detail", &ThisStruct::Detail, CPF_BlueprintVisible)
    .Property("Icon", &ThisStruct::Icon, CPF_BlueprintVisible)
    .Property("Depth", &ThisStruct::Depth, CPF_BlueprintVisible);

// Reset, BuildPreview, Update and CompactDetail are native events: a script class overrides them.
IMPLEMENT_CLASS(URZ_ConsolePreviewProvider)
    .Event("Reset", &ThisClass::Reset_Implementation, FUNC_BlueprintEvent)
    .Event("BuildPreview", &ThisClass::BuildPreview_Implementation, FUNC_BlueprintEvent, {"Context", "Option", "Asset"})
    .Event("Update", &ThisClass::Update_Implementation, FUNC_BlueprintEvent, {"DeltaTime"})
    .Event("CompactDetail", &ThisClass::CompactDetail_Implementation, FUNC_BlueprintEvent | FUNC_Const, {"Option"})
    .Function("ResetPreview", &ThisClass::ResetPreview, FUNC_BlueprintCallable)
    .Function("BeginPreview", &ThisClass::BeginPreview, FUNC_BlueprintCallable, {"Context", "Option", "Asset"})
    .Function("Add", &ThisClass::Add, FUNC_BlueprintCallable, {"Label", "Detail", "Depth"})
    .Property("Title", &ThisClass::Title, CPF_Edit | CPF_BlueprintVisible)
    .Property("bUsesAsset", &ThisClass::bUsesAsset, CPF_Edit | CPF_BlueprintVisible)
    .Property("ThumbnailClass", &ThisClass::ThumbnailClass, CPF_Edit | CPF_BlueprintVisible)
    .Property("Status", &ThisClass::Status, CPF_BlueprintVisible)
    .Property("Rows", &ThisClass::Rows, CPF_BlueprintVisible)
    .Property("bComplete", &ThisClass::bComplete, CPF_BlueprintVisible)
    .Property("bLimited", &ThisClass::bLimited, CPF_BlueprintVisible);

// Clears the native state first and calls the Reset event last, so an override starts from clean
// fields and what it sets, such as its own status, is kept.
void URZ_ConsolePreviewProvider::ResetPreview()
{
    Rows.Reset();
    Status = TEXT("Loading preview...");
    bComplete = false;
    bLimited = false;
    PreviewPlayer.Reset();
    Reset();
}

// The player is stored before the build because GetWorld and PositionText read it while rows are
// being added.
void URZ_ConsolePreviewProvider::BeginPreview(const FRZ_ConsoleValueContext& Context, const FRZ_ConsoleOption& Option, UObject* Asset)
{
    PreviewPlayer = Context.Player;
    BuildPreview(Context, Option, Asset);
}

// Past MaxRows a row is dropped and bLimited is set instead, so callers can add in a loop without
// counting. Longer texts are cut to MaxRowText.
void URZ_ConsolePreviewProvider::Add(const FString& Label, const FString& Detail, int32 Depth)
{
    if (Rows.Num() >= MaxRows)
    {
        bLimited = true;
        return;
    }
    FRZ_ConsolePreviewRow& Row = Rows.AddDefaulted_GetRef();
    Row.Label = Label.Left(MaxRowText);
    Row.Detail = Detail.Left(MaxRowText);
    Row.Depth = Depth;
}

void URZ_ConsolePreviewProvider::Reset()
{
    // The C++ body runs only if the call by name reports that nothing was called, so the two never
    // both run. The name must match the one registered above; the other three events work the same
    // way.
    if (!ProcessEventWithArgs(this, TEXT("Reset")).WasCalled()) Reset_Implementation();
}

void URZ_ConsolePreviewProvider::BuildPreview(const FRZ_ConsoleValueContext& Context, const FRZ_ConsoleOption& Option, UObject* Asset)
{
    if (!ProcessEventWithArgs(this, TEXT("BuildPreview"), Context, Option, Asset).WasCalled()) BuildPreview_Implementation(Context, Option, Asset);
}

void URZ_ConsolePreviewProvider::Update(float DeltaTime)
{
    if (!ProcessEventWithArgs(this, TEXT("Update"), DeltaTime).WasCalled()) Update_Implementation(DeltaTime);
}

FString URZ_ConsolePreviewProvider::CompactDetail(const FRZ_ConsoleOption& Option) const
{
    // The cast is needed because the call takes a non-const object. The event is registered as
    // const, and an override should keep to that.
    auto Call = ProcessEventWithArgs<FString>(const_cast<URZ_ConsolePreviewProvider*>(this), TEXT("CompactDetail"), Option);
    return Call.WasCalled() ? std::move(Call).GetValue() : CompactDetail_Implementation(Option);
}

void URZ_ConsolePreviewProvider::BuildPreview_Implementation(const FRZ_ConsoleValueContext& Context, const FRZ_ConsoleOption& Option, UObject* Asset)
{
    // There is nothing to build by default. Without this the preview would keep the unfinished
    // state that ResetPreview gave it.
    bComplete = true;
}

UWorld* URZ_ConsolePreviewProvider::GetWorld() const
{
    // The base class's world comes first; the stored player is the fallback. It is held weakly, so
    // the result is null once the player is gone.
    if (UWorld* World = URZ_ConsoleValueProvider::GetWorld()) return World;
    const APlayerController* Player = PreviewPlayer.Get();
    return Player && IsValid(Player) ? Player->GetWorld() : nullptr;
}

void URZ_ConsolePreviewProvider::BuildWorldPreview(const FRZ_ConsoleValueContext& Context, const FString& Value,
                                                   TFunctionRef<void(UWorld& World, APlayerController& Player)> AddRows)
{
    // Set at the start because the whole search happens within this call, and the early return
    // below counts as finished too.
    bComplete = true;
    Status = TEXT("Authored data and local world snapshot; server visibility may differ.");
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("RZConsole_ValuePreview");
    APlayerController* Player = Context.Player.Get();
    // A player already being destroyed is treated like a missing one, so AddRows gets references
    // to a live player and world.
    UWorld* World = Player && IsValid(Player) && !Player->IsActorBeingDestroyed() ? Player->GetWorld() : nullptr;
    if (!World)
    {
        Add(TEXT("World unavailable"), TEXT("No preview context"), 0);
        return;
    }
    // Rows added before the search must not pass for matches, so the count is compared and not
    // tested for zero.
    const int32 RowsBefore = Rows.Num();
    AddRows(*World, *Player);
    if (Rows.Num() == RowsBefore) Add(Value, TEXT("No matching target visible in this local world."), 0);
    if (bLimited) Add(TEXT("Partial preview"), TEXT("Scan budget reached; more matches may exist."), 0);
}

// An actor without a root component has no place of its own and is reported at the world origin.
FVector URZ_ConsolePreviewProvider::ActorPosition(const AActor& Actor)
{
    const USceneComponent* Root = Actor.GetRootComponent();
    return Root ? Root->GetComponentLocation() : FVector::ZeroVector;
}

// Without a pawn the distance is left out. With the pawn at the origin, the point (300, 400, 0) is
// 500 cm away, and the factor 0.01 turns that into metres: "X 300 | Y 400 | Z 0 cm | 5.0 m away".
FString URZ_ConsolePreviewProvider::PositionText(const FVector& Point) const
{
    const APlayerController* Player = PreviewPlayer.Get();
    const APawn* Pawn = Player ? Player->GetPawn() : nullptr;
    const FString Away = Pawn ? FString::Printf(TEXT(" | %.1f m away"), FVector::Dist(ActorPosition(*Pawn), Point) * 0.01) : FString();
    return FString::Printf(TEXT("X %.0f | Y %.0f | Z %.0f cm%s"), Point.X, Point.Y, Point.Z, *Away);
}
