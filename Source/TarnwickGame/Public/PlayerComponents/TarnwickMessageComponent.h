#pragma once

#include "CoreMinimal.h"
#include "PlayerComponents/TarnwickPlayerControllerActorComponent.h"

// Broadcasts a text message from one player to every player's log. The server names the sender,
// cuts the text to MaxMessageLength characters (control characters become spaces) and takes at most
// MaxMessagesPerWindow messages from one sender within RateWindowSeconds of game time.
class UTarnwickMessageComponent : public UTarnwickPlayerControllerActorComponent
{
    DECLARE_CLASS(UTarnwickMessageComponent, UTarnwickPlayerControllerActorComponent)

public:
    UTarnwickMessageComponent();

    void Server_SendMessageToAllClients(const FString& Message);
    void Client_ReceiveMessage(const FString& Message);

    // The line the server sends for a sender's text: "<sender>: <text>", cleaned and cut.
    static FString MakeBroadcastLine(const FString& Sender, const FString& Message, int32 MaxLength);

    int32 MaxMessageLength = 256;
    int32 MaxMessagesPerWindow = 5;
    float RateWindowSeconds = 10.0f;

protected:
    void Server_SendMessageToAllClients_Implementation(const FString& Message);
    void Client_ReceiveMessage_Implementation(const FString& Message);

private:
    FString SenderName() const;
    // Game times of this sender's accepted messages within the window.
    TArray<double> RecentMessageTimes;
};
