#pragma once

#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "GameplayTagContainer.h"
#include "Subsystems/GameInstanceSubsystem.h"
#include "UObject/DynamicDelegates.h"

DECLARE_MULTICAST_DELEGATE_ThreeParams(FCommonUserHandleSystemMessageDelegate, FGameplayTag /*MessageType*/, FText /*TitleText*/,
                                       FText /*BodyText*/);

// Where a user is in signing in.
enum class ECommonUserInitializationState : uint8
{
    Unknown,
    DoingInitialLogin,
    DoingNetworkLogin,
    FailedtoLogin,
    LoggedInOnline,
    LoggedInLocalOnly,
    Invalid,
};
DECLARE_ENUM(ECommonUserInitializationState)

// What a sign-in asked the platform for.
enum class ECommonUserPrivilege : uint8
{
    CanPlay,
    CanPlayOnline,
    CanCommunicateViaTextOnline,
    CanCommunicateViaVoiceOnline,
    CanUseUserGeneratedContent,
    CanUseCrossPlay,
    Invalid_Count,
};
DECLARE_ENUM(ECommonUserPrivilege)

// Which online services a sign-in went through.
enum class ECommonUserOnlineContext : uint8
{
    Game,
    Default,
    Service,
    ServiceOrDefault,
    Platform,
    PlatformOrDefault,
    Invalid,
};
DECLARE_ENUM(ECommonUserOnlineContext)

// One user of the game instance, by local player index.
class UCommonUserInfo : public UObject
{
    DECLARE_CLASS(UCommonUserInfo, UObject)

public:
    UCommonUserInfo() = default;

    int32 LocalPlayerIndex = INDEX_NONE;
    ECommonUserInitializationState InitializationState = ECommonUserInitializationState::Unknown;
};

DECLARE_DYNAMIC_MULTICAST_DELEGATE_FiveParams(FCommonUserOnInitializeCompleteMulticast, const UCommonUserInfo*, UserInfo, bool, bSuccess,
                                              FText, Error, ECommonUserPrivilege, RequestedPrivilege, ECommonUserOnlineContext,
                                              OnlineContext);

// The users of the game instance. Systems tell the player about problems through SendSystemMessage;
// the common game instance shows them. Sign-in goes to a stand-in platform: a local sign-in
// completes on the next frame of the core ticker, as LoggedInLocalOnly unless the platform is set to
// refuse it.
class UCommonUserSubsystem : public UGameInstanceSubsystem
{
    DECLARE_CLASS(UCommonUserSubsystem, UGameInstanceSubsystem)

public:
    UCommonUserSubsystem() = default;

    void Deinitialize() override;

    // Raises OnHandleSystemMessage; MessageType is one of the "SystemMessage." tags.
    virtual void SendSystemMessage(FGameplayTag MessageType, FText TitleText, FText BodyText);

    // The user of a local player index, or null when that user has not been seen.
    const UCommonUserInfo* GetUserInfoForLocalPlayerIndex(int32 LocalPlayerIndex) const;
    // Whether the platform wants a press-start input before signing the first user in.
    virtual bool ShouldWaitForStartInput() const { return bWaitForStartInput; }
    // Starts signing a user in for local play; false (and nothing starts) for a negative index or
    // while that user's sign-in runs. PrimaryInputDevice is INDEX_NONE for any device.
    virtual bool TryToInitializeForLocalPlay(int32 LocalPlayerIndex, int32 PrimaryInputDevice, bool bCanUseGuestLogin);
    // Forgets every user and drops sign-ins under way.
    virtual void ResetUserState();

    // The stand-in platform.
    void SetWaitForStartInput(bool bWait) { bWaitForStartInput = bWait; }
    void SetLocalLoginFails(bool bFails) { bLocalLoginFails = bFails; }
    // Puts a user in a state at once (a platform that signed the user in before the game started).
    void SetUserState(int32 LocalPlayerIndex, ECommonUserInitializationState State);
    int32 GetResetCount() const { return ResetCount; }

    static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

    FCommonUserHandleSystemMessageDelegate OnHandleSystemMessage;
    // Raised when a sign-in ends, successful or not.
    FCommonUserOnInitializeCompleteMulticast OnUserInitializeComplete;

private:
    UCommonUserInfo* FindOrAddUser(int32 LocalPlayerIndex);
    void FinishLocalLogin(int32 LocalPlayerIndex, uint32 Serial);

    TArray<TObjectPtr<UCommonUserInfo>> Users;
    // Bumped by every reset, so a sign-in begun before it does nothing.
    uint32 LoginSerial = 0;
    int32 ResetCount = 0;
    bool bWaitForStartInput = false;
    bool bLocalLoginFails = false;
};
