// What scripts reach of the character spawn requests: the request, its target and the explicit
// character are structs a script fills; the handle's id is read.

#include "Character/RZ_CharacterSpawningSubsystem.h"
#include "ScriptHost.h"
#include "ScriptReach.h"

#include <gtest/gtest.h>

namespace
{
// Names the class the spawn-request snippets are compiled for, and the refused snippet in the
// first test uses it too, so both sides of that test share one setting. The string is the
// reflected class name with its U prefix. Calls inside the snippets drop the prefix, as in
// RZ_CharacterSpawningSubsystem::FlushCharacterSpawning(Self), so the two spellings are not
// interchangeable.
constexpr const char* Spawning = "URZ_CharacterSpawningSubsystem";
// Each entry pairs a class name with a script body in which Self stands for an object of that
// class. A body checks types as well as names: the declared type of a local pins what a getter
// returns, and an assignment pins that a field can be written. One line can do both, as
// R.SpawnSameFrame = R.DeferredSpawning writes the first flag and reads the second. Object
// arguments are passed as null, as in RegisterSpawnOffer(null, null, D, null), because the
// signature is what counts. The nested write to R.CharacterSpawnTarget shows that the expression
// compiles, not that the value arrives in R.
const FScriptReachEntry SpawningReach[] = {
    {Spawning, "FCharacterSpawnRequest R; FGameplayTag T; R.CharacterTag = T; R.UseRotationForSpawning = true; R.SpawnSameFrame = R.DeferredSpawning;"},
    {Spawning, "FCharacterSpawnRequest R; R.CharacterSpawnTarget.TargetType = ECharacterSpawnTargetType::Location; R.CharacterSpawnTarget.TargetLocation.Z = 1.0;"},
    {Spawning, "FCharacterSpawnTarget T; AActor@ A = T.TargetActor; USceneComponent@ C = T.TargetComponent; FRotator R = T.TargetRotation;"},
    {Spawning, "FCharacterSpawnRequest R; USmartObjectComponent@ S = R.PreferredSpawnSmartObject;"},
    {Spawning, "FRZ_ExplicitCharacterSpawn E; UClass@ C = E.ActorClass; UCharacterPrimaryDataAsset@ D = E.CharacterData;"},
    {Spawning, "FPendingCharacterSpawnHandle P; int Id = P.HandleId.Id; FCharacterSpawnRequest R = P.SpawnRequest; UClass@ C = P.ResolvedCharacterClass;"},
    {Spawning, "RZ_CharacterSpawningSubsystem::FlushCharacterSpawning(Self);"},
    {Spawning, "FK2_OnCharacterSpawnedSignature D; FCharacterSpawnRequest R; FRZ_CharacterSpawnHandle H = RZ_CharacterSpawningSubsystem::K2_RequestCharacterSpawn(D, R, Self);"},
    {"URZ_TovelkIdentitySubsystem", "bool R = Self.IsReady(); ERZ_TovelkIdentityLibraryPhase P = Self.GetLibraryPhase(); ARZ_TovelkIdentityLibraryState@ S = Self.GetLibraryState();"},
    {"URZ_TovelkIdentitySubsystem", "bool B = Self.UsesSimulatedPresence(); array<FRZ_IdentityPlayerPresence> I = Self.GetPlayerPresenceInputs(); array<URZ_IdentitySpawnOffer@> O = Self.GetSpawnOffers();"},
    {"URZ_TovelkIdentitySubsystem", "FRZ_TovelkIdentityDescription D; URZ_TovelkIdentityRuntimeData@ A = Self.FindTovelkIdentity(D); @A = Self.GetTovelkIdentity(D); @A = Self.GetOrCreate(D);"},
    {"URZ_TovelkIdentitySubsystem", "URZ_TovelkIdentityRuntimeData@ A = Self.FindPlayerIdentity(null); @A = Self.GetOrCreatePlayer(null, null); bool F = Self.FinalizeIdentityLibrary();"},
    {"URZ_TovelkIdentitySubsystem", "FRZ_TovelkIdentityDescription D; URZ_BaseTovelkIdentityData@ O = Self.GetIdentityObject(D); int N = Self.GetIdentityCountByType(ERZ_TovelkIdentityType::Gnome);"},
    {"URZ_TovelkIdentitySubsystem", "map<FName, UClass@> M = Self.GetAllIdentitiesByType(ERZ_TovelkIdentityType::Gnome);"},
    {"URZ_TovelkIdentitySubsystem", "FRZ_IdentitySpawnOfferDescription D; URZ_IdentitySpawnOffer@ O = Self.RegisterSpawnOffer(null, null, D, null); bool U = Self.UpdateSpawnOffer(O, null, D); Self.WithdrawSpawnOffer(O);"},
    {"URZ_TovelkIdentitySubsystem", "Self.ReevaluateSpawnOffers(); bool C = Self.ConfirmSelectedPresence(null, 1); array<FRZ_IdentityPlayerPresence> I; bool S = Self.SetSimulatedPlayerPresence(I); Self.ResumePhysicalPresenceInputs();"},
    {"URZ_IdentitySpawnOffer", "URZ_TovelkIdentityRuntimeData@ I = Self.GetIdentity(); FRZ_IdentitySpawnOfferDescription D = Self.GetDescription(); FRZ_IdentitySpawnOfferSelection S = Self.GetSelection(); UActorComponent@ B = Self.GetBedSpawnPoint();"},
    {"URZ_TovelkIdentityCollection", "Self.GatherIdentities(); array<FName> N = Self.GetAllIdentityNames(); FRZ_TovelkIdentityDescription D; URZ_BaseTovelkIdentityData@ O = Self.GetIdentityObject(D); FName G = Self.GetRandomGnomeIdentity();"},
    {"URZ_TovelkIdentityRuntimeData", "FRZ_TovelkIdentityDescription D = Self.GetIdentityDescription(); bool P = Self.IsPlayerIdentity(); ERZ_TovelkWorldPlacement W = Self.GetWorldPlacementState();"},
    {"URZ_TovelkIdentityRuntimeData", "bool N = Self.TrySetDisplayName(FText()); FRZ_CharacterCustomizationDescriptor C; bool B = Self.TrySetCustomization(C) || Self.TryRecordPersonalEvent(FName(\"Met\"));"},
    {"URZ_TovelkIdentityRuntimeData", "array<FName> F = Self.GetPersonalFlags(); Self.CaptureWorldLocation(null); UActorComponent@ B = Self.GetCurrentBedSpawnPoint();"},
    {"URZ_TovelkIdentityRuntimeData", "URZ_BaseTovelkIdentityData@ D = Self.GetBaseTovelkIdentityData(); AActor@ A = Self.GetCurrentAvatar(); URZ_TovelkAvatarRepresentation@ R = Self.GetAvatarRepresentation();"},
    {"URZ_TovelkIdentityComponent", "FRZ_TovelkIdentityDescription D; Self.SetIdentity(D); URZ_TovelkIdentityRuntimeData@ R = Self.GetIdentityRuntimeData(); @R = Self.GetAttachedIdentityRuntimeData(); D = Self.GetIdentityDescription();"},
};
// The spawn requests and their subsystem, the player spawn component, the character registry, the
// identity records, the identity subsystem and its spawn offers, the identity collection, runtime
// identities and the identity component. Left out: the subsystem's library events and the
// component's ReceiveIdentityUpdated (native callbacks, not yet script events), the saved world
// location (an optional value) and the runtime identity's protected placement setters.
// Optional fields are reflected but no script value (the host binds no optional type): the saved
// location's Value, the selection's NearestPlayerDistance, the request's ExplicitCharacter and
// CharacterCustomization.
const FScriptNameEntry SpawningNames[] = {
    {"FRZ_TovelkIdentityDescription", "IdentityType", EScriptName::AssignableProperty},
    {"FRZ_TovelkIdentityDescription", "IdentityName", EScriptName::AssignableProperty},
    {"FRZ_TovelkWorldPlacementState", "Placement", EScriptName::AssignableProperty},
    {"FRZ_IdentityWorldLocation", "Transform", EScriptName::AssignableProperty},
    {"FRZ_IdentityWorldLocation", "Map", EScriptName::AssignableProperty},
    {"FRZ_IdentityLibraryReadiness", "ExpectedIdentityCount", EScriptName::AssignableProperty},
    {"FRZ_IdentityLibraryReadiness", "bReady", EScriptName::AssignableProperty},
    {"FRZ_IdentityPlayerPresence", "Identity", EScriptName::AssignableProperty},
    {"FRZ_IdentityPlayerPresence", "Location", EScriptName::AssignableProperty},
    {"FRZ_IdentityPlayerPresence", "Map", EScriptName::AssignableProperty},
    {"FRZ_IdentityPlayerPresence", "bActive", EScriptName::AssignableProperty},
    {"FRZ_IdentitySpawnOfferDescription", "SlotName", EScriptName::AssignableProperty},
    {"FRZ_IdentitySpawnOfferDescription", "SpawnTransform", EScriptName::AssignableProperty},
    {"FRZ_IdentitySpawnOfferDescription", "Map", EScriptName::AssignableProperty},
    {"FRZ_IdentitySpawnOfferDescription", "bEligible", EScriptName::AssignableProperty},
    {"FRZ_IdentitySpawnOfferDescription", "ActivationRadius", EScriptName::AssignableProperty},
    {"FRZ_IdentitySpawnOfferDescription", "ReleaseRadius", EScriptName::AssignableProperty},
    {"FRZ_IdentitySpawnOfferDescription", "SwitchingBuffer", EScriptName::AssignableProperty},
    {"FRZ_IdentitySpawnOfferDescription", "SelectionWeight", EScriptName::AssignableProperty},
    {"FRZ_IdentitySpawnOfferSelection", "bSelected", EScriptName::Property},
    {"FRZ_IdentitySpawnOfferSelection", "bActivated", EScriptName::Property},
    {"FRZ_IdentitySpawnOfferSelection", "SelectionRevision", EScriptName::Property},
    {"URZ_CharacterSubsystem", "OnCharacterSpawned", EScriptName::Event},
    {"URZ_CharacterSubsystem", "OnCharacterDespawned", EScriptName::Event},
    {"FCharacterSpawnTarget", "TargetType", EScriptName::AssignableProperty},
    {"FCharacterSpawnTarget", "TargetActor", EScriptName::AssignableProperty},
    {"FCharacterSpawnTarget", "TargetComponent", EScriptName::AssignableProperty},
    {"FCharacterSpawnTarget", "TargetLocation", EScriptName::AssignableProperty},
    {"FCharacterSpawnTarget", "TargetRotation", EScriptName::AssignableProperty},
    {"FRZ_ExplicitCharacterSpawn", "ActorClass", EScriptName::AssignableProperty},
    {"FRZ_ExplicitCharacterSpawn", "CharacterData", EScriptName::AssignableProperty},
    {"FCharacterSpawnRequest", "CharacterTag", EScriptName::AssignableProperty},
    {"FCharacterSpawnRequest", "CharacterSpawnTarget", EScriptName::AssignableProperty},
    {"FCharacterSpawnRequest", "PreferredSpawnSmartObject", EScriptName::AssignableProperty},
    {"FCharacterSpawnRequest", "UseRotationForSpawning", EScriptName::AssignableProperty},
    {"FCharacterSpawnRequest", "SpawnSameFrame", EScriptName::AssignableProperty},
    {"FCharacterSpawnRequest", "DeferredSpawning", EScriptName::AssignableProperty},
    {"FPendingCharacterSpawnHandle", "HandleId", EScriptName::AssignableProperty},
    {"FPendingCharacterSpawnHandle", "SpawnRequest", EScriptName::AssignableProperty},
    {"FPendingCharacterSpawnHandle", "AssetsToLoad", EScriptName::AssignableProperty},
    {"FPendingCharacterSpawnHandle", "LoadedCharacterAssets", EScriptName::AssignableProperty},
    {"FPendingCharacterSpawnHandle", "CharacterDataAsset", EScriptName::AssignableProperty},
    {"FPendingCharacterSpawnHandle", "ResolvedCharacterClass", EScriptName::AssignableProperty},
    {"URZ_CharacterSpawningSubsystem", "FlushCharacterSpawning", EScriptName::Function},
    {"URZ_CharacterSpawningSubsystem", "K2_RequestCharacterSpawn", EScriptName::Function},
    {"URZ_PlayerSpawnComponent", "SpawnPlayerCharacter", EScriptName::Function},
    {"URZ_PlayerSpawnComponent", "Server_SpawnPlayerCharacter", EScriptName::Override},
    {"ARZ_CharacterBase", "OnSpawned", EScriptName::Override},
    {"ARZ_CharacterBase", "GetCharacterTag", EScriptName::Function},
    {"URZ_IdentitySpawnOffer", "GetIdentity", EScriptName::Function},
    {"URZ_IdentitySpawnOffer", "GetDescription", EScriptName::Function},
    {"URZ_IdentitySpawnOffer", "GetSelection", EScriptName::Function},
    {"URZ_IdentitySpawnOffer", "GetBedSpawnPoint", EScriptName::Function},
    {"URZ_TovelkIdentitySubsystem", "IsReady", EScriptName::Function},
    {"URZ_TovelkIdentitySubsystem", "GetLibraryPhase", EScriptName::Function},
    {"URZ_TovelkIdentitySubsystem", "GetLibraryState", EScriptName::Function},
    {"URZ_TovelkIdentitySubsystem", "UsesSimulatedPresence", EScriptName::Function},
    {"URZ_TovelkIdentitySubsystem", "GetPlayerPresenceInputs", EScriptName::Function},
    {"URZ_TovelkIdentitySubsystem", "GetSpawnOffers", EScriptName::Function},
    {"URZ_TovelkIdentitySubsystem", "FinalizeIdentityLibrary", EScriptName::Function},
    {"URZ_TovelkIdentitySubsystem", "FindTovelkIdentity", EScriptName::Function},
    {"URZ_TovelkIdentitySubsystem", "GetTovelkIdentity", EScriptName::Function},
    {"URZ_TovelkIdentitySubsystem", "FindPlayerIdentity", EScriptName::Function},
    {"URZ_TovelkIdentitySubsystem", "GetOrCreate", EScriptName::Function},
    {"URZ_TovelkIdentitySubsystem", "GetOrCreatePlayer", EScriptName::Function},
    {"URZ_TovelkIdentitySubsystem", "GetIdentityObject", EScriptName::Function},
    {"URZ_TovelkIdentitySubsystem", "GetAllIdentitiesByType", EScriptName::Function},
    {"URZ_TovelkIdentitySubsystem", "GetIdentityCountByType", EScriptName::Function},
    {"URZ_TovelkIdentitySubsystem", "RegisterSpawnOffer", EScriptName::Function},
    {"URZ_TovelkIdentitySubsystem", "UpdateSpawnOffer", EScriptName::Function},
    {"URZ_TovelkIdentitySubsystem", "WithdrawSpawnOffer", EScriptName::Function},
    {"URZ_TovelkIdentitySubsystem", "ReevaluateSpawnOffers", EScriptName::Function},
    {"URZ_TovelkIdentitySubsystem", "ConfirmSelectedPresence", EScriptName::Function},
    {"URZ_TovelkIdentitySubsystem", "SetSimulatedPlayerPresence", EScriptName::Function},
    {"URZ_TovelkIdentitySubsystem", "ResumePhysicalPresenceInputs", EScriptName::Function},
    {"URZ_TovelkIdentityCollection", "GatherIdentities", EScriptName::Function},
    {"URZ_TovelkIdentityCollection", "GetAllIdentityNames", EScriptName::Function},
    {"URZ_TovelkIdentityCollection", "GetIdentityObject", EScriptName::Function},
    {"URZ_TovelkIdentityCollection", "GetRandomGnomeIdentity", EScriptName::Function},
    {"URZ_TovelkIdentityRuntimeData", "GetIdentityDescription", EScriptName::Function},
    {"URZ_TovelkIdentityRuntimeData", "IsPlayerIdentity", EScriptName::Function},
    {"URZ_TovelkIdentityRuntimeData", "GetWorldPlacementState", EScriptName::Function},
    {"URZ_TovelkIdentityRuntimeData", "TrySetDisplayName", EScriptName::Function},
    {"URZ_TovelkIdentityRuntimeData", "TrySetCustomization", EScriptName::Function},
    {"URZ_TovelkIdentityRuntimeData", "TryRecordPersonalEvent", EScriptName::Function},
    {"URZ_TovelkIdentityRuntimeData", "GetPersonalFlags", EScriptName::Function},
    {"URZ_TovelkIdentityRuntimeData", "CaptureWorldLocation", EScriptName::Function},
    {"URZ_TovelkIdentityRuntimeData", "GetCurrentBedSpawnPoint", EScriptName::Function},
    {"URZ_TovelkIdentityRuntimeData", "GetBaseTovelkIdentityData", EScriptName::Function},
    {"URZ_TovelkIdentityRuntimeData", "GetCurrentAvatar", EScriptName::Function},
    {"URZ_TovelkIdentityRuntimeData", "GetAvatarRepresentation", EScriptName::Function},
    {"URZ_TovelkIdentityComponent", "SetIdentity", EScriptName::Function},
    {"URZ_TovelkIdentityComponent", "GetIdentityRuntimeData", EScriptName::Function},
    {"URZ_TovelkIdentityComponent", "GetAttachedIdentityRuntimeData", EScriptName::Function},
    {"URZ_TovelkIdentityComponent", "GetIdentityDescription", EScriptName::Function},
};
}

// Checks both sides of the border: everything in SpawningReach has to compile, and reading the
// request's optional member has to be refused. The positive half gives the negative one its
// meaning. FCharacterSpawnRequest and FRZ_ExplicitCharacterSpawn both appear in snippets that
// compile, so when the refused body fails, the cause is the read of ExplicitCharacter and not an
// unknown type. Keep both types in SpawningReach when editing the table, or the refusal could pass
// for the wrong reason.
TEST(CharacterSpawningScripts, TheSpawnRequestTypesAreReachable)
{
    // One host serves both compilations, so the refused snippet meets the same bound types as the
    // accepted ones. The two calls give different module names, SpawningReach and SpawningRefused,
    // which keeps their scripts apart within that host.
    FScriptHost Host;
    // One result stands for the whole table, so a single snippet that does not compile fails this
    // check. It is an EXPECT and not an ASSERT, so the refusal below is still tried and a run
    // reports on both halves.
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("SpawningReach"), SpawningReach));
    // The optional members are not script values.
    const FScriptReachEntry Refused[] = {{Spawning, "FCharacterSpawnRequest R; FRZ_ExplicitCharacterSpawn E = R.ExplicitCharacter;"}};
    // The table holds a single snippet on purpose. With a second entry, a false result would no
    // longer tell which of the two was refused. If optional types become bindable in the script
    // host, this expectation has to turn round and the snippet belongs in SpawningReach.
    EXPECT_FALSE(CompileScriptReach(Host, TEXT("SpawningRefused"), Refused));
}

// Goes through SpawningNames, where each row gives an owning type, a member name and the way
// scripts are meant to reach it. The kind is part of the claim: the three fields of
// FRZ_IdentitySpawnOfferSelection are listed as Property, while the fields of the offer's
// description are AssignableProperty, so a script fills in a description but reads a selection.
// OnSpawned and Server_SpawnPlayerCharacter are Override rows, and the registry's two delegates
// are Event rows. This complements the snippets above, which show members in use but leave some
// out, such as AssetsToLoad and LoadedCharacterAssets of the pending handle.
TEST(CharacterSpawningScripts, EveryNameTheSpawningAndIdentitiesGiveScriptsIsReachable)
{
    // The call gives back the names it could not reach, and an empty list is the pass. Comparing
    // the lists, and not just a count, keeps the offending names at hand when the check fails. The
    // table is what is handed in, so a member given to scripts later needs its own row here, with
    // the matching kind, to be looked up by name. Renaming a reflected member means changing its
    // row and any snippet that uses it.
    EXPECT_EQ(FindNamesScriptsCannotReach(SpawningNames), TArray<FString>());
}
