/*
 * Implements the recording actors and components and the fixture that owns the test world. Their
 * overrides append labelled events to one shared log, and tests compare that log to check the
 * order of calls. The fixture empties the log around each test and destroys the world afterwards,
 * so nothing carries over.
 */
#include "WorldTestTypes.h"

std::vector<std::string>& WorldTestEvents()
{
    // Built on first use and shared by all callers in the process, so its contents last until
    // something clears them.
    static std::vector<std::string> Events;
    return Events;
}

void RecordWorldTestEvent(const std::string& Event)
{
    WorldTestEvents().push_back(Event);
}

IMPLEMENT_CLASS(UWorldTestComponent)
    .Property("Health", &ThisClass::Health);

UWorldTestComponent::UWorldTestComponent()
{
    // Without this flag the engine skips InitializeComponent and its event is never logged.
    bWantsInitializeComponent = true;
    PrimaryComponentTick.bCanEverTick = true;
}

std::string UWorldTestComponent::Label() const
{
    const AWorldTestActor* Owner = GetOwner<AWorldTestActor>();
    // Gives "Actor.Part", or "?.Part" when the owner is missing or isn't an AWorldTestActor.
    return (Owner ? Owner->Name() : std::string("?")) + "." + std::string(*GetName());
}

void UWorldTestComponent::BeginPlay()
{
    Super::BeginPlay();
    RecordWorldTestEvent("BeginPlay " + Label());
}

void UWorldTestComponent::EndPlay(const EEndPlayReason::Type Reason)
{
    RecordWorldTestEvent("EndPlay " + Label());
    Super::EndPlay(Reason);
}

void UWorldTestComponent::InitializeComponent()
{
    Super::InitializeComponent();
    RecordWorldTestEvent("Initialize " + Label());
}

void UWorldTestComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    RecordWorldTestEvent("Tick " + Label());
}

IMPLEMENT_CLASS(UWorldTestOtherComponent);

IMPLEMENT_CLASS(AWorldTestActor)
    .Property("Score", &ThisClass::Score, CPF_Edit)
    .Property("Label", &ThisClass::Label, CPF_Edit);

AWorldTestActor::AWorldTestActor()
{
    RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
}

std::string AWorldTestActor::Name() const
{
    // The label is only set after spawning, so events logged during the spawn carry the object's
    // name.
    return Label.IsEmpty() ? std::string(*GetName()) : std::string(*Label);
}

void AWorldTestActor::OnConstruction(const FTransform& Transform)
{
    ++ConstructionCount;
    RecordWorldTestEvent("Construct " + Name());
}

void AWorldTestActor::BeginPlay()
{
    // Logged before the base call, which begins play on the components, so the actor's event comes
    // ahead of theirs.
    RecordWorldTestEvent("BeginPlay " + Name());
    Super::BeginPlay();
    if (SpawnOnBeginPlay)
    {
        FActorSpawnParameters Params;
        Params.Name = FName(*(GetName() + TEXT("_Child")));
        AWorldTestActor* Child = GetWorld()->SpawnActor<AWorldTestActor>(SpawnOnBeginPlay, Params);
        // The child spawns nothing itself, as its own SpawnOnBeginPlay is null by default.
        if (Child) Child->Label = Label + TEXT("_Child");
    }
}

void AWorldTestActor::EndPlay(const EEndPlayReason::Type Reason)
{
    RecordWorldTestEvent("EndPlay " + Name());
    LastEndPlayReason = Reason;
    ++EndPlayCount;
    Super::EndPlay(Reason);
}

void AWorldTestActor::Tick(float DeltaSeconds)
{
    RecordWorldTestEvent("Tick " + Name());
    TickDeltas.Add(DeltaSeconds);
    if (DestroyOnTick)
    {
        DestroyOnTick->Destroy();
        // Cleared so that later ticks don't destroy the same actor again.
        DestroyOnTick = nullptr;
    }
}

IMPLEMENT_CLASS(AWorldTestTickingActor)
    .Property("Part", &ThisClass::Part);

AWorldTestTickingActor::AWorldTestTickingActor()
{
    PrimaryActorTick.bCanEverTick = true;
    Part = CreateDefaultSubobject<UWorldTestComponent>(TEXT("Part"));
    Part->SetupAttachment(RootComponent);
}

IMPLEMENT_CLASS(AWorldTestTunedActor);

AWorldTestTunedActor::AWorldTestTunedActor()
{
    // The parent's constructor has already run, so Part exists and its default of 10 becomes 25.
    Part->Health = 25;
}

IMPLEMENT_CLASS(AWorldTestDerivedActor);
IMPLEMENT_CLASS(AWorldTestAbstractActor);

void FWorldFixture::SetUp()
{
    WorldTestEvents().clear();
}

void FWorldFixture::MakeWorld(bool bBeginPlay)
{
    World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("TestMap")));
    ASSERT_NE(World, nullptr);
    World->InitWorld();
    World->InitializeActorsForPlay(FURL(TEXT("TestMap")));
    if (bBeginPlay) World->BeginPlay();
}

void FWorldFixture::TearDown()
{
    // A test may have destroyed the world itself, so it is checked first.
    if (World && IsValid(World)) World->DestroyWorld(false);
    World = nullptr;
    CollectGarbage();
    // Cleared last, because destroying the world can log EndPlay events.
    WorldTestEvents().clear();
}
