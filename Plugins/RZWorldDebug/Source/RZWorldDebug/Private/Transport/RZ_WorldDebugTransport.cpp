#include "Transport/RZ_WorldDebugTransport.h"

#include "Capture/RZ_WorldDebugCapture.h"
#include "Capture/RZ_WorldDebugServices.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerState.h"
#include "RZWorldDebugLog.h"
#include "Session/RZ_WorldDebugSession.h"
#include "UObject/Class.h"
#include "UObject/ReflectionBuilder.h"

#include <cmath>

IMPLEMENT_CLASS(URZ_WorldDebugTransport)
    .Event("ServerTeleport", &ThisClass::ServerTeleport_Implementation, FUNC_Net | FUNC_NetServer | FUNC_NetReliable, {"Position", "bAll", "bSkipLoading"})
    .Event("ServerRequest", &ThisClass::ServerRequest_Implementation, FUNC_Net | FUNC_NetServer | FUNC_NetReliable,
           {"SelectedKey", "SelectedKeys", "LayerMask", "ObservationLimit", "BoundsMin", "BoundsMax"});

URZ_WorldDebugTransport::URZ_WorldDebugTransport()
{
    SetIsReplicatedByDefault(true);
}

URZ_WorldDebugTransport* URZ_WorldDebugTransport::ForPlayer(const APlayerController* Controller)
{
    return IsValid(Controller) ? Controller->FindComponentByClass<URZ_WorldDebugTransport>() : nullptr;
}

APlayerController* URZ_WorldDebugTransport::GetOwningController() const
{
    return Cast<APlayerController>(GetOwner());
}

void URZ_WorldDebugTransport::RequestFastTravel(URZ_WorldDebugSession& Session, double X, double Y, bool bAll, bool bSkipLoading)
{
    Session.FeedbackText = TEXT("Fast travel: requesting destination.");
    if (!IsWorldDebugEnabled())
    {
        Session.FeedbackText = TEXT("Fast travel rejected: debugger disabled.");
        return;
    }
    ServerTeleport(FVector(X, Y, 0.0), bAll, bSkipLoading);
}

void URZ_WorldDebugTransport::ServerTeleport(const FVector& Position, bool bAll, bool bSkipLoading)
{
    ProcessEventWithArgs(this, TEXT("ServerTeleport"), Position, bAll, bSkipLoading);
}

void URZ_WorldDebugTransport::ServerRequest(const FString& SelectedKey, const TArray<FString>& SelectedKeys, int32 LayerMask, int32 ObservationLimit,
                                            const FVector& BoundsMin, const FVector& BoundsMax)
{
    ProcessEventWithArgs(this, TEXT("ServerRequest"), SelectedKey, SelectedKeys, LayerMask, ObservationLimit, BoundsMin, BoundsMax);
}

bool URZ_WorldDebugTransport::IsOwnerAuthorised() const
{
    const APlayerController* Owner = GetOwningController();
    if (!Owner || !Owner->HasAuthority() || !IsWorldDebugEnabled()) return false;
    // The host's own player, or a client the host gave a cheat manager (client cheats allowed).
    return Owner->IsLocalController() || Owner->CheatManager != nullptr;
}

bool URZ_WorldDebugTransport::TakeRequestAllowance()
{
    const double Now = Clock ? Clock() : WorldDebugNow();
    while (!RecentRequestTimes.IsEmpty() && Now - RecentRequestTimes[0] >= 1.0) RecentRequestTimes.RemoveAt(0);
    if (RecentRequestTimes.Num() >= MaxRequestsPerSecond) return false;
    RecentRequestTimes.Add(Now);
    return true;
}

FRZ_WorldDebugQuery URZ_WorldDebugTransport::SanitizePeerQuery(const FRZ_WorldDebugQuery& Query)
{
    FRZ_WorldDebugQuery Safe = Query;
    const auto Cap = [](const FString& Key) { return Key.Len() > MaxKeyLength ? FString() : Key; };
    Safe.SelectedKey = Cap(Query.SelectedKey);
    Safe.SelectedLocation = Cap(Query.SelectedLocation);
    Safe.Grid = Cap(Query.Grid);
    Safe.SelectedKeys.Reset();
    for (const FString& Key : Query.SelectedKeys)
    {
        if (Safe.SelectedKeys.Num() >= MaxSelectedKeys) break;
        if (!Key.IsEmpty() && Key.Len() <= MaxKeyLength) Safe.SelectedKeys.Add(Key);
    }
    Safe.LayerMask &= RZWorldDebug::AllLayersMask;
    Safe.ObservationLimit = RZWorldDebug::ClampObservationLimit(Query.ObservationLimit);
    return Safe;
}

void URZ_WorldDebugTransport::ServerTeleport_Implementation(const FVector& Position, bool bAll, bool bSkipLoading)
{
    APlayerController* Owner = GetOwningController();
    const auto Refuse = [this, Owner](const TCHAR* Why) {
        ++RefusedTeleports;
        LastTravelFeedback = FString::Printf(TEXT("Fast travel refused: %s"), Why);
        UE_LOG(LogRZWorldDebugTravel, Warning, TEXT("URZ_WorldDebugTransport::ServerTeleport: %s for %s"), *LastTravelFeedback,
               Owner ? *Owner->GetName() : TEXT("None"));
    };
    if (!IsOwnerAuthorised()) return Refuse(TEXT("player not authorised."));
    if (bAll && !Owner->IsLocalController()) return Refuse(TEXT("only the host moves everyone."));
    if (!TakeRequestAllowance()) return Refuse(TEXT("too many requests."));
    if (!std::isfinite(Position.X) || !std::isfinite(Position.Y)) return Refuse(TEXT("bad destination."));
    UWorld* World = GetWorld();
    URZ_WorldDebugActionProvider* Actions = World ? World->GetSubsystem<URZ_WorldDebugActionProvider>() : nullptr;
    TWeakObjectPtr<URZ_WorldDebugTransport> Weak(this);
    const auto Feedback = [Weak](const FString& Text) {
        if (URZ_WorldDebugTransport* Self = Weak.Get()) Self->LastTravelFeedback = Text;
        UE_LOG(LogRZWorldDebugTravel, Log, TEXT("%s"), *Text);
    };
    // Everyone (bAll, the host's own request only) or the owner alone.
    TArray<APlayerController*> Travellers;
    if (bAll && World) Travellers = World->GetPlayerControllers();
    if (Travellers.IsEmpty()) Travellers.Add(Owner);
    bool bAnyTravel = false;
    for (APlayerController* Traveller : Travellers)
    {
        if (Actions && IsValid(Traveller) && Actions->RequestQuickTravel(Traveller, Position, false, Feedback)) bAnyTravel = true;
    }
    if (!bAnyTravel) return Refuse(TEXT("no travel in this world."));
    ++ServedTeleports;
}

void URZ_WorldDebugTransport::ServerRequest_Implementation(const FString& SelectedKey, const TArray<FString>& SelectedKeys, int32 LayerMask,
                                                           int32 ObservationLimit, const FVector& BoundsMin, const FVector& BoundsMax)
{
    if (!IsOwnerAuthorised() || !TakeRequestAllowance())
    {
        ++RefusedRequests;
        return;
    }
    FRZ_WorldDebugQuery Query;
    Query.SelectedKey = SelectedKey;
    Query.SelectedKeys = SelectedKeys;
    Query.LayerMask = static_cast<uint32>(LayerMask);
    Query.ObservationLimit = ObservationLimit;
    const APlayerController* Owner = GetOwningController();
    if (const APlayerState* PlayerState = Owner->GetPlayerState<APlayerState>())
    {
        Query.bHasClient = true;
        Query.ClientId = PlayerState->GetPlayerId();
    }
    const FBox2D Bounds(FVector2D(BoundsMin.X, BoundsMin.Y), FVector2D(BoundsMax.X, BoundsMax.Y));
    LastServedFrame = FRZ_WorldDebugCapture::Capture(GetWorld(), Bounds, SanitizePeerQuery(Query));
    ++ServedRequests;
}
