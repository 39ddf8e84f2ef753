/*
 * Holds the shared parts of the marker tests: reflection data for the test types, a journal of
 * feature calls and a builder for archetypes. All recording features append to the one static
 * journal, so calls from several features, and from earlier tests, sit together until a caller
 * clears them.
 */
#include "MarkerTestSupport.h"

#include "Engine/AssetManager.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_STRUCT(FRZTestMarkerPayload).Property("Value", &ThisStruct::Value);
IMPLEMENT_STRUCT(FRZTestDerivedMarkerPayload).Super<FRZTestMarkerPayload>();
IMPLEMENT_CLASS(URZTestRecordingFeature).Property("Label", &ThisClass::Label, CPF_Edit);
IMPLEMENT_CLASS(URZTestTickingFeature);
IMPLEMENT_CLASS(URZTestMarkerListener).Function("OnMarkerEvent", &ThisClass::OnMarkerEvent, FUNC_None, {"EventType", "Marker", "Manager"});

// Built on first use and returned by reference, so a test can empty it before it starts counting.
TArray<URZTestRecordingFeature::FCall>& URZTestRecordingFeature::Journal()
{
    static TArray<FCall> Calls;
    return Calls;
}

int32 URZTestRecordingFeature::CountOf(const TCHAR* What, const URZ_MarkerFeature* Feature)
{
    int32 Count = 0;
    // A null Feature counts the calls of all features.
    for (const FCall& Call : Journal()) Count += Call.What == What && (!Feature || Call.Feature == Feature) ? 1 : 0;
    return Count;
}

void URZTestRecordingFeature::Record(const TCHAR* What, const FRZ_MarkerFeatureContext& Context)
{
    Journal().Add({What, this, Handle.Id, Context.DeltaTime, Context.Marker != nullptr});
}

URZ_MarkerArchetype* RZMarkerTesting::AddArchetype(const TCHAR* Name, const FGameplayTag& Category, std::initializer_list<UClass*> FeatureClasses)
{
    const FString PackageName = FString(TEXT("/Game/MapMarkerTests/")) + Name;
    // Flagged as loaded content, so peers can name it on the network as they name loaded assets.
    UPackage* Package = CreatePackage(*PackageName);
    Package->SetFlags(RF_WasLoaded);
    URZ_MarkerArchetype* Archetype = NewObject<URZ_MarkerArchetype>(Package, FName(Name), RF_Public | RF_WasLoaded);
    Archetype->CategoryTag = Category;
    Archetype->DisplayName = FText::FromString(Name);
    int32 Index = 0;
    for (UClass* Class : FeatureClasses)
    {
        // Each class passed in must derive from URZTestRecordingFeature, because the template is
        // held as one and given a Label. Labels count from 0, as in AR_Name.0 and AR_Name.1.
        URZTestRecordingFeature* Template = NewObject<URZTestRecordingFeature>(Archetype, Class);
        Template->Label = FString::Printf(TEXT("%s.%d"), Name, Index++);
        Archetype->Features.Add(Template);
    }
    UAssetManager::Get().AddPrimaryAsset(Archetype->GetPrimaryAssetId(), FSoftObjectPath(Archetype));
    return Archetype;
}
