#include "HAL/IConsoleManager.h"
#include "Logging/LogCapture.h"
#include "Misc/FileHelper.h"
#include "RZ_SaveLoadHandler.h"
#include "RZ_SaveLoadObject.h"
#include "RZ_SaveSettings.h"
#include "SaveTestSupport.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

using namespace SaveTestSupport;

class USaveSettingsTestBase : public UObject
{
    DECLARE_CLASS(USaveSettingsTestBase, UObject)
};
IMPLEMENT_CLASS(USaveSettingsTestBase);

class USaveSettingsTestChild : public USaveSettingsTestBase
{
    DECLARE_CLASS(USaveSettingsTestChild, USaveSettingsTestBase)
};
IMPLEMENT_CLASS(USaveSettingsTestChild);

class USaveSettingsTestOther : public UObject
{
    DECLARE_CLASS(USaveSettingsTestOther, UObject)
};
IMPLEMENT_CLASS(USaveSettingsTestOther);

class USaveSettingsTestHandlerA : public URZ_SaveLoadHandler
{
    DECLARE_CLASS(USaveSettingsTestHandlerA, URZ_SaveLoadHandler)
};
IMPLEMENT_CLASS(USaveSettingsTestHandlerA);

class USaveSettingsTestHandlerB : public URZ_SaveLoadHandler
{
    DECLARE_CLASS(USaveSettingsTestHandlerB, URZ_SaveLoadHandler)
};
IMPLEMENT_CLASS(USaveSettingsTestHandlerB);

class USaveSettingsTestSaveObject : public URZ_SaveLoadObject
{
    DECLARE_CLASS(USaveSettingsTestSaveObject, URZ_SaveLoadObject)
};
IMPLEMENT_CLASS(USaveSettingsTestSaveObject);

namespace
{
URZ_SaveSettings* MakeSettings(std::initializer_list<FSaveLoadHandlerInfo> Entries)
{
    // A new instance starts as a copy of the default object; start from nothing instead.
    URZ_SaveSettings* Settings = NewObject<URZ_SaveSettings>(GetTransientPackage());
    Settings->ClassesToSave.Empty();
    Settings->SaveVersions.Empty();
    Settings->AutoSaveObjectClass.Reset();
    for (const FSaveLoadHandlerInfo& Info : Entries) Settings->ClassesToSave.Add(Info);
    Settings->RebuildHandlerTable();
    return Settings;
}

FSaveLoadHandlerInfo EntryWithHandlerPath(UClass* Class, const TCHAR* HandlerPath)
{
    FSaveLoadHandlerInfo Info;
    Info.Class = Class;
    Info.Handler = FSoftObjectPath(FString(HandlerPath));
    return Info;
}

struct FScopedVersionOverride
{
    IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(TEXT("rz.SaveLoad.OverrideCurrentVersion"));
    explicit FScopedVersionOverride(int32 Value)
    {
        if (Variable) Variable->Set(Value, ECVF_SetByCode);
    }
    ~FScopedVersionOverride()
    {
        if (Variable) Variable->Set(-1, ECVF_SetByCode);
    }
};
}

TEST(SaveSettings, ListingAClassAdmitsItsSubclassesAndNothingElse)
{
    URZ_SaveSettings* Settings = MakeSettings({Entry(USaveSettingsTestBase::StaticClass())});
    UObject* Base = NewObject<USaveSettingsTestBase>(GetTransientPackage());
    UObject* Child = NewObject<USaveSettingsTestChild>(GetTransientPackage());
    UObject* Other = NewObject<USaveSettingsTestOther>(GetTransientPackage());
    EXPECT_TRUE(Settings->CanSaveObject(Base));
    EXPECT_TRUE(Settings->CanSaveObject(Child));
    EXPECT_FALSE(Settings->CanSaveObject(Other));
    EXPECT_FALSE(Settings->CanSaveObject(nullptr));
    EXPECT_TRUE(Settings->CanSaveClass(USaveSettingsTestChild::StaticClass()));
    EXPECT_FALSE(Settings->CanSaveClass(UObject::StaticClass()));
    Child->MarkAsGarbage();
    EXPECT_FALSE(Settings->CanSaveObject(Child));
    // Only the table built from ClassesToSave is consulted.
    Settings->ClassesToSave.Empty();
    EXPECT_TRUE(Settings->CanSaveObject(Base));
    Settings->RebuildHandlerTable();
    EXPECT_FALSE(Settings->CanSaveObject(Base));
}

TEST(SaveSettings, TheHandlerTableKeepsTheLastHandlerOfAClass)
{
    URZ_SaveSettings* Settings = MakeSettings({Entry(USaveSettingsTestBase::StaticClass(), USaveSettingsTestHandlerA::StaticClass()),
                                               Entry(USaveSettingsTestBase::StaticClass(), USaveSettingsTestHandlerB::StaticClass()),
                                               Entry(USaveSettingsTestOther::StaticClass())});
    ASSERT_EQ(Settings->CachedSaveLoadHandlers.Num(), 2);
    const TSoftClassPtr<URZ_SaveLoadHandler>* Handler = Settings->CachedSaveLoadHandlers.Find(TSoftClassPtr<UObject>(USaveSettingsTestBase::StaticClass()));
    ASSERT_NE(Handler, nullptr);
    EXPECT_EQ(Handler->Get(), USaveSettingsTestHandlerB::StaticClass());
    EXPECT_TRUE(Settings->CachedSaveLoadHandlers.FindRef(TSoftClassPtr<UObject>(USaveSettingsTestOther::StaticClass())).IsNull());

    // The default object built its table when it was made.
    const URZ_SaveSettings* Defaults = URZ_SaveSettings::Get();
    EXPECT_EQ(Defaults, GetDefault<URZ_SaveSettings>());
    EXPECT_EQ(Defaults->CachedSaveLoadHandlers.Num(), Defaults->ClassesToSave.Num());
}

TEST(SaveSettings, ConfiguredValuesAreReadFromTheGameConfiguration)
{
    const FString File = FString((TemporarySavedDir() / "SaveSettingsTest.ini").string().c_str());
    const FString BaseClass = USaveSettingsTestBase::StaticClass()->GetPathName();
    const FString HandlerClass = USaveSettingsTestHandlerA::StaticClass()->GetPathName();
    const FString SaveClass = USaveSettingsTestSaveObject::StaticClass()->GetPathName();
    const FString Ini = FString::Printf(TEXT("[/Script/RZSaveLoad.RZ_SaveSettings]\n"
                                             "ClassesToSave=((Class=\"%s\",Handler=\"%s\"))\n"
                                             "AutoSaveObjectClass=%s\n"
                                             "+SaveVersions=(Version=1,Flags=None)\n"
                                             "+SaveVersions=(Version=4,Flags=BreakingChange)\n"),
                                        *BaseClass, *HandlerClass, *SaveClass);
    ASSERT_TRUE(FFileHelper::SaveStringToFile(Ini, *File));
    URZ_SaveSettings* Settings = MakeSettings({});
    FLogCapture Capture;
    Settings->LoadConfig(nullptr, *File);
    Settings->RebuildHandlerTable();
    EXPECT_EQ(Capture.Count(ELogVerbosity::Warning), 0);
    ASSERT_EQ(Settings->ClassesToSave.Num(), 1);
    EXPECT_TRUE(Settings->CanSaveClass(USaveSettingsTestChild::StaticClass()));
    EXPECT_EQ(Settings->GetAutoSaveObjectClass(), USaveSettingsTestSaveObject::StaticClass());
    ASSERT_EQ(Settings->SaveVersions.Num(), 2);
    EXPECT_EQ(Settings->GetCurrentSaveVersion(), (FRZ_SaveVersionInfo{4, ERZ_SaveVersionFlags::BreakingChange}));
}

TEST(SaveSettings, TheFirstMatchingElementWithALoadedHandlerSuppliesTheHandler)
{
    URZ_SaveSettings* Settings = MakeSettings({Entry(USaveSettingsTestBase::StaticClass()),
                                               EntryWithHandlerPath(USaveSettingsTestBase::StaticClass(), TEXT("/Script/Nowhere.MissingHandler")),
                                               Entry(USaveSettingsTestOther::StaticClass(), USaveSettingsTestHandlerA::StaticClass()),
                                               Entry(USaveSettingsTestChild::StaticClass(), USaveSettingsTestHandlerB::StaticClass()),
                                               Entry(USaveSettingsTestBase::StaticClass(), USaveSettingsTestHandlerA::StaticClass())});
    UObject* Outer = NewObject<UObject>(GetTransientPackage());
    UObject* Child = NewObject<USaveSettingsTestChild>(GetTransientPackage());

    FLogCapture Capture;
    URZ_SaveLoadHandler* Handler = Settings->GetSaveLoadHandler(Outer, Child);
    ASSERT_NE(Handler, nullptr);
    EXPECT_EQ(Handler->GetClass(), USaveSettingsTestHandlerB::StaticClass());
    EXPECT_EQ(Handler->GetOuter(), Outer);
    EXPECT_EQ(Capture.Count(TEXT("GetSaveLoadHandler: Failed to load SaveLoadHandler class for SaveSettingsTestChild.")), 1);

    // Every request makes a new handler and warns again.
    URZ_SaveLoadHandler* Again = Settings->GetSaveLoadHandler(Outer, Child);
    EXPECT_NE(Again, Handler);
    EXPECT_EQ(Capture.Count(TEXT("GetSaveLoadHandler: Failed to load SaveLoadHandler class for SaveSettingsTestChild.")), 2);

    UObject* Base = NewObject<USaveSettingsTestBase>(GetTransientPackage());
    URZ_SaveLoadHandler* ForBase = Settings->GetSaveLoadHandler(Outer, Base);
    ASSERT_NE(ForBase, nullptr);
    EXPECT_EQ(ForBase->GetClass(), USaveSettingsTestHandlerA::StaticClass());
    EXPECT_EQ(Settings->GetSaveLoadHandler(Outer, nullptr), nullptr);
    EXPECT_EQ(Settings->GetSaveLoadHandler(Outer, NewObject<UObject>(GetTransientPackage())), nullptr);
}

TEST(SaveSettings, TheCurrentVersionFollowsTheOverrideOrTheLastEntry)
{
    URZ_SaveSettings* Settings = MakeSettings({});
    EXPECT_EQ(Settings->GetCurrentSaveVersion(), (FRZ_SaveVersionInfo{-1, ERZ_SaveVersionFlags::None}));
    Settings->SaveVersions = {FRZ_SaveVersionInfo{1, ERZ_SaveVersionFlags::None}, FRZ_SaveVersionInfo{2, ERZ_SaveVersionFlags::BreakingChange},
                              FRZ_SaveVersionInfo{3, ERZ_SaveVersionFlags::None}};
    struct FRow
    {
        int32 Override;
        int32 Expected;
    };
    for (const FRow& Row : {FRow{-1, 3}, FRow{2, 2}, FRow{7, 3}, FRow{1, 1}})
    {
        FScopedVersionOverride Override(Row.Override);
        ASSERT_NE(Override.Variable, nullptr);
        EXPECT_EQ(Settings->GetCurrentSaveVersion().Version, Row.Expected) << "override " << Row.Override;
    }
    FScopedVersionOverride Override(2);
    EXPECT_EQ(Settings->GetCurrentSaveVersion().Flags, ERZ_SaveVersionFlags::BreakingChange);
    IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(TEXT("rz.SaveLoad.OverrideCurrentVersion"));
    EXPECT_EQ(FString(Variable->GetHelp()), TEXT("Override the current save version for testing. Set to -1 to use the actual current version."));
}

TEST(SaveSettings, TheAutoSaveClassMustBeALoadedSaveLoadObjectClass)
{
    URZ_SaveSettings* Settings = MakeSettings({});
    EXPECT_EQ(Settings->GetAutoSaveObjectClass(), nullptr);
    Settings->AutoSaveObjectClass = USaveSettingsTestSaveObject::StaticClass();
    EXPECT_EQ(Settings->GetAutoSaveObjectClass(), USaveSettingsTestSaveObject::StaticClass());
    Settings->AutoSaveObjectClass = FSoftObjectPath(FString(TEXT("/Script/RZSaveLoad.RZ_SaveSettings")));
    EXPECT_EQ(Settings->GetAutoSaveObjectClass(), nullptr);
    Settings->AutoSaveObjectClass = FSoftObjectPath(FString(TEXT("/Game/NotLoaded.NotLoaded_C")));
    EXPECT_EQ(Settings->GetAutoSaveObjectClass(), nullptr);
}
