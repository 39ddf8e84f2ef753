// The owning client predicts its moves and the server checks them: each move is performed at once
// on the client, kept, and sent (ACharacter::ServerMove); the server performs it again with its own
// clock and collision and either acknowledges it or sends where the character really is, from which
// the client replays the moves the server has not answered yet.

#include "GameFramework/Character.h"
#include "Components/SceneComponent.h"
#include "GameFramework/CharacterMovementComponent.h"

namespace
{
uint8 PackMode(EMovementMode Mode, uint8 CustomMode)
{
    return static_cast<uint8>((static_cast<uint8>(Mode) & 0x0F) | (CustomMode << 4));
}

void UnpackMode(uint8 Packed, EMovementMode& OutMode, uint8& OutCustomMode)
{
    const uint8 Mode = Packed & 0x0F;
    OutMode = Mode < MOVE_MAX ? static_cast<EMovementMode>(Mode) : MOVE_None;
    OutCustomMode = OutMode == MOVE_Custom ? static_cast<uint8>(Packed >> 4) : 0;
}
}

uint8 UCharacterMovementComponent::GetCompressedFlags() const
{
    uint8 Flags = 0;
    if (CharacterOwner && CharacterOwner->bPressedJump) Flags |= FSavedMoveFlags::FLAG_JumpPressed;
    if (bWantsToCrouch) Flags |= FSavedMoveFlags::FLAG_WantsToCrouch;
    return Flags;
}

void UCharacterMovementComponent::UpdateFromCompressedFlags(uint8 Flags)
{
    if (!CharacterOwner) return;
    const bool bWasPressingJump = CharacterOwner->bPressedJump;
    CharacterOwner->bPressedJump = (Flags & FSavedMoveFlags::FLAG_JumpPressed) != 0;
    bWantsToCrouch = (Flags & FSavedMoveFlags::FLAG_WantsToCrouch) != 0;
    // A new press starts the hold time again.
    if (CharacterOwner->bPressedJump && !bWasPressingJump) CharacterOwner->JumpKeyHoldTime = 0.0f;
}

void UCharacterMovementComponent::ReplicateMoveToServer(float DeltaTime, const FVector& NewAcceleration)
{
    if (!CharacterOwner || !UpdatedComponent) return;
    ClientTimeStamp += DeltaTime;
    FSavedMove_Character Move;
    Move.TimeStamp = ClientTimeStamp;
    Move.DeltaTime = DeltaTime;
    Move.Acceleration = NewAcceleration;
    Move.Flags = GetCompressedFlags();
    Move.StartLocation = UpdatedComponent->GetComponentLocation();

    Acceleration = NewAcceleration;
    PerformMovement(DeltaTime);

    Move.SavedLocation = UpdatedComponent->GetComponentLocation();
    Move.SavedVelocity = Velocity;
    Move.SavedRotation = UpdatedComponent->GetComponentRotation();
    Move.EndMovementMode = MovementMode;
    Move.EndCustomMode = CustomMovementMode;
    if (SavedMoves.Num() >= MaxSavedMovesKept) SavedMoves.RemoveAt(0);
    SavedMoves.Add(Move);
    CharacterOwner->ServerMove(Move.TimeStamp, Move.Acceleration, Move.SavedLocation, Move.Flags, PackMode(MovementMode, CustomMovementMode));
}

bool UCharacterMovementComponent::ServerCheckClientError(float InClientTimeStamp, float DeltaTime, const FVector& Accel, const FVector& ClientLoc,
                                                         uint8 ClientMovementMode) const
{
    if (!UpdatedComponent) return false;
    EMovementMode ClaimedMode;
    uint8 ClaimedCustom;
    UnpackMode(ClientMovementMode, ClaimedMode, ClaimedCustom);
    if (ClaimedMode != MovementMode || ClaimedCustom != CustomMovementMode) return true;
    return (UpdatedComponent->GetComponentLocation() - ClientLoc).SizeSquared() > MaxPositionErrorSquared;
}

void UCharacterMovementComponent::ServerMove_Implementation(float TimeStamp, const FVector& InAccel, const FVector& ClientLoc, uint8 MoveFlags,
                                                           uint8 ClientMovementMode)
{
    if (!CharacterOwner || !UpdatedComponent) return;
    // Old, repeated or reordered moves are not run twice.
    if (TimeStamp <= ServerTimeStamp) return;
    float DeltaTime = ServerTimeStamp < 0.0f ? TimeStamp : TimeStamp - ServerTimeStamp;
    ServerTimeStamp = TimeStamp;
    // A client's clock that runs ahead of the server's gets no more time than has passed here.
    DeltaTime = FMath::Min(DeltaTime, MaxMoveDeltaTime);
    DeltaTime = FMath::Min(DeltaTime, FMath::Max(0.0f, ServerMoveTimeBudget));
    ServerMoveTimeBudget -= DeltaTime;

    // Input beyond the maximum counts as the maximum.
    const FVector ClampedAccel = ScaleInputAcceleration(InAccel / FMath::Max(1.0, static_cast<double>(GetMaxAcceleration())));
    UpdateFromCompressedFlags(MoveFlags);
    Acceleration = ClampedAccel;
    if (DeltaTime >= MIN_TICK_TIME) PerformMovement(DeltaTime);

    if (ServerCheckClientError(TimeStamp, DeltaTime, ClampedAccel, ClientLoc, ClientMovementMode))
    {
        ++NumCorrectionsSent;
        CharacterOwner->ClientAdjustPosition(TimeStamp, UpdatedComponent->GetComponentLocation(), Velocity, PackMode(MovementMode, CustomMovementMode),
                                             CustomMovementMode);
    }
    else
    {
        CharacterOwner->ClientAckGoodMove(TimeStamp);
    }
}

void UCharacterMovementComponent::ClientAckGoodMove_Implementation(float TimeStamp)
{
    if (TimeStamp > ServerTimeStamp) ServerTimeStamp = TimeStamp;
    SavedMoves.RemoveAll([TimeStamp](const FSavedMove_Character& Move) { return Move.TimeStamp <= TimeStamp; });
}

void UCharacterMovementComponent::ClientAdjustPosition_Implementation(float TimeStamp, const FVector& NewLoc, const FVector& NewVel,
                                                                     uint8 ServerMovementMode, uint8 ServerCustomMode)
{
    if (!CharacterOwner || !UpdatedComponent) return;
    // An answer older than one already applied changes nothing.
    if (TimeStamp <= ServerTimeStamp) return;
    ServerTimeStamp = TimeStamp;
    SavedMoves.RemoveAll([TimeStamp](const FSavedMove_Character& Move) { return Move.TimeStamp <= TimeStamp; });
    ++NumCorrectionsReceived;

    EMovementMode Mode;
    uint8 Custom;
    UnpackMode(ServerMovementMode, Mode, Custom);
    UpdatedComponent->SetWorldLocation(NewLoc);
    Velocity = NewVel;
    SetMovementMode(Mode, Custom);
    bJustTeleported = true;
    bForceNextFloorCheck = true;
    ClientUpdatePositionAfterServerUpdate();
}

void UCharacterMovementComponent::ClientUpdatePositionAfterServerUpdate()
{
    if (SavedMoves.IsEmpty() || !CharacterOwner) return;
    // Replay what the server has not answered, from where it put the character.
    const bool bRealJump = CharacterOwner->bPressedJump;
    const bool bRealCrouch = bWantsToCrouch;
    const FVector RealAcceleration = Acceleration;
    bUpdatingFromReplay = true;
    for (FSavedMove_Character& Move : SavedMoves)
    {
        UpdateFromCompressedFlags(Move.Flags);
        Acceleration = Move.Acceleration;
        PerformMovement(Move.DeltaTime);
        Move.SavedLocation = UpdatedComponent->GetComponentLocation();
        Move.SavedVelocity = Velocity;
        Move.EndMovementMode = MovementMode;
        Move.EndCustomMode = CustomMovementMode;
    }
    bUpdatingFromReplay = false;
    CharacterOwner->bPressedJump = bRealJump;
    bWantsToCrouch = bRealCrouch;
    Acceleration = RealAcceleration;
}
