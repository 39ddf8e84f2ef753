// Spawn offer re-evaluation against a plain loop making the same choice.
//
// BM_OfferReevaluation/N: N offers without beds spread over 10 creature identities (N / 10 each)
// and 8 players standing at fixed simulated places (so no avatar spawns), all on a 200 m square;
// each iteration re-evaluates every offer once (nearest player, activation with the release radius
// for selected offers, one selection per identity: the current offer stays, else a weighted pick).
// The reference keeps the same offers in plain arrays grouped by identity and applies the same
// rules. Counters: ns per offer for each and engine / reference; "selected" is the number of
// identities holding a selection after the run (the same for both).
#include "Character/CharacterPrimaryDataAsset.h"
#include "Character/RZ_CharacterBase.h"
#include "Data/Characters/Identity/RZ_BaseTovelkIdentityData.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityCollection.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityComponent.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityRuntimeData.h"
#include "Data/Characters/Identity/RZ_TovelkIdentitySubsystem.h"
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "GameFramework/PlayerState.h"
#include "UObject/ReflectionBuilder.h"

#include "BenchPair.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

// Measures the subsystem's offer pass and a plain-array version in pairs, both fed the same
// positions, radii and weights. The macro-made identity classes all name this one avatar class and
// are entered in a collection by name. The benchmark then works in a fixed order: set the
// collection and finalize the library, create the players, register the offers, hand over the
// presences, and only then start timing. Selections carry over from one iteration to the next, so
// later passes mainly confirm choices already made.
class ABenchIdentityAvatar : public ARZ_CharacterBase
{
    DECLARE_CLASS(ABenchIdentityAvatar, ARZ_CharacterBase)

public:
    ABenchIdentityAvatar()
    {
        // Built once, on the first construction, and shared by every later instance. The garbage
        // collector does not see a function-local static pointer, so the root reference is what
        // keeps the asset alive.
        static UCharacterPrimaryDataAsset* Asset = [] {
            UCharacterPrimaryDataAsset* Made = NewObject<UCharacterPrimaryDataAsset>(GetTransientPackage(), FName("BenchIdentityCharacter"));
            Made->AddToRoot();
            return Made;
        }();
        CharacterDataAsset = Asset;
        Identity = CreateDefaultSubobject<URZ_TovelkIdentityComponent>(TEXT("Identity"));
    }
    TObjectPtr<URZ_TovelkIdentityComponent> Identity;
};
IMPLEMENT_CLASS(ABenchIdentityAvatar).Property("Identity", &ThisClass::Identity);

// One identity data class per creature, as content has.
#define BENCH_IDENTITY(Index)                                                                  \
    class UBenchIdentity##Index : public URZ_BaseTovelkIdentityData                            \
    {                                                                                          \
        DECLARE_CLASS(UBenchIdentity##Index, URZ_BaseTovelkIdentityData)                       \
                                                                                               \
    public:                                                                                    \
        UBenchIdentity##Index()                                                                \
        {                                                                                      \
            IdentityName = FName("Bench" #Index);                                              \
            IdentityType = ERZ_TovelkIdentityType::AuthoredTovelk;                             \
        }                                                                                      \
        UClass* GetAvatarClass() const override { return ABenchIdentityAvatar::StaticClass(); } \
    };                                                                                         \
    IMPLEMENT_CLASS(UBenchIdentity##Index);

// Each use defines a class and its registration. The index becomes part of both the class name and
// the identity name, so index 3 gives UBenchIdentity3 with the name "Bench3", which must equal the
// "Bench%d" strings built in the benchmark.
BENCH_IDENTITY(0)
BENCH_IDENTITY(1)
BENCH_IDENTITY(2)
BENCH_IDENTITY(3)
BENCH_IDENTITY(4)
BENCH_IDENTITY(5)
BENCH_IDENTITY(6)
BENCH_IDENTITY(7)
BENCH_IDENTITY(8)
BENCH_IDENTITY(9)

namespace
{
constexpr int32 BenchIdentities = 10;
constexpr int32 BenchPlayers = 8;
// In centimetres, the engine's unit of length.
constexpr double BenchSquare = 20000.0;

// Index must lie in 0 to BenchIdentities - 1, as nothing checks it here. The position in the table
// has to match the number in the class name, because the collection pairs "Bench%d" with the class
// returned for the same index.
UClass* BenchIdentityClass(int32 Index)
{
    UClass* const Classes[BenchIdentities] = {UBenchIdentity0::StaticClass(), UBenchIdentity1::StaticClass(), UBenchIdentity2::StaticClass(),
                                              UBenchIdentity3::StaticClass(), UBenchIdentity4::StaticClass(), UBenchIdentity5::StaticClass(),
                                              UBenchIdentity6::StaticClass(), UBenchIdentity7::StaticClass(), UBenchIdentity8::StaticClass(),
                                              UBenchIdentity9::StaticClass()};
    return Classes[Index];
}

// What a user would write: offers in plain arrays, grouped by identity.
struct FPlainOffers
{
    // This and the next five arrays are parallel: one offer's index addresses its entry in each of
    // them.
    std::vector<FVector> Location;
    std::vector<float> Activation;
    std::vector<float> Release;
    std::vector<float> Weight;
    std::vector<float> Nearest;
    std::vector<uint8_t> Activated;
    // Outer index is the identity; the inner lists hold offer indices into the parallel arrays.
    std::vector<std::vector<int32>> ByIdentity;
    // One entry per identity: the chosen offer's index, or -1 for none. It persists between calls,
    // which is how a current offer can be kept.
    std::vector<int32> Selected;

    void Reevaluate(const std::vector<FVector>& Players)
    {
        for (size_t Offer = 0; Offer < Location.size(); ++Offer)
        {
            // A negative value means that no player has been measured yet. With an empty player
            // list it stays -1, and the activation test below then rejects the offer.
            double Best = -1.0;
            for (const FVector& Player : Players)
            {
                const double Distance = FVector::Dist(Player, Location[Offer]);
                if (Best < 0.0 || Distance < Best) Best = Distance;
            }
            Nearest[Offer] = static_cast<float>(Best);
        }
        for (size_t Identity = 0; Identity < ByIdentity.size(); ++Identity)
        {
            for (const int32 Offer : ByIdentity[Identity])
            {
                // Reads the selection left by the previous call, so this must run before Selected
                // is updated below. With radii of 1500 and 2000, an offer whose nearest player is
                // at 1800 stays active if it is already selected but cannot become active
                // otherwise. The gap stops a selection flickering at the edge.
                const float Radius = Selected[Identity] == Offer ? Release[Offer] : Activation[Offer];
                Activated[Offer] = Nearest[Offer] >= 0.0f && Nearest[Offer] <= Radius;
            }
            int32 Pick = -1;
            float Sum = 0.0f;
            for (const int32 Offer : ByIdentity[Identity])
            {
                if (!Activated[Offer]) continue;
                const float W = FMath::Max(0.0f, Weight[Offer]);
                Sum += W;
                // Weighted choice in one pass: each active offer replaces the pick with
                // probability W / Sum, where Sum already includes W. For weights 1, 2, 3 the
                // replacement chances are 1, 2/3 and 1/2, which leaves final chances of 1/6, 2/6
                // and 3/6. The W > 0 test comes first, so an offer without weight draws no random
                // number and is never picked.
                if (W > 0.0f && W > FMath::FRand() * Sum) Pick = Offer;
            }
            const int32 Current = Selected[Identity];
            // The new pick counts only if the current offer is missing or no longer active.
            // Testing Current >= 0 first keeps -1 from being used as an index. If nothing is
            // active, Pick is -1 and the identity ends up without a selection.
            Selected[Identity] = Current >= 0 && Activated[Current] ? Current : Pick;
        }
    }
};

void BM_OfferReevaluation(benchmark::State& State)
{
    const int32 NumOffers = static_cast<int32>(State.range(0));
    FNetTestSession::FParams Params;
    // The server world alone is enough here, as nothing in this benchmark is read from a client.
    Params.NumClients = 0;
    FNetTestSession Session(Params);
    if (!Session.IsReady())
    {
        State.SkipWithError("the session did not start");
        return;
    }
    UWorld* World = Session.Server();
    URZ_TovelkIdentitySubsystem* Identities = URZ_TovelkIdentitySubsystem::Get(World);
    URZ_TovelkIdentityCollection* Collection = NewObject<URZ_TovelkIdentityCollection>();
    // Held only by a local pointer at this point, so it is rooted against garbage collection.
    Collection->AddToRoot();
    for (int32 Index = 0; Index < BenchIdentities; ++Index)
    {
        Collection->AuthoredTovelkIdentityList.Add(FName(*FString::Printf(TEXT("Bench%d"), Index)), BenchIdentityClass(Index));
    }
    Identities->SetIdentityCollection(Collection);
    if (!Identities->FinalizeIdentityLibrary())
    {
        State.SkipWithError("the identity library did not finalize");
        return;
    }
    // A fixed seed repeats the same layout on each run. Players draw from the sequence before
    // offers do, so changing the number of players also moves every offer.
    std::mt19937 Random(23);
    std::uniform_real_distribution<double> Coordinate(0.0, BenchSquare);
    TArray<FRZ_IdentityPlayerPresence> Presence;
    std::vector<FVector> Players;
    for (int32 Index = 0; Index < BenchPlayers; ++Index)
    {
        APlayerState* PlayerState = World->SpawnActor<APlayerState>(APlayerState::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
        PlayerState->SetUniqueId(FString::Printf(TEXT("bench%d"), Index));
        URZ_TovelkIdentityRuntimeData* Player = Identities->GetOrCreatePlayer(PlayerState, URZ_TovelkIdentityRuntimeData::StaticClass());
        const FVector Location(Coordinate(Random), Coordinate(Random), 0.0);
        Presence.Add({Player, Location, NAME_None, true});
        // The same location goes to both sides, so they measure equal distances.
        Players.push_back(Location);
    }
    AActor* Provider = World->SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    FPlainOffers Plain;
    Plain.ByIdentity.resize(BenchIdentities);
    Plain.Selected.assign(BenchIdentities, -1);
    for (int32 Index = 0; Index < NumOffers; ++Index)
    {
        // Deals the offers out in turn: offers 3, 13, 23 and 33 all belong to identity 3.
        const int32 IdentityIndex = Index % BenchIdentities;
        URZ_TovelkIdentityRuntimeData* Identity =
            Identities->GetOrCreate({ERZ_TovelkIdentityType::AuthoredTovelk, FName(*FString::Printf(TEXT("Bench%d"), IdentityIndex))});
        FRZ_IdentitySpawnOfferDescription Description;
        // All offers share one provider actor, so the slot name is what tells them apart.
        Description.SlotName = FName(*FString::Printf(TEXT("Slot%d"), Index));
        Description.SpawnTransform = FTransform(FVector(Coordinate(Random), Coordinate(Random), 0.0));
        Description.ActivationRadius = 1500.0f;
        Description.ReleaseRadius = 2000.0f;
        // Weights cycle through 1, 2, 3. As ten identities is not a multiple of three, each
        // identity gets a mix: offers 3, 13, 23 and 33 weigh 1, 2, 3 and 1.
        Description.SelectionWeight = static_cast<float>(1 + Index % 3);
        if (!Identity || !Identities->RegisterSpawnOffer(Identity, Provider, Description, nullptr))
        {
            State.SkipWithError("an offer was refused");
            return;
        }
        Plain.Location.push_back(Description.SpawnTransform.GetLocation());
        Plain.Activation.push_back(Description.ActivationRadius);
        Plain.Release.push_back(Description.ReleaseRadius);
        Plain.Weight.push_back(Description.SelectionWeight);
        // Index equals the offer's position in the arrays above, because each pass appends exactly
        // one entry to each and a refused offer ends the run.
        Plain.ByIdentity[IdentityIndex].push_back(Index);
    }
    // Sized only now that the number of offers is final; Reevaluate writes to these by index and
    // never grows them.
    Plain.Nearest.assign(Plain.Location.size(), -1.0f);
    Plain.Activated.assign(Plain.Location.size(), 0);
    if (!Identities->SetSimulatedPlayerPresence(Presence))
    {
        State.SkipWithError("the presences were refused");
        return;
    }

    TW::Bench::RunPaired(
        State, NumOffers,
        [&](TW::Bench::FStopwatch& Watch) {
            Watch.Start();
            Identities->ReevaluateSpawnOffers();
            Watch.Stop();
        },
        [&](TW::Bench::FStopwatch& Watch) {
            Watch.Start();
            Plain.Reevaluate(Players);
            Watch.Stop();
            // Keeps the compiler from dropping the plain pass as work whose result is unused.
            benchmark::DoNotOptimize(Plain.Selected.data());
        });
    // Which offer an identity holds depends on random draws, so the sides are compared by how many
    // identities hold one. Players and offers stay put, so an offer picked within 1500 also
    // remains within its release radius of 2000.
    int32 EngineSelected = 0;
    for (const URZ_IdentitySpawnOffer* Offer : Identities->GetSpawnOffers()) EngineSelected += Offer->GetSelection().bSelected ? 1 : 0;
    int32 PlainSelected = 0;
    for (const int32 Selected : Plain.Selected) PlainSelected += Selected >= 0 ? 1 : 0;
    State.counters["selected"] = EngineSelected;
    State.counters["plain_selected"] = PlainSelected;
    Collection->RemoveFromRoot();
}
// These sizes give 10 and 100 offers per identity. Manual time makes the library report the
// durations handed to it rather than its own clock around the loop.
BENCHMARK(BM_OfferReevaluation)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);
}

BENCHMARK_MAIN();
