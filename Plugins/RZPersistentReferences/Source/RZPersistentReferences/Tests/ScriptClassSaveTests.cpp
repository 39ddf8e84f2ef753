// A script class instance goes through the save's JSON form and back with its script-declared
// SaveGame properties, persistent references among them.

#include "PersistentReferenceTestTypes.h"
#include "RZ_JsonUtilities.h"
#include "RZ_PersistentReferenceTypes.h"
#include "RZ_ReferenceSchema.h"
#include "RZ_SaveLoadObject.h"
#include "RZ_SaveSettings.h"
#include "RZ_SaveSubsystem.h"
#include "ScriptHost.h"

#include "Engine/EngineLoop.h"
#include "Serialization/JsonSerializer.h"
#include "UObject/Package.h"
#include "UObject/UnrealType.h"

#include <gtest/gtest.h>

namespace
{
// Builds the context that the JSON functions need for struct layouts and settings, without
// touching a save file. Writer and reader each get their own, so nothing can pass between them
// except through the text.
URZ_SaveLoadObject* MakeSaveObject()
{
    URZ_SaveLoadObject* SaveObject = NewObject<URZ_SaveLoadObject>(GetTransientPackage());
    SaveObject->SaveSubsystem = URZ_SaveSubsystem::Get();
    SaveObject->SaveSettings = URZ_SaveSettings::StaticClass()->GetDefaultObject<URZ_SaveSettings>();
    SaveObject->SaveFileName = TEXT("ScriptClassSave");
    SaveObject->SerializedData = MakeShared<FJsonObject>();
    return SaveObject;
}
}

TEST(ScriptClassSave, AScriptClassInstanceSavesAndLoadsItsSaveGameProperties)
{
    FEngineLoop Loop;
    ASSERT_TRUE(Loop.Init({}));
    {
        // The inner scope destroys the script host before Loop.Exit, while the engine it works
        // with is still running.
        FScriptHost Host;
        ASSERT_TRUE(Host.LoadModuleSource(TEXT("Saved"), TEXT("Saved.as"), R"(
            class UScriptSaved : UReferenceTestListener
            {
                UPROPERTY(SaveGame) int Level = 2;
                UPROPERTY(SaveGame) FString Title = "none";
                UPROPERTY() int NotSaved = 4;
                UPROPERTY(SaveGame) TPersistentRef<AActor> Home;

                void Touch() override
                {
                    Level = Level * 10;
                    Title = "changed";
                    NotSaved = 40;
                    FGuid Id;
                    Id.A = 7; Id.B = 7; Id.C = 7; Id.D = 7;
                    Home = TPersistentRef<AActor>(Id);
                }
            }
        )"));
        UClass* Class = Host.FindScriptClass(TEXT("UScriptSaved"));
        ASSERT_NE(Class, nullptr);
        const FStructProperty* Home = CastField<FStructProperty>(Class->FindPropertyByName(TEXT("Home")));
        ASSERT_NE(Home, nullptr);
        EXPECT_TRUE(Home->Struct->IsA<URZ_ReferenceSchema>());
        // The script's template type becomes a schema struct whose name is derived from the target
        // class, with null for no component class.
        EXPECT_EQ(Home->Struct->GetName(), URZ_ReferenceSchema::MakeSchemaName(AActor::StaticClass(), nullptr));

        // The script changes its properties through the native event.
        UReferenceTestListener* Source = NewObject<UReferenceTestListener>(GetTransientPackage(), Class);
        // Runs the script's override through reflection: Level goes from 2 to 20 and NotSaved from
        // 4 to 40.
        Source->Touch();
        // Touch is not a change notification, so the counter must not move.
        EXPECT_EQ(Source->Heard, 0);

        URZ_SaveLoadObject* Writer = MakeSaveObject();
        TSharedPtr<FJsonObject> Record = MakeShared<FJsonObject>();
        // Record is shared with the tree, so what is saved into it below appears in the serialized
        // text.
        Writer->SerializedData->SetObjectField(TEXT("Record"), Record);
        FRZ_JsonUtilities::SaveStructToJson(Class, Source, Record, Writer, CPF_SaveGame);
        // Written after the properties, because saving them is what can register struct layouts.
        Writer->StructLayoutManager.WriteToJson(Writer->SerializedData);
        FString Text;
        FJsonSerializer::Serialize(Writer->SerializedData, TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>::Create(&Text));

        // From here on only Text is used, as with a file read back later.
        TSharedPtr<FJsonObject> Read;
        ASSERT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Read));
        URZ_SaveLoadObject* Reader = MakeSaveObject();
        Reader->SerializedData = Read;
        // Layouts have to be known before the record that refers to them is loaded.
        Reader->StructLayoutManager.LoadFromJson(Read);
        UReferenceTestListener* Loaded = NewObject<UReferenceTestListener>(GetTransientPackage(), Class);
        FRZ_JsonUtilities::LoadStructFromJson(Class, Loaded, Read->GetObjectField(TEXT("Record")), Reader, CPF_SaveGame);

        EXPECT_EQ(*Class->FindPropertyByName(TEXT("Level"))->ContainerPtrToValuePtr<int32>(Loaded), 20) << *Text;
        EXPECT_EQ(*Class->FindPropertyByName(TEXT("Title"))->ContainerPtrToValuePtr<FString>(Loaded), FString(TEXT("changed")));
        // The source held 40, but without the SaveGame flag the value is not written, so the new
        // instance keeps its default.
        EXPECT_EQ(*Class->FindPropertyByName(TEXT("NotSaved"))->ContainerPtrToValuePtr<int32>(Loaded), 4);
        // Reads the schema struct's memory as the native reference type, which relies on both
        // having the same layout.
        EXPECT_EQ(Home->ContainerPtrToValuePtr<FRZ_PersistentReference>(Loaded)->Id, FGuid(7, 7, 7, 7));
    }
    Loop.Exit();
}
