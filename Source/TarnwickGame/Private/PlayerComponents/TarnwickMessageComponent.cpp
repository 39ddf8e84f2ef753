/*
 * Carries short text messages from one player to all players through the server. A client's call
 * runs on the server, which limits how often that sender may speak, trims and cleans the text, and
 * puts the sender's name in front. The finished line then goes to the message component on each
 * player controller, and from there to the owning client, which prints it.
 */
#include "PlayerComponents/TarnwickMessageComponent.h"

#include "Engine/NetConnection.h"
#include "Engine/World.h"
#include "FunctionLibraries/TarnwickDebugFunctionLibrary.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerState.h"
#include "TarnwickGameLog.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UTarnwickPlayerControllerActorComponent);

IMPLEMENT_CLASS(UTarnwickMessageComponent)
    .Property("MaxMessageLength", &ThisClass::MaxMessageLength, CPF_Edit)
    .Property("MaxMessagesPerWindow", &ThisClass::MaxMessagesPerWindow, CPF_Edit)
    .Property("RateWindowSeconds", &ThisClass::RateWindowSeconds, CPF_Edit)
    .Event("Server_SendMessageToAllClients", &ThisClass::Server_SendMessageToAllClients_Implementation,
           FUNC_Net | FUNC_NetServer | FUNC_NetReliable | FUNC_BlueprintCallable, {"Message"})
    .Event("Client_ReceiveMessage", &ThisClass::Client_ReceiveMessage_Implementation, FUNC_Net | FUNC_NetClient | FUNC_NetReliable, {"Message"});

UTarnwickMessageComponent::UTarnwickMessageComponent()
{
    // Calls can travel between server and client through a component only if it is replicated.
    SetIsReplicatedByDefault(true);
}

void UTarnwickMessageComponent::Server_SendMessageToAllClients(const FString& Message)
{
    // The call goes through the registered event, whose flags send it to the server; calling the
    // _Implementation method directly would run it on the calling machine.
    ProcessEventWithArgs(this, TEXT("Server_SendMessageToAllClients"), Message);
}

void UTarnwickMessageComponent::Client_ReceiveMessage(const FString& Message)
{
    ProcessEventWithArgs(this, TEXT("Client_ReceiveMessage"), Message);
}

FString UTarnwickMessageComponent::MakeBroadcastLine(const FString& Sender, const FString& Message, int32 MaxLength)
{
    // The limit applies to the message alone, not to the sender's name. With a limit of 5, "Hello
    // there" becomes "Hello"; a negative limit is treated as 0 and leaves no text.
    FString Text = Message.Len() > MaxLength ? Message.Left(FMath::Max(MaxLength, 0)) : Message;
    FString Clean;
    Clean.Reserve(Text.NumBytes());
    for (int32 Index = 0; Index < Text.NumBytes(); ++Index)
    {
        const unsigned char Byte = static_cast<unsigned char>(Text[Index]);
        // Control bytes become spaces, so a line break cannot split the message: "a", newline, "b"
        // gives "a b". Bytes from 0x80 up pass unchanged.
        const char Out = Byte < 0x20 || Byte == 0x7F ? ' ' : char(Byte);
        Clean.Append(&Out, 1);
    }
    return FString::Printf(TEXT("%s: %s"), *Sender, *Clean);
}

FString UTarnwickMessageComponent::SenderName() const
{
    const APlayerController* Controller = Cast<APlayerController>(GetOwner());
    const APlayerState* State = Controller ? Controller->PlayerState.Get() : nullptr;
    // An empty player name falls back to the controller's object name, and an owner that is not a
    // player controller gives "Unknown".
    if (State && !State->GetPlayerName().IsEmpty()) return State->GetPlayerName();
    return Controller ? Controller->GetName() : FString(TEXT("Unknown"));
}

void UTarnwickMessageComponent::Server_SendMessageToAllClients_Implementation(const FString& Message)
{
    UWorld* World = GetWorld();
    if (!World) return;
    const double Now = World->GetTimeSeconds();
    // The window slides. With a limit of 3 in 10 seconds and messages at 0, 4 and 8, one at 9 is
    // refused; at 10 the first entry is exactly 10 seconds old and is removed, so a message passes
    // again.
    RecentMessageTimes.RemoveAll([this, Now](double Time) { return Now - Time >= RateWindowSeconds; });
    if (RecentMessageTimes.Num() >= MaxMessagesPerWindow)
    {
        if (int32 HeldBack = 0; ShouldLogNetRefusal(this, TEXT("Message"), HeldBack))
        {
            UE_LOG(LogTarnwick, Warning, TEXT("Message from %s dropped: more than %d messages in %.0f seconds%s"), *SenderName(),
                   MaxMessagesPerWindow, RateWindowSeconds, *DescribeHeldBackRefusals(HeldBack));
        }
        return;
    }
    // Only accepted messages are recorded, so refused attempts do not prolong the wait.
    RecentMessageTimes.Add(Now);
    // The line is built once on the server, and the name comes from the server's own player state,
    // not from the message.
    const FString Line = MakeBroadcastLine(SenderName(), Message, MaxMessageLength);
    // Every player controller with a message component gets the line, the sender included. (The
    // game's own player controller class is not built yet, so any player controller counts.)
    for (APlayerController* Controller : World->GetPlayerControllers())
    {
        if (UTarnwickMessageComponent* Receiver = Controller ? Controller->FindComponentByClass<UTarnwickMessageComponent>() : nullptr)
        {
            // This is called on the receiver's component, not on this one, because a client call
            // goes to the client that owns the component.
            Receiver->Client_ReceiveMessage(Line);
        }
    }
}

void UTarnwickMessageComponent::Client_ReceiveMessage_Implementation(const FString& Message)
{
    UTarnwickDebugFunctionLibrary::PrintMessage(Message, TEXT("TarnwickMessageComponent"));
}
