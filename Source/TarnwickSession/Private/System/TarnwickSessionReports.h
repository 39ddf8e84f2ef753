#pragma once

// What a headless session tells about its world as it runs: the players and their characters, the
// world's clock and seed, the locations placed, and what the program registered. Every line goes
// to standard output at once. The players' and the creatures' lines are the session's own lines
// of the reports (System/TarnwickSummaryLines.h), registered with the areas' lines.

#include "CoreMinimal.h"

#include <optional>

class ACharacter;
class FEngineLoop;
class APawn;
class UWorld;

namespace TarnwickSession
{
// Whether SIGINT or SIGTERM (or the window's close) asked the running session to stop: its long
// steps end early, and the run ends as its end would.
bool IsStopRequested();

// Prints a result line at once, whatever the output is (a pipe or file included), unless the
// detail lines are kept out (FScopedDetailLines).
void PrintLine(const char* Format, ...) __attribute__((format(printf, 1, 2)));
// Prints a line of the run's summary at once: always printed.
void PrintSummaryLine(const char* Format, ...) __attribute__((format(printf, 1, 2)));

// While it lives with bShown false, PrintLine prints nothing (a quiet run shows its summary only).
class FScopedDetailLines
{
public:
    explicit FScopedDetailLines(bool bShown);
    ~FScopedDetailLines();
    FScopedDetailLines(const FScopedDetailLines&) = delete;
    FScopedDetailLines& operator=(const FScopedDetailLines&) = delete;

private:
    bool bPrevious;
};

// The seed of the world, -1 while it is not known.
int32 WorldSeedOf(UWorld* World);

// The players' characters in the world (on a client, the copies of the others' too).
TArray<ACharacter*> PlayerCharacters(UWorld* World);

// Where a character's capsule, swept down from Height above its place to as far below, first rests
// on the ground (other players' characters are not ground); unset when nothing is below it.
std::optional<FVector> GroundUnder(UWorld* World, const ACharacter* Character, double Height);

// Stands each player's character, once, on the ground below its start (until the movement component
// lands it by itself): the server every player's, a client its own (which it moves itself).
class FPlayerGrounding
{
public:
    void StandNewPlayersOnGround(UWorld* World);

private:
    TSet<TWeakObjectPtr<ACharacter>> Placed;
};

// Every player gets the component that saves and loads its character with the world (the game's
// player state will carry it).
void GivePlayersSaveComponents(UWorld* World);

// "Players: N, pawns on ground: M": the players of the world and how many of their characters stand
// on the ground (a floor within 2.4 cm below the capsule).
FString PlayersLine(UWorld* World);
// Where this machine sees the other players' characters ("Other player at X=.. Y=.. Z=..").
TArray<FString> OtherPlayerLines(UWorld* World);
void PrintOtherPlayers(UWorld* World);
// The characters no player plays that this machine sees (on a client: what the host replicated),
// one "Creature <class> at X=.. Y=.. Z=.." each, by class and place, then "Creatures seen: N"
// (nothing without a world).
TArray<FString> CreatureLines(UWorld* World);
// Where this machine's own player's character stands ("Own gnome at X=.. Y=.. Z=..").
TArray<FString> OwnPlayerLines(UWorld* World);
// "Own gnome at ..." for the pawn a local controller possesses (its character may not know yet that it
// is locally controlled: its controller can arrive before the rest of its state).
FString OwnPawnLine(const APawn& Pawn);
// The players' characters: where each stands, whether it was given its start equipment, and its
// attributes with their base values.
void PrintPlayerCharacters(UWorld* World);

// The world's clock: the time of day it stands at, as a fraction of the day.
void PrintWorldClock(UWorld* World);

// Every location type the content holds, by name, with the number placed in the world; then the
// placement checksum and how many locations streamed in around the world's gen sources (ticking the
// loop in steps of StepSeconds while their content levels come in).
void PrintLocations(FEngineLoop& Loop, UWorld* World, float StepSeconds);

// The eight hex digits after "height CRC " in a terrain probe line.
FString HeightCrcOf(const FString& Line);

// The project's name, then the modules, log categories, console variables and commands and gameplay
// tags registered.
void PrintSummary();
}
