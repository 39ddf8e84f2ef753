/*
 * Keeps one sign-in record per local player index and carries out local sign-ins in two steps.
 * TryToInitializeForLocalPlay marks the record as in progress and queues a ticker; when that
 * fires, FinishLocalLogin sets the final state and broadcasts OnUserInitializeComplete, so the
 * outcome arrives after the call has returned. LoginSerial guards the gap between the steps:
 * ResetUserState and Deinitialize raise it, and sign-ins begun earlier are dropped.
 */
#include "CommonUserSubsystem.h"

#include "CommonGameLog.h"
#include "Containers/Ticker.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

IMPLEMENT_ENUM(ECommonUserInitializationState)
    .Value("Unknown", ECommonUserInitializationState::Unknown)
    .Value("DoingInitialLogin", ECommonUserInitializationState::DoingInitialLogin)
    .Value("DoingNetworkLogin", ECommonUserInitializationState::DoingNetworkLogin)
    .Value("FailedtoLogin", ECommonUserInitializationState::FailedtoLogin)
    .Value("LoggedInOnline", ECommonUserInitializationState::LoggedInOnline)
    .Value("LoggedInLocalOnly", ECommonUserInitializationState::LoggedInLocalOnly)
    .Value("Invalid", ECommonUserInitializationState::Invalid);

IMPLEMENT_ENUM(ECommonUserPrivilege)
    .Value("CanPlay", ECommonUserPrivilege::CanPlay)
    .Value("CanPlayOnline", ECommonUserPrivilege::CanPlayOnline)
    .Value("CanCommunicateViaTextOnline", ECommonUserPrivilege::CanCommunicateViaTextOnline)
    .Value("CanCommunicateViaVoiceOnline", ECommonUserPrivilege::CanCommunicateViaVoiceOnline)
    .Value("CanUseUserGeneratedContent", ECommonUserPrivilege::CanUseUserGeneratedContent)
    .Value("CanUseCrossPlay", ECommonUserPrivilege::CanUseCrossPlay)
    .Value("Invalid_Count", ECommonUserPrivilege::Invalid_Count);

IMPLEMENT_ENUM(ECommonUserOnlineContext)
    .Value("Game", ECommonUserOnlineContext::Game)
    .Value("Default", ECommonUserOnlineContext::Default)
    .Value("Service", ECommonUserOnlineContext::Service)
    .Value("ServiceOrDefault", ECommonUserOnlineContext::ServiceOrDefault)
    .Value("Platform", ECommonUserOnlineContext::Platform)
    .Value("PlatformOrDefault", ECommonUserOnlineContext::PlatformOrDefault)
    .Value("Invalid", ECommonUserOnlineContext::Invalid);

IMPLEMENT_CLASS(UCommonUserInfo)
    .Property("LocalPlayerIndex", &ThisClass::LocalPlayerIndex, CPF_None)
    .Property("InitializationState", &ThisClass::InitializationState, CPF_None);

IMPLEMENT_CLASS(UCommonUserSubsystem)
    .Property("OnUserInitializeComplete", &ThisClass::OnUserInitializeComplete, CPF_BlueprintAssignable);

void UCommonUserSubsystem::Deinitialize()
{
    // Without the new serial, a ticker still waiting could put a user back into the emptied list
    // and broadcast its result.
    ++LoginSerial;
    Users.Reset();
    Super::Deinitialize();
}

void UCommonUserSubsystem::SendSystemMessage(FGameplayTag MessageType, FText TitleText, FText BodyText)
{
    UE_LOG(LogCommonUser, Log, TEXT("System message %s: %s: %s"), *MessageType.ToString(), *TitleText.ToString(), *BodyText.ToString());
    OnHandleSystemMessage.Broadcast(MessageType, TitleText, BodyText);
}

const UCommonUserInfo* UCommonUserSubsystem::GetUserInfoForLocalPlayerIndex(int32 LocalPlayerIndex) const
{
    for (const TObjectPtr<UCommonUserInfo>& User : Users)
    {
        if (User && User->LocalPlayerIndex == LocalPlayerIndex) return User.Get();
    }
    // An index without a record gives null and creates nothing; FindOrAddUser is the variant that
    // creates.
    return nullptr;
}

UCommonUserInfo* UCommonUserSubsystem::FindOrAddUser(int32 LocalPlayerIndex)
{
    // The records are created non-const by this class, so the const added by the shared lookup can
    // be cast away. Looking first keeps a single record per index.
    if (const UCommonUserInfo* Found = GetUserInfoForLocalPlayerIndex(LocalPlayerIndex)) return const_cast<UCommonUserInfo*>(Found);
    UCommonUserInfo* User = NewObject<UCommonUserInfo>(this);
    User->LocalPlayerIndex = LocalPlayerIndex;
    Users.Add(User);
    return User;
}

void UCommonUserSubsystem::SetUserState(int32 LocalPlayerIndex, ECommonUserInitializationState State)
{
    // A negative index is ignored here, as FindOrAddUser would otherwise create a record for it.
    if (LocalPlayerIndex < 0) return;
    // Changes the state without a broadcast. It doesn't stop a sign-in already queued, whose
    // completion overwrites the state set here.
    FindOrAddUser(LocalPlayerIndex)->InitializationState = State;
}

bool UCommonUserSubsystem::TryToInitializeForLocalPlay(int32 LocalPlayerIndex, int32 PrimaryInputDevice, bool bCanUseGuestLogin)
{
    if (LocalPlayerIndex < 0) return false;
    UCommonUserInfo* User = FindOrAddUser(LocalPlayerIndex);
    // A second call during a sign-in returns false and queues nothing. A player who is already
    // signed in, or whose sign-in failed, may start again.
    if (User->InitializationState == ECommonUserInitializationState::DoingInitialLogin) return false;
    User->InitializationState = ECommonUserInitializationState::DoingInitialLogin;
    TWeakObjectPtr<UCommonUserSubsystem> WeakThis(this);
    // The serial is taken now and compared when the ticker fires: a sign-in begun at 3 is dropped
    // if ResetUserState has made it 4 by then.
    const uint32 Serial = LoginSerial;
    FTSTicker::GetCoreTicker().AddTicker(FTSTicker::FTickerDelegate::CreateLambda([WeakThis, LocalPlayerIndex, Serial](float) {
        if (UCommonUserSubsystem* Self = WeakThis.Get()) Self->FinishLocalLogin(LocalPlayerIndex, Serial);
        // Returning false removes the ticker after one run; true would repeat the completion on
        // later ticks.
        return false;
    }));
    return true;
}

void UCommonUserSubsystem::FinishLocalLogin(int32 LocalPlayerIndex, uint32 Serial)
{
    if (Serial != LoginSerial) return;
    UCommonUserInfo* User = FindOrAddUser(LocalPlayerIndex);
    const bool bSuccess = !bLocalLoginFails;
    // bLocalLoginFails alone decides the outcome. The state is stored before the broadcast, so
    // listeners that read the user see the final value.
    User->InitializationState = bSuccess ? ECommonUserInitializationState::LoggedInLocalOnly : ECommonUserInitializationState::FailedtoLogin;
    const FText Error = bSuccess ? FText() : FText::FromString(TEXT("The platform refused the sign-in."));
    UE_LOG(LogCommonUser, Log, TEXT("Local sign-in of player %d %s"), LocalPlayerIndex, bSuccess ? TEXT("succeeded") : TEXT("failed"));
    OnUserInitializeComplete.Broadcast(User, bSuccess, Error, ECommonUserPrivilege::CanPlay, ECommonUserOnlineContext::Game);
}

void UCommonUserSubsystem::ResetUserState()
{
    // A sign-in in progress gets no completion broadcast after a reset, so whoever waits for one
    // has to start again.
    ++LoginSerial;
    ++ResetCount;
    Users.Reset();
}

void UCommonUserSubsystem::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
    UCommonUserSubsystem* This = static_cast<UCommonUserSubsystem*>(InThis);
    // Users isn't among the properties registered above, so its records are reported here;
    // otherwise the garbage collector could free records that are still listed.
    for (TObjectPtr<UCommonUserInfo>& User : This->Users) Collector.AddReferencedObject(User, This);
    Super::AddReferencedObjects(InThis, Collector);
}
