/*
 * Checks the line that the message component makes and how it travels: first the static text
 * builder through a table, then a network session in which a client's call goes to the server and
 * comes back to both clients. Delivery is observed by counting lines in the captured log.
 */
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerState.h"
#include "Logging/LogCapture.h"
#include "PlayerComponents/TarnwickMessageComponent.h"

#include <gtest/gtest.h>

TEST(MessageComponent, TheBroadcastLineNamesTheSenderCutsTheTextAndBlanksControlCharacters)
{
    struct FCase
    {
        const TCHAR* Message;
        int32 MaxLength;
        const TCHAR* Expected;
    };
    // The limit counts the message alone: "abcdefgh" with 3 gives "abc" after the uncounted "Ann:
    // ". The newline turns into one space, so the text stays on one log line.
    const FCase Cases[] = {
        {TEXT("hello"), 256, TEXT("Ann: hello")},
        {TEXT("line\nLogNet: Error: fake"), 256, TEXT("Ann: line LogNet: Error: fake")},
        {TEXT("abcdefgh"), 3, TEXT("Ann: abc")},
        {TEXT("\xC3\xA9t\xC3\xA9s"), 2, TEXT("Ann: \xC3\xA9t")}, // cut by characters, not bytes
        {TEXT(""), 256, TEXT("Ann: ")},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(UTarnwickMessageComponent::MakeBroadcastLine(TEXT("Ann"), Case.Message, Case.MaxLength), FString(Case.Expected)) << Case.Message;
    }
}

namespace
{
// Falls back to the controller's name when the player state is missing or nameless, so the
// expected line does not depend on a player name being set.
FString SenderOf(const APlayerController* Controller)
{
    const APlayerState* State = Controller->PlayerState.Get();
    return State && !State->GetPlayerName().IsEmpty() ? State->GetPlayerName() : Controller->GetName();
}
}

TEST(MessageComponentNet, EveryPlayerGetsTheNamedCutMessageAndASenderIsLimited)
{
    FNetTestSession::FParams Params;
    Params.NumClients = 2;
    FNetTestSession Session(Params);
    ASSERT_TRUE(Session.IsReady());
    UTarnwickMessageComponent* OnServer[2] = {};
    for (int32 I = 0; I < 2; ++I)
    {
        OnServer[I] = NewObject<UTarnwickMessageComponent>(Session.ServerControllerOf(I), TEXT("Messages"));
        OnServer[I]->RegisterComponent();
    }
    UTarnwickMessageComponent* Mine = nullptr;
    UTarnwickMessageComponent* Theirs = nullptr;
    ASSERT_TRUE(Session.TickUntil([&] {
        Mine = Session.FindClientCopy(0, OnServer[0]);
        Theirs = Session.FindClientCopy(1, OnServer[1]);
        return Mine && Theirs;
    }));

    FLogCapture Capture;
    FString Long = FString::ChrN(1000, TEXT('x'));
    // This tail lies beyond the 256 characters that remain, so no part of it may appear.
    Long.Append(TEXT("\nLogNet: Error: forged"));
    Mine->Server_SendMessageToAllClients(Long);
    const FString Expected = FString(TEXT("[TarnwickMessageComponent] ")) + SenderOf(Session.ServerControllerOf(0)) + TEXT(": ") + FString::ChrN(256, TEXT('x'));
    ASSERT_TRUE(Session.TickUntil([&] { return Capture.Count(Expected) == 2; })) << Capture.Count(Expected);
    EXPECT_FALSE(Capture.Contains(TEXT("forged")));

    // Ten more at once: the sender gets five within the window (the first one counts too).
    for (int32 I = 0; I < 10; ++I) Mine->Server_SendMessageToAllClients(FString::Printf(TEXT("burst %d"), I));
    Session.Tick(30);
    // The long message used one of the five, so four of the ten pass. Each is logged for two
    // clients, 2 * 4 = 8 lines, and the remaining 6 are dropped.
    EXPECT_EQ(Capture.Count(TEXT(": burst ")), 2 * 4);
    EXPECT_EQ(Capture.Count(TEXT("dropped: more than 5 messages")), 6);
    // Another sender is not held back by the first one's limit.
    Theirs->Server_SendMessageToAllClients(TEXT("mine too"));
    EXPECT_TRUE(Session.TickUntil([&] { return Capture.Count(TEXT(": mine too")) == 2; }));
}
