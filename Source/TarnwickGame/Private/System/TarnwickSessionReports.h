#pragma once

// What a headless session tells about its world as it runs: the players and their characters, the
// world's clock and seed, the locations placed, and what the program registered. Every line goes
// to standard output at once.

#include "CoreMinimal.h"

#include <optional>

class ACharacter;
class FEngineLoop;
class APawn;
class UWorld;

namespace TarnwickSession
{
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
// "Population: N records, M actors around players, E encounters of C characters (Kind n, ...),
// A campsites (Kind n, ...) with O occupants": the proximity spawning records of the world and how
// many of them have their actor spawned, the encounters with their characters by kind, and the
// active campsites by kind with their occupants.
FString PopulationLine(UWorld* World);
// "Interactable foliage: N instances in C components, R replaced": the interactable foliage
// instances standing in the world, and the records of the foliage replacement.
FString InteractableFoliageLine(UWorld* World);
// "World map: biome layer WxH (CRC X), micro-biome layer WxH (CRC X, P pixels painted), N stamps"
// once the game state's map is generated: the sizes and CRCs of its two layer textures (the biome
// render target's texels, the micro-biome texture's bytes), the micro-biome pixels that are not
// opaque black, and the micro-biome stamps of the stepped terrain;
// "World map: not generated" before.
FString WorldMapLine(UWorld* World);
void PrintPlayers(UWorld* World);
// Where this machine sees the other players' characters.
void PrintOtherPlayers(UWorld* World);
// The characters no player plays that this machine sees (on a client: what the host replicated),
// one "Creature <class> at X=.. Y=.. Z=.." each, by class and place, then "Creatures seen: N".
void PrintCreatures(UWorld* World);
// Where this machine's own player's character stands ("Own gnome at X=.. Y=.. Z=..").
void PrintOwnPlayer(UWorld* World);
// "Own gnome at ..." for the pawn a local controller possesses (its character may not know yet that it
// is locally controlled: its controller can arrive before the rest of its state).
void PrintOwnPawn(const APawn& Pawn);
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
