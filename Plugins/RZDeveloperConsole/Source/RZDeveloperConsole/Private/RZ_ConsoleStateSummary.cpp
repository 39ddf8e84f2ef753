// The state summary of a player's console (when its sampler runs, what a client asks the server
// for and how the answer joins the local rows) and the transport's side of the exchange.

#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "HAL/PlatformTime.h"
#include "RZ_ConsoleEditorSettings.h"
#include "RZ_ConsoleSubsystem.h"
#include "RZ_ConsoleTransport.h"

namespace
{
// Bits 0 to 13, or 0x3FFF: seven project and seven engine categories. It has to grow with the
// sampler's mask layout, or the server would refuse requests that use the new bits.
constexpr uint32 ValidCategoryBits = (1u << 14) - 1;
const TCHAR* const ServerUnavailable = TEXT("Server state unavailable");

bool IsGone(const AActor* Actor)
{
    return !IsValid(Actor) || Actor->IsActorBeingDestroyed();
}

uint32 SettingsMask(const URZ_ConsoleEditorSettings& Settings)
{
    return RZ_Console::MakeStateCategoryMask(Settings.MirefoldState, Settings.UnrealState);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// The console subsystem's summary.

double URZ_ConsoleSubsystem::StateNow() const
{
    return StateClock ? StateClock() : FPlatformTime::Seconds();
}

bool URZ_ConsoleSubsystem::IsStateClient() const
{
    AController* Owner = RZ_Console::GetOwningController(GetPlayerController());
    return Owner && !Owner->HasAuthority();
}

// The setting is read back after the toggle, and that result decides. Only a change from shown to
// hidden discards the sampler and the server request.
void URZ_ConsoleSubsystem::SetStateSummary(bool bEnabled)
{
    URZ_ConsoleEditorSettings::SetToggle(ERZ_ConsoleUIToggle::StateSummary, bEnabled);
    const bool bShow = URZ_ConsoleEditorSettings::Get()->bShowStateSummary;
    if (bStateSummary && !bShow) ResetStateSummary();
    bStateSummary = bShow;
}

// Runs the local sampler, asks the server when this player is a client, and recomposes the list
// when something has changed. Being hidden only pauses the work, while a disabled summary, an
// empty mask or a controller outside the viewed world discards it.
void URZ_ConsoleSubsystem::UpdateStateSummary()
{
    if (!bVisible || !RZ_DeveloperConsole::IsEnabled()) return;
    const URZ_ConsoleEditorSettings& Settings = *URZ_ConsoleEditorSettings::Get();
    bStateSummary = Settings.bShowStateSummary;
    const uint32 Mask = SettingsMask(Settings);
    if (!bStateSummary || Mask == 0)
    {
        if (StateSampler) ResetStateSummary();
        return;
    }
    APlayerController* Controller = GetPlayerController();
    if (!Controller || Controller->GetWorld() != ViewWorld.Get())
    {
        ResetStateSummary();
        return;
    }
    const double Now = StateNow();
    // The player's own controller, also while the player looks through the debug camera it made:
    // turning the camera on or off keeps the summary and its request.
    AController* Owner = RZ_Console::GetOwningController(Controller);
    const bool bNewController = StateSampler && (StateController.Get() != Owner || StateWorld.Get() != Controller->GetWorld());
    if (!RequestMask || *RequestMask != Mask || !StateSampler || bNewController)
    {
        ResetStateSummary();
        RequestMask = Mask;
        // A fresh id makes HandleServerState ignore answers that are still on their way for the
        // previous mask, controller or world.
        RequestId = FGuid::NewGuid();
        RequestTime = Now;
        StateSampler = MakeShared<FRZ_ConsoleStateSampler>();
        if (StateClock) StateSampler->Clock = StateClock;
        StateController = Cast<APlayerController>(Owner);
        StateWorld = Controller->GetWorld();
    }
    // This wait also paces the server request and the timeout check further down.
    if (NextLocalSampleTime && Now < *NextLocalSampleTime) return;

    const bool bChanged = StateSampler->Sample(Controller, Mask, false);
    const bool bClient = IsStateClient();
    // While items are still being gathered or await their first read, every update samples again.
    // After that LocalSampleSeconds applies.
    if (StateSampler->IsBuilding() || StateSampler->GetNumNotYetSampled() > 0) NextLocalSampleTime.Reset();
    else NextLocalSampleTime = Now + LocalSampleSeconds;

    if (bClient && !bRequestInFlight && (!NextRequestTime || Now >= *NextRequestTime))
    {
        // The next time is set even if no transport is found, so the search is not repeated on
        // every update. A request in flight also blocks new ones until its answer or a reset
        // clears the flag.
        NextRequestTime = Now + StateRequestSeconds;
        if (URZ_ConsoleTransport* Transport = RZ_Console::FindTransport(Controller))
        {
            StateTransport = Transport;
            bRequestInFlight = true;
            Transport->ServerState(*RequestId, Mask);
        }
    }
    if (!bChanged)
    {
        if (!bClient) return;
        // Without a local change, a client recomposes only to show that the server has fallen
        // silent. Silence is measured from the last reply, or from the start of the request if
        // none has come. Once the status begins with the unavailable text, there is nothing new to
        // show.
        const double Since = LastReplyTime ? *LastReplyTime : RequestTime.Get(Now);
        if (Now - Since <= ServerStateTimeoutSeconds || StateStatus.StartsWith(ServerUnavailable, ESearchCase::IgnoreCase)) return;
    }
    ComposeStateSummary(Now);
}

// Joins the local rows with the server's. A client waits for the first reply until the timeout,
// then reports the server as unavailable, and it does the same when replies stop or the server
// refuses. StateRevision moves only if the rows or the status really differ.
void URZ_ConsoleSubsystem::ComposeStateSummary(double Now)
{
    if (!StateSampler) return;
    TArray<FRZ_ConsoleStateEntry> Entries = StateSampler->GetEntries();
    int32 Omitted = StateSampler->GetOmitted();
    FString Status;
    if (IsStateClient())
    {
        const double SinceRequest = Now - RequestTime.Get(Now);
        if (!LastReplyTime && SinceRequest <= ServerStateTimeoutSeconds)
        {
            Status = TEXT("Waiting for server state");
        }
        else if (bServerAvailable)
        {
            const double Since = Now - (LastReplyTime ? *LastReplyTime : RequestTime.Get(Now));
            if (Since > ServerStateTimeoutSeconds)
            {
                // The stored ServerEntries are left out of the list but not erased, so a later
                // reply marked unchanged can bring them back.
                Status = ServerUnavailable;
            }
            else
            {
                Entries.Append(ServerEntries);
                Omitted += ServerOmitted;
            }
        }
        else
        {
            Status = ServerUnavailable;
        }
    }
    if (Omitted > 0)
    {
        // The count is added after an existing status, as in "Server state unavailable | 3 more
        // non-default states", which is why UpdateStateSummary tests only the beginning of the
        // text.
        Status += FString::Printf(TEXT("%s%d more non-default states; narrow the categories in preferences."), Status.IsEmpty() ? TEXT("") : TEXT(" | "),
                                  Omitted);
    }
    if (Entries == StateEntries && Status.Equals(StateStatus, ESearchCase::IgnoreCase)) return;
    StateEntries = MoveTemp(Entries);
    StateStatus = MoveTemp(Status);
    ++StateRevision;
}

void URZ_ConsoleSubsystem::ResetStateSummary()
{
    URZ_ConsoleTransport* Transport = StateTransport.Get();
    // The server is told before RequestId and StateTransport are cleared, as both are needed for
    // the call. It is skipped if the owner is gone or has authority, or if the world is being torn
    // down.
    if (RequestId && Transport)
    {
        const APlayerController* Owner = Cast<APlayerController>(Transport->GetOwner());
        const UWorld* World = Owner ? Owner->GetWorld() : nullptr;
        if (!IsGone(Owner) && !Owner->HasAuthority() && World && !World->bIsTearingDown) Transport->ServerEndState(*RequestId);
    }
    StateTransport.Reset();
    StateSampler.reset();
    StateController.Reset();
    StateWorld.Reset();
    ServerEntries.Empty();
    RequestId.Reset();
    RequestMask.Reset();
    NextLocalSampleTime.Reset();
    NextRequestTime.Reset();
    LastReplyTime.Reset();
    RequestTime.Reset();
    bServerAvailable = false;
    bRequestInFlight = false;
    ServerOmitted = 0;
    // Has to look at the old rows before they are emptied. Repeated resets of an empty summary
    // leave the revision alone.
    if (!StateEntries.IsEmpty() || !StateStatus.IsEmpty()) ++StateRevision;
    StateEntries.Empty();
    StateStatus.Empty();
}

void URZ_ConsoleSubsystem::HandleServerState(const FGuid& Request, const TArray<FRZ_ConsoleStateEntry>& Entries, int32 Omitted, bool bAvailable,
                                             bool bUnchanged)
{
    if (!RZ_DeveloperConsole::IsEnabled() || !bVisible || !bStateSummary || !StateSampler) return;
    // A stale or oversized answer is dropped before bRequestInFlight is cleared, so it cannot
    // release the request that is still open.
    if (!RequestId || Request != *RequestId || Entries.Num() > FRZ_ConsoleStateSampler::MaxEntries) return;
    bRequestInFlight = false;
    const double Now = StateNow();
    // Compares with the previous availability and reply time, so it must come before both are
    // overwritten. An unchanged answer after a timeout still recomposes, because the server rows
    // have to reappear.
    const bool bKeep = bUnchanged && bAvailable == bServerAvailable && LastReplyTime && Now - *LastReplyTime <= ServerStateTimeoutSeconds;
    if (!bUnchanged) ServerEntries = Entries;
    bServerAvailable = bAvailable;
    ServerOmitted = FMath::Max(0, Omitted);
    LastReplyTime = Now;
    if (!bKeep) ComposeStateSummary(Now);
}

// ---------------------------------------------------------------------------------------------
// The transport's side.

void URZ_ConsoleTransport::ServerState(const FGuid& Request, uint32 Categories)
{
    ProcessEventWithArgs(this, TEXT("ServerState"), Request, Categories);
}

void URZ_ConsoleTransport::ServerEndState(const FGuid& Request)
{
    ProcessEventWithArgs(this, TEXT("ServerEndState"), Request);
}

void URZ_ConsoleTransport::ClientState(const FGuid& Request, const TArray<FRZ_ConsoleStateEntry>& Entries, int32 Omitted, bool bAvailable,
                                       bool bUnchanged)
{
    APlayerController* Owner = GetOwningController();
    // An owner controlled on this machine gets the answer by a direct call, without the reflected
    // one.
    if (Owner && Owner->IsLocalController())
    {
        ClientState_Implementation(Request, Entries, Omitted, bAvailable, bUnchanged);
        return;
    }
    ProcessEventWithArgs(this, TEXT("ClientState"), Request, Entries, Omitted, bAvailable, bUnchanged);
}

// LastStateRequestTime is kept on purpose of the rate limit, which therefore still applies after a
// drop. Without SentEntries the next accepted request is answered with the full list.
void URZ_ConsoleTransport::DropStateSampler()
{
    StateSampler.reset();
    StateRequest.Reset();
    StateMask.Reset();
    SentEntries.Reset();
}

// Samples on the server's side and answers each request of an owner with authority. A refusal is
// answered too, with bAvailable false, so the client's request does not stay open. The sampler is
// kept between requests with the same id and mask, so its build and rotation advance a little with
// each one.
void URZ_ConsoleTransport::ServerState_Implementation(const FGuid& Request, uint32 Categories)
{
    APlayerController* Owner = GetOwningController();
    if (!Owner || !Owner->HasAuthority()) return;
    const double Now = StateClock ? StateClock() : FPlatformTime::Seconds();
    // The interval runs from the last accepted request, since a refused one does not update the
    // time.
    const bool bTooSoon = LastStateRequestTime && Now - *LastStateRequestTime < MinStateRequestSeconds;
    const bool bValidMask = Categories != 0 && (Categories & ~ValidCategoryBits) == 0;
    if (bTooSoon || !RZ_DeveloperConsole::IsEnabled() || !Owner->CheatManager || !bValidMask)
    {
        DropStateSampler();
        ClientState(Request, {}, 0, false, false);
        return;
    }
    LastStateRequestTime = Now;
    if (!StateSampler || !StateRequest || *StateRequest != Request || !StateMask || *StateMask != Categories)
    {
        DropStateSampler();
        StateSampler = MakeShared<FRZ_ConsoleStateSampler>();
        if (StateClock) StateSampler->Clock = StateClock;
        StateRequest = Request;
        StateMask = Categories;
    }
    StateSampler->Sample(Owner, Categories, true);
    const TArray<FRZ_ConsoleStateEntry>& Entries = StateSampler->GetEntries();
    // Sends only a marker when the client already has these rows. SentEntries is unset for a new
    // sampler, so its first answer carries the list even if that is empty.
    if (SentEntries && *SentEntries == Entries)
    {
        ClientState(Request, {}, StateSampler->GetOmitted(), true, true);
        return;
    }
    SentEntries = Entries;
    ClientState(Request, Entries, StateSampler->GetOmitted(), true, false);
}

void URZ_ConsoleTransport::ServerEndState_Implementation(const FGuid& Request)
{
    // The id must match, so a late end call for an earlier request leaves the current sampler
    // alone.
    if (StateRequest && *StateRequest == Request) DropStateSampler();
}

void URZ_ConsoleTransport::ClientState_Implementation(const FGuid& Request, const TArray<FRZ_ConsoleStateEntry>& Entries, int32 Omitted,
                                                      bool bAvailable, bool bUnchanged)
{
    if (URZ_ConsoleSubsystem* Console = URZ_ConsoleSubsystem::ForPlayer(GetOwningController()))
    {
        Console->HandleServerState(Request, Entries, Omitted, bAvailable, bUnchanged);
    }
}

void URZ_ConsoleTransport::EndPlay(const EEndPlayReason::Type Reason)
{
    DropStateSampler();
    Super::EndPlay(Reason);
}
