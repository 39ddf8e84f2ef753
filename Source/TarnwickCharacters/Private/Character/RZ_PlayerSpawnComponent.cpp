/*
 * Gives the owning player controller its player character. A call on a client is passed to the
 * server, which waits tick by tick for the player state and, in the main level, for the identity
 * library, then either keeps a pawn that already has the player tag or requests a deferred spawn.
 * Both ways end in OnPlayerCharacterReady, where the order is load, finish, possess, move clear of
 * other players, attach. The pending handle and the retry flag together keep out a second request
 * while one is under way.
 */
#include "Character/RZ_PlayerSpawnComponent.h"

#include "Character/RZ_CharacterBase.h"
#include "Character/RZ_CharacterSpawningSubsystem.h"
#include "Components/SceneComponent.h"
#include "Components/CapsuleComponent.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "GameFramework/Character.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerState.h"
#include "NativeGameplayTags.h"
#include "RZ_PlayerSaveComponent.h"
#include "RZ_SaveLoadObject.h"
#include "RZ_SaveSubsystem.h"
#include "RZ_SaveUtilities.h"
#include "TimerManager.h"
#include "Utils/RZ_CharacterPlacement.h"

#include <cmath>
#include "UObject/ReflectionBuilder.h"
#include "World/RZ_WorldFunctionLibrary.h"

UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_Character_Gnome_Player, "Character.Gnome.Player");

IMPLEMENT_CLASS(URZ_PlayerSpawnComponent)
    .Function("SpawnPlayerCharacter", &ThisClass::SpawnPlayerCharacter, FUNC_BlueprintCallable)
    .Event("Server_SpawnPlayerCharacter", &ThisClass::Server_SpawnPlayerCharacter_Implementation, FUNC_Net | FUNC_NetServer | FUNC_NetReliable);

// The slot starts empty and is handed out by reference, so other code can assign the function
// later. An unset slot tests false, and the callers here check for that first; the same holds for
// the other three links.
TFunction<bool(const UWorld&)>& FRZ_PlayerSpawnIdentityLinks::IsIdentityLibraryReady()
{
    static TFunction<bool(const UWorld&)> Link;
    return Link;
}

TFunction<TOptional<FRZ_IdentityWorldLocation>(const APlayerState&)>& FRZ_PlayerSpawnIdentityLinks::FindPlayerSavedLocation()
{
    static TFunction<TOptional<FRZ_IdentityWorldLocation>(const APlayerState&)> Link;
    return Link;
}

TFunction<bool(const APlayerController&)>& FRZ_PlayerSpawnIdentityLinks::HasPendingCustomization()
{
    static TFunction<bool(const APlayerController&)> Link;
    return Link;
}

TFunction<bool(APlayerController&)>& FRZ_PlayerSpawnIdentityLinks::TryAttachCurrentPawn()
{
    static TFunction<bool(APlayerController&)> Link;
    return Link;
}

// Yields a place only when every check passes; an unset result makes the caller spawn at the
// current pawn's place. A location saved on one map is not applied on another, since its
// coordinates mean nothing there.
TOptional<FTransform> URZ_CharacterFunctionLibrary_GetSavedPlayerTransform(const APlayerState* PlayerState)
{
    if (!IsValid(PlayerState)) return {};
    const APlayerController* Controller = PlayerState->GetPlayerController();
    const auto& HasPending = FRZ_PlayerSpawnIdentityLinks::HasPendingCustomization();
    // While customization is pending the saved place is ignored. Without a controller or an
    // assigned link this check is skipped and the saved place may still be used.
    if (Controller && HasPending && HasPending(*Controller)) return {};

    const auto& FindLocation = FRZ_PlayerSpawnIdentityLinks::FindPlayerSavedLocation();
    if (!FindLocation) return {};
    const TOptional<FRZ_IdentityWorldLocation> Saved = FindLocation(*PlayerState);
    if (!Saved.IsSet() || Saved->Map.IsNone() || !RZ_SaveUtilities::IsAcceptableSavedTransform(Saved->Transform)) return {};
    const UWorld* World = PlayerState->GetWorld();
    if (!World || Saved->Map != FName(*World->GetMapName())) return {};
    return Saved->Transform;
}

URZ_PlayerSpawnComponent::URZ_PlayerSpawnComponent()
{
    // No tick is needed, as retries run through the timer manager. Replication must be on for the
    // server call to travel through this component.
    PrimaryComponentTick.bCanEverTick = false;
    SetIsReplicatedByDefault(true);
}

FGameplayTag URZ_PlayerSpawnComponent::GetPlayerCharacterTag()
{
    return TAG_Character_Gnome_Player;
}

bool URZ_PlayerSpawnComponent::IsSpawnInProgress() const
{
    if (bRetryScheduled) return true;
    const URZ_CharacterSpawningSubsystem* Spawning = URZ_CharacterSpawningSubsystem::Get(this);
    return Spawning && Spawning->IsPending(PendingSpawnHandleId);
}

void URZ_PlayerSpawnComponent::RetryNextTick()
{
    UWorld* World = GetWorld();
    if (!World || bRetryScheduled) return;
    bRetryScheduled = true;
    TWeakObjectPtr<URZ_PlayerSpawnComponent> WeakThis(this);
    World->GetTimerManager().SetTimerForNextTick([WeakThis] {
        if (URZ_PlayerSpawnComponent* Self = WeakThis.Get())
        {
            // Cleared before the call, since SpawnPlayerCharacter returns at once while the flag
            // is set. If a precondition still fails, that call sets it again for the following
            // tick.
            Self->bRetryScheduled = false;
            Self->SpawnPlayerCharacter();
        }
    });
}

void URZ_PlayerSpawnComponent::SpawnPlayerCharacter()
{
    AActor* Owner = GetOwner();
    if (Owner && !Owner->HasAuthority())
    {
        Server_SpawnPlayerCharacter();
        return;
    }
    APlayerController* Controller = Cast<APlayerController>(Owner);
    if (!Controller) return;
    // A second call while a retry waits or a request is in flight would make a second gnome.
    if (IsSpawnInProgress()) return;

    if (!IsValid(Controller->GetPlayerState<APlayerState>()))
    {
        RetryNextTick();
        return;
    }
    UWorld* World = GetWorld();
    const auto& IdentityReady = FRZ_PlayerSpawnIdentityLinks::IsIdentityLibraryReady();
    // The wait applies only in the main level and only when the link is assigned; otherwise the
    // spawn goes ahead without the identity library.
    if (World && URZ_WorldFunctionLibrary::IsInMainLevel(this) && IdentityReady && !IdentityReady(*World))
    {
        RetryNextTick();
        return;
    }

    APawn* Pawn = Controller->GetPawn();
    // Unlike the waits above, a missing or dying pawn sets no retry, so another call is needed
    // once there is one.
    if (!IsValid(Pawn) || Pawn->IsActorBeingDestroyed()) return;

    const FGameplayTag PlayerTag = GetPlayerCharacterTag();
    // The tag that requests the character also recognises it here, so a spawned character has to
    // carry it or a later call would spawn another. A match skips the spawn, but the data load,
    // overlap check and attach run again.
    if (ARZ_CharacterBase* Existing = Cast<ARZ_CharacterBase>(Pawn); Existing && Existing->GetCharacterTag() == PlayerTag)
    {
        OnPlayerCharacterReady(Existing, false);
        return;
    }

    URZ_CharacterSpawningSubsystem* Spawning = URZ_CharacterSpawningSubsystem::Get(this);
    if (!Spawning) return;

    FCharacterSpawnRequest Request;
    Request.CharacterTag = PlayerTag;
    Request.CharacterSpawnTarget.TargetType = ECharacterSpawnTargetType::Location;
    Request.UseRotationForSpawning = true;
    Request.SpawnSameFrame = true;
    // Leaves the new character unfinished until OnPlayerCharacterReady calls FinishSpawning, so
    // the save can change it first. The two have to be kept together.
    Request.DeferredSpawning = true;
    if (const USceneComponent* Root = Pawn->GetRootComponent())
    {
        Request.CharacterSpawnTarget.TargetLocation = Root->GetComponentLocation();
        Request.CharacterSpawnTarget.TargetRotation = Root->GetComponentRotation();
    }
    if (const TOptional<FTransform> Saved = URZ_CharacterFunctionLibrary_GetSavedPlayerTransform(Controller->GetPlayerState<APlayerState>());
        Saved.IsSet())
    {
        Request.CharacterSpawnTarget.TargetLocation = Saved->GetLocation();
        Request.CharacterSpawnTarget.TargetRotation = Saved->Rotator();
    }
    Request.OnSpawned = FOnCharacterSpawned::CreateUObject(this, &ThisClass::OnPlayerCharacterSpawned);
    // The request may spawn within the call: the handle is kept only while it is still pending.
    PendingSpawnHandleId = -1;
    const FRZ_CharacterSpawnHandle Handle = Spawning->RequestCharacterSpawn(Request);
    if (Spawning->IsPending(Handle.Id)) PendingSpawnHandleId = Handle.Id;
}

void URZ_PlayerSpawnComponent::Server_SpawnPlayerCharacter()
{
    ProcessEventWithArgs(this, TEXT("Server_SpawnPlayerCharacter"));
}

void URZ_PlayerSpawnComponent::Server_SpawnPlayerCharacter_Implementation()
{
    SpawnPlayerCharacter();
}

void URZ_PlayerSpawnComponent::OnPlayerCharacterSpawned(FGameplayTag CharacterTag, ACharacter* InCharacter, int32 InHandle)
{
    // Released before the character is checked, so a spawn that delivered no valid character does
    // not block a later attempt.
    PendingSpawnHandleId = -1;
    OnPlayerCharacterReady(InCharacter, true);
}

namespace
{
// Another player's character whose capsule would overlap Character's standing at At, seen from above.
bool IsTakenByAnotherPlayer(const ACharacter& Character, const FVector& At)
{
    const UCapsuleComponent* Capsule = Character.GetCapsuleComponent();
    const UWorld* World = Character.GetWorld();
    if (!Capsule || !World) return false;
    for (TActorIterator<ACharacter> It(World); It; ++It)
    {
        const ACharacter* Other = *It;
        const UCapsuleComponent* OtherCapsule = Other != &Character && Other->IsPlayerControlled() ? Other->GetCapsuleComponent() : nullptr;
        if (!OtherCapsule) continue;
        const double Reach = Capsule->GetScaledCapsuleRadius() + OtherCapsule->GetScaledCapsuleRadius();
        // Two capsules of radius 34 reach 68: centres 60 apart count as taken, exactly 68 apart as
        // free. Height is ignored, so a player on another floor counts too.
        if (FVector::DistXY(At, Other->GetActorLocation()) < Reach) return true;
    }
    return false;
}

// Players that start on one spot spread out: a character that would stand in another player's is
// moved to the first free standing place on rings around it (at three, then six capsule radii,
// 8 and 16 points), the floor found as the capsule placement finds it.
void MoveOffOtherPlayers(ACharacter& Character)
{
    const FVector From = Character.GetActorLocation();
    // Only the server moves the character. Getting past this line also proves that the capsule
    // exists, because the overlap test returns false without one, so the next line can use it
    // unchecked.
    if (!Character.HasAuthority() || !IsTakenByAnotherPlayer(Character, From)) return;
    const double Radius = Character.GetCapsuleComponent()->GetScaledCapsuleRadius();
    // The floor may lie far above or below the start spot.
    constexpr double SearchHeight = 100000.0;
    const FRZ_FloorSearchExtent Extent{SearchHeight, SearchHeight, 0.0};
    for (int32 Ring = 1; Ring <= 2; ++Ring)
    {
        const int32 Points = 8 * Ring;
        for (int32 Point = 0; Point < Points; ++Point)
        {
            const double Angle = Point * (2.0 * UE_PI / Points);
            // With a radius of 34 the rings lie 102 and 204 from the start, with points every 45
            // and 22.5 degrees. If none of the 24 is free, the character stays where it is.
            const FVector Candidate(From.X + 3.0 * Ring * Radius * std::cos(Angle), From.Y + 3.0 * Ring * Radius * std::sin(Angle), From.Z);
            const TOptional<FVector> Free = RZ_CharacterPlacement::FindFloorPlacement(&Character, Candidate, Extent);
            if (Free && !IsTakenByAnotherPlayer(Character, *Free))
            {
                Character.SetActorLocation(*Free);
                return;
            }
        }
    }
}
}

void URZ_PlayerSpawnComponent::OnPlayerCharacterReady(ACharacter* InCharacter, bool bSpawned)
{
    APlayerController* Controller = Cast<APlayerController>(GetOwner());
    if (!Controller || !IsValid(InCharacter)) return;

    // The saved data goes onto the character before it is finished.
    URZ_SaveSubsystem* Saves = URZ_SaveSubsystem::Get();
    if (URZ_SaveLoadObject* Outermost = Saves ? Saves->GetOutermostSaveObject() : nullptr; IsValid(Outermost))
    {
        APlayerState* PlayerState = Controller->GetPlayerState<APlayerState>();
        if (URZ_PlayerSaveComponent* PlayerSave = PlayerState ? PlayerState->FindComponentByClass<URZ_PlayerSaveComponent>() : nullptr)
        {
            PlayerSave->LoadPlayerData(Outermost, InCharacter);
        }
    }
    // Finished where it stands now: where its save put it, else where it was spawned.
    if (bSpawned) InCharacter->FinishSpawning(InCharacter->GetActorTransform());
    // Possessing comes before the overlap check: the old pawn stands at the default spawn place
    // and, if it is a character still under control, would be taken for another player. The attach
    // below also relies on the new character being the current pawn.
    if (Controller->GetPawn() != InCharacter) Controller->Possess(InCharacter);
    MoveOffOtherPlayers(*InCharacter);
    if (const auto& Attach = FRZ_PlayerSpawnIdentityLinks::TryAttachCurrentPawn())
    {
        Attach(*Controller);
    }
}
