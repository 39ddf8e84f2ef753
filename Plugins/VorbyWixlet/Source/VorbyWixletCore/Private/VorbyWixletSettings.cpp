#include "VorbyWixletSettings.h"

#include "HAL/PlatformProcess.h"
#include "Misc/ConfigCacheIni.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UVorbyWixletSettings)
    .Config("Game")
    .Property("bCloseCommandPaletteAfterCommand", &ThisClass::bCloseCommandPaletteAfterCommand, CPF_Config | CPF_Edit)
    .Property("bReopenWindows", &ThisClass::bReopenWindows, CPF_Config | CPF_Edit)
    .Property("PreviouslyOpenWindows", &ThisClass::PreviouslyOpenWindows, CPF_Config | CPF_Edit | CPF_EditConst);

FString UVorbyWixletSettings::GetUserFilename()
{
    return FString::Printf(TEXT("%sUnreal Engine/Engine/Config/User%s.ini"), *FPlatformProcess::UserSettingsDir(), TEXT("Game"));
}

bool UVorbyWixletSettings::SaveToUserFile()
{
    const FString File = GetUserFilename();
    SaveConfig(CPF_Config, *File);
    return GConfig->Flush(false, File);
}

void UVorbyWixletSettings::LoadFromUserFile()
{
    const FString File = GetUserFilename();
    // What the file holds now, not what an earlier read kept.
    GConfig->LoadFile(File);
    // A saved empty list has no values in the file: the section alone says the list was written.
    if (GConfig->GetSection(*GetClass()->GetPathName(), false, File)) PreviouslyOpenWindows.Empty();
    LoadConfig(nullptr, *File);
}
