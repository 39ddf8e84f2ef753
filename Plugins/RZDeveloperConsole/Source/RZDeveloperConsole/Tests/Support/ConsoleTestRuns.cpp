/*
 * Records what a console run delivers and offers it in several forms, and holds helpers for
 * registry checks and player viewports. The sink appends to two arrays of the recorder; the
 * reading methods build on each other, from batches to messages to lines to lines without their
 * category, and compute their result anew on each call.
 */
#include "ConsoleTestRuns.h"

#include "Engine/GameInstance.h"
#include "Engine/GameViewportClient.h"
#include "Modules/ModuleManager.h"
#include "RZ_ConsoleRegistry.h"

#include <gtest/gtest.h>

namespace
{
// The module loads before any test: its start-up builds the definitions anew, which would replace a
// registry a test installed first if it happened during the test.
class FTwConsoleModuleEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { EnsureConsoleModuleLoaded(); }
};
// Registered during static initialization, so its SetUp runs before the first test; googletest
// owns the object and deletes it.
const ::testing::Environment* const GConsoleModuleEnvironment = ::testing::AddGlobalTestEnvironment(new FTwConsoleModuleEnvironment);
}

void EnsureConsoleModuleLoaded()
{
    FModuleManager::Get().LoadModule(FName(TEXT("RZDeveloperConsole")));
}

FTwConsoleRun::FTwConsoleRun()
{
    EnsureConsoleModuleLoaded();
}

// The returned sink holds a pointer to this recorder, which must therefore stay alive and in place
// for as long as a run may deliver. An empty batch is not stored but its word is, so Deliveries
// can be longer than Batches.
FRZ_ConsoleSink FTwConsoleRun::Sink()
{
    return [this](const TArray<FRZ_ConsoleOutputMessage>& Messages, const FString& Word) {
        if (!Messages.IsEmpty()) Batches.Add(Messages);
        Deliveries.Add(Word);
    };
}

TSharedPtr<FRZ_ConsoleExecutionState> FTwConsoleRun::MakeState()
{
    TSharedPtr<FRZ_ConsoleExecutionState> State = MakeShared<FRZ_ConsoleExecutionState>();
    State->Sink = Sink();
    return State;
}

TArray<FRZ_ConsoleOutputMessage> FTwConsoleRun::Messages() const
{
    TArray<FRZ_ConsoleOutputMessage> All;
    for (const TArray<FRZ_ConsoleOutputMessage>& Batch : Batches) All.Append(Batch);
    return All;
}

TArray<FString> FTwConsoleRun::Lines() const
{
    // The texts are joined before they are split, so a line spread over messages comes out whole:
    // "a\nb" followed by "c\n" gives "a" and "bc". The final break adds no empty line.
    FString Text;
    for (const FRZ_ConsoleOutputMessage& Message : Messages()) Text += Message.Text;
    TArray<FString> Result;
    while (!Text.IsEmpty())
    {
        int32 Break = INDEX_NONE;
        if (!Text.FindChar('\n', Break)) Break = Text.Len();
        Result.Add(Text.Left(Break));
        // Without a break, Break equals the length, and the minimum keeps the chop within the
        // text.
        Text.RightChopInline(FMath::Min(Break + 1, Text.Len()));
    }
    return Result;
}

TArray<FString> FTwConsoleRun::StateWords() const
{
    TArray<FString> Words;
    for (const FString& Word : Deliveries)
    {
        if (!Word.IsEmpty()) Words.Add(Word);
    }
    return Words;
}

TArray<FString> FTwConsoleRun::Texts() const
{
    TArray<FString> Result;
    for (const FString& Line : Lines())
    {
        // For "[Cat] hi" the find gives 4 and Mid(6) leaves "hi"; a line that lacks either mark is
        // kept whole.
        const int32 End = Line.StartsWith(TEXT("[")) ? Line.Find(TEXT("] ")) : INDEX_NONE;
        Result.Add(End == INDEX_NONE ? Line : Line.Mid(End + 2));
    }
    return Result;
}

bool FTwConsoleRun::HasLine(const FString& Text) const
{
    return Lines().Contains(Text) || Texts().Contains(Text);
}

void ExpectRegistryOutcome(UClass* Declaring, const FString& Message)
{
    URZ_ConsoleRegistry* Registry = URZ_ConsoleRegistry::BuildFrom({Declaring});
    if (Message.IsEmpty())
    {
        EXPECT_TRUE(Registry->Errors.IsEmpty()) << *FString::Join(Registry->Errors, TEXT("\n"));
        EXPECT_FALSE(Registry->Commands.ContainsByPredicate([](const URZ_ConsoleCommandBuilder* Command) { return Command->bInvalid; }));
        return;
    }
    // Only the end of an error is compared, so whatever precedes the class path does not matter.
    const FString Suffix = FString::Printf(TEXT(" [%s]: %s"), *Declaring->GetPathName(), *Message);
    EXPECT_TRUE(Registry->Errors.ContainsByPredicate([&](const FString& Error) { return Error.EndsWith(Suffix); }))
        << "want ..." << *Suffix << "\nhave:\n" << *FString::Join(Registry->Errors, TEXT("\n"));
    for (const URZ_ConsoleCommandBuilder* Command : Registry->Commands) EXPECT_TRUE(Command->bInvalid);
}

UGameViewportClient* MakePlayerViewport(UGameInstance* GameInstance, ULocalPlayer* Player, UClass* ConsoleClass)
{
    UGameViewportClient* Viewport = NewObject<UGameViewportClient>(GameInstance);
    // The root reference outlasts this call; the viewport can be collected only after a caller
    // removes it.
    Viewport->AddToRoot();
    Viewport->Init(GameInstance, ConsoleClass);
    Viewport->AddLocalPlayer(Player);
    return Viewport;
}
